#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include "host/terminal_keys.h"

#include <curses.h>

#include "host/keys.h"
#include "host/terminal_description.h"
#include "shell/cp437.h"

namespace fincalc::host {

namespace {

constexpr char32_t kEsc = 0x1B;

// Row codes start well above KEY_MAX and above the codes ncurses gives the
// extended keys of a terminal description (kUP5, kDC3, ...), and stay below
// 65536, the limit of ncurses' key tree.
constexpr int kFirstRowCode = 0x1000;

// The sequences: the terminal description's own string (through its
// capability) and the forms other terminals and terminal multiplexers send.
// SS3 forms (ESC O) come from terminals in application cursor and keypad
// mode, which keypad mode asks for; CSI forms from the rest.
constexpr KeySequenceRow kRows[] = {
    {.word = word::up, .capability = "kcuu1", .sequences = {"\033[A", "\033OA"}},
    {.word = word::down, .capability = "kcud1", .sequences = {"\033[B", "\033OB"}},
    {.word = word::right, .capability = "kcuf1", .sequences = {"\033[C", "\033OC"}},
    {.word = word::left, .capability = "kcub1", .sequences = {"\033[D", "\033OD"}},
    {.word = word::home, .capability = "khome", .sequences = {"\033[1~", "\033[7~", "\033[H", "\033OH"}},
    {.word = word::end, .capability = "kend", .sequences = {"\033[4~", "\033[8~", "\033[F", "\033OF"}},
    {.word = word::pgup, .capability = "kpp", .sequences = {"\033[5~"}},
    {.word = word::pgdn, .capability = "knp", .sequences = {"\033[6~"}},
    {.word = word::insert, .capability = "kich1", .sequences = {"\033[2~"}},
    {.word = word::del, .capability = "kdch1", .sequences = {"\033[3~"}},
    {.word = word::backspace, .capability = "kbs", .sequences = {"\177"}},
    {.word = word::shift_tab, .capability = "kcbt", .sequences = {"\033[Z"}},
    // F1-F4: SS3 (xterm), CSI n ~ (rxvt, PuTTY), CSI [ letter (Linux console).
    {.word = word::f(1), .capability = "kf1", .sequences = {"\033OP", "\033[11~", "\033[[A"}},
    {.word = word::f(2), .capability = "kf2", .sequences = {"\033OQ", "\033[12~", "\033[[B"}},
    {.word = word::f(3), .capability = "kf3", .sequences = {"\033OR", "\033[13~", "\033[[C"}},
    {.word = word::f(4), .capability = "kf4", .sequences = {"\033OS", "\033[14~", "\033[[D"}},
    {.word = word::f(5), .capability = "kf5", .sequences = {"\033[15~", "\033[[E"}},
    {.word = word::f(6), .capability = "kf6", .sequences = {"\033[17~"}},
    {.word = word::f(7), .capability = "kf7", .sequences = {"\033[18~"}},
    {.word = word::f(8), .capability = "kf8", .sequences = {"\033[19~"}},
    {.word = word::f(9), .capability = "kf9", .sequences = {"\033[20~"}},
    {.word = word::f(10), .capability = "kf10", .sequences = {"\033[21~"}},
    // Shift+F1-F10: the xterm modifier forms (modifier 2 is Shift); the
    // descriptions with twelve function keys call them kf13-kf22.
    {.word = word::shift_f(1), .capability = "kf13", .sequences = {"\033[1;2P", "\033O2P"}},
    {.word = word::shift_f(2), .capability = "kf14", .sequences = {"\033[1;2Q", "\033O2Q"}},
    {.word = word::shift_f(3), .capability = "kf15", .sequences = {"\033[1;2R", "\033O2R"}},
    {.word = word::shift_f(4), .capability = "kf16", .sequences = {"\033[1;2S", "\033O2S"}},
    {.word = word::shift_f(5), .capability = "kf17", .sequences = {"\033[15;2~"}},
    {.word = word::shift_f(6), .capability = "kf18", .sequences = {"\033[17;2~"}},
    {.word = word::shift_f(7), .capability = "kf19", .sequences = {"\033[18;2~"}},
    {.word = word::shift_f(8), .capability = "kf20", .sequences = {"\033[19;2~"}},
    {.word = word::shift_f(9), .capability = "kf21", .sequences = {"\033[20;2~"}},
    {.word = word::shift_f(10), .capability = "kf22", .sequences = {"\033[21;2~"}},
    // The numeric keypad in application mode, as with Num Lock on.
    {.word = word::kp0, .sequences = {"\033Op"}},
    {.word = word::kp1, .sequences = {"\033Oq"}},
    {.word = word::kp2, .sequences = {"\033Or"}},
    {.word = word::kp3, .sequences = {"\033Os"}},
    {.word = word::kp4, .sequences = {"\033Ot"}},
    {.word = word::kp5, .sequences = {"\033Ou"}},
    {.word = word::kp6, .sequences = {"\033Ov"}},
    {.word = word::kp7, .sequences = {"\033Ow"}},
    {.word = word::kp8, .sequences = {"\033Ox"}},
    {.word = word::kp9, .sequences = {"\033Oy"}},
    {.word = word::kp_point, .sequences = {"\033On"}},
    {.word = word::kp_plus, .sequences = {"\033Ok"}},
    {.word = word::kp_minus, .sequences = {"\033Om"}},
    {.word = word::kp_times, .sequences = {"\033Oj"}},
    {.word = word::kp_divide, .sequences = {"\033Oo"}},
    {.word = word::kp_enter, .capability = "kent", .sequences = {"\033OM"}},
};

}  // namespace

std::span<const KeySequenceRow> key_sequence_table() { return kRows; }

int key_code_of_row(std::size_t row) { return kFirstRowCode + static_cast<int>(row); }

std::optional<std::size_t> row_of_key_code(int code) {
    if (code < kFirstRowCode || code >= kFirstRowCode + static_cast<int>(std::size(kRows))) return std::nullopt;
    return static_cast<std::size_t>(code - kFirstRowCode);
}

int KeyDecoder::wait_ms() const {
    // After ESC ncurses has already waited for the rest of a sequence: what
    // follows is there at once or not at all. Inside a sequence the rest is
    // given the escape delay to arrive.
    return state_ == State::escape ? 0 : escape_delay_ms;
}

std::optional<std::uint16_t> KeyDecoder::ground_character(char32_t c) {
    if (c == kEsc) {
        state_ = State::escape;
        return std::nullopt;
    }
    if (c == 0x7F) return word::backspace;  // the Backspace key of most terminals
    if (c < 0x80) return key_for_character(static_cast<unsigned char>(c));
    const int b = cp437_detail::from_unicode(c);
    if (b > 0) return static_cast<std::uint16_t>(b);
    return std::nullopt;
}

std::optional<std::uint16_t> KeyDecoder::character(char32_t c) {
    const State state = state_;
    state_ = State::ground;
    switch (state) {
    case State::ground:
        return ground_character(c);
    case State::escape:
        if (c == kEsc) {
            state_ = State::escape;  // the first ESC stood alone
            return word::esc;
        }
        if (c == '[' || c == 'O') {
            state_ = c == '[' ? State::csi : State::ss3;
            sequence_has_bytes_ = false;
            return std::nullopt;
        }
        if (c >= 0x20 && c < 0x7F) return alt_key_for_character(static_cast<unsigned char>(c));
        return std::nullopt;  // Alt with a control character or a non-ASCII one: no PC key
    case State::csi:
    case State::ss3:
        if (c >= 0x20 && c <= 0x3F) {  // parameter and intermediate bytes
            state_ = state;
            sequence_has_bytes_ = true;
            return std::nullopt;
        }
        if (c >= 0x40 && c <= 0x7E) {  // the final byte: the sequence ends, dropped
            if (state == State::csi && c == 'M' && !sequence_has_bytes_) {
                state_ = State::mouse;  // an X10 mouse report: three raw bytes follow
                mouse_bytes_ = 3;
            }
            return std::nullopt;
        }
        return ground_character(c);  // a broken sequence is dropped; this character stands on its own
    case State::mouse:
        if (--mouse_bytes_ > 0) state_ = State::mouse;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> KeyDecoder::key_code(int code) {
    const State state = state_;
    state_ = State::ground;
    if (state == State::escape) return std::nullopt;  // Alt with a function key: no PC key fincalc reads
    if (const auto row = row_of_key_code(code)) return kRows[*row].word;
    return std::nullopt;  // a key of the terminal that fincalc does not have
}

std::optional<std::uint16_t> KeyDecoder::silence() {
    const State state = state_;
    state_ = State::ground;
    switch (state) {
    case State::escape: return word::esc;
    case State::csi: return sequence_has_bytes_ ? std::nullopt : alt_key_for_character('[');
    case State::ss3: return sequence_has_bytes_ ? std::nullopt : alt_key_for_character('O');
    case State::ground:
    case State::mouse: break;
    }
    return std::nullopt;
}

void TerminalKeys::register_sequences() {
    auto add = [](const char* s, std::size_t row) {
        const int code = key_code_of_row(row);
        if (capability_present(s) && ::key_defined(s) != code) ::define_key(s, code);
    };
    // The description's strings first, then the common sequences, which take
    // a string over where the two disagree: vt100's description gives F5-F10
    // the keypad's sequences, which terminals send for the keypad.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].capability != nullptr) add(::tigetstr(kRows[i].capability), i);
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        for (const char* s : kRows[i].sequences) add(s, i);
    if (const char* mouse = ::tigetstr("kmous"); capability_present(mouse)) ::define_key(mouse, 0);
}

TerminalKeys::Input TerminalKeys::read(int timeout_ms) {
    for (;;) {
        ::wtimeout(stdscr, decoder_.in_sequence() ? decoder_.wait_ms() : timeout_ms);
        wint_t ch = 0;
        const int kind = ::wget_wch(stdscr, &ch);
        std::optional<std::uint16_t> key;
        if (kind == ERR) {
            if (!decoder_.in_sequence()) return {};
            key = decoder_.silence();
        } else if (kind == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) return {Input::Kind::resize};
            key = decoder_.key_code(static_cast<int>(ch));
        } else {
            key = decoder_.character(static_cast<char32_t>(ch));
        }
        if (key) return {Input::Kind::key, *key};
        if (!decoder_.in_sequence()) return {Input::Kind::dropped};
    }
}

}  // namespace fincalc::host
