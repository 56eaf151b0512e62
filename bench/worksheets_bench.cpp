// Worksheet recomputes. The slowest is the rate of a 30-year monthly loan:
// up to 31 rounds of bisection, each a power with 360 periods, that is an
// exponential of a logarithm that is itself a bisection of exponentials.
#include <benchmark/benchmark.h>

#include "numeric/convert.h"
#include "worksheets/tvm/solver.h"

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
void recompute(benchmark::State& state, int slot) {
    const WorksheetVariables loan = thirty_year_loan();
    Real40 base, exponent;
    for (auto _ : state) {
        WorksheetVariables v = loan;
        v.set_known(slot, false);
        TvmSolver solver(v, TvmKind::loan, PowerRegisters{base, exponent});
        solver.compute_rate_factors();
        solver.solve(slot);
        solver.compute_rate_factors();
        benchmark::DoNotOptimize(v.values[static_cast<std::size_t>(slot)]);
    }
}

void BM_LoanRecomputeRate30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::rate); }
void BM_LoanRecomputeYears30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::years); }
void BM_LoanRecomputePayment30YearsMonthly(benchmark::State& state) { recompute(state, tvm_slot::payment); }

BENCHMARK(BM_LoanRecomputeRate30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanRecomputeYears30YearsMonthly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanRecomputePayment30YearsMonthly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
