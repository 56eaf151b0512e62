#include <gtest/gtest.h>

#include <string>

#include "app/menu_letters.h"
#include "app/program.h"
#include "support/headless.h"

namespace fincalc::test {
namespace {

const std::string kBanner = std::string("fincalc ") + kVersion + "\r\n";

TEST(MainMenu, DrawnWithItsAttributes) {
    const HeadlessRun run = run_headless("", {"--attrs"});
    EXPECT_EQ(run.status, 0);
    EXPECT_GOLDEN("menu_colour.txt", run.out);
}

TEST(MainMenu, MonochromeAndSnowFreeMapThePromptLine) {
    EXPECT_GOLDEN("menu_mono.txt", run_headless("", {"--attrs", "--mono"}).out);
    // The snow-free colour adapter maps the prompt line as monochrome does.
    const std::string snow_free = run_headless("", {"--attrs", "--snow-free"}).out;
    std::string mapped_row;
    // Two digits for each of 80 columns make 160 characters, and the newlines on both sides let
    // only a whole row match.
    for (int i = 0; i < 80; ++i) mapped_row += "70";
    EXPECT_NE(snow_free.find("\n" + mapped_row + "\n"), std::string::npos) << snow_free;
}

TEST(MainMenu, KeysOutsideTheMenuChangeNothing) {
    const std::string plain = run_headless("", {"--attrs"}).out;
    // The letter after the last of the menu, in either case, is no function.
    const std::string past{static_cast<char>(kLastMenuLetter + 1)};
    const std::string past_lower{static_cast<char>(kLastMenuLetter + 1 - 'A' + 'a')};
    EXPECT_EQ(run_headless("7{F1}{LEFT}{ENTER}" + past_lower + "z{DEL}" + past, {"--attrs"}).out, plain);
}

TEST(MainMenu, EscEndsTheProgramAndGivesTheScreenBack) {
    // The program ends: no dump, only the banner, even with keys left over.
    const HeadlessRun run = run_headless("{ESC}xyz");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBanner);
}

TEST(StartUp, OldDosIsRefused) {
    const HeadlessRun run = run_headless("", {"--dos-version", "1.25"});
    EXPECT_EQ(run.out, std::string(kBanner) + "\n\rThis program requires DOS 2.0 or later.");
}

TEST(StartUp, AlreadyActiveLeavesTheScreenAlone) {
    const HeadlessRun run = run_headless("", {"--already-active"});
    EXPECT_EQ(run.out, std::string(kBanner) + "fincalc is already running on this terminal.\r\n");
}

TEST(StartUp, UnknownKeyNameStopsBeforeRunning) {
    const HeadlessRun run = run_headless("{NOPE}");
    EXPECT_EQ(run.status, 2);
    // Not even the banner is printed.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "fincalc: key script: unknown key name {NOPE}\n");
}

}  // namespace
}  // namespace fincalc::test
