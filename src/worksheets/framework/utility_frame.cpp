/*
 * Blanks the whole screen first, then paints row 24 and its hint in one mapped attribute so they
 * match.
 */
#include "worksheets/framework/utility_frame.h"

#include "shell/standing_texts.h"

namespace fincalc {

void draw_utility_frame(Screen& screen) {
    screen.clear_window({0, 0}, {24, 79}, attr::cleared);
    const std::uint8_t bar = screen.monochrome_mapping(attr::keypad);
    screen.clear_window({24, 0}, {24, 79}, bar);
    screen.write_text({24, 16}, escape_key_hint, bar);
}

}  // namespace fincalc
