#pragma once
// The keypad calculator: the four-function calculator (menu A), the
// scientific calculator (menu G) and the number entry of every worksheet.
#include <array>
#include <cstddef>
#include <cstdint>

#include "numeric/number_mode.h"
#include "numeric/real40.h"
#include "shell/keyboard.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace fincalc {

namespace k {
// What the ÷ key gives for a zero divisor: all mantissa bits set, exponent
// byte B0h, that is (2^32 - 1) * 2^16 = 281,474,976,645,120.
inline constexpr Real40 division_by_zero = Real40::from_bytes(0xFF, 0x7F, 0xFF, 0xFF, 0xB0);
}  // namespace k

// Values of the function number: which screen is using the calculator.
namespace function {
inline constexpr std::uint8_t scientific = 0, four_function = 1, loan = 2, percent = 3, savings = 4,
                              simple_interest = 5, depreciation = 6, break_even = 7, bond = 8,
                              investment = 9, leasing = 10, real_estate = 11, personal = 12;
}  // namespace function

// Key words the calculator key loop returns to its caller.
namespace calculator_key {
inline constexpr std::uint16_t escape = 0x001B, clear = 0x0003, enter = 0x000D;
// Arrows come back as the key words read: character 0, scan 4Bh/4Dh/48h/50h.
}  // namespace calculator_key

// The pending operator's characters (÷ is CP437 F6h).
namespace op {
inline constexpr std::uint8_t add = '+', subtract = '-', multiply = '*', divide = 0xF6, power = '^';
}  // namespace op

struct ProgrammedKey {
    std::uint16_t key_word = 0;
    std::array<char, 22> text{};  // at most 21 characters and a NUL
    friend bool operator==(const ProgrammedKey&, const ProgrammedKey&) = default;
};

// What the calculator keeps for the whole run, whichever screen uses it, and
// what saved work carries into the next run: copied whole, so that no part
// is left behind.
struct LastingState {
    std::array<Real40, 5> memories{};
    std::array<bool, 5> memory_used{};
    Real40 sum_register{};  // its value is zeroed by every reset of the entry, its used flag is not
    bool sum_used = false;
    std::array<ProgrammedKey, 10> programmed_keys{};  // the first programmed_key_count are in use
    int programmed_key_count = 0;
    std::uint8_t number_base = 10;  // 10 or 16; governs typing and number display everywhere
    friend bool operator==(const LastingState&, const LastingState&) = default;
};

// The number being typed on the calculator: at most 21 characters, and
// whether it is still being typed (not yet taken into the operand).
class Entry {
public:
    static constexpr int capacity = 21;

    // Empties the text, which then reads "0". Whether a number is being
    // typed is not changed.
    void clear() {
        length_ = 0;
        text_[0] = '\0';
    }
    bool empty() const { return length_ == 0; }
    // The text as the display shows it and as it is read as a number: "0"
    // when empty.
    const char* text() const { return length_ == 0 ? "0" : text_.data(); }
    int shown_length() const { return length_ == 0 ? 1 : length_; }
    // Appends a character; one past the capacity is dropped.
    void append(char c) {
        if (length_ >= capacity) return;
        text_[static_cast<std::size_t>(length_++)] = c;
        text_[static_cast<std::size_t>(length_)] = '\0';
    }
    void remove_last() {
        if (length_ > 0) text_[static_cast<std::size_t>(--length_)] = '\0';
    }

    bool in_progress = false;

private:
    std::array<char, capacity + 1> text_{};
    int length_ = 0;
};

class Calculator {
public:
    Calculator(Screen& screen, KeyRing& keys, Printer& printer);

    Screen& screen() { return screen_; }
    KeyRing& keys() { return keys_; }
    Printer& printer() { return printer_; }

    // --- State (one instance for the whole run) ---
    Entry entry;
    Real40 result_register{};
    bool result_valid = false;
    Real40 operand{};
    bool operand_valid = false;
    std::uint8_t pending_operator = 0;   // 0 or one of op::*
    std::uint8_t last_operation_key = 0; // an operator, '=', 0Dh (ENTER) or 03h (Ctrl+C)
    bool on_tape = false;                // the value on the display is already on the tape
    NumberMode number_mode = NumberMode::classic;  // the run's functions, chosen at start
    std::uint8_t function_number = function::four_function;
    Position keypad_origin{2, 41};
    Position display_offset{1, 21};
    std::uint8_t tape_top_row = 0;  // 25: no tape window
    LastingState lasting;

    // --- Used by the worksheets ---
    // Sets function number, keypad origin, display offset and tape top row.
    void set_layout(std::uint8_t function_no, Position origin, Position offset, std::uint8_t tape_top);
    // Empties the display and the registers, zeroes the SUM value. Memories,
    // SUM used flag, number base, last operation key, programmed keys and the
    // selected port stay.
    void reset_entry();
    // Clears the screen and draws the keypad (and memory box in the scientific
    // calculator), the tape window or printer line and row 24; then reset_entry.
    void draw_calculator();
    // Handles keys until ESC/Q (returns 1Bh), Ctrl+C (03h, after clearing),
    // ENTER (0Dh, after completing a pending operation) or an arrow (the key
    // word itself).
    std::uint16_t calculator_key_loop();
    // The operand if valid, else the result register if valid; false for none.
    bool calculator_value(Real40& value) const;
    // result register := result register (pending operator) operand.
    void complete_operation();
    // The rightmost cell of the display line: keypad origin + display offset.
    Position display_position() const {
        return {static_cast<std::uint8_t>(keypad_origin.row + display_offset.row),
                static_cast<std::uint8_t>(keypad_origin.column + display_offset.column)};
    }
    TapeGeometry tape_geometry() const { return {tape_top_row, keypad_origin.column, display_position()}; }

    // --- Display ---
    void clear_display();  // the whole display line inside the keypad box
    void show_entry();
    void show_value(const Real40& value);  // a number on the display line
    void show_current();                   // operand, else result, else entry text
    void show_sum();
    void show_memory(int k);  // k = 1..5
    void show_used_memories();
    void show_base();
    void draw_row_24();
    // The marks at the blank end of row 24, in the row's attribute, on every
    // screen of the calculator's roles but the scientific one: HEX (columns
    // 76-78) while numbers are typed and shown in base 16, and PRE (columns
    // 72-74) in the precise number mode. The scientific calculator says the
    // base with its indicator, and the mode with PRE at columns 76-78 of
    // row 23, above the end of its legend, which fills row 24.
    void show_row_24_marks();

    // --- Keys ---
    void take_entry();
    // The scientific keys (function number 0): true when the key was taken.
    bool scientific_key(std::uint16_t key_word);
    // Key M: assigns the display text to a key of the user's choice.
    void program_a_key();
    // A key that M programmed types its text (the latest given to it) as a
    // new entry; true when the key was one.
    bool type_programmed_key(std::uint16_t key_word);

private:
    bool scientific() const { return function_number == function::scientific; }
    void clear_operand();
    // A number starts being typed: the entry empties and is in progress.
    void start_entry();
    // Digits (A-F too in base 16), the point and the comma.
    bool is_entry_character(std::uint8_t c) const;
    void operator_key(std::uint8_t op);
    // "=" or ENTER; true when the key loop returns (ENTER).
    bool equals_key(std::uint8_t key);
    // A tape line with the character (0 for none) and the display.
    void tape(std::uint8_t character);
    // The current value for a scientific key: the operand if valid, else the
    // result register if valid, else nullptr.
    Real40* target();
    // The operand when it is empty and an operation waits for it, else the target.
    Real40* destination(Real40* target);

    Screen& screen_;
    KeyRing& keys_;
    Printer& printer_;
};

// Menu letter A: the four-function calculator, until ESC.
void run_four_function_calculator(Calculator& calculator);
// Menu letter G: the scientific calculator, until ESC.
void run_scientific_calculator(Calculator& calculator);

}  // namespace fincalc
