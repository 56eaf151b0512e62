#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/menu_letters.h"
#include "host/key_script.h"
#include "host/key_tap.h"
#include "support/fake_host.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

TEST(KeyScriptText, EveryKeyWordReadsBackAsItself) {
    for (unsigned k = 0; k <= 0xFFFF; ++k) {
        const auto key = static_cast<std::uint16_t>(k);
        const std::string text = key_script_text(key);
        const ParsedScript parsed = parse_key_script(text);
        ASSERT_EQ(parsed.error, "") << std::hex << k << " as " << text;
        ASSERT_EQ(parsed.steps.size(), 1u) << std::hex << k << " as " << text;
        ASSERT_EQ(parsed.steps[0].key, key) << std::hex << k << " as " << text;
    }
}

TEST(KeyScriptText, KeysAreWrittenAsAPersonWouldTypeThem) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0x1E61, "a"},        {0x0231, "1"},        {0x3920, " "},       {0x1A7B, "{LBRACE}"}, {0x011B, "{ESC}"},
        {0x1C0D, "{ENTER}"},  {0x0E08, "{BS}"},     {0x4D00, "{RIGHT}"}, {0x3B00, "{F1}"},     {0x5D00, "{S-F10}"},
        {0x2E03, "{C-C}"},    {0x1F13, "{C-S}"},    {0x2308, "{C-H}"},   {0x0061, "{KEY:0061}"},
        {0x1E00, "{KEY:1E00}"},  // Alt+A
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(key_script_text(key), text) << std::hex << key;
}

TEST(KeyTap, ReplaysTheScriptThenHandsOverAndRecordsEveryKey) {
    test::FakeHost keyboard;
    keyboard.type({0x1E61, 0x011B});
    const std::string path = test::temp_path("keys.txt");
    KeyRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    const ParsedScript script = parse_key_script("1{DUMP}{ENTER}");
    KeyTapHost tap(keyboard, script.steps, &recorder);
    EXPECT_TRUE(tap.key_waiting());
    EXPECT_EQ(tap.next_key(), 0x0231);
    EXPECT_EQ(tap.next_key(), 0x1C0D);  // the DUMP step is no key
    EXPECT_EQ(keyboard.keys_left(), 2u);
    EXPECT_EQ(tap.next_key(), 0x1E61);  // from the keyboard now
    EXPECT_EQ(tap.next_key(), 0x011B);
    EXPECT_EQ(test::read_file(path), "1{ENTER}a{ESC}\n");  // on the file at once, a line per ESC
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KeyTap, EachRecordingStartsANewFile) {
    // A recording is the key script of one run: played, it ends where that
    // run ended, so a second run's keys after it would never be played.
    const std::string path = test::temp_path("again.txt");
    for (std::uint16_t key : {0x0231, 0x0332}) {
        KeyRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.open(path, why)) << why;
        recorder.record(key);
    }
    EXPECT_EQ(test::read_file(path), "2");
    KeyRecorder recorder;
    std::string why;
    EXPECT_FALSE(recorder.open(test::temp_path("no/such/dir"), why));
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

constexpr const char* kCompleteLoan = "J100000{ENTER}10{ENTER}12{ENTER}10{ENTER}";

TEST(WaitStep, AKeyAfterWaitIsNotOfferedToAPrintJob) {
    const std::string cancelled = test::temp_path("cancelled.prn"), printed = test::temp_path("printed.prn");
    // Without WAIT the ESC is waiting while the table prints and cancels it;
    // with WAIT the table is printed whole and the ESC leaves the worksheet.
    const test::HeadlessRun early = test::run_headless(std::string(kCompleteLoan) + "{LEFT}{ESC}", {"--lpt1", cancelled});
    const test::HeadlessRun late =
        test::run_headless(std::string(kCompleteLoan) + "{LEFT}{WAIT}{ESC}", {"--lpt1", printed});
    EXPECT_NE(early.out.find("Calculate the number, then press ENTER."), std::string::npos) << early.out;
    EXPECT_NE(late.out.find(kMenuPrompt.data()), std::string::npos) << late.out;
    EXPECT_LT(test::read_file(cancelled).size(), 100u);
    EXPECT_GT(test::read_file(printed).size(), 8000u);
    // WAIT before a key that a plain wait reads changes nothing.
    EXPECT_EQ(test::run_headless("{WAIT}J1{WAIT}{ENTER}{WAIT}").out, test::run_headless("J1{ENTER}").out);
}

TEST(WaitStep, TheRecordingMarksAKeyWaitedForAfterAJobThatPolled) {
    const std::string path = test::temp_path("paced.txt");
    KeyRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.open(path, why)) << why;
    test::FakeHost keyboard;
    keyboard.installed[0] = true;
    KeyTapHost tap(keyboard, {}, &recorder);
    // A print job polls between bytes and finds nothing; the program then
    // waits and reads ESC: the ESC needs a WAIT.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tap.key_waiting());
        tap.port_write(PortId::lpt1, 'x');
    }
    keyboard.type(0x011B);
    EXPECT_EQ(tap.next_key(), 0x011B);
    // The menu polls and idles before its key: a plain wait, no WAIT.
    for (int i = 0; i < 64; ++i) EXPECT_FALSE(tap.key_waiting());
    keyboard.type(0x1E61);  // typed while the terminal host waits in idle
    tap.idle();
    EXPECT_TRUE(tap.key_waiting());
    EXPECT_EQ(tap.next_key(), 0x1E61);
    // A key typed while the job runs is the job's: no WAIT.
    EXPECT_FALSE(tap.key_waiting());
    tap.port_write(PortId::lpt1, 'x');
    keyboard.type(0x011B);
    EXPECT_TRUE(tap.key_waiting());
    EXPECT_EQ(tap.next_key(), 0x011B);
    EXPECT_EQ(test::read_file(path), "{WAIT}{ESC}\na{ESC}\n");
}

TEST(WaitStep, AReplayOffersAKeyAfterWaitOnlyOnceTheProgramWaits) {
    test::FakeHost keyboard;
    const ParsedScript script = parse_key_script("1{WAIT}2");
    KeyTapHost tap(keyboard, script.steps, nullptr);
    EXPECT_TRUE(tap.key_waiting());
    EXPECT_EQ(tap.next_key(), 0x0231);
    EXPECT_FALSE(tap.key_waiting());  // a job polling now finds nothing
    tap.idle();
    EXPECT_TRUE(tap.key_waiting());
    EXPECT_EQ(tap.next_key(), 0x0332);
    keyboard.type(0x1E61);
    EXPECT_EQ(tap.next_key(), 0x1E61);  // the keyboard's turn
}

}  // namespace
}  // namespace fincalc::host
