// The bond's arithmetic against a double-precision model of its formulas:
// prices at a yield, the yield search with the rounds that continue it when
// 32 updates end without a match, and the one-period forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "numeric/convert.h"
#include "numeric/real40.h"
#include "worksheets/analysis/bond.h"
#include "worksheets/real40_values.h"

namespace fincalc {
namespace {

using namespace bond_slot;

using test::exact;
using test::shown;
using test::typed;

// The clean price per 100 in double precision: the redemption and the
// half-year coupons discounted at y/2 a half-year, the first coupon due in f
// of a period, less the accrued interest (1 - f) c / 2; with less than one
// period left, simple interest on the last coupon and the redemption.
double model_price(double r, double n, double c, double y) {
    const double f = n - std::floor(n);
    const double j = y / 100;
    const double accrued = (1 - f) * c / 2;
    if (n < 1) return (r + c / 2) / (1 + n * j / 2) - accrued;
    const double q = 1 + j / 2;
    return r * std::pow(q, -n) + 100 * c / y * (std::pow(q, 1 - f) - std::pow(q, -n)) - accrued;
}

// The yield of a price in double precision, by bisection on the model
// between yields lo and hi.
double model_yield(double r, double n, double c, double p, double lo = 1e-9, double hi = 1000) {
    for (int i = 0; i < 200; ++i) {
        const double m = (lo + hi) / 2;
        (model_price(r, n, c, m) > p ? lo : hi) = m;
    }
    return (lo + hi) / 2;
}

struct Bond {
    WorksheetVariables v;
    Real40 base, exponent;

    Bond(const char* r, const char* n, const char* c) {
        v.set(redemption, typed(r));
        v.set(periods, typed(n));
        v.set(coupon, typed(c));
    }
    BondSolver solver() { return BondSolver(v, PowerRegisters{base, exponent}); }
    Real40 price_at(const char* y) {
        v.set(yield, typed(y));
        v.set_known(price, false);
        solver().price_at_yield();
        return v[price];
    }
    YieldSearchReport yield_of(const Real40& p) {
        v.set(price, p);
        v.set_known(yield, false);
        return solver().yield_from_price();
    }
};

TEST(BondPrice, AtAYieldAgreesWithTheModel) {
    struct Case {
        const char *r, *n, *c, *y, *shows;
    } cases[] = {
        {"100", "10", "8", "10", "92.28"},
        {"100", "10", "8", "8", "100."},
        {"100", "10.5", "8", "8", "99.98"},   // half a period to the next coupon: the clean price
        {"100", "0.5", "8", "8", "99.96"},    // (104 / 1.02) - 2
        {"100", "60", "8", "50", "16."},      // 30 years at 50 %
        {"100", "60", "8", "0.01", "339.33"}, // 30 years at 0.01 %: nearly the undiscounted sum
        {"105", "7.25", "6.5", "9", "96.03"},
        {"100", "1", "10", "5", "102.44"},
        {"100", "80", "5", "12", "42.22"},    // 64 periods and more: the power's logarithm path
        {"100", "3", "0", "6", "91.51"},      // no coupon: no accrued interest
    };
    for (const Case& c : cases) {
        Bond b(c.r, c.n, c.c);
        const Real40 p = b.price_at(c.y);
        EXPECT_TRUE(b.v.is_known(price));
        EXPECT_EQ(shown(p), c.shows) << c.n << " " << c.y;
        const double model =
            model_price(exact(typed(c.r)), exact(typed(c.n)), exact(typed(c.c)), exact(typed(c.y)));
        EXPECT_NEAR(exact(p), model, 5e-3 + 1e-6 * model) << c.n << " " << c.y;
    }
}

TEST(BondPrice, ResultsOfTheFixedOrderOfOperations) {
    // The bytes the formula's order of Real40 operations gives; another order
    // (or a rounding change below it) moves them.
    Bond b("100", "10", "8");
    EXPECT_EQ(b.price_at("10"), Real40::from_bytes(0x8E, 0x38, 0xC1, 0x78, 0x87));  // 92.2782...
    Bond two("100", "2", "5");
    two.yield_of(typed("99"));
    EXPECT_EQ(two.v[yield], Real40::from_bytes(0x75, 0x41, 0x71, 0x48, 0x83));  // 6.0455...
}

TEST(BondPrice, AccruedInterestIsTheElapsedPartOfTheHalfYearCoupon) {
    Bond b("100", "1.5", "8");
    b.price_at("8");
    EXPECT_EQ(shown(b.v[accrued]), "2.");
    Bond whole("100", "10", "8");
    whole.price_at("8");
    EXPECT_EQ(shown(whole.v[accrued]), "4.");  // f = 0: a whole coupon is due now
}

TEST(BondPrice, ZeroYieldGivesNoPrice) {
    Bond b("100", "10", "8");
    b.price_at("0");
    EXPECT_FALSE(b.v.is_known(price));
}

TEST(BondYield, SearchGivesBackTheYieldOfThePrice) {
    struct Case {
        const char *r, *n, *c, *y;
    } cases[] = {
        {"100", "10", "8", "10"},  {"100", "10", "8", "8"},   {"100", "10.5", "8", "7"},
        {"100", "60", "8", "50"},  {"100", "60", "8", "0.01"}, {"100", "40", "12", "3"},
        {"100", "0.5", "8", "8"},  {"100", "2", "5", "6.05"},  {"100", "1", "10", "5"},
        {"110", "5.5", "7", "9.5"},
    };
    for (const Case& c : cases) {
        Bond b(c.r, c.n, c.c);
        const Real40 p = b.price_at(c.y);
        b.yield_of(p);
        EXPECT_TRUE(b.v.is_known(yield));
        EXPECT_EQ(b.v[price], p) << "the entered price is kept";
        EXPECT_NEAR(exact(b.v[yield]), exact(typed(c.y)), 5e-3) << c.n << " " << c.y;
    }
}

TEST(BondYield, ThirtyTwoUpdatesWithoutAMatchAreContinuedUntilThePriceIsMet) {
    // R 100, N 2, c 5, price 99: the update j := j P(j) / T creeps down from
    // 50 % and after 32 evaluations still stands near 7 %, whose price is
    // about 96.4. The search goes on and ends at the yield of the price.
    Bond b("100", "2", "5");
    const YieldSearchReport r = b.yield_of(typed("99"));
    EXPECT_FALSE(r.matched);
    EXPECT_TRUE(r.continued);
    EXPECT_TRUE(r.bracketed);
    EXPECT_GT(r.evaluations, BondSolver::search_evaluations);
    EXPECT_EQ(shown(b.v[yield]), "6.05");
    EXPECT_EQ(shown(b.v[price]), "99.");
    EXPECT_NEAR(exact(b.v[yield]), model_yield(100, 2, 5, 99), 1e-3);
    // The yield shown gives back the price.
    Bond back("100", "2", "5");
    EXPECT_EQ(shown(back.price_at("6.05")), "99.");

    // The same for the 30-year bond at 0.01 %: the update stops at 0.16 %.
    Bond low("100", "60", "8");
    const YieldSearchReport rl = low.yield_of(typed("339.33"));
    EXPECT_TRUE(rl.continued);
    EXPECT_TRUE(rl.bracketed);
    EXPECT_EQ(shown(low.v[yield]), "0.01");
}

TEST(BondYield, SearchesThatMatchWithinThirtyTwoEvaluationsStopThere) {
    struct Case {
        const char *n, *c, *p;
        int at_most;
    } cases[] = {
        {"60", "8", "16", 3},      // a long bond at 50 %: the first rate nearly fits
        {"10", "8", "92.28", 32},
        {"40", "12", "150", 32},
    };
    for (const Case& c : cases) {
        Bond b("100", c.n, c.c);
        const YieldSearchReport r = b.yield_of(typed(c.p));
        EXPECT_TRUE(r.matched) << c.n;
        EXPECT_FALSE(r.continued) << c.n;
        EXPECT_LE(r.evaluations, c.at_most) << c.n;
        // The match: the price of the yield found and the target share the
        // exponent byte and the first word.
        Bond check("100", c.n, c.c);
        check.v.set(rate, b.v[rate]);
        check.solver().prepare();
        check.solver().price_at_rate();
        EXPECT_EQ(check.v[price].exponent(), typed(c.p).exponent());
        EXPECT_EQ(check.v[price].word0(), typed(c.p).word0());
    }
}

TEST(BondYield, OnePeriodYieldIsTheInverseOfItsPrice) {
    // 2 (104 - 99.96 - 2) / (0.5 (99.96 + 2)) = 0.0800...
    Bond b("100", "0.5", "8");
    const YieldSearchReport r = b.yield_of(typed("99.96"));
    EXPECT_EQ(r.evaluations, 0);
    EXPECT_EQ(shown(b.v[yield]), "8.");
    EXPECT_NEAR(exact(b.v[yield]), 2 * (104 - 99.96 - 2) / (0.5 * 101.96) * 100, 1e-6);
}

TEST(BondYield, APriceAboveTheUndiscountedPaymentsHasANegativeYield) {
    // Only a negative yield discounts the payments up to such a price: the
    // continued search goes on below zero, and the yield shown gives the
    // price back.
    struct Case {
        const char *n, *c, *p, *back;
    } cases[] = {
        {"2", "5", "200", "200."},      // 100 + 2 * 2.5 undiscounted
        {"2", "2", "104.44", "104.44"}, // just above 102: a small negative yield
        {"60", "0", "102.39", "102.39"},
        {"1.01", "8", "114.53", "114.53"},
    };
    for (const Case& c : cases) {
        Bond b("100", c.n, c.c);
        const YieldSearchReport r = b.yield_of(typed(c.p));
        EXPECT_TRUE(r.continued) << c.p;
        EXPECT_TRUE(r.bracketed) << c.p;
        const double model = model_yield(100, std::stod(c.n), std::stod(c.c), std::stod(c.p), -199.99, -1e-9);
        EXPECT_LT(exact(b.v[yield]), 0) << c.p;
        EXPECT_NEAR(exact(b.v[yield]), model, 1e-3) << c.p;
        Bond back("100", c.n, c.c);
        back.v.set(yield, b.v[yield]);
        back.solver().price_at_yield();
        EXPECT_EQ(shown(back.v[price]), c.back) << c.p;
    }
}

// The Real40 next to x on the side of larger (up) or smaller values.
Real40 neighbour(const Real40& x, bool up) {
    if (x.is_zero()) return x;
    // Away from zero adds one unit of the mantissa, towards zero takes one.
    const bool away = up != x.is_negative();
    std::uint32_t m = x.mantissa();
    int e = x.exponent();
    if (away) {
        if (++m == 0) {
            m = 0x80000000u;
            ++e;
        }
    } else if (m == 0x80000000u) {
        m = 0xFFFFFFFFu;
        --e;
    } else {
        --m;
    }
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>(((m >> 16) & 0x7FFF) | (x.is_negative() ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(m));
    r.set_exponent(static_cast<std::uint8_t>(e));
    return r;
}

TEST(BondYield, ContinuedSearchEndsOnTheNearerOfTwoNeighbouringRates) {
    // After 32 updates without a match the search brackets the target with
    // rates priced above and below it (halving a rate priced too low,
    // doubling one priced too high, stepping below zero for a price above
    // the undiscounted payments) and halves the bracket until its ends are
    // neighbouring Real40 values; the rate is the end whose price is nearer
    // the target. So the rate found prices on one side of the target, a
    // neighbour of it prices on the other, and no nearer: checked here
    // with the solver's own price of each rate, and the yield's bytes.
    struct Case {
        const char *n, *c, *p;
        Real40 yield;
    } cases[] = {
        // The update creeps down from 50 %, every price below the target:
        // rates are halved until one prices above it.
        {"2", "5", "99", Real40::from_bytes(0x75, 0x41, 0x71, 0x48, 0x83)},  // 6.05
        {"60", "8", "339.33", Real40::from_bytes(0xFF, 0x24, 0x40, 0xE0, 0x7A)},  // 0.01
        // It creeps up from 50 %, every price above: rates are doubled.
        {"1", "5", "76.4", Real40::from_bytes(0xA6, 0x08, 0xE8, 0x32, 0x87)},  // 68.32
        // It swings about the yield: both sides are known at once.
        {"10", "0", "10", Real40::from_bytes(0x23, 0x4F, 0x9F, 0xEC, 0x86)},  // 51.79
        // Prices above the undiscounted payments: below zero by halving 1 + j/2.
        {"2", "5", "200", Real40::from_bytes(0x43, 0xDE, 0xCE, 0xEC, 0x86)},  // -55.57
        {"1.01", "8", "114.53", Real40::from_bytes(0x2A, 0x91, 0xBB, 0xA4, 0x85)},  // -18.15
    };
    for (const Case& c : cases) {
        Bond b("100", c.n, c.c);
        const Real40 target = typed(c.p);
        const YieldSearchReport r = b.yield_of(target);
        EXPECT_TRUE(r.continued && r.bracketed) << c.n << " " << c.p;
        EXPECT_EQ(b.v[yield], c.yield) << c.n << " " << c.p;
        auto price_of = [&](const Real40& j) {
            Bond at("100", c.n, c.c);
            at.v.set(rate, j);
            at.solver().prepare();
            at.solver().price_at_rate();
            return at.v[price];
        };
        const Real40 j = b.v[rate];
        Real40 found;
        subtract(price_of(j), target, found);
        // A price equal to the target ends the search at once.
        bool bracketed_by_a_neighbour = found.is_zero();
        for (const bool up : {false, true}) {
            Real40 other;
            subtract(price_of(neighbour(j, up)), target, other);
            // A neighbour priced on the other side: above the target on one
            // side, at or below it on the other.
            if ((compare(found, k::zero) > 0) == (compare(other, k::zero) > 0)) continue;
            bracketed_by_a_neighbour = true;
            EXPECT_LE(compare(found.magnitude(), other.magnitude()), 0) << c.n << " " << c.p << (up ? " up" : " down");
        }
        EXPECT_TRUE(bracketed_by_a_neighbour) << c.n << " " << c.p;
    }
}

TEST(BondYield, PriceNoRateReachesKeepsTheLastUpdate) {
    // 10^30 for one period is beyond what any rate above -200 % gives
    // within the search's steps: the search ends with the last update.
    Bond b("100", "1", "5");
    const YieldSearchReport r = b.yield_of(typed("1000000000000000000000000000000"));
    EXPECT_TRUE(r.continued);
    EXPECT_FALSE(r.bracketed);
    EXPECT_TRUE(b.v.is_known(yield));
    EXPECT_GE(exact(b.v[yield]), 0);
    EXPECT_LT(exact(b.v[yield]), 50);
}

// The searches whose rates run far (a price of 0 sends the update to the
// largest magnitude and keeps it there; the continued search then halves
// it back): the bytes of the yield and of the register the powers leave,
// and the count of prices, as the search gave them before its powers of
// 1 + j/2 shared one logarithm and a rate priced again kept its price.
TEST(BondYield, FarSearchesKeepTheirBytes) {
    struct Case {
        const char *n, *c, *p;
        int evaluations;
        std::array<std::uint8_t, 5> yield, base;
    } cases[] = {
        {"7.5", "2", "0", 187, {0x91, 0x71, 0x94, 0xE4, 0x8A}, {0x8C, 0x1A, 0xB1, 0x8B, 0x82}},
        {"360.5", "8", "0", 187, {0x6B, 0x71, 0x2B, 0xD8, 0x8A}, {0x82, 0x1A, 0xE0, 0x75, 0x82}},
        {"60", "8", "81.07", 5, {0x00, 0x20, 0x35, 0x5B, 0x84}, {0x66, 0x06, 0x0C, 0x6A, 0x81}},
        {"2", "5", "200", 129, {0x43, 0xDE, 0xCE, 0xEC, 0x86}, {0xE0, 0x38, 0x24, 0x06, 0x80}},
        {"7.5", "2", "0.01", 187, {0x95, 0x69, 0x3E, 0xDD, 0x8A}, {0x6B, 0x18, 0x1D, 0x0F, 0x82}},
        {"1", "8", "0", 160, {0x3F, 0x1C, 0xFE, 0xFF, 0xA6}, {0xFF, 0x47, 0xFC, 0xFF, 0x9E}},
        {"30", "0", "0", 96, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, {0xFF, 0x7F, 0xFF, 0xFF, 0xFE}},
        {"12.25", "6", "-5", 96, {0xFA, 0x53, 0xEC, 0xD8, 0x8E}, {0x17, 0x3D, 0x36, 0x95, 0xB5}},
        {"500", "12", "1000000", 70, {0x40, 0xC1, 0x2D, 0xAD, 0x82}, {0x22, 0x7C, 0xE5, 0x8B, 0x80}},
    };
    for (const Case& c : cases) {
        Bond b("100", c.n, c.c);
        const YieldSearchReport r = b.yield_of(typed(c.p));
        EXPECT_EQ(r.evaluations, c.evaluations) << c.n << " " << c.c << " " << c.p;
        EXPECT_EQ(b.v[yield].bytes, c.yield) << c.n << " " << c.c << " " << c.p;
        EXPECT_EQ(b.base.bytes, c.base) << c.n << " " << c.c << " " << c.p;
        EXPECT_TRUE(b.exponent.is_zero());
    }
}

}  // namespace
}  // namespace fincalc
