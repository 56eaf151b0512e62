#pragma once
// The list of the data grid: up to 88 numbers that the IRR, discounted cash
// flow and statistics worksheets share, with the bottom-line inputs and the
// results. One list for the whole run; the worksheet that last used it owns
// it, and entering another of the three empties it.
#include <array>
#include <cstdint>

#include "numeric/real40.h"

namespace fincalc {

// Which grid worksheet last used the list.
enum class GridOwner : std::uint8_t { none, irr, discounted_cash_flow, statistics };

// An entry of the list: a cell (0-87 for cells 1 to 88) or one of the two
// bottom-line inputs. Its presence flag is present[entry].
namespace grid_entry {
inline constexpr int cell_count = 88;
inline constexpr int investment = 88;
inline constexpr int discount_rate = 89;  // percent; the IRR search's rate
inline constexpr int count = 90;
}  // namespace grid_entry

struct GridList {
    std::array<Real40, grid_entry::cell_count> cells{};
    std::array<std::uint8_t, grid_entry::count> present{};  // nonzero: entered
    Real40 investment{};
    Real40 discount_rate{};
    Real40 result{};          // net present value, or the present value of the last IRR trial
    Real40 mean{};            // statistics results
    Real40 standard_error{};  // the sample standard deviation, shown after "St. Err.:"
    GridOwner owner = GridOwner::none;

    friend constexpr bool operator==(const GridList&, const GridList&) = default;
    constexpr bool is_present(int entry) const { return present[static_cast<std::size_t>(entry)] != 0; }
    constexpr void set_present(int entry, bool on) { present[static_cast<std::size_t>(entry)] = on ? 1 : 0; }
    constexpr Real40& value(int entry) {
        if (entry == grid_entry::investment) return investment;
        if (entry == grid_entry::discount_rate) return discount_rate;
        return cells[static_cast<std::size_t>(entry)];
    }
    // Every value zero and every flag clear; the owner stays.
    constexpr void empty() {
        const GridOwner o = owner;
        *this = GridList{};
        owner = o;
    }
};

}  // namespace fincalc
