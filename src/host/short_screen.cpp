/*
 * Picks the one screen row of 25 that a terminal of 24 rows can do without. screen_cells takes a
 * snapshot of the screen; row_to_leave_out sorts its rows into kinds and returns the lowest row of
 * the first kind wanted, or, when no row qualifies, the one with the least on it. The row with the
 * cursor is never chosen.
 */
#include "host/short_screen.h"

#include <string_view>

#include "shell/standing_texts.h"

namespace fincalc::host {

namespace {

bool blank_character(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

// A blank that shows nothing at all: no background colour (reverse video
// on a monochrome screen), and not the underline of the monochrome adapter.
bool empty_cell(ShownCell cell) {
    // A space with attribute 0x07 is empty; 0x70 has background bits, and 0x01 and 0x09 are
    // underlined.
    return blank_character(cell.character) && (cell.attribute & 0x70) == 0 && (cell.attribute & 0x07) != 0x01;
}

// The single and double box-drawing characters of code page 437.
bool box_character(std::uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

// The order here carries no rank; the list in row_to_leave_out sets the preference, and other is
// not in it.
enum class RowKind : std::uint8_t { hint, blank, box_lines, hint_and_more, other };

RowKind kind_of(std::span<const ShownCell> row) {
    bool all_empty = true, boxes_and_empty = true;
    std::array<char, screen_columns> text{};
    for (std::size_t c = 0; c < row.size(); ++c) {
        text[c] = static_cast<char>(row[c].character);
        if (!empty_cell(row[c])) {
            all_empty = false;
            if (!box_character(row[c].character)) boxes_and_empty = false;
        }
    }
    if (all_empty) return RowKind::blank;
    // The shell says which rows hold a standing hint, whatever its wording.
    switch (hint_in_row(std::string_view(text.data(), row.size()))) {
    case HintInRow::only:
        return RowKind::hint;
    case HintInRow::with_more:
        return RowKind::hint_and_more;
    case HintInRow::none:
        break;
    }
    if (boxes_and_empty) return RowKind::box_lines;
    return RowKind::other;
}

int shown_cells(std::span<const ShownCell> row) {
    int n = 0;
    for (const ShownCell cell : row) n += empty_cell(cell) ? 0 : 1;
    return n;
}

}  // namespace

ScreenCells screen_cells(const VirtualPC& pc) {
    ScreenCells cells;
    for (int r = 0; r < screen_rows; ++r)
        for (int c = 0; c < screen_columns; ++c)
            cells[static_cast<std::size_t>(r * screen_columns + c)] = shown_cell(pc, r, c);
    return cells;
}

int row_to_leave_out(std::span<const ShownCell, ScreenCells{}.size()> cells, int cursor_row) {
    const auto row = [&](int r) {
        return cells.subspan(static_cast<std::size_t>(r * screen_columns), screen_columns);
    };
    std::array<RowKind, screen_rows> kinds{};
    for (int r = 0; r < screen_rows; ++r) kinds[static_cast<std::size_t>(r)] = kind_of(row(r));
    for (const RowKind wanted : {RowKind::hint, RowKind::blank, RowKind::box_lines, RowKind::hint_and_more})
        for (int r = screen_rows - 1; r >= 0; --r)
            if (r != cursor_row && kinds[static_cast<std::size_t>(r)] == wanted) return r;
    // The start must not be the cursor's row, since the loop below replaces it only by a row with
    // strictly fewer shown cells. With the cursor in row 24 it starts at 23. On a tie the lower
    // row stays.
    int best = cursor_row == screen_rows - 1 ? screen_rows - 2 : screen_rows - 1;
    for (int r = screen_rows - 1; r >= 0; --r)
        if (r != cursor_row && shown_cells(row(r)) < shown_cells(row(best))) best = r;
    return best;
}

}  // namespace fincalc::host
