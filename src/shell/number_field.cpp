/*
 * Lays a number out as field text, or falls back to the overflow word, and writes it; in
 * print-line mode it is recorded as a cell too.
 */
#include "shell/number_field.h"

#include "numeric/convert.h"
#include "shell/cp437.h"
#include "shell/standing_texts.h"

namespace fincalc {

void show_number_in_field(Screen& screen, const Real40& value, int row, int right_end, int left_limit, int places,
                          int base, int function_number, NumberMode mode) {
    if (!screen.print_line().active) screen.clear_window(at(row, left_limit), at(row, right_end), attr::cleared);
    FieldLayout layout;
    layout_field(value, right_end, left_limit, places, base, function_number >= 2, layout, mode);
    if (layout.overflow) {
        const OverflowPlace place = overflow_place(right_end, left_limit);
        // copy adds no NUL: the zero-filled buffer, one longer than the word, ends a cut text too,
        // so length 5 gives "Overf".
        char text[overflow_word.size() + 1] = {};
        overflow_word.copy(text, static_cast<std::size_t>(place.length));
        screen.write_text(at(row, place.start_column), text, attr::value);
        if (screen.print_line().active) screen.print_line().add_cell(right_end, text);
        return;
    }
    screen.write_text(at(row, layout.start_column), layout.text.c_str(), attr::value);
    // Printer::print_table_row takes a row's values from these cells, not from the characters in
    // the line buffer.
    if (screen.print_line().active) screen.print_line().add_cell(right_end, layout.text.c_str());
}

}  // namespace fincalc
