#include "shell/number_field.h"

#include "numeric/convert.h"
#include "shell/cp437.h"

namespace fincalc {

namespace {
Position at(int row, int column) { return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}; }
}  // namespace

void show_number_in_field(Screen& screen, const Real40& value, int row, int right_end, int left_limit, int places,
                          int base, int function_number) {
    if (!screen.print_line().active) screen.clear_window(at(row, left_limit), at(row, right_end), attr::cleared);
    FieldLayout layout;
    layout_field(value, right_end, left_limit, places, base, function_number >= 2, layout);
    if (layout.overflow) {
        static constexpr auto kOverflow = CP437_TEXT("Overflow");
        screen.write_text(at(row, right_end - 9), kOverflow, attr::value);
        return;
    }
    screen.write_text(at(row, layout.start_column), layout.text.c_str(), attr::value);
}

}  // namespace fincalc
