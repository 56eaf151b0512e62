// The calculator's state, screens and key loop: digit entry, the operators,
// equals and ENTER, clear and clear-entry, and the two menu calculators.
#include "calculator/calculator.h"

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "shell/cp437.h"
#include "shell/number_field.h"
#include "shell/standing_texts.h"

namespace fincalc {

namespace {

// Only a picture: what a key does is settled in calculator_key_loop, so a changed key has to be
// changed in both places. The blank second line of the box is where the display's text goes, and
// clear_display relies on its width.
inline constexpr auto four_function_box = CP437_TEXT(
    "┌───────────────────────┐\r"
    "│                       │\r"
    "├─────┬─────┬─────┬─────┤\r"
    "│     │     │     │     │\r"
    "│  7  │  8  │  9  │  /  │\r"
    "├─────┼─────┼─────┼─────┤\r"
    "│     │     │     │     │\r"
    "│  4  │  5  │  6  │  *  │\r"
    "├─────┼─────┼─────┼─────┤\r"
    "│     │     │     │     │\r"
    "│  1  │  2  │  3  │  -  │\r"
    "├─────┼─────┼─────┼─────┤\r"
    "│     │     │  _  │     │\r"
    "│  0  │  .  │  -  │  +  │\r"
    "├─────┴─────┼─────┴─────┤\r"
    "│   ^C to   │   J to    │\r"
    "│ clear all │clear entry│\r"
    "└───────────┴───────────┘");

inline constexpr auto scientific_box = CP437_TEXT(
    "┌─────────────────────────────┐\r"
    "│ SUM                         │\r"
    "├─────────────────────────────┤\r"
    "│                             │\r"
    "├─────┬─────┬─────┬─────┬─────┤\r"
    "│ sin │ exp │ log │ sqrt│ 1/x │\r"
    "├─────┼─────┼─────┼─────┼─────┤\r"
    "│ cos │  7  │  8  │  9  │  /  │\r"
    "├─────┼─────┼─────┼─────┼─────┤\r"
    "│ atn │  4  │  5  │  6  │  *  │\r"
    "├─────┼─────┼─────┼─────┼─────┤\r"
    "│  π  │  1  │  2  │  3  │  -  │\r"
    "├─────┼─────┼─────┼─────┼─────┤\r"
    "│  %  │  .  │  0  │  ^  │  +  │\r"
    "├─────┼─────┼─────┼─────┼─────┤\r"
    "│ A-F │  ±  │ CLR │ CE  │  =  │\r"
    "└─────┴─────┴─────┴─────┴─────┘");

// Seven lines, drawn at row 17: the scientific box above takes rows 0 to 16 and this one rows 17
// to 23, which leaves row 24 for the legend. A line added to either box would overlap its
// neighbour.
inline constexpr auto memory_box = CP437_TEXT(
    "┌─SAVE────── Memory ───RECALL─┐\r"
    "│ F1                       F2 │\r"
    "│ F3                       F4 │\r"
    "│ F5                       F6 │\r"
    "│ F7                       F8 │\r"
    "│ F9                       F10│\r"
    "└─────────────────────────────┘");

inline constexpr auto scientific_legend =
    CP437_TEXT("H=Hex│n=sin│o=cos│t=atn│g=π│I=1/x│ ^C=CLR │X=exp│l=log│U=sum│J=CE│S=√│M=asgn│Z=±");
static_assert(scientific_legend.size() == 80);

constexpr std::uint8_t ctrl_c = 0x03, ctrl_s = 0x13, backspace_character = 0x08, delete_character = 0x7F;
constexpr std::uint8_t escape_character = 0x1B, enter_character = 0x0D;

// Tells start_entry whether the next number is a second operand. It knows division only as
// op::divide, so the '/' key has to be translated before it is remembered in last_operation_key.
constexpr bool is_operator(std::uint8_t c) {
    return c == op::add || c == op::subtract || c == op::multiply || c == op::divide || c == op::power;
}

}  // namespace

Calculator::Calculator(Screen& screen, KeyRing& keys, Printer& printer)
    : screen_(screen), keys_(keys), printer_(printer) {}

// Only stores the geometry and draws nothing. It has to come before draw_calculator, which places
// the keypad and the tape by these fields.
void Calculator::set_layout(std::uint8_t function_no, Position origin, Position offset, std::uint8_t tape_top) {
    function_number = function_no;
    keypad_origin = origin;
    display_offset = offset;
    tape_top_row = tape_top;
}

// Drops the number being worked on but keeps result_register and pending_operator, so a
// half-finished calculation survives and its second operand can be typed again.
void Calculator::clear_operand() {
    operand_valid = false;
    operand = k::zero;
    entry.clear();
}

void Calculator::reset_entry() {
    pending_operator = 0;
    result_register = k::zero;
    result_valid = false;
    lasting.sum_register = k::zero;
    entry.in_progress = false;
    clear_operand();
}

void Calculator::draw_row_24() {
    screen_.write_text(at(24, 0), scientific() ? scientific_legend.c_str() : esc_hint_row.c_str(),
                       screen_.monochrome_mapping(attr::keypad));
    // The scientific calculator says the base with its indicator and the
    // legend's start, and the mode above the legend's end.
    if (!scientific())
        show_row_24_marks();
    else if (number_mode == NumberMode::precise)
        screen_.write_text(at(23, 76), "PRE", screen_.monochrome_mapping(attr::keypad));
}

void Calculator::show_row_24_marks() {
    const std::uint8_t bar = screen_.monochrome_mapping(attr::keypad);
    if (number_mode == NumberMode::precise) screen_.write_text(at(24, 72), "PRE", bar);
    if (lasting.number_base == 16) screen_.write_text(at(24, 76), "HEX", bar);
}

// Wipes the whole screen first, so anything drawn on top, such as the base and the sum, must
// follow this call. The display itself stays blank until the key loop calls show_current.
void Calculator::draw_calculator() {
    screen_.clear_window(at(0, 0), at(24, 79), attr::cleared);
    screen_.hide_cursor();
    const std::uint8_t keypad = screen_.monochrome_mapping(attr::keypad);
    if (scientific()) {
        screen_.write_text(at(17, 35), memory_box, attr::label);
        screen_.write_text(keypad_origin, scientific_box, keypad);
    } else {
        screen_.write_text(keypad_origin, four_function_box, keypad);
    }
    printer_.draw_tape(tape_geometry());
    draw_row_24();
    reset_entry();
}

// The operand comes before the result because it is the newer number. Digits still being typed do
// not count until take_entry has converted them, and value is left untouched when the answer is
// false.
bool Calculator::calculator_value(Real40& value) const {
    if (operand_valid) {
        value = operand;
        return true;
    }
    if (result_valid) {
        value = result_register;
        return true;
    }
    return false;
}

void Calculator::complete_operation() {
    switch (pending_operator) {
        case op::add:
            add(result_register, operand, result_register, number_mode);
            break;
        case op::subtract:
            subtract(result_register, operand, result_register, number_mode);
            break;
        case op::multiply:
            multiply(result_register, operand, result_register, number_mode);
            break;
        case op::divide:
        case '/':
            if (operand.is_zero())
                result_register = k::division_by_zero;
            else
                divide(result_register, operand, result_register, number_mode);
            break;
        case op::power:
            if (scientific()) {
                power(result_register, operand, number_mode);
                operand_valid = false;
            }
            return;
        default:
            return;
    }
    operand = k::zero;
    operand_valid = false;
}

void Calculator::clear_display() {
    // Every column an entry of 21 characters takes, so that nothing of a long
    // entry is left beside a shorter text or a number; the scientific box
    // has one column more inside it, and that is cleared too.
    const Position d = display_position();
    screen_.clear_window(at(d.row, d.column - (scientific() ? 21 : 20)), d, attr::cleared);
}

void Calculator::show_entry() {
    const Position d = display_position();
    clear_display();
    // Right-aligned on the display's last column: with the end at column 62, a text of 5
    // characters starts at 62 - 5 + 1 = 58.
    screen_.write_text(at(d.row, d.column - entry.shown_length() + 1), entry.text(), attr::value);
}

void Calculator::show_value(const Real40& value) {
    // The display always ends at its right end, in every role, so that the
    // tape and the programmed keys can read it off the screen.
    const Position d = display_position();
    clear_display();
    show_number_in_field(screen_, value, d.row, d.column, d.column - (scientific() ? 21 : 18), 4, lasting.number_base,
                         scientific() ? function::scientific : function::four_function, number_mode);
}

void Calculator::show_current() {
    // A number still being typed is what the next key works on: show it.
    if (entry.in_progress)
        show_entry();
    else if (operand_valid)
        show_value(operand);
    else if (result_valid)
        show_value(result_register);
    else
        show_entry();
}

void Calculator::tape(std::uint8_t character) {
    // Screen rows end at 24, so a larger tape_top_row means a layout without a tape: nothing is
    // printed and on_tape stays as it was.
    if (tape_top_row > 24) return;
    printer_.make_tape_line(character, tape_geometry());
    on_tape = true;
}

void Calculator::take_entry() {
    operand = text_to_number(entry.text(), lasting.number_base, number_mode);
    operand_valid = true;
    entry.in_progress = false;
}

void Calculator::start_entry() {
    entry.clear();
    entry.in_progress = true;
    on_tape = false;
    // After an operator the number is its second operand; otherwise a new
    // calculation starts.
    if (!is_operator(last_operation_key)) result_valid = false;
}

bool Calculator::is_entry_character(std::uint8_t c) const {
    const bool digit = (c >= '0' && c <= '9') || (lasting.number_base == 16 && c >= 'A' && c <= 'F');
    return digit || c == '.' || c == ',';
}

// Works strictly from left to right, without precedence: 2 + 3 * 4 = gives 20, because the * key
// first completes 2 + 3 and keeps 5 as the result. The new operator then waits for its second
// number.
void Calculator::operator_key(std::uint8_t new_operator) {
    if (entry.in_progress) take_entry();
    last_operation_key = new_operator;
    if (new_operator == op::subtract && !operand_valid && !result_valid) {
        // A minus with nothing to subtract from starts from zero, as if 0 had
        // been typed first: the keypad has no sign key, and this is how a
        // negative number is typed.
        operand = k::zero;
        operand_valid = true;
    }
    // No second number yet: the new operator just replaces the waiting one, so 2 + * 3 = gives 6.
    // After equals, the same path continues from the shown result.
    if (!operand_valid) {
        pending_operator = new_operator;
        return;
    }
    if (result_valid) {
        // The tape reads the number off the screen, so the second operand is taped with its
        // operator while it is still displayed; only then is the result shown and taped with '='.
        tape(pending_operator);
        complete_operation();
        show_value(result_register);
        tape('=');
        pending_operator = new_operator;
    } else {
        pending_operator = new_operator;
        tape(0);
        result_register = operand;
        result_valid = true;
    }
    clear_operand();
}

// Returns true for ENTER and false for '=', whether or not there was anything to compute. ENTER
// thus completes the calculation and also ends the key loop, while '=' stays in it.
bool Calculator::equals_key(std::uint8_t key) {
    const bool enter = key == enter_character;
    last_operation_key = key;
    if (entry.in_progress) take_entry();
    if (!operand_valid) return enter;
    if (!result_valid) {
        tape(0);
        result_register = operand;
        result_valid = true;
    } else {
        tape(pending_operator);
        complete_operation();
        show_value(result_register);
        tape('=');
        pending_operator = 0;
    }
    clear_operand();
    return enter;
}

std::uint16_t Calculator::calculator_key_loop() {
    if (scientific()) show_used_memories();
    show_current();

    for (;;) {
        if (pending_operator != 0) {
            // Left of the display's text, with a blank between: a text that
            // reaches the column beside it (an entry of 18 characters or
            // more, 20 in the scientific calculator) hides the operator
            // rather than lose a character to it or have the tape read it
            // as part of the number.
            const Position d = display_position();
            const int column = d.column - (scientific() ? 20 : 18);
            const std::uint8_t beside = screen_.read_cell(at(d.row, column + 1)).character;
            if (beside == ' ' || beside == 0) screen_.write_cell(at(d.row, column), pending_operator, attr::value);
        }
        const std::uint16_t word = keys_.read_key();
        // A notice on the message row lasts until this key.
        printer_.clear_notice();
        if (type_programmed_key(word)) continue;
        if (keys_.help_taken(word)) continue;
        const std::uint8_t c = upper_case(key::character(word));

        if (c == escape_character || c == 'Q') return calculator_key::escape;

        if (c == backspace_character || c == delete_character || (c == 0 && key::scan(word) == key::scan_del)) {
            // Only a number still being typed is edited: a text already taken
            // into the operand no longer stands for what the display shows.
            if (entry.in_progress && !entry.empty()) {
                entry.remove_last();
                show_entry();
            }
            continue;
        }

        if (scientific() && scientific_key(word)) continue;

        if (c == 0) {
            const std::uint8_t s = key::scan(word);
            if (s == key::scan_left || s == key::scan_right || s == key::scan_up || s == key::scan_down) return word;
            continue;
        }

        if (is_entry_character(c)) {
            if (!entry.in_progress) start_entry();
            entry.append(static_cast<char>(c));
            show_entry();
            continue;
        }

        switch (c) {
            case '+':
            case '-':
            case '*':
                operator_key(c);
                continue;
            case '/':
                operator_key(op::divide);
                continue;
            case '^':
            case 'Y':
                if (scientific()) operator_key(op::power);
                continue;
            case '=':
                equals_key('=');
                continue;
            case enter_character:
                if (equals_key(enter_character)) return calculator_key::enter;
                continue;
            case ctrl_c:
                last_operation_key = ctrl_c;
                printer_.advance_tape(tape_geometry());
                pending_operator = 0;
                result_valid = false;
                clear_operand();
                return calculator_key::clear;
            case 'J':
                clear_operand();
                show_entry();
                continue;
            case ctrl_s:
                if (scientific()) {
                    lasting.sum_used = false;
                    lasting.sum_register = k::zero;
                    show_sum();
                }
                continue;
            case 'M':
                program_a_key();
                continue;
            case 'P':
                printer_.next_port(tape_geometry());
                continue;
            default:
                continue;
        }
    }
}

void run_four_function_calculator(Calculator& calculator) {
    calculator.set_layout(function::four_function, {2, 41}, {1, 21}, 0);
    calculator.draw_calculator();
    // Only escape ends the run; after any other return the loop is entered again and redraws the
    // current number.
    while (calculator.calculator_key_loop() != calculator_key::escape) {
    }
}

void run_scientific_calculator(Calculator& calculator) {
    calculator.set_layout(function::scientific, {0, 35}, {3, 27}, 0);
    calculator.draw_calculator();
    // After draw_calculator, which clears the screen and sets the sum to zero: called earlier,
    // these two would be wiped and the sum would be out of date.
    calculator.show_base();
    calculator.show_sum();
    while (calculator.calculator_key_loop() != calculator_key::escape) {
    }
}

}  // namespace fincalc
