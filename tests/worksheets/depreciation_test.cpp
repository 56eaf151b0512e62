// The depreciation year computations against a double-precision model of
// the four methods, the ACRS percentages, and the crossover point.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "numeric/convert.h"
#include "numeric/rational_reference.h"
#include "numeric/real40.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/real40_values.h"

namespace fincalc {
namespace {

using namespace depreciation_slot;

using test::exact;
using test::typed;

struct Year {
    double this_year, to_date, depreciable, book;
};

// Year k of a method in double precision.
Year model_year(DepreciationMethod m, double b0, double life, double salvage, double rate, int k) {
    const double base = b0 - salvage;
    switch (m) {
    case DepreciationMethod::straight_line: {
        const double d = base / life;
        return {d, k * d, (life - k) * d, (life - k) * d + salvage};
    }
    case DepreciationMethod::years_digits: {
        // The digits L, L - 1, ..., phi; q the part of them after year k.
        const double n = std::floor(life), phi = life - n;
        const double s = (n + 1) * (n + 2 * phi) / 2;
        const double q = (n + 1 - k) * (n + 2 * phi - k) / 2 / s;
        return {(1 + life - k) / s * base, (1 - q) * base, q * base, q * base + salvage};
    }
    case DepreciationMethod::declining_balance: {
        const double r = rate / 100 / life;
        const double t = (1 - std::pow(1 - r, k)) * b0;
        return {r * std::pow(1 - r, k - 1) * b0, t, base - t, base - t + salvage};
    }
    case DepreciationMethod::acrs: {
        const double five[] = {0.15, 0.22, 0.21}, three[] = {0.25, 0.38, 0.37};
        const double* p = life >= 4 ? five : three;
        double t = 0;
        for (int y = 1; y <= k; ++y) t += p[y < 3 ? y - 1 : 2] * b0;
        const double d = p[k < 3 ? k - 1 : 2] * b0;
        return {d, t, b0 - t, b0 - t};
    }
    }
    return {};
}

struct Asset {
    WorksheetVariables v;
    Real40 base, exponent;
    NumberMode mode = NumberMode::classic;

    Asset(const char* b0, const char* life, const char* salvage, const char* rate = nullptr) {
        v.set(book_value, typed(b0));
        v.set(depreciation_slot::life, typed(life));
        v.set(depreciation_slot::salvage, typed(salvage));
        if (rate != nullptr) v.set(depreciation_slot::rate, typed(rate));
    }
    DepreciationSchedule schedule() { return DepreciationSchedule(v, PowerRegisters{base, exponent, mode}); }
    // Years 1 to k in turn, as the table makes them.
    void run_to(DepreciationMethod m, int k) {
        v[to_date] = k::zero;
        for (int y = 1; y <= k; ++y) {
            v[year] = typed(std::to_string(y).c_str());
            schedule().compute_year(m, y - 1);
        }
    }
};

TEST(DepreciationYears, AgreeWithTheModel) {
    using M = DepreciationMethod;
    struct Case {
        M method;
        const char *b0, *life, *salvage, *rate;
        int years;
    } cases[] = {
        {M::straight_line, "1000", "5", "100", nullptr, 5},
        {M::years_digits, "1000", "5", "100", nullptr, 5},
        {M::declining_balance, "1000", "5", "100", "200", 5},
        {M::acrs, "1000", "5", "0", nullptr, 5},
        {M::acrs, "1000", "3", "0", nullptr, 3},
        {M::years_digits, "1000", "5.5", "100", nullptr, 5},
        {M::straight_line, "25000", "7.5", "1200", nullptr, 7},
        {M::declining_balance, "25000", "12", "1000", "150", 12},
        {M::declining_balance, "5000", "80", "0", "200", 80},  // from year 65 the power's logarithm path
        {M::years_digits, "12345.67", "30", "345.67", nullptr, 30},
    };
    for (const Case& c : cases) {
        Asset a(c.b0, c.life, c.salvage, c.rate);
        a.v[to_date] = k::zero;
        for (int y = 1; y <= c.years; ++y) {
            a.v[year] = typed(std::to_string(y).c_str());
            a.schedule().compute_year(c.method, y - 1);
            const Year m = model_year(c.method, exact(a.v[book_value]), exact(a.v[life]), exact(a.v[salvage]),
                                      c.rate != nullptr ? exact(a.v[rate]) : 0.0, y);
            const double tolerance = 5e-3 + 2e-6 * exact(a.v[book_value]);
            EXPECT_NEAR(exact(a.v[this_year]), m.this_year, tolerance) << c.life << " year " << y;
            EXPECT_NEAR(exact(a.v[to_date]), m.to_date, tolerance) << c.life << " year " << y;
            EXPECT_NEAR(exact(a.v[remaining_depreciable]), m.depreciable, tolerance) << c.life << " year " << y;
            EXPECT_NEAR(exact(a.v[remaining_book]), m.book, tolerance) << c.life << " year " << y;
        }
    }
}

TEST(DepreciationYears, WorkedFigures) {
    Asset a("1000", "5", "100", "200");
    a.run_to(DepreciationMethod::declining_balance, 5);
    EXPECT_NEAR(exact(a.v[this_year]), 51.84, 1e-5);
    EXPECT_NEAR(exact(a.v[remaining_depreciable]), -22.24, 1e-5);  // not stopped at the salvage value
    EXPECT_NEAR(exact(a.v[remaining_book]), 77.76, 1e-5);
    // The bytes the fixed order of operations gives.
    EXPECT_EQ(a.v[this_year], Real40::from_bytes(0x5C, 0x4F, 0xF6, 0x28, 0x86));
    EXPECT_EQ(a.v[remaining_depreciable], Real40::from_bytes(0xEB, 0xB1, 0x20, 0x85, 0x85));

    // L 5.5: the digits 5.5 + 4.5 + ... + 0.5 = 18; year 1 takes 5.5 / 18.
    Asset digits("1000", "5.5", "100");
    digits.run_to(DepreciationMethod::years_digits, 1);
    EXPECT_NEAR(exact(digits.v[digits_sum]), 18, 1e-7);
    EXPECT_NEAR(exact(digits.v[this_year]), 275, 1e-5);
}

TEST(DepreciationYears, AcrsPercentagesAreTheNearestValuesToTheirDecimals) {
    // With a book value of 1 each year's depreciation is the percentage itself.
    const char* five[] = {"0.15", "0.22", "0.21", "0.21"};
    const char* three[] = {"0.25", "0.38", "0.37"};
    Asset a("1", "5", "0");
    for (int y = 1; y <= 4; ++y) {
        a.run_to(DepreciationMethod::acrs, y);
        EXPECT_EQ(a.v[this_year], typed(five[y - 1])) << y;
    }
    Asset b("1", "3.99", "0");  // below 4: 3-year property
    for (int y = 1; y <= 3; ++y) {
        b.run_to(DepreciationMethod::acrs, y);
        EXPECT_EQ(b.v[this_year], typed(three[y - 1])) << y;
    }
}

// A schedule makes its years with one object, which keeps the logarithm of
// the declining balance's base from year to year: every year's values and
// registers are those of a schedule made anew for it, also for a rate that
// overflows (whose base is far from 1) and when the rate changes between
// years.
TEST(DepreciationYears, OneScheduleForAllYearsGivesTheBitsOfAFreshOne) {
    const char* rates[] = {"200", "150", "1E30", "-1E30", "1E38", "0.5"};
    for (const NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
        for (const char* life : {"5", "80", "65535"}) {
            Asset kept("2", life, "360", rates[0]), fresh("2", life, "360", rates[0]);
            kept.mode = fresh.mode = mode;
            DepreciationSchedule one = kept.schedule();
            int k = 1;
            for (const char* rate : rates) {
                kept.v.set(depreciation_slot::rate, typed(rate));
                fresh.v.set(depreciation_slot::rate, typed(rate));
                for (int i = 0; i < 70; ++i, ++k) {
                    kept.v[year] = fresh.v[year] = typed(std::to_string(k).c_str());
                    one.declining_balance_year();
                    fresh.schedule().declining_balance_year();
                    ASSERT_EQ(kept.v.values, fresh.v.values) << life << " " << rate << " year " << k;
                    ASSERT_EQ(kept.base, fresh.base) << life << " " << rate << " year " << k;
                    ASSERT_EQ(kept.exponent, fresh.exponent);
                }
            }
        }
    }
}

TEST(DepreciationCrossover, LastYearBeforeStraightLineDepreciatesMore) {
    struct Case {
        const char *b0, *life, *salvage, *rate;
        const char* point;  // nullptr: none
    } cases[] = {
        {"1000", "5", "100", "200", "2"},  // DB(2) 240 > 180, DB(3) 144 <= 180
        {"1000", "10", "0", "200", "4"},   // 200 * 0.8^k: 102.4 at k = 3, 81.92 at 4
        {"1000", "10", "0", "100", "1"},   // DB(2) 90 <= 100 at once
        {"1000", "0.5", "0", "200", nullptr},  // k = 1 is already above the power of two above L
        {"1000", "5", "1000", "200", nullptr}, // nothing to depreciate: DB stays above 0
    };
    for (const Case& c : cases) {
        Asset a(c.b0, c.life, c.salvage, c.rate);
        Real40 k;
        const bool found = a.schedule().crossover_point(k);
        EXPECT_EQ(found, c.point != nullptr) << c.life << " " << c.rate;
        if (found && c.point != nullptr) {
            EXPECT_EQ(k, typed(c.point)) << c.life << " " << c.rate;
        }
    }
}

// The search as its rounds read in full: year k + 1 by the declining balance,
// the power through the calculator's registers, at every k.
// In the precise mode the rounds compare with SL as the nearest Real40 to
// (B0 - S) / L, from the tests' rationals.
bool crossover_in_full_rounds(Asset& a, Real40& k) {
    Real40 t;
    subtract(a.v[book_value], a.v[salvage], t);
    divide(t, a.v[life], a.v[straight_line]);
    if (a.mode == NumberMode::precise) {
        // (0 / 0 is 0 and x / 0 the largest magnitude, as the division gives them)
        const exact::Rational depreciable = exact::rational(a.v[book_value]) - exact::rational(a.v[salvage]);
        const auto sl = exact::is_zero(depreciable) ? std::optional<Real40>(k::zero)
                        : a.v[life].is_zero()       ? std::optional<Real40>(k::largest)
                                                    : exact::nearest(depreciable / exact::rational(a.v[life]));
        a.v[straight_line] = sl.value_or(k::zero);
    }
    k = k::one;
    for (int n = 0; n < depreciation_year_limit; ++n) {
        if (k.exponent() > a.v[life].exponent()) return false;
        add(k, k::one, a.v[year]);
        a.schedule().declining_balance_year();
        if (compare(a.v[this_year], a.v[straight_line]) <= 0) return true;
        add(k, k::one, k);
    }
    return false;
}

// The search finds what full rounds find, and leaves every slot and the
// power's registers as they leave them: signs of every kind, rates that
// overflow, lives on both sides of the 64 where the power changes its way.
TEST(DepreciationCrossover, FindsWhatFullRoundsFindAndLeavesTheSame) {
    const char* lives[] = {"1", "2.5", "5", "63", "64", "100", "1000", "3000", "-300", "0"};
    const char* rates[] = {"200", "1000000000", "82251053589483", "8800", "150", "-50", "0", "100", "39999", "150000", "199900"};
    const std::pair<const char*, const char*> assets[] = {{"1000", "100"}, {"0", "1"}, {"1000", "1000"}, {"1", "1000"},
                                                          {"-1000", "5"}};
    int found_count = 0;
    for (const NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
    for (const char* life : lives) {
        for (const char* rate : rates) {
            for (const auto& [b0, salvage] : assets) {
                Asset fast(b0, life, salvage, rate), full(b0, life, salvage, rate);
                fast.mode = full.mode = mode;
                Real40 k_fast, k_full;
                const bool found = fast.schedule().crossover_point(k_fast);
                const std::string what = std::string(b0) + " " + life + " " + salvage + " " + rate +
                                         (mode == NumberMode::precise ? " precise" : "");
                ASSERT_EQ(found, crossover_in_full_rounds(full, k_full)) << what;
                found_count += found;
                EXPECT_EQ(k_fast, k_full) << what;
                EXPECT_EQ(fast.v.values, full.v.values) << what;
                EXPECT_EQ(fast.v.known, full.v.known) << what;
                EXPECT_EQ(fast.base, full.base) << what;
                EXPECT_EQ(fast.exponent, full.exponent) << what;
            }
        }
    }
    }
    EXPECT_GT(found_count, 40);
}

// The same over lives, rates and assets drawn at random (a fixed seed):
// crossovers deep in the lives, where the search passes over blocks of
// rounds and then makes those near the crossover one by one.
TEST(DepreciationCrossover, FindsWhatFullRoundsFindOverRandomAssets) {
    std::uint32_t x = 12345;
    const auto next = [&x](std::uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    const char* amounts[] = {"0", "1", "999.99", "1000", "1000000", "-1000", "1E-30"};
    for (int i = 0; i < 200; ++i) {
        const std::string life = std::to_string(64 + next(2000));
        const std::string rate = std::to_string(1 + next(100000)) + (next(2) != 0 ? "00" : "");
        const char* b0 = amounts[next(7)];
        const char* salvage = next(3) == 0 ? b0 : amounts[next(7)];
        for (const NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
            Asset fast(b0, life.c_str(), salvage, rate.c_str()), full(b0, life.c_str(), salvage, rate.c_str());
            fast.mode = full.mode = mode;
            Real40 k_fast, k_full;
            const std::string what = std::string(b0) + " " + life + " " + salvage + " " + rate +
                                     (mode == NumberMode::precise ? " precise" : "");
            ASSERT_EQ(fast.schedule().crossover_point(k_fast), crossover_in_full_rounds(full, k_full)) << what;
            EXPECT_EQ(k_fast, k_full) << what;
            EXPECT_EQ(fast.v.values, full.v.values) << what;
            EXPECT_EQ(fast.base, full.base) << what;
        }
    }
}

}  // namespace
}  // namespace fincalc
