#pragma once
// A terminal of exactly 24 rows shows 24 of the 25 screen rows. Which row
// is left out follows from what the screen shows, so that no value, field,
// bar, prompt, message, legend or the cursor is hidden.
#include <array>
#include <cstdint>
#include <span>

#include "host/screen_text.h"

namespace fincalc::host {

inline constexpr int screen_rows = 25, screen_columns = 80;

// The cells of a screen, row by row from (0, 0).
using ScreenCells = std::array<ShownCell, static_cast<std::size_t>(screen_rows * screen_columns)>;
ScreenCells screen_cells(const VirtualPC& pc);

// The screen row (0-24) a 24-row terminal leaves out. Among the rows that
// do not hold the cursor, the first kind found, from the bottom up:
//   1. a row that holds only a standing hint (the shell's hint_in_row,
//      shell/standing_texts.h);
//   2. a blank row (blanks without a background colour or underline);
//   3. a row of only box lines and such blanks;
//   4. a row that holds a standing hint and something beside it (the
//      marker of base 16), rather than a row of fields or labels;
// otherwise the row with the fewest cells that show something.
// cursor_row is 25 or more when the cursor is hidden.
int row_to_leave_out(std::span<const ShownCell, ScreenCells{}.size()> cells, int cursor_row);

// The terminal row that shows screen row `row` when `left_out` is left out
// (-1 for the left-out row itself); left_out 25 or more leaves out nothing.
constexpr int terminal_row(int row, int left_out) {
    if (row == left_out) return -1;
    return row < left_out ? row : row - 1;
}

}  // namespace fincalc::host
