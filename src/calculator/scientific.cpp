// The scientific keys: functions, pi, percent, change of sign, SUM, the five
// memories and the switch between decimal and hexadecimal.
#include "calculator/calculator.h"

#include "numeric/functions.h"
#include "shell/cp437.h"
#include "shell/number_field.h"

namespace fincalc {

namespace {

// Tape characters of the scientific keys.
inline constexpr auto pi_sign = CP437_TEXT("π");
inline constexpr auto root_sign = CP437_TEXT("√");
inline constexpr auto plus_minus_sign = CP437_TEXT("±");

// A tape mark is one character, so the first byte of the text is enough: code page 437 holds each
// of these signs in a single byte.
constexpr std::uint8_t byte_of(const char* text) { return static_cast<std::uint8_t>(text[0]); }

enum class Function : std::uint8_t { exp, ln, sin, cos, atan, sqrt, reciprocal, percent };

}  // namespace

// The value a key works on: the operand if it is valid, else the result register. With neither it
// gives null, which callers must test for before they use it.
Real40* Calculator::target() {
    if (operand_valid) return &operand;
    if (result_valid) return &result_register;
    return nullptr;
}

// Says where a new value goes. With an operator pending and no operand yet, it goes into the
// operand, which is marked valid, so the result register keeps what it held. Otherwise it replaces
// t. Because the call can change operand_valid, it belongs after the last point at which a key may
// give up.
Real40* Calculator::destination(Real40* t) {
    if (!operand_valid && pending_operator != 0) {
        operand_valid = true;
        return &operand;
    }
    return t;
}

// The place is taken from display_position(), so the SUM stays two rows above the display wherever
// that stands.
void Calculator::show_sum() {
    const Position d = display_position();
    show_number_in_field(screen_, lasting.sum_register, d.row - 2, d.column, d.column - 21, 4, lasting.number_base,
                         function::scientific, number_mode);
}

// k counts from 1: memory 1 is element 0 and stands on row 18, memory 5 is element 4 on row 22.
void Calculator::show_memory(int k) {
    show_number_in_field(screen_, lasting.memories[static_cast<std::size_t>(k - 1)], 17 + k, 60, 42, 4,
                         lasting.number_base, function::scientific, number_mode);
}

void Calculator::show_used_memories() {
    for (int m = 1; m <= 5; ++m)
        if (lasting.memory_used[static_cast<std::size_t>(m - 1)]) show_memory(m);
}

// The two texts name opposite bases: the key line gives the base H would switch to, the keypad the
// one in force. In decimal they read H=Hex and 10.
void Calculator::show_base() {
    const bool decimal = lasting.number_base == 10;
    screen_.write_text(at(24, 0), decimal ? "H=Hex" : "H=Dec", screen_.monochrome_mapping(attr::keypad));
    screen_.write_text(at(keypad_origin.row + 3, keypad_origin.column + 2), decimal ? "10" : "16", attr::value);
}

// Gives true when the key belongs here, even if there was no value to work on and nothing changed.
// False leaves the key to the caller.
bool Calculator::scientific_key(std::uint16_t key_word) {
    const std::uint8_t c = upper_case(key::character(key_word));
    const std::uint8_t scan = key::scan(key_word);

    // The functions of the current value.
    Function f;
    std::uint8_t tape_character;
    switch (c) {
        case 'X': f = Function::exp; tape_character = 'e'; break;
        case 'L': f = Function::ln; tape_character = 'L'; break;
        case 'N': f = Function::sin; tape_character = 's'; break;
        case 'O': f = Function::cos; tape_character = 'c'; break;
        case 'T': f = Function::atan; tape_character = 'a'; break;
        case 'S': f = Function::sqrt; tape_character = byte_of(root_sign); break;
        case 'I': f = Function::reciprocal; tape_character = 'I'; break;
        case '%': f = Function::percent; tape_character = '%'; break;
        // Tape character 0 marks a key that is no function; f is set here but not read.
        default: tape_character = 0; f = Function::exp; break;
    }
    if (tape_character != 0) {
        // The entry is taken before target() is asked, so that the function works on the number
        // just typed.
        if (entry.in_progress) take_entry();
        Real40* t = target();
        if (t == nullptr) return true;
        Real40 value{};
        switch (f) {
            case Function::exp: value = exponential(*t, number_mode); break;
            case Function::ln:
                // No logarithm of zero or of a negative number: nothing changes.
                if (natural_log(*t, value, number_mode) != Status::ok) return true;
                break;
            case Function::sin: value = sine(*t, number_mode); break;
            case Function::cos: value = cosine(*t, number_mode); break;
            case Function::atan: value = arctangent(*t, number_mode); break;
            case Function::sqrt:
                // A zero with a minus sign goes on to the root; any other negative value stays as
                // it is.
                if (t->is_negative() && !t->is_zero()) return true;
                value = square_root(*t, number_mode);
                break;
            case Function::reciprocal: divide(k::one, *t, value, number_mode); break;
            // Percent divides by 100, so 5 becomes 0.05, whether or not an operator is pending.
            case Function::percent: divide(*t, k::hundred, value, number_mode); break;
        }
        // The argument goes on the tape, if it is not there yet, before it can be overwritten; the
        // result follows with the key's own character.
        if (!on_tape) tape(0);
        // Asked for only after the refusals above, which must not leave operand_valid set for a
        // value that never came.
        Real40* d = destination(t);
        *d = value;
        show_value(*d);
        tape(tape_character);
        return true;
    }

    switch (c) {
        case 'Z': {  // change of sign, in place
            if (entry.in_progress) take_entry();
            // destination() is not used here: with an operator pending and no operand, it is the
            // result register itself that changes sign.
            Real40* t = target();
            if (t == nullptr) return true;
            if (!on_tape) tape(0);
            negate(*t);
            show_value(*t);
            tape(byte_of(plus_minus_sign));
            return true;
        }
        case 'G': {  // pi; an entry being typed stays in progress
            // Pi needs no earlier value, so the result register will do even when it is not valid
            // yet. With an operator pending, destination() sends pi to the operand instead.
            Real40* t = operand_valid ? &operand : &result_register;
            if (t == &result_register) result_valid = true;
            if (!on_tape) tape(0);
            Real40* d = destination(t);
            *d = k::pi;
            show_value(*d);
            tape(byte_of(pi_sign));
            return true;
        }
        case 'U': {  // add to SUM
            if (entry.in_progress) take_entry();
            Real40* t = target();
            if (t == nullptr) return true;
            // The first value is copied, so the register needs no starting zero: 5 and then 7 give
            // 12. The value added is left unchanged.
            if (!lasting.sum_used) {
                lasting.sum_register = *t;
                lasting.sum_used = true;
            } else {
                add(lasting.sum_register, *t, lasting.sum_register, number_mode);
            }
            show_sum();
            return true;
        }
        case 'H': {  // decimal <-> hexadecimal; the entry is read in the old base
            if (entry.in_progress) take_entry();
            lasting.number_base = lasting.number_base == 10 ? 16 : 10;
            show_base();
            // The SUM and the memories stand in the base the indicator names.
            show_sum();
            show_used_memories();
            Real40* t = target();
            // By now the base has switched, even when there is no value to show again.
            if (t == nullptr) return true;
            show_value(*t);
            tape(0);
            return true;
        }
        default:
            break;
    }

    // Function keys arrive with character 0 and are told apart by scan code below.
    if (c != 0) return false;

    if (scan >= key::scan_f1 && scan < key::scan_f1 + 10) {
        const int n = scan - key::scan_f1;  // 0 for F1
        // Two keys share a memory: F5 and F6 give n = 4 and 5, both m = 2, the third memory.
        const std::size_t m = static_cast<std::size_t>(n / 2);
        if (n % 2 == 0) {  // F1, F3, ...: save
            if (entry.in_progress) take_entry();
            Real40* t = target();
            if (t == nullptr) return true;
            lasting.memories[m] = *t;
            lasting.memory_used[m] = true;
            show_memory(static_cast<int>(m) + 1);
            return true;
        }
        // F2, F4, ...: recall; an entry being typed is dropped
        if (!lasting.memory_used[m]) return true;
        // An unused memory has already returned, so typed digits are dropped only when there is a
        // value to take their place.
        if (entry.in_progress) {
            entry.in_progress = false;
            entry.clear();
        }
        Real40* t = target();
        // With no value at all, the recall makes the operand valid itself; destination() then
        // returns it unchanged.
        if (t == nullptr) {
            operand_valid = true;
            t = &operand;
        }
        Real40* d = destination(t);
        *d = lasting.memories[m];
        show_value(*d);
        tape('R');
        return true;
    }

    if (scan >= key::scan_shift_f1 && scan < key::scan_shift_f1 + 10) {
        const int n = scan - key::scan_shift_f1;
        if (n % 2 != 0) return false;  // Shift+F2, Shift+F4, ... are not keys here
        const std::size_t m = static_cast<std::size_t>(n / 2);
        // Tested before the entry is taken, so an unused memory leaves the typing in progress.
        if (!lasting.memory_used[m]) return true;
        if (entry.in_progress) take_entry();
        Real40* t = target();
        if (t == nullptr) return true;
        // The copy is needed because the memory is overwritten before its old value reaches t. The
        // exchange writes to target() itself, so it can change the result register while an
        // operator is pending.
        const Real40 held = lasting.memories[m];
        lasting.memories[m] = *t;
        *t = held;
        show_memory(static_cast<int>(m) + 1);
        show_value(*t);
        tape('X');
        return true;
    }
    return false;
}

}  // namespace fincalc
