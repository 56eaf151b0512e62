/*
 * Covers the screen with the help of the current function, waits for a key, then puts back what
 * was there. offer() turns down words that are not the help key; for the help key it copies the
 * cells and the cursor position, has draw() paint the box and restores both once a key is read.
 * letter_ picks the help text and also decides which key asks for it, so it must be set before
 * keys are offered.
 */
#include "app/help_screen.h"

#include "app/help_texts.h"
#include "shell/cp437.h"

namespace fincalc {

namespace {

inline constexpr auto box_horizontal = CP437_TEXT("─");
inline constexpr auto box_vertical = CP437_TEXT("│");
inline constexpr auto box_top_left = CP437_TEXT("┌");
inline constexpr auto box_top_right = CP437_TEXT("┐");
inline constexpr auto box_bottom_left = CP437_TEXT("└");
inline constexpr auto box_bottom_right = CP437_TEXT("┘");
constexpr const char* leave_hint = "Press any key to return to the screen.";
// Row 23 stays blank: a terminal of 24 lines leaves it out.
constexpr std::uint8_t box_bottom_row = 22, hint_row = 24, text_column = 2;

// Each box constant holds one character, a single byte in code page 437, so the first element is
// the whole glyph.
template <typename Text>
constexpr std::uint8_t glyph(const Text& text) {
    return static_cast<std::uint8_t>(text[0]);
}

}  // namespace

// A function key carries character 0 and is told apart by its scan code. On the dates screen ? is
// therefore turned down here and stays ordinary input.
bool HelpScreen::is_help_key(std::uint16_t word) const {
    if (letter_ == 'D') return key::character(word) == 0 && key::scan(word) == key::scan_f1;
    return key::character(word) == '?';
}

bool HelpScreen::offer(std::uint16_t word) {
    if (!is_help_key(word)) return false;
    VirtualPC& pc = screen_.pc();
    // The BIOS keeps the column in the low byte and the row in the high one. Both are read before
    // draw() hides the cursor.
    const std::uint8_t cursor_column = pc.peek(bda::segment, bda::cursor_page0);
    const std::uint8_t cursor_row = pc.peek(bda::segment, bda::cursor_page0 + 1);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            under_[static_cast<std::size_t>(row * 80 + column)] = screen_.read_cell(at(row, column));
    draw();
    keys_.read_key();
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const Screen::Cell cell = under_[static_cast<std::size_t>(row * 80 + column)];
            screen_.write_cell(at(row, column), cell.character, cell.attribute);
        }
    screen_.set_cursor({cursor_row, cursor_column});
    return true;
}

void HelpScreen::draw() {
    const HelpText& help = help_text(letter_);
    screen_.hide_cursor();
    screen_.clear_window(at(0, 0), at(24, 79), attr::cleared);
    // The box in the labels' colour, the help's title in its top line.
    const std::uint8_t line = glyph(box_horizontal), side = glyph(box_vertical);
    for (int column = 1; column < 79; ++column) {
        screen_.write_cell(at(0, column), line, attr::label);
        screen_.write_cell(at(box_bottom_row, column), line, attr::label);
    }
    screen_.write_cell(at(0, 0), glyph(box_top_left), attr::label);
    screen_.write_cell(at(0, 79), glyph(box_top_right), attr::label);
    screen_.write_cell(at(box_bottom_row, 0), glyph(box_bottom_left), attr::label);
    screen_.write_cell(at(box_bottom_row, 79), glyph(box_bottom_right), attr::label);
    for (int row = 1; row < box_bottom_row; ++row) {
        screen_.write_cell(at(row, 0), side, attr::label);
        screen_.write_cell(at(row, 79), side, attr::label);
    }
    // " Help: Loan amortization (J) ", the menu's without a letter.
    char title[kHelpColumns + 1] = {};
    const char letter[] = {' ', '(', static_cast<char>(help.letter), ')', '\0'};
    int n = 0;
    // Stopping at kHelpColumns leaves the last zero of title as its terminator. The example above
    // takes 7 + 17 + 4 + 1 = 29 characters, columns 2 to 30.
    for (const char* part : {" Help: ", help.title, help.letter != 0 ? letter : "", " "})
        for (const char* c = part; *c != '\0' && n < kHelpColumns; ++c) title[n++] = *c;
    screen_.write_text(at(0, 2), title, attr::value);
    // Headings in the labels' colour, their text in the values'.
    for (int i = 0; i < kHelpLines && help.lines[static_cast<std::size_t>(i)] != nullptr; ++i) {
        const char* text = help.lines[static_cast<std::size_t>(i)];
        screen_.write_text(at(1 + i, text_column), text, text[0] == ' ' ? attr::value : attr::label);
    }
    const std::uint8_t bar = screen_.monochrome_mapping(attr::keypad);
    screen_.clear_window(at(hint_row, 0), at(hint_row, 79), bar);
    // The hint has 38 characters, so column 21 leaves 21 blanks on each side.
    screen_.write_text(at(hint_row, 21), leave_hint, bar);
}

}  // namespace fincalc
