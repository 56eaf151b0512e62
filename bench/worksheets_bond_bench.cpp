// The bond worksheet's slowest keypress: the yield search. Each Real40
// search stands beside the same search in double precision: the update
// j := j P(j) / T from 50 % for at most 32 prices, then, without a match,
// bisection between rates priced on either side of the target (found by
// halving or doubling the last rate, or below zero by halving 1 + j/2).
#include <benchmark/benchmark.h>

#include <cmath>

#include "numeric/convert.h"
#include "worksheets/analysis/bond.h"

namespace fincalc {
namespace {

struct BondCase {
    const char* periods;
    const char* coupon;
    const char* price;
};

// 30 years priced at 10 %: the update matches within the 32.
constexpr BondCase kThirtyYears{"60", "8", "81.07"};
// 30 years at 0.01 %: the 32 end near 0.16 % and the search goes on.
constexpr BondCase kThirtyYearsLowYield{"60", "8", "339.33"};
// Two half-years at 99: the 32 end near 7 % and the search goes on to 6.05 %.
constexpr BondCase kTwoPeriods{"2", "5", "99"};
// Two half-years at 200, above the undiscounted 105: the search goes on
// below zero to about -55.57 %.
constexpr BondCase kAboveThePayments{"2", "5", "200"};

void real40_search(benchmark::State& state, const BondCase& c) {
    WorksheetVariables bond;
    bond.set(bond_slot::redemption, k::hundred);
    bond.set(bond_slot::periods, text_to_number(c.periods, 10));
    bond.set(bond_slot::coupon, text_to_number(c.coupon, 10));
    bond.set(bond_slot::price, text_to_number(c.price, 10));
    Real40 base, exponent;
    int evaluations = 0;
    for (auto _ : state) {
        WorksheetVariables v = bond;
        evaluations = BondSolver(v, PowerRegisters{base, exponent}).yield_from_price().evaluations;
        benchmark::DoNotOptimize(v.values[bond_slot::yield]);
    }
    state.counters["prices"] = evaluations;
}

double double_price(double r, double n, double c, double j) {
    const double g = 1 - (n - std::floor(n));
    const double q = 1 + j / 2;
    const double a = std::pow(q, -n);
    return a * r + (std::pow(q, g) - a) / j * (c / 100) * 100 - g * c / 2;
}

void double_search(benchmark::State& state, const BondCase& c) {
    const double r = 100, n = std::atof(c.periods), coupon = std::atof(c.coupon), target = std::atof(c.price);
    int evaluations = 0;
    for (auto _ : state) {
        double j = 0.5, above = 0, below = 0;
        bool have_above = false, have_below = false, matched = false;
        evaluations = 0;
        for (int i = 0; i < 32 && !matched; ++i) {
            const double p = double_price(r, n, coupon, j);
            ++evaluations;
            (p > target ? above : below) = j;
            (p > target ? have_above : have_below) = true;
            matched = std::fabs(p - target) < target * 0x1p-16;
            if (!matched && i < 31) j = p * j / target;
        }
        for (int i = 0; !matched && i < 64 && !(have_above && have_below); ++i) {
            const double t = have_above ? 2 * above : below / 2;
            const double p = double_price(r, n, coupon, t);
            ++evaluations;
            (p > target ? above : below) = t;
            (p > target ? have_above : have_below) = true;
        }
        for (int i = 0; !matched && i < 64 && !have_above; ++i) {
            const double t = below / 2 - 1;
            if (1 + t / 2 <= 0) break;
            const double p = double_price(r, n, coupon, t);
            ++evaluations;
            (p > target ? above : below) = t;
            (p > target ? have_above : have_below) = true;
        }
        for (int i = 0; !matched && have_above && have_below && i < 320; ++i) {
            const double m = (above + below) / 2;
            if (m == above || m == below) break;
            const double p = double_price(r, n, coupon, m);
            ++evaluations;
            (p > target ? above : below) = m;
            j = m;
        }
        benchmark::DoNotOptimize(j);
    }
    state.counters["prices"] = evaluations;
}

void BM_BondYield30YearsReal40(benchmark::State& s) { real40_search(s, kThirtyYears); }
void BM_BondYield30YearsDouble(benchmark::State& s) { double_search(s, kThirtyYears); }
void BM_BondYield30YearsLowYieldReal40(benchmark::State& s) { real40_search(s, kThirtyYearsLowYield); }
void BM_BondYield30YearsLowYieldDouble(benchmark::State& s) { double_search(s, kThirtyYearsLowYield); }
void BM_BondYieldTwoPeriodsContinuedReal40(benchmark::State& s) { real40_search(s, kTwoPeriods); }
void BM_BondYieldTwoPeriodsContinuedDouble(benchmark::State& s) { double_search(s, kTwoPeriods); }
void BM_BondYieldNegativeReal40(benchmark::State& s) { real40_search(s, kAboveThePayments); }
void BM_BondYieldNegativeDouble(benchmark::State& s) { double_search(s, kAboveThePayments); }

BENCHMARK(BM_BondYield30YearsReal40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYield30YearsDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYield30YearsLowYieldReal40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYield30YearsLowYieldDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYieldTwoPeriodsContinuedReal40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYieldTwoPeriodsContinuedDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYieldNegativeReal40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BondYieldNegativeDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
