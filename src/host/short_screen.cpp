#include "host/short_screen.h"

#include <string_view>

#include "shell/cp437.h"

namespace fincalc::host {

namespace {

// The hints that stand on their row while a screen is up: they tell how to
// leave it, which the user knows once told.
constexpr auto kEscHint = CP437_TEXT("Press ESC to return to previous menu.");
constexpr auto kEscapeKeyHint = CP437_TEXT("Press ESCAPE key to return to calculator menu.");

bool blank_character(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

// A blank that shows nothing at all: no background colour (reverse video
// on a monochrome screen), and not the underline of the monochrome adapter.
bool empty_cell(ShownCell cell) {
    return blank_character(cell.character) && (cell.attribute & 0x70) == 0 && (cell.attribute & 0x07) != 0x01;
}

// The single and double box-drawing characters of code page 437.
bool box_character(std::uint8_t c) { return c >= 0xB3 && c <= 0xDA; }

template <std::size_t N>
constexpr std::string_view as_text(const Cp437Text<N>& text) {
    return {text.c_str(), text.size()};
}

enum class RowKind : std::uint8_t { hint, blank, box_lines, hint_and_more, other };

RowKind kind_of(std::span<const ShownCell> row) {
    bool all_empty = true, boxes_and_empty = true;
    std::size_t first = row.size(), last = 0;
    for (std::size_t c = 0; c < row.size(); ++c) {
        const bool empty = empty_cell(row[c]);
        if (!empty) {
            all_empty = false;
            if (!box_character(row[c].character)) boxes_and_empty = false;
        }
        if (!blank_character(row[c].character)) {
            if (first == row.size()) first = c;
            last = c;
        }
    }
    if (all_empty) return RowKind::blank;
    if (first < row.size()) {
        std::array<char, screen_columns> text{};
        const std::size_t length = last - first + 1;
        for (std::size_t c = 0; c < length; ++c) text[c] = static_cast<char>(row[first + c].character);
        const std::string_view shown(text.data(), length);
        if (shown == as_text(kEscHint) || shown == as_text(kEscapeKeyHint)) return RowKind::hint;
        // A hint with something beside it, such as the marker of base 16.
        if (shown.find(as_text(kEscHint)) != std::string_view::npos ||
            shown.find(as_text(kEscapeKeyHint)) != std::string_view::npos)
            return RowKind::hint_and_more;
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
    int best = cursor_row == screen_rows - 1 ? screen_rows - 2 : screen_rows - 1;
    for (int r = screen_rows - 1; r >= 0; --r)
        if (r != cursor_row && shown_cells(row(r)) < shown_cells(row(best))) best = r;
    return best;
}

}  // namespace fincalc::host
