// The slowest keypress of the grid worksheets: a store in the IRR worksheet
// with all 88 cells present, which runs the whole search (32 present-value
// passes over 88 cells, a division and a multiplication per cell). Beside it
// the same search in double precision.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "numeric/convert.h"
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

BENCHMARK(BM_IrrStoreAll88Cells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IrrStoreAll88CellsDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fincalc
