#include "shell/number_field.h"

#include "numeric/convert.h"
#include "shell/cp437.h"

namespace fincalc {

namespace {
Position at(int row, int column) { return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}; }
}  // namespace

void show_number_in_field(Screen& screen, const Real40& value, int row, int right_end, int left_limit, int places,
                          int base, int function_number, NumberMode mode) {
    if (!screen.print_line().active) screen.clear_window(at(row, left_limit), at(row, right_end), attr::cleared);
    FieldLayout layout;
    layout_field(value, right_end, left_limit, places, base, function_number >= 2, layout, mode);
    if (layout.overflow) {
        // From right_end - 9, two columns short of the right end as a
        // worksheet value's point; a field too narrow for that keeps
        // "Overflow" inside it, cut at its right end, rather than write over
        // the words beside it.
        static constexpr auto kOverflow = CP437_TEXT("Overflow");
        const int start = right_end - 9 > left_limit ? right_end - 9 : left_limit + 1;
        char text[kOverflow.size() + 1];
        int n = 0;
        for (; kOverflow[static_cast<std::size_t>(n)] != '\0' && start + n <= right_end; ++n)
            text[n] = kOverflow[static_cast<std::size_t>(n)];
        text[n] = '\0';
        screen.write_text(at(row, start), text, attr::value);
        if (screen.print_line().active) screen.print_line().add_cell(right_end, text);
        return;
    }
    screen.write_text(at(row, layout.start_column), layout.text.c_str(), attr::value);
    if (screen.print_line().active) screen.print_line().add_cell(right_end, layout.text.c_str());
}

}  // namespace fincalc
