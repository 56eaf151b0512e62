// Key M: the table of programmed keys, each holding a key word and the text
// that stood on the calculator display when it was programmed.
#include "calculator/calculator.h"

#include "shell/cp437.h"

namespace fincalc {

namespace {

inline constexpr auto program_prompt =
    CP437_TEXT("Press the key to be programmed, ^C to clear all programmed keys, or ESC to exit");
inline constexpr auto no_more_room =
    CP437_TEXT("No more room. Clear keys before programming. Press any key to continue.");

constexpr std::uint8_t ctrl_c = 0x03, escape_character = 0x1B;

}  // namespace

void Calculator::program_a_key() {
    for (;;) {
        screen_.clear_window({24, 0}, {24, 79}, attr::cleared);
        screen_.write_text({24, 0}, program_prompt, screen_.monochrome_mapping(attr::tape));
        const std::uint16_t word = keys_.read_key();
        const std::uint8_t c = key::character(word);
        if (c == ctrl_c) {
            lasting.programmed_keys = {};
            lasting.programmed_key_count = 0;
            break;
        }
        if (c == escape_character) break;
        if (lasting.programmed_key_count >= static_cast<int>(lasting.programmed_keys.size())) {
            screen_.clear_window({24, 0}, {24, 79}, attr::cleared);
            screen_.write_text({24, 0}, no_more_room, screen_.monochrome_mapping(attr::warning));
            keys_.read_key();
            continue;
        }
        ProgrammedKey& slot = lasting.programmed_keys[static_cast<std::size_t>(lasting.programmed_key_count)];
        slot = {};
        slot.key_word = word;
        char text[81];
        const int n = printer_.read_display(tape_geometry(), text, sizeof text);
        const int kept = n < 21 ? n : 21;  // the leftmost 21 characters
        for (int i = 0; i < kept; ++i) slot.text[static_cast<std::size_t>(i)] = text[i];
        ++lasting.programmed_key_count;
        break;
    }
    draw_row_24();
    // The legend's start names the base to switch to.
    if (scientific()) show_base();
}

}  // namespace fincalc
