// The keys of a real terminal, in tmux with the terminal descriptions fincalc
// is used with: what each key's sequences give the program, read back from
// the recording of the keys it read (--record). The program sits at the main menu, which acts on nothing of
// this but ESC and the letters A-S. Under vt100, whose description gives
// F5-F10 the keypad's strings, tmux's function keys come through the
// sequences fincalc adds, not through the description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_script.h"
#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

constexpr std::uint16_t kMarker = 0x2C7A;  // 'z', typed after each case

struct KeyCase {
    const char* what;
    const char* keys;      // tmux key names, or nullptr
    std::string bytes;     // else the bytes as a terminal sends them
    std::vector<std::uint16_t> words;
};

// tmux sends its own forms of the keys (Home is ESC [ 1 ~, Shift+F1 is
// ESC [ 1 ; 2 P, the keypad ESC O p ... in keypad mode), whatever TERM says;
// the bytes are the forms of other terminals.
const KeyCase kCases[] = {
    {"arrows", "Up Down Left Right", "", {0x4800, 0x5000, 0x4B00, 0x4D00}},
    {"Home End PgUp PgDn Del", "Home End PPage NPage DC", "", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5300}},
    {"F1-F5", "F1 F2 F3 F4 F5", "", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"F6-F10", "F6 F7 F8 F9 F10", "", {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"Shift+F1-F5", "S-F1 S-F2 S-F3 S-F4 S-F5", "", {0x5400, 0x5500, 0x5600, 0x5700, 0x5800}},
    {"Shift+F6-F10", "S-F6 S-F7 S-F8 S-F9 S-F10", "", {0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00}},
    {"keypad digits", "KP0 KP1 KP2 KP3 KP4 KP5 KP6 KP7 KP8 KP9", "",
     {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939}},
    {"keypad operators and ENTER", "KP. KP+ KP- KP* KP/ KPEnter", "", {0x532E, 0x4E2B, 0x4A2D, 0x372A, 0x352F, 0x1C0D}},
    {"Alt+x, Alt+j", "M-x M-j", "", {0x2D00, 0x2400}},
    {"Backspace, Ctrl+C, Enter", "BSpace C-c Enter", "", {0x0E08, 0x2E03, 0x1C0D}},
    {"Home and End of xterm", nullptr, "\033OH\033OF\033[H\033[F", {0x4700, 0x4F00, 0x4700, 0x4F00}},
    {"Shift+F1 and Shift+F5 of xterm", nullptr, "\033[1;2P\033[15;2~", {0x5400, 0x5800}},
    {"Ctrl+F1 and Alt+Up", "C-F1 M-Up", "", {}},
    {"an unknown CSI and SS3 key", nullptr, "\033[99~\033OX", {}},
    {"an X10 and an SGR mouse report", nullptr, "\033[M !!\033[<0;12;5M", {}},
    {"focus events", nullptr, "\033[I\033[O", {}},
    {"bracketed paste", nullptr, "\033[200~12\033[201~", {0x0231, 0x0332}},
};

// The key words of the recording so far.
std::vector<std::uint16_t> recorded(const std::string& path) {
    std::vector<std::uint16_t> out;
    for (const host::ScriptStep& step : host::parse_key_script(read_file(path)).steps)
        if (step.is_key()) out.push_back(step.key);
    return out;
}

class KeysTerminal : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

INSTANTIATE_TEST_SUITE_P(Terms, KeysTerminal,
                         ::testing::Values("tmux-256color", "screen-256color", "xterm-256color", "xterm", "vt100"),
                         [](const auto& param_info) {
                             std::string name = param_info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_P(KeysTerminal, EachKeyGivesItsWordAndUnknownSequencesNothing) {
    const std::string log = temp_path(std::string("keys-") + GetParam() + ".rec");
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc(" --record " + log, std::string("TERM=") + GetParam()));

    std::size_t seen = 0;  // keys of the recording already matched
    for (const KeyCase& c : kCases) {
        if (c.keys != nullptr) t.send_keys(c.keys);
        else t.send_bytes(c.bytes);
        t.type("z");
        std::vector<std::uint16_t> keys;
        const bool marked = TmuxSession::wait_until([&] {
            keys = recorded(log);
            return (keys.size() > seen && keys.back() == kMarker) || t.capture().find("EXIT=") != std::string::npos;
        });
        ASSERT_TRUE(marked) << c.what << ": the marker was not recorded";
        ASSERT_EQ(t.capture().find("EXIT="), std::string::npos) << c.what << " ended fincalc";
        const std::vector<std::uint16_t> got(keys.begin() + static_cast<std::ptrdiff_t>(seen), keys.end() - 1);
        EXPECT_EQ(got, c.words) << c.what;
        seen = keys.size();
    }

    // ESC typed right after an arrow is still ESC, and it ends fincalc.
    t.send_keys("Up Escape");
    ASSERT_TRUE(t.shows("EXIT=0"));
    const std::vector<std::uint16_t> keys = recorded(log);
    EXPECT_EQ(std::vector<std::uint16_t>(keys.begin() + static_cast<std::ptrdiff_t>(seen), keys.end()),
              (std::vector<std::uint16_t>{0x4800, 0x011B}));
}

}  // namespace
}  // namespace fincalc::test
