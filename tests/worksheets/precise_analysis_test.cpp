// The analysis worksheets in precise mode against exact models in the tests'
// own rationals: every value the Real40 nearest the exact value of its
// formula over the lines, for random plans of the bond (whole periods and
// less than one), the investment analysis, every depreciation method and
// row, the grid's NPV and statistics; and the worked cases of both modes side
// by side. The default run draws a few hundred plans a worksheet;
// FINCALC_LONG_PLANS=1 (the ctest label long) draws thousands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "numeric/convert.h"
#include "numeric/numeric_test_util.h"
#include "numeric/rational_reference.h"
#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/analysis/bond.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/analysis/grid_results.h"
#include "worksheets/analysis/investment.h"
#include "worksheets/real40_values.h"

namespace fincalc {
namespace {

using exact::Rational;
using test::shown;
using test::typed;

// The variable is read afresh by each test that draws plans. Only the exact text "1" selects the
// long run; unset, empty or any other text such as "yes" keeps the default count.
int plan_count(int default_count, int long_count) {
    const char* long_run = std::getenv("FINCALC_LONG_PLANS");
    // The null test has to come first, since building a std::string from a null pointer is
    // undefined.
    return long_run != nullptr && std::string(long_run) == "1" ? long_count : default_count;
}

// Short names because the models below are long formulas. Wrapping the literals matters: q(1) /
// q(2) is the fraction one half, where 1 / 2 in int would be 0.
Rational q(const Real40& x) { return exact::rational(x); }
Rational q(std::int64_t n) { return exact::rational(n); }

// The Real40 nearest the exact value; the largest magnitude beyond the range.
Real40 nearest_to(const Rational& x) {
    // An empty result from nearest is taken as zero, so the callers can compare without unwrapping
    // an optional.
    const auto r = exact::nearest(exact::reduced(x));
    return r ? *r : k::zero;
}

// The whole part has 1 to whole_digits digits, the fraction exactly the number asked for: (2, 3)
// may give "7.250" or "41.086". With may_be_negative about a third get a minus sign. The
// generators are seeded with constants, so adding or removing a draw here changes the later plans
// of the tests that use it.
std::string decimal(std::mt19937_64& rng, int whole_digits, int decimals, bool may_be_negative = false) {
    std::uniform_int_distribution<int> digit(0, 9), length(1, whole_digits);
    std::string s = may_be_negative && (rng() % 3) == 0 ? "-" : "";
    const int n = length(rng);
    // The first digit is 1 to 9 (a drawn 9 wraps round to 1), so there is no leading zero and the
    // number is not zero. The models rely on that where they divide by a drawn value.
    s += std::to_string(1 + digit(rng) % 9);
    for (int i = 1; i < n; ++i) s += std::to_string(digit(rng));
    if (decimals > 0) {
        s += ".";
        for (int i = 0; i < decimals; ++i) s += std::to_string(digit(rng));
    }
    return s;
}

// ---- bond ---------------------------------------------------------------

struct Bond {
    // Holds the lines a solver works on. The caller sets the known one of price and yield in v,
    // runs the solver and reads the other back from v, so the Bond has to outlive the solver it
    // hands out.
    WorksheetVariables v;
    Real40 base, exponent;
    NumberMode mode;
    Bond(const Real40& r, const Real40& n, const Real40& c, NumberMode m) : mode(m) {
        v.set(bond_slot::redemption, r);
        v.set(bond_slot::periods, n);
        v.set(bond_slot::coupon, c);
    }
    BondSolver solver() { return BondSolver(v, PowerRegisters{base, exponent, mode}); }
};

// The clean price at a yield y (percent), exactly, for a whole number of
// periods N or one below 1 (where the powers are rational).
Rational exact_price(const Real40& r, const Real40& n, const Real40& c, const Rational& y) {
    const Rational half = q(1) / q(2);
    // Less than one period: the redemption and one half-coupon are discounted by simple interest
    // over the part N that is left, then the accrued part of the coupon comes off. R 100, N 0.5, c
    // 8, y 10: 104 / 1.025 - 2 = 99.46.
    if (compare(n, k::one) < 0)
        return (q(r) + q(c) * half) / (q(1) + q(n) * y / q(200)) - (q(1) - q(n)) * q(c) * half;
    const Rational growth = q(1) + y / q(200);
    // The cast drops a fraction, so from 1 upwards n has to be whole for the model to hold.
    const std::int64_t periods = static_cast<std::int64_t>(test::exact(n));
    const Rational a = exact::power(growth, -periods);
    // The closed form below divides by y, so zero needs its own branch.
    if (exact::is_zero(y)) return q(r) + q(n) * q(c) * half;
    // The middle term is the closed sum of half-coupons c / 2 discounted over 0 to N periods; the
    // one at period 0 is not paid, hence the subtraction at the end. R 100, N 1, c 8, y 10: 95.24
    // + 7.81 - 4 = 99.05, which is 104 / 1.05.
    return a * q(r) + q(100) * q(c) * (growth - a) / y - q(c) * half;  // g = 1: half a coupon accrued
}

// The midpoint of a Real40 and the next one up or down, exactly.
Rational neighbour_midpoint(const Real40& x, int direction) {
    // Stepping the order by one gives the adjacent Real40, so the midpoint is the bound at which
    // rounding would pass to that neighbour. The gaps on the two sides may differ, which is why
    // each side is worked out separately.
    const Real40 next = real40_of_order(real40_order(x) + direction);
    return (q(x) + q(next)) / q(2);
}

// Each plan runs both ways: yield to price, compared directly, then that rounded price back to a
// yield. The second yield need not equal the drawn one, because the price has lost digits; it is
// judged against the price actually given.
TEST(PreciseAnalysis, BondPricesAndYieldsAreTheNearestToTheExactOnes) {
    std::mt19937_64 rng(5);
    const int plans = plan_count(150, 3000);
    int yields = 0;
    for (int i = 0; i < plans; ++i) {
        const bool short_bond = rng() % 5 == 0;
        // About one plan in five has N from 0.1 to 0.99; a drawn 7 gives 0.7, not 0.07. The others
        // have 1 to 60 whole periods, so both branches of exact_price are used.
        const Real40 n = short_bond ? typed(("0." + std::to_string(1 + rng() % 99)).c_str())
                                    : typed(std::to_string(1 + rng() % 60).c_str());
        const Real40 r = typed(decimal(rng, 3, 2).c_str()), c = typed(decimal(rng, 2, 3).c_str());
        const Real40 y = typed(decimal(rng, 2, 4).c_str());
        const std::string what = hex_bytes(r) + " " + hex_bytes(n) + " " + hex_bytes(c) + " " + hex_bytes(y);
        Bond b(r, n, c, NumberMode::precise);
        b.v.set(bond_slot::yield, y);
        b.solver().price_at_yield();
        const Real40 price = b.v[bond_slot::price];
        ASSERT_EQ(price, nearest_to(exact_price(r, n, c, q(y)))) << what;
        // The yield back from that price: the exact yield that gives it lies
        // within half a unit of the last place of the one found.
        Bond back(r, n, c, NumberMode::precise);
        back.v.set(bond_slot::price, price);
        back.solver().yield_from_price();
        const Real40 found = back.v[bond_slot::yield];
        if (short_bond) {
            // Below one period the price formula can be turned round: p + accrued = (R + c/2) / (1
            // + N y / 200), solved for y. The result is rational, so the found yield can be
            // compared directly.
            const Rational cc = q(c), nn = q(n), p = q(price), accrued = (q(1) - nn) * cc / q(2);
            EXPECT_EQ(found, nearest_to(q(200) * (q(r) + cc / q(2) - p - accrued) / (nn * (p + accrued)))) << what;
            continue;
        }
        // For whole periods there is no general rational inverse, so the yield is bracketed. Price
        // falls as yield rises: at the midpoint below the found yield the exact price must be at
        // least the given one, at the midpoint above at most. The exact yield then lies between
        // the two, nearest to the one found.
        const int below = exact::sign(exact_price(r, n, c, neighbour_midpoint(found, -1)) - q(price));
        const int above = exact::sign(exact_price(r, n, c, neighbour_midpoint(found, 1)) - q(price));
        EXPECT_GE(below, 0) << what << " yield " << hex_bytes(found);
        EXPECT_LE(above, 0) << what << " yield " << hex_bytes(found);
        ++yields;
    }
    // Short bonds leave the loop before being counted. This makes sure that the bracket check ran
    // for more than half of the plans, and not for a handful.
    EXPECT_GT(yields, plans / 2);
}

TEST(PreciseAnalysis, BondWorkedCasesInBothModes) {
    // 31 periods at 13.916 % priced 158.16: the exact yield is 7.50478 %;
    // the classic search stops at a 16-bit price match.
    for (const auto& [mode, expected] : {std::pair{NumberMode::classic, "7.51"}, std::pair{NumberMode::precise, "7.5"}}) {
        Bond b(typed("100"), typed("31"), typed("13.916"), mode);
        b.v.set(bond_slot::price, typed("158.16"));
        b.solver().yield_from_price();
        EXPECT_EQ(shown(b.v[bond_slot::yield]), expected);
    }
    // A price no yield gives (above every price of yields above -200 %): Overflow.
    Bond none(typed("100"), typed("10"), typed("8"), NumberMode::precise);
    // With whole periods and a growth factor above 0, the discounted payments of this bond add up
    // to more than 0, so -5 cannot be reached.
    none.v.set(bond_slot::price, typed("-5"));
    none.solver().yield_from_price();
    EXPECT_EQ(none.v[bond_slot::yield], k::largest);
    // At a yield of exactly 0 % the price is R + N c / 2, its limit.
    Bond zero(typed("100"), typed("10"), typed("8"), NumberMode::precise);
    // 100 + 10 x 8 / 2 = 140.
    zero.v.set(bond_slot::price, typed("140"));
    zero.solver().yield_from_price();
    EXPECT_EQ(zero.v[bond_slot::yield], k::zero);
}

// ---- investment analysis ------------------------------------------------

TEST(PreciseAnalysis, InvestmentFormulasAreTheNearestToTheExactOnes) {
    using namespace investment_slot;
    std::mt19937_64 rng(9);
    const int plans = plan_count(200, 4000);
    for (int i = 0; i < plans; ++i) {
        WorksheetVariables v;
        // The two day counts are drawn independently, so settlement days may exceed issue days and
        // make DI - DS negative; the formulas are checked there too.
        const Real40 di = typed(std::to_string(30 + rng() % 700).c_str());
        const Real40 ds = typed(std::to_string(1 + rng() % 300).c_str());
        const Real40 c = typed(decimal(rng, 2, 3).c_str()), y = typed(decimal(rng, 2, 3).c_str());
        // The prefixed 9 keeps the price from 91 to just under 100.
        const Real40 p = typed(("9" + decimal(rng, 1, 3)).c_str());
        const Real40 t = typed(std::to_string(1 + rng() % 360).c_str());
        const Real40 d = typed(decimal(rng, 1, 3).c_str());
        v.set(days_from_issue, di);
        v.set(days_from_settlement, ds);
        v.set(coupon, c);
        v.set(days_to_maturity, t);
        // The solver is built once and the lines are changed after it: it works on v itself, so
        // each solve sees the latest values and leaves its result there for the next.
        InvestmentSolver solver(v, NumberMode::precise);
        const Rational DI = q(di) / q(360), DS = q(ds) / q(360), cc = q(c) / q(100), T = q(t) / q(360);
        const std::string what = hex_bytes(di) + " " + hex_bytes(ds) + " " + hex_bytes(c);
        v.set(yield, y);
        solver.price_from_yield();
        // Interest at maturity is discounted from settlement, then the interest for the days
        // already run comes off. With 180 and 90 days and coupon and yield of 8 %: 1.04 / 1.02 -
        // 0.02, or 99.96 per 100.
        EXPECT_EQ(v[price], nearest_to(q(100) * ((q(1) + DI * cc) / (q(1) + DS * q(y) / q(100)) - (DI - DS) * cc)))
            << what;
        // Replaces the price just solved with an independent one, so the yield solve is not merely
        // the way back.
        v.set(price, p);
        solver.yield_from_price();
        EXPECT_EQ(v[yield], nearest_to(q(100) * ((q(1) + DI * cc) / (q(p) / q(100) + (DI - DS) * cc) - q(1)) / DS))
            << what;
        v.set(discount_rate, d);
        solver.price_from_discount();
        // The next two solves start from this stored, rounded price, so their models use qp and
        // not the drawn rate d. With d below 10 and T at most 1 it stays above 90, so dividing by
        // it is sound.
        const Real40 qp = v[discount_price];
        EXPECT_EQ(qp, nearest_to(q(100) - q(d) * T)) << what;
        solver.discount_yield_from_price();
        EXPECT_EQ(v[discount_yield], nearest_to(q(100) * (q(100) - q(qp)) / T / q(qp))) << what;
        solver.discount_from_price();
        EXPECT_EQ(v[discount_rate], nearest_to((q(100) - q(qp)) / T)) << what;
        v.set(discount_yield, y);
        // Overwrites the discount price, so it has to follow the solves that read it.
        solver.price_from_discount_yield();
        EXPECT_EQ(v[discount_price], nearest_to(q(100) / (q(1) + q(y) / q(100) * T))) << what;
    }
}

// ---- depreciation -------------------------------------------------------

struct Row {
    // In order: this year's depreciation, the total to date, what is left to depreciate, and the
    // remaining book value.
    Rational d, t, v, w;
};

// Year k of each method, exactly.
Row exact_row(DepreciationMethod method, const Real40& b0, const Real40& life, const Real40& salvage,
              const Real40& rate, int k) {
    const Rational B = q(b0), L = q(life), S = q(salvage), K = q(k), dep = B - S;
    switch (method) {
    case DepreciationMethod::straight_line: {
        const Rational d = dep / L;
        return {d, K * d, (L - K) * d, (L - K) * d + S};
    }
    case DepreciationMethod::years_digits: {
        const std::int64_t n = static_cast<std::int64_t>(test::exact(life));
        // The digits' sum for a life of n whole years and a fraction phi. Life 5 gives 6 x 5 / 2 =
        // 15; life 5.5 gives 6 x 6 / 2 = 18, which is 5.5 + 4.5 + 3.5 + 2.5 + 1.5 + 0.5.
        const Rational phi = L - q(n), s = (q(n) + q(1)) * (q(n) + phi + phi) / q(2);
        // The share still undepreciated after year k, from the same kind of sum over the years
        // left. Life 5.5, year 1: 5 x 5 / 2 / 18 = 12.5 / 18, as 18 - 5.5 says.
        const Rational left = (q(n) + q(1) - K) * (q(n) + phi + phi - K) / q(2) / s;
        return {(q(1) + L - K) / s * dep, (q(1) - left) * dep, left * dep, left * dep + S};
    }
    case DepreciationMethod::declining_balance: {
        // u is the share of book value left before year k. Salvage is no floor here, so dep - t
        // can go below zero. For short lives r can exceed 1: 300 % over 2 years gives r = 1.5 and
        // a second year of -0.75 B.
        const Rational r = q(rate) / q(100) / L, u = exact::power(q(1) - r, k - 1);
        const Rational t = (q(1) - (q(1) - r) * u) * B;
        return {r * u * B, t, dep - t, B - t};
    }
    case DepreciationMethod::acrs: {
        static constexpr int five_year[] = {15, 22, 21}, three_year[] = {25, 38, 37};
        // The table hangs on the life's exponent, not on its exact value, so lives with the same
        // exponent share one.
        const int* percent = life.exponent() > 0x82 ? five_year : three_year;
        std::int64_t so_far = 0;
        // From year 3 on the last entry repeats: 15 + 22 + 21 + 21 = 79 after four years, 100
        // after five. Salvage plays no part in this method.
        for (int y = 1; y <= k; ++y) so_far += percent[y < 3 ? y - 1 : 2];
        const Rational d = q(percent[k < 3 ? k - 1 : 2]) * B / q(100), t = q(so_far) * B / q(100);
        return {d, t, B - t, B - t};
    }
    }
    return {};
}

TEST(PreciseAnalysis, DepreciationRowsAreTheNearestToTheExactOnes) {
    using namespace depreciation_slot;
    std::mt19937_64 rng(13);
    const int plans = plan_count(60, 1500);
    for (int i = 0; i < plans; ++i) {
        WorksheetVariables v;
        Real40 base, exponent;
        // Book value and salvage are drawn independently, so salvage may be the larger and the
        // depreciable amount negative; model and schedule must still agree.
        const Real40 b0 = typed(decimal(rng, 7, 2).c_str()), s = typed(decimal(rng, 4, 2).c_str());
        const Real40 l = typed((std::to_string(1 + rng() % 40) + (rng() % 3 == 0 ? ".5" : "")).c_str());
        const Real40 r = typed(std::to_string(50 + rng() % 300).c_str());
        v.set(book_value, b0);
        v.set(life, l);
        v.set(salvage, s);
        v.set(rate, r);
        DepreciationSchedule schedule(v, PowerRegisters{base, exponent, NumberMode::precise});
        for (const DepreciationMethod method : {DepreciationMethod::straight_line, DepreciationMethod::years_digits,
                                                DepreciationMethod::declining_balance, DepreciationMethod::acrs}) {
            // A life of 5.5 compares rows 1 to 5 only. ACRS stops at year 5, where the longer
            // table has reached 100 %.
            const int years = static_cast<int>(test::exact(l));
            for (int k = 1; k <= years && (method != DepreciationMethod::acrs || k <= 5); ++k) {
                // The year line holds k while the call takes k - 1; the two have to move together.
                v[year] = small_whole(k);
                schedule.compute_year(method, k - 1);
                const Row e = exact_row(method, b0, l, s, r, k);
                const std::string what = hex_bytes(b0) + " " + hex_bytes(l) + " " + hex_bytes(s) + " " +
                                         hex_bytes(r) + " method " + std::to_string(static_cast<int>(method)) +
                                         " year " + std::to_string(k);
                ASSERT_EQ(v[this_year], nearest_to(e.d)) << what;
                ASSERT_EQ(v[to_date], nearest_to(e.t)) << what;
                ASSERT_EQ(v[remaining_depreciable], nearest_to(e.v)) << what;
                ASSERT_EQ(v[remaining_book], nearest_to(e.w)) << what;
            }
        }
        // The crossover: the first year whose successor's declining balance,
        // as the table shows it, is not above the straight line's.
        Real40 point;
        const bool found = DepreciationSchedule(v, PowerRegisters{base, exponent, NumberMode::precise}).crossover_point(point);
        const Real40 sl = nearest_to((q(b0) - q(s)) / q(l));
        int expected = 0;
        // The bound compares exponents rather than values, so the scan may go past the life
        // itself.
        for (int k = 1; small_whole(k).exponent() <= l.exponent(); ++k) {
            // Both sides are rounded before comparing, and a tie counts as crossed. For 1,000 over
            // 5 years to 100 at 200 %, straight line is 180: year 2 has 240, year 3 has 144, so
            // the crossover is 2.
            if (compare(nearest_to(exact_row(DepreciationMethod::declining_balance, b0, l, s, r, k + 1).d), sl) <= 0) {
                expected = k;
                break;
            }
        }
        ASSERT_EQ(found, expected != 0) << hex_bytes(b0) << " " << hex_bytes(l);
        if (found) {
            EXPECT_EQ(point, small_whole(expected));
        }
    }
}

TEST(PreciseAnalysis, DepreciationWorkedCasesInBothModes) {
    using namespace depreciation_slot;
    // 1,000 over 5 years to 100 at 200 %: both modes show the same rows.
    for (const NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
        WorksheetVariables v;
        Real40 base, exponent;
        v.set(book_value, typed("1000"));
        v.set(life, typed("5"));
        v.set(salvage, typed("100"));
        v.set(rate, typed("200"));
        DepreciationSchedule schedule(v, PowerRegisters{base, exponent, mode});
        const char* declining[] = {"400.", "240.", "144.", "86.4", "51.84"};
        for (int k = 1; k <= 5; ++k) {
            v[year] = small_whole(k);
            schedule.compute_year(DepreciationMethod::declining_balance, k - 1);
            EXPECT_EQ(shown(v[this_year]), declining[k - 1]);
        }
        // Reads the row left by the last turn of the loop: 900 - 922.24.
        EXPECT_EQ(shown(v[remaining_depreciable]), "-22.24");
        Real40 point;
        ASSERT_TRUE(schedule.crossover_point(point));
        EXPECT_EQ(point, small_whole(2));
    }
}

// ---- the grid -----------------------------------------------------------

TEST(PreciseAnalysis, GridNetPresentValueAndStatisticsAreTheNearestToTheExactOnes) {
    std::mt19937_64 rng(17);
    const int plans = plan_count(200, 3000);
    for (int i = 0; i < plans; ++i) {
        GridList list;
        const int cells = 1 + static_cast<int>(rng() % 30);
        for (int cell = 0; cell < cells; ++cell) {
            // About a quarter of the cells stay empty, and a plan may have none filled. An empty
            // cell still takes up its period.
            if (rng() % 4 == 0) continue;
            list.cells[static_cast<std::size_t>(cell)] = typed(decimal(rng, 6, 2, true).c_str());
            list.set_present(cell, true);
        }
        list.investment = typed(decimal(rng, 6, 2).c_str());
        // The lowest rate possible is -99.99, so x is at least 0.0001 and its powers can be
        // divided by.
        list.discount_rate = typed(decimal(rng, 2, 2, true).c_str());
        list.set_present(grid_entry::investment, true);
        list.set_present(grid_entry::discount_rate, true);
        // NPV = sum of cell k / (1 + rate/100)^k - Investment
        const Rational x = q(1) + q(list.discount_rate) / q(100);
        Rational npv = -q(list.investment), sum = q(0), squares = q(0);
        int n = 0;
        for (int cell = 0; cell < cells; ++cell) {
            if (!list.is_present(cell)) continue;
            const Rational a = q(list.cells[static_cast<std::size_t>(cell)]);
            // The power follows the cell's position, not the count of filled cells. Reducing at
            // each step keeps the fraction's numbers from growing over up to 30 terms.
            npv = exact::reduced(npv + a / exact::power(x, cell + 1));
            sum = sum + a;
            squares = squares + a * a;
            ++n;
        }
        compute_net_present_value(list, NumberMode::precise);
        ASSERT_EQ(list.result, nearest_to(npv)) << i;
        compute_statistics(list, NumberMode::precise);
        if (n == 0) {
            EXPECT_EQ(list.mean, k::zero);
            continue;
        }
        EXPECT_EQ(list.mean, nearest_to(sum / q(n))) << i;
        // A single value has no spread to estimate: the variance would divide by n - 1 = 0.
        if (n < 2) {
            EXPECT_EQ(list.standard_error, k::zero);
            continue;
        }
        // s is the Real40 nearest the root of v: (s - ulp/2)^2 <= v <= (s + ulp/2)^2
        const Rational variance = (q(n) * squares - sum * sum) / (q(n) * q(n - 1));
        const Real40 s = list.standard_error;
        // Zero is checked apart: its lower midpoint is negative, and the square of that would
        // exceed a variance of 0.
        if (s.is_zero()) {
            EXPECT_TRUE(exact::is_zero(variance));
            continue;
        }
        const Rational low = neighbour_midpoint(s, -1), high = neighbour_midpoint(s, 1);
        // Squaring the bounds avoids taking the root, which is in general not rational.
        EXPECT_LE(exact::sign(low * low - variance), 0) << i;
        EXPECT_GE(exact::sign(high * high - variance), 0) << i;
    }
}

TEST(PreciseAnalysis, GridWorkedCasesInBothModes) {
    // Five equal values of 123,456,789.12: their deviation is 0.
    GridList values;
    for (int cell = 0; cell < 5; ++cell) {
        values.cells[static_cast<std::size_t>(cell)] = typed("123456789.12");
        values.set_present(cell, true);
    }
    compute_statistics(values, NumberMode::classic);
    NumberText text;
    // The classic operations leave a rounding residue instead of 0; the test pins it so that the
    // classic result stays as it is.
    number_to_text(values.standard_error, 4, 10, text);
    EXPECT_EQ(std::string(text.c_str()), "0.0699");
    compute_statistics(values, NumberMode::precise);
    EXPECT_EQ(values.standard_error, k::zero);
    EXPECT_EQ(values.mean, typed("123456789.12"));

    // An investment of 1,570.55 and flows 94.23, 10,076.81, -9,873.91: the
    // classic bisection finds nothing; precise mode shows the smaller of the
    // rates 33 % and 63 %.
    GridList flows;
    flows.investment = typed("1570.55");
    flows.set_present(grid_entry::investment, true);
    const char* amounts[] = {"94.23", "10076.81", "-9873.91"};
    for (int cell = 0; cell < 3; ++cell) {
        flows.cells[static_cast<std::size_t>(cell)] = typed(amounts[cell]);
        flows.set_present(cell, true);
    }
    // The search writes its answer into the list, so the classic run gets a copy and the precise
    // one starts from the same untouched flows.
    GridList classic = flows;
    // True does not mean that a rate was found: with none, the call still returns true and the
    // rate line holds the largest value.
    ASSERT_TRUE(search_internal_rate(classic, NumberMode::classic));
    EXPECT_EQ(classic.discount_rate, k::largest);
    int rates = 0;
    ASSERT_TRUE(search_internal_rate(flows, NumberMode::precise, &rates));
    // At 33 % the flows are worth 70.85 + 5,696.65 - 4,196.95 = 1,570.55, the investment; the
    // signs change twice, so a second rate is possible.
    EXPECT_EQ(rates, 2);
    EXPECT_EQ(shown(flows.discount_rate), "33.");
    // No rate at all: Overflow in precise mode too.
    GridList none;
    none.investment = typed("100");
    none.set_present(grid_entry::investment, true);
    // Investment and flow are both money paid out, so the net value is below zero at any rate
    // above -100 %.
    none.cells[0] = typed("-5");
    none.set_present(0, true);
    ASSERT_TRUE(search_internal_rate(none, NumberMode::precise, &rates));
    EXPECT_EQ(rates, 0);
    EXPECT_EQ(none.discount_rate, k::largest);
}

TEST(PreciseAnalysis, TheIrrScreenSaysWhenThereAreMoreRates) {
    // The same investment and flows as in the worked case above, typed in as keys to check what
    // reaches the screen.
    const std::string keys = "H1570.55{ENTER}94.23{ENTER}10076.81{ENTER}-9873.91{ENTER}";
    const test::HeadlessRun precise = test::run_headless(keys, {"--precise"});
    const std::u32string row = test::dump_row(precise.out, 23);
    EXPECT_EQ(row.substr(50, 6), U"  33.%");
    EXPECT_EQ(row.substr(60, 19), U"smallest of 2 rates");
    // Classic mode: the screen as it always was.
    const test::HeadlessRun classic = test::run_headless(keys, {"--classic"});
    // The 40 columns run from 25 to 64, past column 60 where the precise note begins, so the
    // trailing blanks also show that the note is absent.
    EXPECT_EQ(test::dump_row(classic.out, 23).substr(25, 40), U"Internal rate of return: Overflow       ");
}

}  // namespace
}  // namespace fincalc
