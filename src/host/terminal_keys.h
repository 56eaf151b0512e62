#pragma once
// How the keys of a real terminal become PC key words.
//
// ncurses matches the escape sequences of keys; the sequence table below
// tells it, once at start, every sequence that stands for a PC key: the
// terminal description's own string for the key and the common alternatives
// that descriptions often lack (a terminal inside tmux sends tmux's forms,
// whatever TERM says). Each row has a key code of its own, so a code
// ncurses returns is either a row of the table or a key fincalc does not
// have, which is dropped.
//
// What ncurses does not match arrives as characters: the key decoder reads
// a lone ESC as the Esc key, ESC and a printable character as Alt with that
// key, and any other sequence that starts with ESC (a key the table does not
// know, a mouse report, a focus event, a paste marker) to its end, and drops
// it whole.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace fincalc::host {

// How long a lone ESC is waited on before it counts as the Esc key.
inline constexpr int escape_delay_ms = 25;

struct KeySequenceRow {
    std::uint16_t word;               // the PC key word
    const char* capability = nullptr; // the terminal description's string for this key (terminfo name)
    std::array<const char*, 4> sequences{};  // common sequences of the key (unused slots null)
};

// Every key a terminal can send that fincalc knows, one row per PC key.
std::span<const KeySequenceRow> key_sequence_table();

// The ncurses key code given to row i of the table, and back (nullopt for
// any other code). The codes lie above every code ncurses gives itself.
int key_code_of_row(std::size_t row);
std::optional<std::size_t> row_of_key_code(int code);

// Turns what ncurses delivers (characters, key codes, and silence when
// nothing arrived in time) into PC key words.
class KeyDecoder {
public:
    std::optional<std::uint16_t> character(char32_t c);
    std::optional<std::uint16_t> key_code(int code);
    std::optional<std::uint16_t> silence();

    // In the middle of a sequence: the next input is waited for at most
    // wait_ms() before it counts as silence.
    bool in_sequence() const { return state_ != State::ground; }
    int wait_ms() const;

private:
    enum class State : std::uint8_t { ground, escape, csi, ss3, mouse };
    std::optional<std::uint16_t> ground_character(char32_t c);

    State state_ = State::ground;
    bool sequence_has_bytes_ = false;  // parameter or intermediate bytes since ESC [ or ESC O
    int mouse_bytes_ = 0;         // raw bytes of an X10 mouse report still to come
};

// Reads keys from the current ncurses screen through the decoder. The screen
// must be in keypad mode.
class TerminalKeys {
public:
    // Gives every sequence of the table its row's key code (once per screen),
    // and takes the mouse away from ncurses so that its reports are dropped
    // like any other unknown sequence.
    void register_sequences();

    struct Input {
        enum class Kind : std::uint8_t { nothing, key, resize, dropped } kind = Kind::nothing;
        std::uint16_t word = 0;
    };
    // Waits up to timeout_ms for input (-1: without limit) and reads one
    // key's worth of it: a key, a change of the terminal's size, input that
    // was dropped, or nothing when the time ran out (or a signal came).
    Input read(int timeout_ms);

private:
    KeyDecoder decoder_;
};

}  // namespace fincalc::host
