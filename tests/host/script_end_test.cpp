// A headless script that ends the program through the menu: the screen it
// last showed is dumped with --last-screen, and keys of the script after the
// end are reported, never dropped silently.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"

namespace fincalc::test {
namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ScriptEnd, LastScreenDumpsTheScreenTheProgramLastShowed) {
    const std::string keys = "J100000{ENTER}{ESC}{ESC}";
    const HeadlessRun plain = run_headless(keys);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("@screen"), std::string::npos) << "the program gave the screen back: no dump";

    const HeadlessRun last = run_headless(keys, {"--last-screen"});
    ASSERT_EQ(last.status, 0) << last.err;
    const std::string banner = plain.out;  // what the program printed before it took the screen
    EXPECT_EQ(last.out, banner + run_headless("J100000{ENTER}{ESC}").out.substr(banner.size()))
        << "the menu, as it stood when ESC ended the run";

    // A script that runs out dumps the screen once, as without the option.
    const HeadlessRun cut = run_headless("J1", {"--last-screen", "--attrs"});
    EXPECT_EQ(cut.out, run_headless("J1", {"--attrs"}).out);
    EXPECT_EQ(count_of(cut.out, "@screen"), 1u);
}

TEST(ScriptEnd, KeysAfterTheEndAreReportedOnStandardError) {
    struct Case {
        std::string keys;
        const char* err;
    };
    const Case cases[] = {
        {"{ESC}", ""},
        {"J1{ESC}{ESC}", ""},
        {"{ESC}A", "fincalc: the program ended before its key script: 1 key was not played\n"},
        {"J1{ESC}{ESC}{DUMP}AB{WAIT}", "fincalc: the program ended before its key script: 2 keys were not played\n"},
        // More than the 16 keys the program takes ahead of reading them.
        {"{ESC}" + std::string(40, '7'), "fincalc: the program ended before its key script: 40 keys were not played\n"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        EXPECT_EQ(run.status, 0) << c.keys;
        EXPECT_EQ(run.err, c.err) << c.keys;
    }
}

}  // namespace
}  // namespace fincalc::test
