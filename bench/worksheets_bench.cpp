// Worksheet recomputes. The slowest is the rate of a 30-year monthly loan:
// up to 31 rounds of bisection, each a power with 360 periods, that is an
// exponential of a logarithm that is itself a bisection of exponentials.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numeric/convert.h"
#include "worksheets/framework/solver.h"

namespace fincalc {
namespace {

WorksheetVariables thirty_year_loan() {
    WorksheetVariables v;
    v.set(tvm_slot::amount, text_to_number("100000", 10));
    v.set(tvm_slot::rate, text_to_number("10", 10));
    v.set(tvm_slot::periods_per_year, text_to_number("12", 10));
    v.set(tvm_slot::years, text_to_number("30", 10));
    v.set(tvm_slot::payment, text_to_number("877.57", 10));
    v.set(tvm_slot::final_amount, k::zero);
    return v;
}

// What the dispatch does for one recompute: the rate factors, the solution
// of the empty line, the rate factors again.
void recompute(benchmark::State& state, int slot, NumberMode mode = NumberMode::classic) {
    const WorksheetVariables loan = thirty_year_loan();
    Real40 base, exponent;
    for (auto _ : state) {
        WorksheetVariables v = loan;
        v.set_known(slot, false);
        TvmSolver solver(v, TvmKind::loan, PowerRegisters{base, exponent, mode});
        solver.compute_rate_factors();
        solver.solve(slot);
        solver.compute_rate_factors();
        benchmark::DoNotOptimize(v.values[static_cast<std::size_t>(slot)]);
    }
}

void BM_LoanRecomputeRate30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::rate); }
void BM_LoanRecomputeYears30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::years); }
void BM_LoanRecomputePayment30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::payment); }
// The same with --precise: every power formed from the rate, correctly rounded.
void BM_PreciseLoanRecomputeRate30YearsMonthly(benchmark::State& state) {
    recompute(state, tvm_slot::rate, NumberMode::precise);
}
void BM_PreciseLoanRecomputeYears30YearsMonthly(benchmark::State& state) {
    recompute(state, tvm_slot::years, NumberMode::precise);
}

// The same rate search in double precision: up to 31 midpoints between 0 and
// 100 % a year, each the amount of 360 payments of 877.57 at that rate,
// stopping within 2^-12 of the loan amount.
void BM_LoanRecomputeRate30YearsMonthlyDouble(benchmark::State& state) {
    double amount = 100000, payment = 877.57, periods_per_year = 12, years = 30;
    for (auto _ : state) {
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(payment);
        const double n = periods_per_year * years;
        double low = 0, high = 1, m = 0;
        for (int round = 0; round < rate_search_midpoints; ++round) {
            const double previous = m;
            m = (low + high) / 2;
            if (m == previous) break;
            const double i = m / periods_per_year;
            const double v = std::pow(1 + i, -n);
            const double p = (1 - v) / i * payment;
            if (std::fabs(p - amount) < 0x1p-12) break;
            if ((p < 0) != (amount < 0) || std::fabs(p) < std::fabs(amount)) {
                high = m;
            } else if (std::fabs(p) > std::fabs(amount)) {
                low = m;
            } else {
                break;
            }
        }
        double rate = m * 100;
        benchmark::DoNotOptimize(rate);
    }
}

BENCHMARK(BM_LoanRecomputeRate30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanRecomputeRate30YearsMonthlyDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanRecomputeYears30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanRecomputePayment30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreciseLoanRecomputeRate30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreciseLoanRecomputeYears30YearsMonthly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
