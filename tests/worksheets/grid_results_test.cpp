// What the grid worksheets compute: the present value, the net present
// value, the IRR search and the statistics. Each is checked on the cases
// that show its rules, transcribed step by step onto the reference model of
// the arithmetic, and measured against long double.
#include "worksheets/analysis/grid_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/numeric_test_util.h"
#include "numeric/reference.h"

namespace fincalc::test {
namespace {

Real40 number(const char* text) { return text_to_number(text, 10); }
// The text drops trailing zeros but keeps the point of a nonzero number, so the expected strings
// below read "10." and "1,000,002.", while a true zero reads "0".
std::string shown(const Real40& x, int places) {
    NumberText t;
    number_to_text(x, places, 10, t);
    return t.c_str();
}
// Rebuilds the number as an integer mantissa times a power of two. Under this scaling 1 is the
// mantissa 2^31 with exponent 129, since 129 - 160 = -31. Zero is answered first, so its stored
// fields are not interpreted.
long double value(const Real40& x) {
    if (x.is_zero()) return 0;
    const long double v = std::ldexp(static_cast<long double>(x.mantissa()), x.exponent() - 160);
    return x.is_negative() ? -v : v;
}

// A list with an optional Investment and cash flows by cell number; "" leaves a cell empty.
GridList cash_flows(const char* investment, std::vector<const char*> flows) {
    GridList list;
    if (investment != nullptr) {
        list.investment = number(investment);
        list.set_present(grid_entry::investment, true);
    }
    for (std::size_t k = 0; k < flows.size(); ++k) {
        // Skipping keeps the index, so a later flow stays in its own cell: {"", "1100"} puts 1100
        // in cell 1, two periods away. The list must not be longer than the cells, since k indexes
        // them directly.
        if (flows[k][0] == '\0') continue;
        list.cells[k] = number(flows[k]);
        list.set_present(static_cast<int>(k), true);
    }
    return list;
}

TEST(InternalRate, ShownRates) {
    struct Case {
        const char* investment;
        std::vector<const char*> flows;
        const char* rate;  // two decimals; "Overflow" for the largest magnitude
        const char* why;
    };
    // The trials start between -100 and 100, so the first rate is 0. With a flow of 500 the
    // present value there is 500, below 1000, so the upper bound becomes 0 and the next rate is
    // -50; 500 / 0.5 is exactly 1000 and the search ends.
    const Case cases[] = {
        {"1000", {"1100"}, "10.", "one period at 10 %"},
        {"1000", {"", "1100"}, "4.88", "cell k is k periods away, an empty cell too"},
        {"1000", {"1000"}, "0", "the first rate tried, 0, fits exactly: no search"},
        {"1000", {"500"}, "-50.", "the second rate tried fits exactly"},
        {"1000", {"3000"}, "Overflow", "200 %: the upper bound never moves"},
        {"1000", {}, "Overflow", "no cash flows: the lower bound never moves"},
        {"1000", {"100", "100", "1100"}, "10.", "a bond at par"},
        {"1000", {"-100", "1300"}, "9.13", "a negative flow enters with its sign"},
        // The rule does not turn with the signs: a present value rising with
        // the rate sends the search to a bound.
        {"-1000", {"-1100"}, "Overflow", "negative Investment and flows"},
        {"1000", {"", "", "", "", "", "", "", "", "", "2593.74"}, "10.", "ten periods"},
    };
    for (const Case& c : cases) {
        GridList list = cash_flows(c.investment, c.flows);
        // The search returns true whenever there is an Investment, even if it ends at a bound; the
        // Overflow cases pass through this check and the next one too.
        ASSERT_TRUE(search_internal_rate(list)) << c.why;
        EXPECT_TRUE(list.is_present(grid_entry::discount_rate)) << c.why;
        const std::string rate = list.discount_rate == k::largest ? "Overflow" : shown(list.discount_rate, 2);
        EXPECT_EQ(rate, c.rate) << c.why;
    }
}

// The flows add up to only 880, less than the Investment, so the rate has to be negative. With
// each cell filled, the loop must reach the last one to get this answer.
TEST(InternalRate, AllEightyEightCells) {
    // 88 flows of 10 against 1000: -0.28 % a period.
    GridList list;
    list.investment = number("1000");
    list.set_present(grid_entry::investment, true);
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        list.cells[static_cast<std::size_t>(cell)] = number("10");
        list.set_present(cell, true);
    }
    ASSERT_TRUE(search_internal_rate(list));
    EXPECT_EQ(shown(list.discount_rate, 2), "-0.28");
    // sum over k of 10 / (1 + r)^k = 1000 at r = -0.27 %, checked in long double
    long double pv = 0, p = 1;
    const long double f = 1 + value(list.discount_rate) / 100;
    // The factor is multiplied in before the division, so cell 0 is discounted by one period and
    // cell 87 by 88. The rate used is the unrounded one, which is why the sum can be held to 1e-3.
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) pv += 10 / (p *= f);
    EXPECT_NEAR(static_cast<double>(pv), 1000.0, 1e-3);
}

TEST(InternalRate, NothingWithoutAnInvestment) {
    GridList list = cash_flows(nullptr, {"1100"});
    // A nonzero result is planted first, so the check for zero below shows that the search clears
    // it and does not merely leave it alone.
    list.result = number("5");
    EXPECT_FALSE(search_internal_rate(list));
    EXPECT_EQ(list.result, k::zero);
    EXPECT_FALSE(list.is_present(grid_entry::discount_rate));
}

TEST(NetPresentValue, InputsAndRates) {
    struct Case {
        const char* investment;  // nullptr: not entered
        const char* rate;        // nullptr: not entered
        std::vector<const char*> flows;
        const char* npv;
    };
    // At 10 % the third case is 500 / 1.1 + 600 / 1.21 - 50 / 1.331 = 912.85, less 1000 = -87.15.
    // A tiny negative remainder shows as "-0.", unlike a true zero. With no rate entered the flows
    // are ignored altogether, not summed at rate 0.
    const Case cases[] = {
        {"1000", "0", {"500", "", "600", "-50"}, "50."},   // the plain sum minus the Investment
        {"1000", "10", {"1100"}, "-0."},                   // 1100 / 1.1 falls just short of 1000
        {"1000", "10", {"500", "600", "-50"}, "-87.15"},
        {nullptr, "10", {"1100"}, "0"},                     // only the rate: 0
        {"1000", nullptr, {"1100"}, "-1,000."},             // only the Investment: minus it
        {nullptr, nullptr, {"1100"}, "0"},
    };
    for (const Case& c : cases) {
        GridList list = cash_flows(c.investment, c.flows);
        if (c.rate != nullptr) {
            list.discount_rate = number(c.rate);
            list.set_present(grid_entry::discount_rate, true);
        }
        compute_net_present_value(list);
        EXPECT_EQ(shown(list.result, 2), c.npv) << (c.investment ? c.investment : "-") << " " << (c.rate ? c.rate : "-");
    }
}

// --- Step by step on the reference model ---

Real40 ref_add(const Real40& a, const Real40& b) { return ref::add(a, b, false); }
Real40 ref_divide(const Real40& a, const Real40& b) { return ref::divide(a, b).first; }
Real40 ref_multiply(const Real40& a, const Real40& b) { return ref::multiply(a, b).first; }

// Each operation rounds, so the order is part of the expected result: the rate is divided by 100
// before 1 is added, and the powers come from repeated multiplication. Another formula for the
// same value could differ in the last bits and break the exact comparisons.
Real40 ref_present_value(const GridList& list, const Real40& rate) {
    const Real40 f = ref_add(ref_divide(rate, whole(100)), whole(1));
    Real40 p = f, pv{};
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (list.is_present(cell)) pv = ref_add(pv, ref_divide(list.cells[static_cast<std::size_t>(cell)], p));
        // The power advances for empty cells too; moving this under the presence test would
        // discount later flows by too few periods.
        p = ref_multiply(p, f);
    }
    return pv;
}

// Random cash flows in some of the cells, and an Investment near their
// present value at a random rate.
GridList random_list(std::mt19937& gen, bool mixed_signs) {
    std::uniform_int_distribution<int> cells(1, 88), amount(1, 500000), sign(0, 5);
    // The rate is a fraction here, -60 % to 90 %, which keeps the intended root well inside the
    // search's bounds of -100 and 100.
    std::uniform_real_distribution<double> rate(-0.6, 0.9);
    GridList list;
    const int used = cells(gen);
    const double r = rate(gen);
    double pv = 0, p = 1;
    for (int cell = 0; cell < used; ++cell) {
        p *= 1 + r;
        if (sign(gen) == 0) continue;  // an empty cell
        // Amounts are in cents, 0.01 to 5000.00. The second draw of sign happens only for mixed
        // signs, where one flow in six on average turns negative; adding or removing a draw
        // changes all the lists that follow from the same seed.
        const int cents = mixed_signs && sign(gen) == 1 ? -amount(gen) : amount(gen);
        list.cells[static_cast<std::size_t>(cell)] = text_to_number(std::to_string(cents / 100.0).c_str(), 10);
        list.set_present(cell, true);
        pv += cents / 100.0 / p;
    }
    // The text carries six decimals, so the Investment is close to the present value but seldom
    // equal to it, and most searches have to narrow down to the root.
    list.investment = text_to_number(std::to_string(pv).c_str(), 10);
    list.set_present(grid_entry::investment, true);
    return list;
}

TEST(InternalRate, EveryTrialAsTheReferenceModelMakesIt) {
    std::mt19937 gen(12);
    const Real40 hundred = whole(100), minus_hundred = neg(whole(100));
    for (int round = 0; round < 300; ++round) {
        GridList list = random_list(gen, round % 2 == 1);
        // The search writes its rate and result into the copy; the untouched list feeds the model
        // below.
        GridList searched = list;
        search_internal_rate(searched);

        Real40 upper = hundred, lower = minus_hundred, rate{}, pv{};
        bool exact = false;
        for (int trial = 0; trial < 32 && !exact; ++trial) {
            rate = ref_add(upper, lower);
            // Taking one from the exponent byte halves the sum without rounding: 100 + 0 has
            // exponent 87h, and 86h makes it 50. The guard leaves the zero sum of the first trial
            // as it is, and very small sums are not halved either.
            if (rate.bytes[4] > 0x64) rate.bytes[4] = static_cast<std::uint8_t>(rate.bytes[4] - 1);
            pv = ref_present_value(list, rate);
            if (pv == list.investment) {
                exact = true;
            } else if (value(pv) < value(list.investment)) {
                // Too low a present value is taken to mean too high a rate. That holds for
                // positive flows; with mixed signs the model follows the same rule, right or not,
                // because the search is compared with it trial by trial.
                upper = rate;
            } else {
                lower = rate;
            }
        }
        // A bound still at its starting value means the root was never enclosed from that side, so
        // the last rate tried is replaced by the largest number. An exact fit is exempt, as it can
        // come before either bound has moved.
        if (!exact && (upper == hundred || lower == minus_hundred)) rate = k::largest;
        ASSERT_EQ(searched.discount_rate, rate) << "round " << round;
        // The result is the present value at the last rate tried, even when the rate itself has
        // been replaced by the largest number.
        ASSERT_EQ(searched.result, pv) << "round " << round;
    }
}

TEST(InternalRate, TwoDecimalsAsTheExactRootRounds) {
    // Positive flows: the present value falls as the rate rises, so there is
    // one root, found here in long double by a long bisection.
    std::mt19937 gen(1987);
    int checked = 0;
    for (int round = 0; round < 400; ++round) {
        GridList list = random_list(gen, false);
        // Positive below the root and negative above it, which the bisection relies on when it
        // picks the half to keep.
        const auto excess = [&](long double r) {
            long double pv = 0, p = 1;
            for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
                p *= 1 + r / 100;
                if (list.is_present(cell)) pv += value(list.cells[static_cast<std::size_t>(cell)]) / p;
            }
            return pv - value(list.investment);
        };
        // The lower end stops short of -100, where the factor 1 + r / 100 would be 0 and the
        // divisions would fail.
        long double lo = -99.9L, hi = 100;
        if (excess(hi) >= 0 || excess(lo) <= 0) continue;  // no root in range, or no flows at all
        for (int i = 0; i < 200; ++i) {
            const long double mid = (lo + hi) / 2;
            (excess(mid) < 0 ? hi : lo) = mid;
        }
        const long double cents = lo * 100;
        // Skips roots within 0.01 of a half cent, such as 4.87505 (487.505 cents), where a tiny
        // error in the searched rate could turn the second decimal. Using floor makes this work
        // for negative roots as well.
        if (std::fabs(cents - std::floor(cents) - 0.5L) < 0.01L) continue;  // too near a rounding boundary
        search_internal_rate(list);
        char expected[32];
        // The zeros are then stripped to match the calculator's text: "12.50" becomes "12.5" and
        // "10.00" becomes "10.".
        std::snprintf(expected, sizeof expected, "%.2Lf", lo);
        std::string want = expected;
        while (want.back() == '0') want.pop_back();
        ASSERT_EQ(shown(list.discount_rate, 2), want) << "round " << round << ", root " << static_cast<double>(lo);
        ++checked;
    }
    // Many rounds may be skipped above; this keeps the test from passing with hardly any roots
    // compared.
    EXPECT_GT(checked, 200);
}

// --- Statistics ---

GridList data_values(std::vector<const char*> values) {
    GridList list;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k][0] == '\0') continue;
        list.cells[k] = number(values[k]);
        list.set_present(static_cast<int>(k), true);
    }
    return list;
}

TEST(Statistics, MeanAndStandardError) {
    struct Case {
        std::vector<const char*> values;
        const char* mean;
        const char* standard_error;
        const char* why;
    };
    // For 2 and 4 the squared deviations are 1 + 1 = 2, divided by n - 1 = 1, and the root is
    // 1.4142. The cases with a large common part need the deviations taken from the mean: squares
    // of the values themselves would use up the digits that hold the spread.
    const Case cases[] = {
        {{}, "0", "0", "no values"},
        {{"", "", "7.5"}, "7.5", "0", "one value: itself and 0"},
        {{"2", "4"}, "3.", "1.4142", "the sample deviation, over n - 1"},
        {{"2", "", "", "4"}, "3.", "1.4142", "empty cells do not count"},
        {{"250100", "250200", "250300"}, "250,200.", "100.", "a large common part keeps its spread"},
        {{"1000001", "1000002", "1000003"}, "1,000,002.", "1.", "seven digits in common"},
        {{"5", "5", "5", "5"}, "5.", "0", "equal values"},
        {{"-3", "3"}, "0", "4.2426", "negative values"},
    };
    for (const Case& c : cases) {
        GridList list = data_values(c.values);
        // Both outputs start at 9, so the cases that expect 0 show that it is really written.
        list.mean = number("9");
        list.standard_error = number("9");
        compute_statistics(list);
        EXPECT_EQ(shown(list.mean, 4), c.mean) << c.why;
        EXPECT_EQ(shown(list.standard_error, 4), c.standard_error) << c.why;
    }
}

TEST(Statistics, StepByStepAndAgainstLongDouble) {
    std::mt19937 gen(88);
    std::uniform_int_distribution<int> count(1, 88), digits(0, 999999), common(0, 3);
    const char* offsets[] = {"0", "1000", "250000", "1000000"};
    for (int round = 0; round < 300; ++round) {
        GridList list;
        const int n = count(gen);
        const int offset = std::stoi(offsets[common(gen)]);
        for (int k = 0; k < n; ++k) {
            const std::string text = std::to_string(offset + digits(gen) / 1000.0);
            // Spreads the n values over the grid with gaps: for n = 2 they go to cells 0 and 44.
            // As n is at most 88, no two values share a cell.
            list.cells[static_cast<std::size_t>(k * 88 / n)] = number(text.c_str());
            list.set_present(k * 88 / n, true);
        }
        GridList computed = list;
        compute_statistics(computed);

        // The two passes on the reference model.
        Real40 count_real{}, sum{}, squares{};
        for (int cell = 0; cell < 88; ++cell)
            if (list.is_present(cell)) {
                count_real = ref_add(count_real, whole(1));
                sum = ref_add(sum, list.cells[static_cast<std::size_t>(cell)]);
            }
        const Real40 mean = ref_divide(sum, count_real);
        for (int cell = 0; cell < 88; ++cell)
            if (list.is_present(cell)) {
                // The last argument true makes the reference addition a subtraction.
                const Real40 d = ref::add(list.cells[static_cast<std::size_t>(cell)], mean, true);
                squares = ref_add(squares, ref_multiply(d, d));
            }
        ASSERT_EQ(computed.mean, mean) << round;
        // Below two values the divisor n - 1 would be 0, so the deviation is defined as 0. The
        // square root is the calculator's own function, not a model of it, so this checks the
        // steps leading up to it.
        const Real40 deviation =
            n < 2 ? Real40{} : square_root(ref_divide(squares, ref::add(count_real, whole(1), true)));
        ASSERT_EQ(computed.standard_error, deviation) << round;

        // Against long double: the deviation to about seven digits, whatever the common part.
        long double s = 0, q = 0;
        for (int cell = 0; cell < 88; ++cell)
            if (list.is_present(cell)) s += value(list.cells[static_cast<std::size_t>(cell)]);
        const long double m = s / n;
        for (int cell = 0; cell < 88; ++cell)
            if (list.is_present(cell)) q += std::pow(value(list.cells[static_cast<std::size_t>(cell)]) - m, 2);
        if (n < 2) continue;
        const long double sd = std::sqrt(q / (n - 1));
        // The tolerance is relative, with a small absolute part for deviations near zero.
        EXPECT_NEAR(static_cast<double>(value(computed.standard_error)), static_cast<double>(sd),
                    static_cast<double>(sd * 1e-6L + 1e-6L))
            << round;
    }
}

}  // namespace
}  // namespace fincalc::test
