/*
 * Blanks all 25 rows, then fills row 24 and writes the help text there with one mapped attribute,
 * so text and bar match.
 */
#include "worksheets/framework/utility_frame.h"

#include "shell/cp437.h"

namespace fincalc {

namespace {
inline constexpr auto help_bar = CP437_TEXT("Press ESCAPE key to return to calculator menu.");
}  // namespace

void draw_utility_frame(Screen& screen) {
    screen.clear_window({0, 0}, {24, 79}, attr::cleared);
    const std::uint8_t bar = screen.monochrome_mapping(attr::keypad);
    screen.clear_window({24, 0}, {24, 79}, bar);
    screen.write_text({24, 16}, help_bar, bar);
}

}  // namespace fincalc
