#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(KeyTap, ARecordingIsAppendedToNeverTruncated) {
    const std::string path = test::temp_path("again.txt");
    for (int run = 0; run < 2; ++run) {
        KeyRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.open(path, why)) << why;
        recorder.record(0x0231);
    }
    EXPECT_EQ(test::read_file(path), "11");
    KeyRecorder recorder;
    std::string why;
    EXPECT_FALSE(recorder.open(test::temp_path("no/such/dir"), why));
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

}  // namespace
}  // namespace fincalc::host
