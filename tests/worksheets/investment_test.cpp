// The investment analysis formulas against a double-precision model, the
// day counts taken over a 360-day year.
#include <gtest/gtest.h>

#include "worksheets/analysis/investment.h"
#include "worksheets/real40_values.h"

namespace fincalc {
namespace {

using namespace investment_slot;
using test::exact;
using test::typed;

// Inputs and results share v: a test puts texts into slots, calls the solver, then reads the
// results back as doubles. v is declared ahead of solver because members are initialized in that
// order and solver is built from v.
struct Security {
    WorksheetVariables v;
    InvestmentSolver solver{v};
    void put(int slot, const char* text) { v.set(slot, typed(text)); }
    double at(int slot) const { return exact(v[slot]); }
};

TEST(InvestmentFormulas, InterestAtMaturityAgreesWithTheModel) {
    struct Case {
        const char *di, *ds, *c, *y;
    } cases[] = {
        {"180", "90", "8", "8"}, {"365", "200", "5.5", "6.25"}, {"90", "90", "12", "3"}, {"720", "30", "7", "9"},
    };
    for (const Case& k : cases) {
        Security s;
        s.put(days_from_issue, k.di);
        s.put(days_from_settlement, k.ds);
        s.put(coupon, k.c);
        s.put(yield, k.y);
        s.solver.price_from_yield();
        const double di = s.at(days_from_issue) / 360, ds = s.at(days_from_settlement) / 360;
        // Taken as doubles before any solve, so the way back below is compared with the entered
        // yield, not with whatever its slot holds by then.
        const double c = s.at(coupon) / 100, y = s.at(yield) / 100;
        // Redemption and full-term interest discounted from maturity to settlement, less the
        // interest accrued from issue to settlement. The first case gives 100 * (1.04 / 1.02 -
        // 0.02), about 99.9608; with 90 and 90 days nothing has accrued.
        const double model = 100 * ((1 + di * c) / (1 + ds * y) - (di - ds) * c);
        EXPECT_NEAR(s.at(price), model, 1e-6 * model) << k.di << " " << k.y;
        EXPECT_TRUE(s.v.is_known(price));

        // Back from the price: the yield it came from.
        s.v.set_known(yield, false);
        s.solver.yield_from_price();
        EXPECT_NEAR(s.at(yield), y * 100, 1e-5) << k.di << " " << k.y;
    }
}

TEST(InvestmentFormulas, DiscountedSecurityAgreesWithTheModel) {
    struct Case {
        const char *t, *d;
    } cases[] = {{"90", "8"}, {"30", "4.75"}, {"360", "10"}, {"182", "5.1"}};
    for (const Case& k : cases) {
        Security s;
        s.put(days_to_maturity, k.t);
        s.put(discount_rate, k.d);
        s.solver.price_from_discount();
        // Runs second because it works from the price the call above has just solved.
        s.solver.discount_yield_from_price();
        const double t = s.at(days_to_maturity) / 360, d = s.at(discount_rate);
        // d stays a percentage, so d * t is already in points per 100: 90 days at 8 % take off 2,
        // leaving 98.
        const double q = 100 - d * t;
        EXPECT_NEAR(s.at(discount_price), q, 1e-6 * q) << k.t << " " << k.d;
        // The discount is earned on the price paid, not on 100: 100 * 2 / 0.25 / 98 is about
        // 8.1633, above the 8 % discount rate.
        EXPECT_NEAR(s.at(discount_yield), 100 * (100 - q) / t / q, 1e-5) << k.t << " " << k.d;

        // From the yield: the same price, then the same discount rate.
        s.v.set_known(discount_rate, false);
        s.v.set_known(discount_price, false);
        s.solver.price_from_discount_yield();
        EXPECT_NEAR(s.at(discount_price), q, 1e-5) << k.t << " " << k.d;
        s.solver.discount_from_price();
        EXPECT_NEAR(s.at(discount_rate), d, 1e-5) << k.t << " " << k.d;
        EXPECT_TRUE(s.v.is_known(discount_rate));
    }
}

}  // namespace
}  // namespace fincalc
