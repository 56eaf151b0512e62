/*
 * Reads one numeric entry in a highlighted screen field, key by key, until a key ends the edit,
 * and returns that key to the caller. The buffer holds the sign in its first character and the
 * typed text after it, and redraw() shows both at the right of the field. Each way out goes
 * through finish(), which restores the screen and remembers the entry so that F1 can repeat it in
 * a later edit.
 */
#include "worksheets/framework/field_editor.h"

#include <algorithm>

namespace fincalc {

namespace {
constexpr std::uint8_t ctrl_c = 0x03, backspace = 0x08, enter = 0x0D, escape = 0x1B, rubout = 0x7F;

// The extended keys (character 0) that end an edit.
constexpr bool finishes_edit(std::uint8_t scan) {
    switch (scan) {
    case key::scan_left:
    case key::scan_right:
    case key::scan_up:
    case key::scan_down:
    case key::scan_pgup:
    case key::scan_pgdn:
    case key::scan_end:
    case key::scan_home:
    case key::scan_del:
        return true;
    default:
        return false;
    }
}

constexpr bool typed_character(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; }
}  // namespace

std::uint16_t FieldEditor::edit(Screen& screen, KeyRing& keys, Position field, std::uint8_t width,
                                bool negatives) {
    negatives_allowed = negatives;
    screen.field_position = field;
    screen.field_width = width;
    screen.highlight_field();
    edit_buffer.fill('\0');
    edit_buffer[0] = ' ';
    text_length = 0;
    changed = false;
    for (;;) {
        // Until the first change the field keeps showing what it held before, so moving through it
        // with the arrow keys alone does not blank it.
        if (changed) redraw(screen);
        const std::uint16_t word = keys.read_command_key();
        const std::uint8_t c = key::character(word);
        if (c == ctrl_c || c == enter || c == escape) {
            finish(screen, word);
            return word;
        }
        if (c == backspace || c == rubout) {
            if (text_length > 0) {
                // The text starts at index 1, so text_length is also the index of its last
                // character; that one is cleared before the count drops, and the sign is never
                // erased.
                edit_buffer[static_cast<std::size_t>(text_length--)] = '\0';
                changed = true;
            }
        } else if (c == '-') {
            if (negatives_allowed) {
                // Minus is a toggle that works at any point of the entry: a second press makes it
                // positive again.
                edit_buffer[0] = edit_buffer[0] == '-' ? ' ' : '-';
                changed = true;
            }
        } else if (typed_character(c)) {
            if (text_length < max_text_length) {
                edit_buffer[static_cast<std::size_t>(++text_length)] = static_cast<char>(c);
                changed = true;
            }
        } else if (c == 0) {
            const std::uint8_t scan = key::scan(word);
            // A stored entry begins with a space or a minus, so a null there means that nothing
            // has been remembered yet.
            if (scan == key::scan_f1 && last_entry[0] != '\0') {
                std::copy_n(last_entry.begin(), edit_buffer.size() - 1, edit_buffer.begin());
                edit_buffer.back() = '\0';
                // Counted again from index 1, behind the sign; the null just put at the end of the
                // buffer stops the loop.
                text_length = 0;
                while (edit_buffer[static_cast<std::size_t>(text_length + 1)] != '\0') ++text_length;
                redraw(screen);
                finish(screen, key::enter);
                // The caller sees Enter and not F1, so a recalled entry is accepted at once.
                return key::enter;
            }
            if (finishes_edit(scan)) {
                finish(screen, word);
                return word;
            }
        }
    }
}

void FieldEditor::redraw(Screen& screen) const {
    const Position field = screen.field_position;
    const int width = screen.field_width;
    const std::uint8_t highlight = screen.monochrome_mapping(attr::bar);
    screen.clear_window(field, {field.row, static_cast<std::uint8_t>(field.column + width - 1)}, highlight);
    const int shown = text_length + 1;  // the sign and the text
    // When the entry is wider than the field, its beginning is dropped and the newest characters
    // stay visible: seven characters and the sign in a field of 5 skip 3. Three characters in a
    // field of 12 start at column + 8.
    const int skipped = std::max(0, shown - width);
    screen.write_text({field.row, static_cast<std::uint8_t>(field.column + width - (shown - skipped))},
                      edit_buffer.data() + skipped, highlight);
}

void FieldEditor::finish(Screen& screen, std::uint16_t key_word) {
    finishing_key = key_word;
    screen.unhighlight_field();
    screen.hide_cursor();
    // Leaving a field without typing keeps the earlier entry available to F1.
    if (has_text()) {
        last_entry.fill('\0');
        std::copy_n(edit_buffer.begin(), edit_buffer.size(), last_entry.begin());
    }
}

}  // namespace fincalc
