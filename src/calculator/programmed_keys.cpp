// Key M: the table of programmed keys, each holding a key word and the text
// that stood on the calculator display when it was programmed; pressing such
// a key later types that text as a new entry.
#include "calculator/calculator.h"

#include <string_view>

#include "shell/cp437.h"
#include "shell/standing_texts.h"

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

bool Calculator::type_programmed_key(std::uint16_t key_word) {
    const std::uint8_t c = key::character(key_word);
    // M always opens the dialogue, so that the list can still be emptied
    // when M itself was programmed; ESC and Ctrl+C are never stored by it,
    // and keep their meaning whatever saved work holds.
    if (c == escape_character || c == ctrl_c || upper_case(c) == 'M') return false;
    const ProgrammedKey* found = nullptr;
    for (int i = lasting.programmed_key_count; i-- > 0 && found == nullptr;)
        if (lasting.programmed_keys[static_cast<std::size_t>(i)].key_word == key_word)
            found = &lasting.programmed_keys[static_cast<std::size_t>(i)];
    if (found == nullptr) return false;

    // The text as the display showed it: a number with its sign, separators
    // and point, or "Overflow", which stands for no number and types nothing.
    const char* text = found->text.data();
    if (std::string_view(text) == overflow_word) return true;
    const bool negative = text[0] == '-';
    if (negative) ++text;
    bool any = false;
    for (const char* t = text; *t != '\0'; ++t) any = any || is_entry_character(static_cast<std::uint8_t>(*t));
    if (!any) return true;
    start_entry();
    // The sign, which no key types into an entry, is read with the number.
    if (negative) entry.append('-');
    for (; *text != '\0'; ++text)
        if (is_entry_character(static_cast<std::uint8_t>(*text))) entry.append(*text);
    show_entry();
    return true;
}

}  // namespace fincalc
