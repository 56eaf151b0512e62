// The schedule tables: every row of a 30-year monthly loan (360 rows), as
// END makes them before it shows the last page, in the classic mode and in
// the precise one (each value the Real40 nearest its exact recurrence); and
// the longest common table, 30 years of daily deposits (10,950 rows).
#include <benchmark/benchmark.h>

#include <initializer_list>

#include "calculator/calculator.h"
#include "support/fake_host.h"
#include "support/worksheet_machine.h"
#include "worksheets/tvm/schedule.h"

namespace fincalc {
namespace {

struct Machine : test::WorksheetMachine<test::FakeHost> {
    Machine(std::uint8_t function_number, std::initializer_list<const char*> lines, NumberMode mode) {
        build();
        this->lines(function_number, lines);
        calculator->number_mode = mode;
    }
};

void all_rows(benchmark::State& state, std::uint8_t function_number, std::initializer_list<const char*> lines,
              NumberMode mode) {
    Machine m(function_number, lines, mode);
    for (auto _ : state) {
        ScheduleTable table(*m.ws);
        table.start();
        while (!table.ended()) table.next_row(false, 0);
        benchmark::DoNotOptimize(m.ws->variables[schedule_slot::balance]);
    }
}

constexpr std::initializer_list<const char*> kLoan = {"200000", "6.5", "12", "30", "1264.14", "0"};
constexpr std::initializer_list<const char*> kDaily = {"0", "5", "365", "30", "100", "2541645.07"};

void BM_LoanSchedule360RowsClassic(benchmark::State& state) { all_rows(state, function::loan, kLoan, NumberMode::classic); }
void BM_LoanSchedule360RowsPrecise(benchmark::State& state) { all_rows(state, function::loan, kLoan, NumberMode::precise); }
void BM_SavingsSchedule10950RowsClassic(benchmark::State& state) {
    all_rows(state, function::savings, kDaily, NumberMode::classic);
}
void BM_SavingsSchedule10950RowsPrecise(benchmark::State& state) {
    all_rows(state, function::savings, kDaily, NumberMode::precise);
}

BENCHMARK(BM_LoanSchedule360RowsClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoanSchedule360RowsPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavingsSchedule10950RowsClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavingsSchedule10950RowsPrecise)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
