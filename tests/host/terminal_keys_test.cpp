// The terminal's keys through ncurses and the key decoder, as the terminal
// host reads them: bytes written to a pipe that a curses screen reads, for
// each terminal description fincalc is used with.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <curses.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/keys.h"
#include "host/screen_text.h"
#include "host/terminal_description.h"
#include "host/terminal_keys.h"

namespace fincalc::host {
namespace {

constexpr std::uint16_t kMarker = 0x2C7A;  // 'z', typed after a sequence to show nothing of it is left

// A curses screen on a terminal description of choice, reading a pipe and
// writing to /dev/null.
class PipeTerminal {
public:
    explicit PipeTerminal(const char* term) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        if (::pipe(fds_) != 0) return;
        in_ = ::fdopen(fds_[0], "r");
        out_ = std::fopen("/dev/null", "w");
        ::set_escdelay(escape_delay_ms);
        screen_ = ::newterm(term, out_, in_);
        if (screen_ == nullptr) return;
        ::set_term(screen_);
        // As the terminal host sets the screen up.
        ::raw();
        ::noecho();
        ::nonl();
        ::keypad(stdscr, TRUE);
        keys_.register_sequences();
    }
    ~PipeTerminal() {
        if (screen_ != nullptr) {
            ::endwin();
            ::delscreen(screen_);
        }
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
        ::close(fds_[1]);
    }
    bool ok() const { return screen_ != nullptr; }

    // The key words that the bytes give, read until nothing more arrives.
    std::vector<std::uint16_t> type(const std::string& bytes) {
        EXPECT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::vector<std::uint16_t> words;
        for (;;) {
            const TerminalKeys::Input input = keys_.read(0);
            if (input.kind == TerminalKeys::Input::Kind::nothing) return words;
            if (input.kind == TerminalKeys::Input::Kind::key) words.push_back(input.word);
        }
    }

private:
    int fds_[2] = {-1, -1};
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    SCREEN* screen_ = nullptr;
    TerminalKeys keys_;
};

std::string hex(const std::vector<std::uint16_t>& words) {
    std::string out;
    char buf[8];
    for (std::uint16_t w : words) {
        std::snprintf(buf, sizeof buf, "%04X ", w);
        out += buf;
    }
    return out;
}

TEST(KeySequenceTable, NoSequenceStandsForTwoKeys) {
    std::vector<std::string> seen;
    for (const KeySequenceRow& row : key_sequence_table())
        for (const char* s : row.sequences) {
            if (s == nullptr) continue;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), s), 0) << "\\e" << (s + 1);
            seen.emplace_back(s);
        }
}

class TerminalKeysOn : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Terms, TerminalKeysOn,
                         ::testing::Values("tmux-256color", "screen-256color", "xterm-256color", "xterm", "vt100"),
                         [](const auto& param_info) {
                             std::string name = param_info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The key a table row's sequence stands for: a common sequence of a row, or
// else the row whose capability the description gives it to.
std::uint16_t key_of_sequence(const std::string& s, std::uint16_t by_capability) {
    for (const KeySequenceRow& row : key_sequence_table())
        for (const char* common : row.sequences)
            if (common != nullptr && s == common) return row.word;
    return by_capability;
}

TEST_P(TerminalKeysOn, EverySequenceOfTheTableGivesItsKey) {
    PipeTerminal t(GetParam());
    ASSERT_TRUE(t.ok()) << "no terminal description " << GetParam();
    for (const KeySequenceRow& row : key_sequence_table()) {
        std::vector<std::string> sequences;
        for (const char* s : row.sequences)
            if (s != nullptr) sequences.emplace_back(s);
        if (row.capability != nullptr) {
            const char* own = ::tigetstr(row.capability);
            if (capability_present(own)) sequences.emplace_back(own);
        }
        for (const std::string& s : sequences) {
            const std::vector<std::uint16_t> expected{key_of_sequence(s, row.word), kMarker};
            EXPECT_EQ(hex(t.type(s + "z")), hex(expected)) << "sequence \\e" << s.substr(1);
        }
    }
}

TEST_P(TerminalKeysOn, OtherSequencesAreAltKeysOrDroppedWhole) {
    PipeTerminal t(GetParam());
    ASSERT_TRUE(t.ok()) << "no terminal description " << GetParam();
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::uint16_t> words;
    };
    const Case cases[] = {
        // Alt with a key: ESC and the character, as terminals send it.
        {"Alt+x", "\033x", {0x2D00}},
        {"Alt+J", "\033J", {0x2400}},
        {"Alt+1, Alt+0", "\0331\0330", {0x7800, 0x8100}},
        {"Alt+Space", "\033 ", {0x3920}},
        {"Alt+; (no PC word)", "\033;", {}},
        {"Alt+Ctrl+A", "\033\001", {}},
        {"Alt+e acute", "\033\xc3\xa9", {}},
        // Keys fincalc does not have, and sequences that are not keys.
        {"Ctrl+F1", "\033[1;5P", {}},
        {"Alt+Up, xterm", "\033[1;3A", {}},
        {"Alt+Up, rxvt", "\033\033[A", {}},
        {"Ctrl+Home", "\033[1;5H", {}},
        {"F11, F12", "\033[23~\033[24~", {}},
        {"an unknown CSI key", "\033[99~", {}},
        {"keypad = (SS3)", "\033OX", {}},
        {"keypad 5 without Num Lock", "\033[E\033OE", {}},
        {"an X10 mouse report", "\033[M !!", {}},
        {"an SGR mouse press and release", "\033[<0;12;5M\033[<0;12;5m", {}},
        {"focus in and out", "\033[I\033[O", {}},
        {"bracketed paste", "\033[200~12\033[201~", {0x0231, 0x0332}},
        {"a sequence broken by Enter", "\033[1\r", {word::enter}},
        // Plain characters and control keys.
        {"digits and operators", "7+", {0x0837, 0x0D2B}},
        {"Ctrl+C, Ctrl+S, Ctrl+Q", "\003\023\021", {0x2E03, 0x1F13, word::ctrl_q}},
        {"Enter, Tab, Backspace, Ctrl+H", "\r\t\177\010", {word::enter, word::tab, word::backspace, word::backspace}},
        {"e acute", "\xc3\xa9", {0x0082}},
        {"ESC quickly after an arrow", "\033[A\033", {word::up, word::esc}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> expected = c.words;
        std::string bytes = c.bytes;
        if (bytes.back() != '\033') {
            bytes += 'z';
            expected.push_back(kMarker);
        }
        EXPECT_EQ(hex(t.type(bytes)), hex(expected)) << c.what;
    }
    // Sequences cut short by silence: a lone ESC is Esc, two are two, and
    // ESC O alone is Alt+O; ESC [ alone (Alt+[) has no PC word.
    EXPECT_EQ(hex(t.type("\033")), hex({word::esc}));
    EXPECT_EQ(hex(t.type("\033\033")), hex({word::esc, word::esc}));
    EXPECT_EQ(hex(t.type("\033O")), hex({0x1800}));
    EXPECT_EQ(hex(t.type("\033[")), hex({}));
}

TEST(MonochromeLook, AsTheMonochromeAdapterShowsIt) {
    struct Case {
        std::uint8_t attribute;
        bool mono_adapter;
        MonochromeLook look;
    };
    const Case cases[] = {
        {0x07, true, {}},
        {0x0F, true, {.bright = true}},
        {0x70, true, {.reverse = true}},
        {0x01, true, {.underline = true}},
        {0x09, true, {.bright = true, .underline = true}},
        {0x00, true, {.shown = false}},
        {0x87, true, {.blink = true}},
        // Colour attributes: a background colour is reverse video, so the
        // bar (6Fh), the keypad (1Fh) and the tape (4Fh) stand out.
        {0x6F, false, {.reverse = true}},
        {0x1F, false, {.reverse = true}},
        {0x4F, false, {.reverse = true}},
        {0x0B, false, {.bright = true}},
        {0x07, false, {}},
        // On the monochrome adapter 6Fh is not reverse video.
        {0x6F, true, {.bright = true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monochrome_look(c.attribute, c.mono_adapter), c.look)
            << std::hex << int(c.attribute) << (c.mono_adapter ? " mono" : " colour");
}

}  // namespace
}  // namespace fincalc::host
