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
#include "support/pipe_terminal.h"

namespace fincalc::host {
namespace {

constexpr std::uint16_t kMarker = 0x2C7A;  // 'z', typed after a sequence to show nothing of it is left

// The terminal host's key reading on a pipe, for each terminal description.
class PipeTerminal : public test::PipeTerminal {
public:
    using test::PipeTerminal::PipeTerminal;

    // The key words that the bytes give, read until nothing more arrives.
    std::vector<std::uint16_t> type(const std::string& bytes) {
        EXPECT_TRUE(send(bytes));
        std::vector<std::uint16_t> words;
        for (;;) {
            const TerminalKeys::Input input = keys().read(0);
            if (input.kind == TerminalKeys::Input::Kind::nothing) return words;
            if (input.kind == TerminalKeys::Input::Kind::key) words.push_back(input.word);
        }
    }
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

// The sequences terminals send for the PC keys, and the key word each must
// give, written out here rather than read from the program's table.
struct ExpectedSequence {
    const char* bytes;
    std::uint16_t word;
};
const ExpectedSequence kExpectedSequences[] = {
    {"\033[A", 0x4800}, {"\033OA", 0x4800},  // Up
    {"\033[B", 0x5000}, {"\033OB", 0x5000},  // Down
    {"\033[C", 0x4D00}, {"\033OC", 0x4D00},  // Right
    {"\033[D", 0x4B00}, {"\033OD", 0x4B00},  // Left
    {"\033[1~", 0x4700}, {"\033[7~", 0x4700}, {"\033[H", 0x4700}, {"\033OH", 0x4700},  // Home
    {"\033[4~", 0x4F00}, {"\033[8~", 0x4F00}, {"\033[F", 0x4F00}, {"\033OF", 0x4F00},  // End
    {"\033[5~", 0x4900},  // PgUp
    {"\033[6~", 0x5100},  // PgDn
    {"\033[2~", 0x5200},  // Insert
    {"\033[3~", 0x5300},  // Del
    {"\177", 0x0E08},     // Backspace
    {"\033[Z", 0x0F00},   // Shift+Tab
    // F1-F10: SS3 (xterm), CSI n ~ (rxvt, PuTTY, tmux), CSI [ letter (Linux console).
    {"\033OP", 0x3B00}, {"\033[11~", 0x3B00}, {"\033[[A", 0x3B00},
    {"\033OQ", 0x3C00}, {"\033[12~", 0x3C00}, {"\033[[B", 0x3C00},
    {"\033OR", 0x3D00}, {"\033[13~", 0x3D00}, {"\033[[C", 0x3D00},
    {"\033OS", 0x3E00}, {"\033[14~", 0x3E00}, {"\033[[D", 0x3E00},
    {"\033[15~", 0x3F00}, {"\033[[E", 0x3F00},
    {"\033[17~", 0x4000},
    {"\033[18~", 0x4100},
    {"\033[19~", 0x4200},
    {"\033[20~", 0x4300},
    {"\033[21~", 0x4400},
    // Shift+F1-F10, the xterm modifier forms.
    {"\033[1;2P", 0x5400}, {"\033O2P", 0x5400},
    {"\033[1;2Q", 0x5500}, {"\033O2Q", 0x5500},
    {"\033[1;2R", 0x5600}, {"\033O2R", 0x5600},
    {"\033[1;2S", 0x5700}, {"\033O2S", 0x5700},
    {"\033[15;2~", 0x5800},
    {"\033[17;2~", 0x5900},
    {"\033[18;2~", 0x5A00},
    {"\033[19;2~", 0x5B00},
    {"\033[20;2~", 0x5C00},
    {"\033[21;2~", 0x5D00},
    // The numeric keypad in application mode, as with Num Lock on.
    {"\033Op", 0x5230}, {"\033Oq", 0x4F31}, {"\033Or", 0x5032}, {"\033Os", 0x5133}, {"\033Ot", 0x4B34},
    {"\033Ou", 0x4C35}, {"\033Ov", 0x4D36}, {"\033Ow", 0x4737}, {"\033Ox", 0x4838}, {"\033Oy", 0x4939},
    {"\033On", 0x532E}, {"\033Ok", 0x4E2B}, {"\033Om", 0x4A2D}, {"\033Oj", 0x372A}, {"\033Oo", 0x352F},
    {"\033OM", 0x1C0D},  // keypad Enter
};

// The terminal description's strings (terminfo names) of the PC keys.
struct ExpectedCapability {
    const char* name;
    std::uint16_t word;
};
const ExpectedCapability kExpectedCapabilities[] = {
    {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcuf1", 0x4D00}, {"kcub1", 0x4B00}, {"khome", 0x4700},
    {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},   {"kich1", 0x5200}, {"kdch1", 0x5300},
    {"kbs", 0x0E08},   {"kcbt", 0x0F00},  {"kent", 0x1C0D},
    {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},
    {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
    {"kf13", 0x5400},  {"kf14", 0x5500},  {"kf15", 0x5600},  {"kf16", 0x5700},  {"kf17", 0x5800},
    {"kf18", 0x5900},  {"kf19", 0x5A00},  {"kf20", 0x5B00},  {"kf21", 0x5C00},  {"kf22", 0x5D00},
};

const ExpectedSequence* expected_sequence(const std::string& bytes) {
    for (const ExpectedSequence& e : kExpectedSequences)
        if (bytes == e.bytes) return &e;
    return nullptr;
}

std::string escaped(const std::string& s) { return s[0] == '\033' ? "\\e" + s.substr(1) : s; }

TEST(KeySequenceTable, EverySequenceAndDescriptionStringIsWrittenOutHere) {
    // So that a row added to the table, or one whose key is changed, meets
    // an expectation of its own below.
    for (const KeySequenceRow& row : key_sequence_table()) {
        for (const char* s : row.sequences) {
            if (s == nullptr) continue;
            const ExpectedSequence* e = expected_sequence(s);
            ASSERT_NE(e, nullptr) << "sequence " << escaped(s) << " has no expected key here";
            EXPECT_EQ(e->word, row.word) << "sequence " << escaped(s);
        }
        if (row.capability == nullptr) continue;
        const auto named = std::find_if(std::begin(kExpectedCapabilities), std::end(kExpectedCapabilities),
                                        [&](const ExpectedCapability& c) { return std::string(c.name) == row.capability; });
        ASSERT_NE(named, std::end(kExpectedCapabilities)) << row.capability << " has no expected key here";
        EXPECT_EQ(named->word, row.word) << row.capability;
    }
}

TEST_P(TerminalKeysOn, EveryAlternativeSequenceGivesItsKey) {
    PipeTerminal t(GetParam());
    ASSERT_TRUE(t.ok()) << "no terminal description " << GetParam();
    for (const ExpectedSequence& e : kExpectedSequences)
        EXPECT_EQ(hex(t.type(std::string(e.bytes) + "z")), hex({e.word, kMarker})) << "sequence " << escaped(e.bytes);
}

TEST_P(TerminalKeysOn, TheDescriptionsOwnStringsGiveTheirKeys) {
    // Where a description gives a key a string that is also one of the
    // alternatives, the alternative's key wins: vt100's F5-F10 strings are
    // the keypad's sequences, which terminals send for the keypad.
    PipeTerminal t(GetParam());
    ASSERT_TRUE(t.ok()) << "no terminal description " << GetParam();
    for (const ExpectedCapability& c : kExpectedCapabilities) {
        const char* own = ::tigetstr(c.name);
        if (!capability_present(own)) continue;
        const ExpectedSequence* alternative = expected_sequence(own);
        const std::uint16_t word = alternative != nullptr ? alternative->word : c.word;
        EXPECT_EQ(hex(t.type(std::string(own) + "z")), hex({word, kMarker})) << c.name << " " << escaped(own);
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
