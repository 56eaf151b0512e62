// The slowest keypress of the grid worksheets: a store in the IRR worksheet
// with all 88 cells present, which runs the whole search (32 present-value
// passes over 88 cells, a division and a multiplication per cell). Beside it
// the same search in double precision, and the precise search (every rate
// of return of the 88 flows, the nearest zero rounded once) in the same run:
// the list above, which has one rate, and one of 88 flows whose signs
// change 88 times (the most work the isolation of the roots has to do).
// Then a depreciation schedule made whole: every row of 60 years by each
// method, classic beside precise.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/analysis/grid_results.h"

namespace fincalc {
namespace {

// 88 cash flows from 25.00 to 68.50 against an Investment of 2,500: about 1.2 % a period.
GridList full_grid() {
    GridList list;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        const std::string text = std::to_string(25 + cell / 2) + (cell % 2 == 0 ? ".00" : ".50");
        list.cells[static_cast<std::size_t>(cell)] = text_to_number(text.c_str(), 10);
        list.set_present(cell, true);
    }
    list.investment = text_to_number("2500", 10);
    list.set_present(grid_entry::investment, true);
    return list;
}

void BM_IrrStoreAll88Cells(benchmark::State& state) {
    const GridList grid = full_grid();
    for (auto _ : state) {
        GridList list = grid;
        search_internal_rate(list);
        benchmark::DoNotOptimize(list.discount_rate);
    }
}

// The same bisection on doubles, cell values converted once.
void BM_IrrStoreAll88CellsDouble(benchmark::State& state) {
    std::array<double, grid_entry::cell_count> cells{};
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) cells[static_cast<std::size_t>(cell)] = 25 + cell / 2 + (cell % 2) * 0.5;
    std::array<bool, grid_entry::cell_count> present{};
    present.fill(true);
    const double investment = 2500;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cells.data());
        double upper = 100, lower = -100, rate = 0;
        for (int trial = 0; trial < irr_trials; ++trial) {
            rate = (upper + lower) / 2;
            const double f = rate / 100 + 1;
            double p = f, pv = 0;
            for (std::size_t cell = 0; cell < cells.size(); ++cell) {
                if (present[cell]) pv += cells[cell] / p;
                p *= f;
            }
            if (pv == investment) break;
            (pv < investment ? upper : lower) = rate;
        }
        benchmark::DoNotOptimize(rate);
    }
}

void irr(benchmark::State& state, const GridList& grid, NumberMode mode) {
    for (auto _ : state) {
        GridList list = grid;
        int rates = 0;
        search_internal_rate(list, mode, &rates);
        benchmark::DoNotOptimize(list.discount_rate);
    }
}

// -10,000 now, then 300 and -290 by turns: no rate at all.
GridList alternating_grid() {
    GridList list;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        list.cells[static_cast<std::size_t>(cell)] = text_to_number(cell % 2 == 0 ? "300" : "-290", 10);
        list.set_present(cell, true);
    }
    list.investment = text_to_number("10000", 10);
    list.set_present(grid_entry::investment, true);
    return list;
}

void BM_Irr88CellsClassic(benchmark::State& state) { irr(state, full_grid(), NumberMode::classic); }
void BM_Irr88CellsPrecise(benchmark::State& state) { irr(state, full_grid(), NumberMode::precise); }
void BM_Irr88AlternatingCellsClassic(benchmark::State& state) { irr(state, alternating_grid(), NumberMode::classic); }
void BM_Irr88AlternatingCellsPrecise(benchmark::State& state) { irr(state, alternating_grid(), NumberMode::precise); }

// Every row of a 60-year schedule of 1,000,000 down to 10,000 at 150 %.
void depreciation(benchmark::State& state, DepreciationMethod method, NumberMode mode) {
    WorksheetVariables v;
    v.set(depreciation_slot::book_value, text_to_number("1000000", 10));
    v.set(depreciation_slot::life, text_to_number("60", 10));
    v.set(depreciation_slot::salvage, text_to_number("10000", 10));
    v.set(depreciation_slot::rate, text_to_number("150", 10));
    Real40 base, exponent;
    for (auto _ : state) {
        DepreciationSchedule schedule(v, PowerRegisters{base, exponent, mode});
        for (int k = 1; k <= 60; ++k) {
            v[depreciation_slot::year] = small_whole(k);
            schedule.compute_year(method, k - 1);
        }
        benchmark::DoNotOptimize(v[depreciation_slot::remaining_book]);
    }
}

void BM_Depreciation60YearsStraightLineClassic(benchmark::State& state) {
    depreciation(state, DepreciationMethod::straight_line, NumberMode::classic);
}
void BM_Depreciation60YearsStraightLinePrecise(benchmark::State& state) {
    depreciation(state, DepreciationMethod::straight_line, NumberMode::precise);
}
void BM_Depreciation60YearsDigitsClassic(benchmark::State& state) {
    depreciation(state, DepreciationMethod::years_digits, NumberMode::classic);
}
void BM_Depreciation60YearsDigitsPrecise(benchmark::State& state) {
    depreciation(state, DepreciationMethod::years_digits, NumberMode::precise);
}
void BM_Depreciation60YearsDecliningClassic(benchmark::State& state) {
    depreciation(state, DepreciationMethod::declining_balance, NumberMode::classic);
}
void BM_Depreciation60YearsDecliningPrecise(benchmark::State& state) {
    depreciation(state, DepreciationMethod::declining_balance, NumberMode::precise);
}

// The crossover point, searched after every entry once A to D are known.
void crossover(benchmark::State& state, NumberMode mode) {
    WorksheetVariables v;
    v.set(depreciation_slot::book_value, text_to_number("1000000", 10));
    v.set(depreciation_slot::life, text_to_number("60", 10));
    v.set(depreciation_slot::salvage, text_to_number("10000", 10));
    v.set(depreciation_slot::rate, text_to_number("150", 10));
    Real40 base, exponent, k;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DepreciationSchedule(v, PowerRegisters{base, exponent, mode}).crossover_point(k));
    }
}
void BM_DepreciationCrossoverClassic(benchmark::State& state) { crossover(state, NumberMode::classic); }
void BM_DepreciationCrossoverPrecise(benchmark::State& state) { crossover(state, NumberMode::precise); }

BENCHMARK(BM_IrrStoreAll88Cells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Irr88CellsClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Irr88CellsPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Irr88AlternatingCellsClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Irr88AlternatingCellsPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsStraightLineClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsStraightLinePrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsDigitsClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsDigitsPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsDecliningClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depreciation60YearsDecliningPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepreciationCrossoverClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepreciationCrossoverPrecise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IrrStoreAll88CellsDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
