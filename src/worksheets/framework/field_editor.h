#pragma once
// The field editor: the one-line number editor of the data-grid worksheets
// and the metric converter. It types a sign and up to 15 digits, points and
// commas into a highlighted field, right-aligned, and returns the key that
// ended the edit; the caller decides what the key and the text mean.
//
// Use:
//     const std::uint16_t key = editor.edit(screen, keys, {row, column}, width, negatives_allowed);
//     if (editor.has_text()) value = text_to_number(editor.input_text(), base);
//
// Keys that finish an edit (and come back as the finishing key): Enter,
// Esc, Ctrl+C, and the extended keys Left, Right, Up, Down, PgUp, PgDn,
// Home, End and Del. F1 recalls the last entry and finishes as Enter would
// (the finishing key is then Enter's key word). Backspace and character 7Fh
// take back the last character; "-" toggles the sign when negatives are
// allowed. Every other key is ignored.
#include <array>
#include <cstdint>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace fincalc {

class FieldEditor {
public:
    static constexpr int max_text_length = 15;  // typed characters, the sign not counted

    // Edits the field of width cells from field (row, column). The field is
    // highlighted while the edit runs and unhighlighted at its end, the typed
    // text left visible; the cursor is hidden at the end. A non-empty text is
    // copied, sign included, into the last entry.
    std::uint16_t edit(Screen& screen, KeyRing& keys, Position field, std::uint8_t width, bool negatives_allowed);

    // The edit buffer as text to number reads it: the sign character (blank
    // or "-") and the typed text, NUL-terminated.
    const char* input_text() const { return edit_buffer.data(); }
    // At least one character typed (the sign alone is no text).
    bool has_text() const { return text_length > 0; }

    // --- State ---
    // Sign, up to 15 characters, NUL.
    std::array<char, max_text_length + 2> edit_buffer{' ', '\0'};
    int text_length = 0;
    bool changed = false;  // while set, the field is redrawn before each key is awaited
    bool negatives_allowed = false;
    std::uint16_t finishing_key = 0;
    // The last non-empty edit buffer (sign and text, NUL-terminated), all
    // zero until the first one; kept for the whole run and shared by every
    // screen that uses the editor.
    std::array<char, 20> last_entry{};

private:
    // Blanks the field in the highlight attribute and writes the sign and
    // text so that the last character stands in the field's last column. A
    // text longer than the field shows its rightmost characters.
    void redraw(Screen& screen) const;
    void finish(Screen& screen, std::uint16_t key_word);
};

}  // namespace fincalc
