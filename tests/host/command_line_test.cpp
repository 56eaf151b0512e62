/*
 * Checks how command-line arguments become run options and how key scripts become keystrokes.
 * parse_command_line returns the options together with an error text, and the options are looked
 * at only where that text is empty. A script given with --keys stays plain text at that stage.
 * parse_key_script turns such text into an ordered list of steps, each either a 16-bit key word or
 * a request for a dump, again with an error text beside them. Error messages are compared whole,
 * so a change of wording must be made here too.
 */
#include <gtest/gtest.h>

#include "host/command_line.h"
#include "host/key_script.h"

namespace fincalc::host {
namespace {

// The checks of the error come before the optional values are dereferenced, because a refused
// command line may leave them unset.
TEST(CommandLine, HeadlessOptionsSetTheMachine) {
    const auto p = parse_command_line({"--headless", "--keys", "a", "--attrs", "--video-mode", "4", "--snow-free",
                                       "--dos-version", "3.30", "--already-active", "--lpt2", "/tmp/x"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.mode, RunMode::headless);
    EXPECT_EQ(*p.options.keys, "a");
    EXPECT_TRUE(p.options.attrs);
    EXPECT_EQ(p.options.machine.video_mode, 4);
    EXPECT_TRUE(p.options.machine.snow_free);
    EXPECT_EQ(p.options.machine.dos_major, 3);
    // The two sides of the point are read as separate whole numbers, so 3.30 gives minor 30, not
    // 3.
    EXPECT_EQ(p.options.machine.dos_minor, 30);
    EXPECT_TRUE(p.options.machine.already_active);
    // Ports are counted from 0, so --lpt2 fills index 1.
    EXPECT_EQ(*p.options.ports[1], "/tmp/x");
    // --mono is short for video mode 7 and works without --headless, which --video-mode itself
    // needs.
    EXPECT_EQ(parse_command_line({"--mono"}).options.machine.video_mode, 7);
    const auto t = parse_command_line({"--state", "s", "--record", "r", "--replay", "p"});
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(*t.options.state_file, "s");
    EXPECT_EQ(*t.options.record_file, "r");
    EXPECT_EQ(*t.options.replay_file, "p");
    // An empty script still counts as given, so this satisfies the need for --keys. --state may go
    // with --headless, unlike --record and --replay.
    EXPECT_EQ(*parse_command_line({"--headless", "--keys", "", "--state", "s"}).options.state_file, "s");
    EXPECT_FALSE(t.options.no_state);
    const auto none = parse_command_line({"--no-state"});
    ASSERT_EQ(none.error, "");
    EXPECT_TRUE(none.options.no_state);
    EXPECT_FALSE(none.options.state_file);
    EXPECT_EQ(parse_command_line({}).options.port_form, PortForm::automatic);
    EXPECT_EQ(parse_command_line({"--port-text", "--lpt1", "p"}).options.port_form, PortForm::text);
    // The same port option twice is accepted; only the two different ones exclude each other.
    EXPECT_EQ(parse_command_line({"--headless", "--keys", "", "--port-raw", "--port-raw"}).options.port_form,
              PortForm::raw);
}

// Conflicts are found in either order, as the two rows with --state and --no-state show. An empty
// file name for --record counts as missing, although an empty --keys script is valid.
TEST(CommandLine, BadInputIsNamed) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--precise", "solve", "loan"}, "solve comes first: fincalc solve WORKSHEET [NAME=VALUE ...] [--precise]"},
        {{"--headless"}, "--headless needs exactly one of --keys SCRIPT and --keys-file FILE"},
        {{"--headless", "--keys", "a", "--keys-file", "f"}, "--headless needs exactly one of --keys SCRIPT and --keys-file FILE"},
        {{"--headless", "--keys"}, "option --keys needs a value"},
        {{"--headless", "--keys", "", "--video-mode", "8"}, "--video-mode takes a mode from 0 to 7, not '8'"},
        {{"--headless", "--keys", "", "--dos-version", "2"}, "--dos-version takes X.Y (for example 3.30), not '2'"},
        {{"--lpt1"}, "option --lpt1 needs a path"},
        {{"--port-text", "--port-raw"}, "--port-text and --port-raw go one without the other"},
        {{"--state"}, "option --state needs a file"},
        {{"--state", "s", "--no-state"}, "--state and --no-state cannot go together"},
        {{"--headless", "--keys", "", "--no-state", "--state", "s"}, "--state and --no-state cannot go together"},
        {{"--record", ""}, "option --record needs a file"},
        {{"--headless", "--keys", "", "--replay", "f"}, "--record and --replay go without --headless (use --keys-file)"},
        {{"--headless", "--keys", "", "--record", "f"}, "--record and --replay go without --headless (use --keys-file)"},
        {{"--attrs"}, "--keys, --keys-file, --attrs, --last-screen, --video-mode, --snow-free, --dos-version and --already-active go with --headless"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_command_line(c.args).error, c.error);
    EXPECT_EQ(parse_command_line({"--help"}).options.mode, RunMode::help);
    EXPECT_EQ(parse_command_line({"--version"}).options.mode, RunMode::version);
}

// A key word has the key's scan code in the high byte and its character in the low byte: "a" is
// 0x1E61, and {C-A} keeps the 0x1E but has the character 0x01. Keys without a character, such as
// {F1}, have a low byte of 0. Names may be in any case, {KEY:1234} gives the word directly in
// hexadecimal, and {LBRACE} is needed because a bare brace opens a name.
TEST(KeyScript, CharactersAndNamesBecomeKeyWords) {
    const auto s = parse_key_script("a1+{esc}{Enter}{BS}{DELCHAR}{TAB}{DEL}{UP}{DOWN}{LEFT}{RIGHT}{HOME}{END}{PGUP}"
                                   "{PGDN}{F1}{F10}{S-F1}{S-F10}{C-A}{C-S}{C-H}{LBRACE}{KEY:1234}\n{DUMP}\r ");
    ASSERT_EQ(s.error, "");
    const std::uint16_t expected[] = {0x1E61, 0x0231, 0x0D2B, 0x011B, 0x1C0D, 0x0E08, 0x0E7F, 0x0F09, 0x5300,
                                      0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x3B00,
                                      0x4400, 0x5400, 0x5D00, 0x1E01, 0x1F13, 0x2308, 0x1A7B, 0x1234};
    // The two steps beyond the table are the dump and the final blank; the line breaks add none. A
    // wrong count must stop the test here, since the loop indexes the steps by the table's length.
    ASSERT_EQ(s.steps.size(), std::size(expected) + 2);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FALSE(s.steps[i].dump);
        EXPECT_EQ(s.steps[i].key, expected[i]) << "step " << i;
    }
    EXPECT_TRUE(s.steps[std::size(expected)].dump);
    EXPECT_EQ(s.steps.back().key, 0x3920);  // the space after the skipped line break
}

TEST(KeyScript, UnknownNamesAreErrors) {
    EXPECT_EQ(parse_key_script("{F11}").error, "key script: unknown key name {F11}");
    EXPECT_EQ(parse_key_script("{KEY:12}").error, "key script: unknown key name {KEY:12}");
    // The position counts from 0 and is that of the opening brace: "a" is 0, "b" is 1.
    EXPECT_EQ(parse_key_script("ab{esc").error, "key script: '{' at position 2 is not closed by '}'");
}

}  // namespace
}  // namespace fincalc::host
