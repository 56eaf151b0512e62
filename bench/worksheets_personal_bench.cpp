// The personal worksheets' slowest keys: each interest search on a 30-year
// monthly plan (360 periods, so every trial rate's power is an exponential
// of a logarithm), beside the same bisection in double precision.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numeric/convert.h"
#include "worksheets/framework/solver.h"

namespace fincalc {
namespace {

Real40 number(const char* text) { return text_to_number(text, 10); }

struct Plan {
    const char* target;   // the amount the search aims at
    const char* payment;  // E' (negative: deposits paid in)
    bool in_advance;
    const char* final_amount;
    int midpoints;
};

// Payments worked out at 7.25 % (real estate, the purchase), 6 % (IRA
// deposits), 5 % (IRA withdrawals, the lease).
constexpr Plan kRealEstate{"194372.5", "1325.96", false, "0", rate_search_midpoints};
constexpr Plan kIraBefore{"10000", "-500", true, "564999.5", 63};
constexpr Plan kIraAfter{"1000000", "5345.94", true, "0", rate_search_midpoints};
constexpr Plan kLease{"30000", "142.43", true, "15000", rate_search_midpoints};

// What the keypress does after the prompt: the rate factors, the search.
void real40_search(benchmark::State& state, const Plan& plan) {
    const Real40 target = number(plan.target), payment = number(plan.payment), final = number(plan.final_amount);
    const Real40 per_year = number("12"), years = number("30"), old_rate = number("7");
    Real40 base, exponent;
    const PowerRegisters power{base, exponent};
    for (auto _ : state) {
        benchmark::DoNotOptimize(rate_factors(old_rate, per_year, years, power));
        PlanAmountAtRate amount_at(payment, plan.in_advance, final);
        benchmark::DoNotOptimize(search_rate(amount_at, target, per_year, years, plan.midpoints, power));
    }
}

// The same bisection with doubles and std::pow.
void double_search(benchmark::State& state, const Plan& plan) {
    const double target = std::atof(plan.target), payment = std::atof(plan.payment),
                 final = std::atof(plan.final_amount);
    const double per_year = 12, n = 360;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::pow(1 + 0.07 / per_year, -n));
        double low = 0, high = 1, m = 0;
        for (int k = 0; k < plan.midpoints; ++k) {
            m = (low + high) / 2;
            const double i = m / per_year, v = std::pow(1 + i, -n);
            double t = payment * (1 - v) / i;
            if (plan.in_advance) t *= 1 + i;
            t += final * v;
            if (std::fabs(t - target) < 1.0 / 4096) break;
            if ((t < 0) != (target < 0) || std::fabs(t) < std::fabs(target))
                high = m;
            else if (std::fabs(t) > std::fabs(target))
                low = m;
            else
                break;
        }
        benchmark::DoNotOptimize(m * 100);
    }
}

void BM_RealEstateRateSearch30YearsMonthly(benchmark::State& s) { real40_search(s, kRealEstate); }
void BM_RealEstateRateSearch30YearsMonthlyDouble(benchmark::State& s) { double_search(s, kRealEstate); }
void BM_IraRateBeforeSearch30YearsMonthly(benchmark::State& s) { real40_search(s, kIraBefore); }
void BM_IraRateBeforeSearch30YearsMonthlyDouble(benchmark::State& s) { double_search(s, kIraBefore); }
void BM_IraRateAfterSearch30YearsMonthly(benchmark::State& s) { real40_search(s, kIraAfter); }
void BM_IraRateAfterSearch30YearsMonthlyDouble(benchmark::State& s) { double_search(s, kIraAfter); }
void BM_LeaseRateSearch30YearsMonthly(benchmark::State& s) { real40_search(s, kLease); }
void BM_LeaseRateSearch30YearsMonthlyDouble(benchmark::State& s) { double_search(s, kLease); }

BENCHMARK(BM_RealEstateRateSearch30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RealEstateRateSearch30YearsMonthlyDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IraRateBeforeSearch30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IraRateBeforeSearch30YearsMonthlyDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IraRateAfterSearch30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IraRateAfterSearch30YearsMonthlyDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeaseRateSearch30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeaseRateSearch30YearsMonthlyDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
