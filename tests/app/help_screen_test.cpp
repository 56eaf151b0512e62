// The help screens: ? (F1 on the dates screen) shows the help of the screen
// shown, any key leaves it, and the screen underneath comes back exactly as
// it was, cursor included.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/help_texts.h"
#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

struct HelpCase {
    const char* name;
    const char* open;  // the keys to the screen (none: the menu)
    const char* help;  // its help key
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpScreens : public ::testing::TestWithParam<HelpCase> {};

// Each screen's help, in the screens' colours (a golden each, 80 x 25), and
// the screen as it was after any key.
TEST_P(HelpScreens, ShowTheScreensHelpAndGiveTheScreenBack) {
    const HelpCase& c = GetParam();
    const HeadlessRun run =
        run_headless(std::string(c.open) + "{DUMP}" + c.help + "{DUMP}x", {"--attrs"});
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3U) << run.out;
    EXPECT_GOLDEN(std::string("help_") + c.name + ".txt", d[1]);
    EXPECT_EQ(d[2], d[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, HelpScreens,
    ::testing::Values(HelpCase{"menu", "", "?"}, HelpCase{"four_function", "A", "?"},
                      HelpCase{"metric", "B", "?"}, HelpCase{"percent", "C", "?"},
                      HelpCase{"dates", "D", "{F1}"}, HelpCase{"statistics", "E", "?"},
                      HelpCase{"leasing", "F", "?"}, HelpCase{"scientific", "G", "?"},
                      HelpCase{"irr", "H", "?"}, HelpCase{"simple_interest", "I", "?"},
                      HelpCase{"loan", "J", "?"}, HelpCase{"discounted_cash_flow", "K", "?"},
                      HelpCase{"bond", "L", "?"}, HelpCase{"depreciation", "M", "?"},
                      HelpCase{"savings", "N", "?"}, HelpCase{"real_estate", "O", "?"},
                      HelpCase{"ira", "P", "?"}, HelpCase{"buy_or_lease", "Q", "?"},
                      HelpCase{"investment", "R", "?"}, HelpCase{"break_even", "S", "?"}),
    [](const ::testing::TestParamInfo<HelpCase>& param) { return std::string(param.param.name); });

// Screens in the middle of something: the help leaves the work where it was,
// and the keys after it go on with it.
TEST(HelpScreen, LeavesWorkInProgressAsItWas) {
    const struct {
        const char* name;
        std::string before, help, after;
    } cases[] = {
        // A number half typed on the calculator, with the tape and its cursor.
        {"calculator entry", "J100000{ENTER}7.", "?", "5{ENTER}"},
        // A grid field half typed: the field editor goes on with its text.
        {"grid field", "E12", "?", "3{ENTER}"},
        // A date half typed: F1 there, ? is a character of the date.
        {"date field", "D1-31", "{F1}", "-1987{ENTER}"},
        {"schedule page", "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}{RIGHT}", "?", "{PGDN}"},
        {"recompute prompt", "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}5{ENTER}", "?", "A"},
        {"depreciation method", "M10000{ENTER}5{ENTER}1000{ENTER}{RIGHT}", "?", "A"},
        // A one-page schedule that any key leaves: the help key is not one of them.
        {"one-page schedule", "M10000{ENTER}10{ENTER}1000{ENTER}{RIGHT}D{WAIT}", "?", "x"},
    };
    for (const auto& c : cases) {
        const HeadlessRun with = run_headless(c.before + "{DUMP}" + c.help + "{DUMP}~" + "{DUMP}" + c.after, {"--attrs"});
        const HeadlessRun without = run_headless(c.before + "{DUMP}" + c.after, {"--attrs"});
        const std::vector<std::string> d = all_dumps(with.out), plain = all_dumps(without.out);
        ASSERT_EQ(d.size(), 4U) << c.name;
        ASSERT_EQ(plain.size(), 2U) << c.name;
        EXPECT_NE(d[1].find("Help: "), std::string::npos) << c.name;
        EXPECT_EQ(d[2], d[0]) << c.name;
        EXPECT_EQ(d[3], plain[1]) << c.name;
    }
}

// Back on the menu, ? is the menu's help again, whatever function was last.
TEST(HelpScreen, BackOnTheMenuTheHelpIsTheMenus) {
    for (const char* visit : {"J{ESC}", "D{ESC}"}) {
        const HeadlessRun run = run_headless(std::string(visit) + "?");
        EXPECT_EQ(dump_text(run.out, 0, 2, 20), "Help: Main menu ──") << visit;
    }
}

// ? typed into a date separates its numbers, as any character does.
TEST(HelpScreen, QuestionMarkSeparatesTheNumbersOfADate) {
    const HeadlessRun run = run_headless("D1?31?1987{ENTER}3?31?1987{ENTER}");
    EXPECT_EQ(dump_text(run.out, 16, 0, 79), "Actual number of days between:      59");
}

// A key programmed with M is the user's: a programmed ? types its number.
TEST(HelpScreen, AProgrammedQuestionMarkTypesItsNumber) {
    const HeadlessRun run = run_headless("A5=M?{ESC}J?{ENTER}");
    EXPECT_EQ(dump_text(run.out, 1, 0, 79), "A. Loan Amount......               5.");
}

// The texts fit the box (and so 80 x 24): at most 21 lines of 76 ASCII
// characters, and each says what its lines mean, the convention, the keys
// and an example, in that order.
TEST(HelpTexts, FitTheBoxAndHaveTheirFourParts) {
    for (int letter = 0; letter <= 'S'; letter = letter == 0 ? 'A' : letter + 1) {
        const HelpText& help = help_text(static_cast<std::uint8_t>(letter));
        ASSERT_EQ(help.letter, letter);
        std::string headings;
        for (const char* line : help.lines) {
            if (line == nullptr) break;
            EXPECT_LE(std::strlen(line), static_cast<std::size_t>(kHelpColumns)) << line;
            for (const char* c = line; *c != '\0'; ++c) EXPECT_TRUE(*c >= ' ' && *c < 0x7F) << line;
            if (line[0] != ' ') headings += std::string(line) + ";";
        }
        EXPECT_EQ(headings, "Lines;Convention;Keys;Example;") << help.title;
    }
    EXPECT_EQ(help_text('j').letter, 'J');
    EXPECT_EQ(help_text('T').letter, 0);
}

}  // namespace
}  // namespace fincalc::test
