// The four-function calculator (menu A) through the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// Columns 1-22 of a tape line: the character in column 1, text from first_column on.
std::string tape_row(char character, const std::string& text, int first_column) {
    // The text overwrites blanks, so the row stays 22 characters long only while the text ends by
    // column 22. Callers choose first_column to bring the decimal point to column 18: "5." starts
    // in 17 and "16." in 16. "Overflow" has no point; it starts in 10 and ends in 17, just left of
    // the point's column.
    std::string row(22, ' ');
    // 0 stands for a line without an operator and leaves column 1 blank. The text is written
    // afterwards, so a text that starts in column 1 takes this place.
    if (character != 0) row[0] = character;
    row.replace(static_cast<std::size_t>(first_column - 1), text.size(), text);
    return row;
}

// What the printer receives for one tape line: CR LF, the 22 characters, CR.
std::string printed(const std::string& row) { return "\r\n" + row + "\r"; }

// The keys are worked from left to right, without operator precedence: * completes 5+3 to 8, and =
// then makes 8*2 into 16. With precedence the result would be 11.
TEST(FourFunction, FivePlusThreeTimesTwoGivesSixteenOnScreenTapeAndPaper) {
    const std::string lpt1 = temp_path("five_three_two.prn");
    const HeadlessRun run = run_headless("AP5+3*2=", {"--attrs", "--lpt1", lpt1});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("calculator_four_function.txt", run.out);

    // Pressing * settles the pending sum first, which puts a line "= 8." on the tape between the
    // two operations. An operator stands on the line of the number that follows it.
    const std::string lines[] = {tape_row(0, "5.", 17), tape_row('+', "3.", 17), tape_row('=', "8.", 17),
                                 tape_row('*', "2.", 17), tape_row('=', "16.", 16)};
    std::string paper;
    for (int i = 0; i < 5; ++i) {
        // The newest line stands on row 21, so five lines fill rows 17 to 21 with the oldest on
        // top, the same order as on paper.
        EXPECT_EQ(dump_columns(run.out, 17 + i, 1, 22), lines[i]) << "tape row " << 17 + i;
        paper += printed(lines[i]);
    }
    EXPECT_EQ(read_file(lpt1), paper);
    EXPECT_EQ(dump_text(run.out, 3, 42, 64), "16.");
    EXPECT_EQ(dump_text(run.out, 22, 16, 19), "LPT1");
}

// Key scripts after menu letter A, and what the display line then shows.
struct DisplayCase {
    // KeypadCases puts the menu letter A in front of these keys; the number base test gives
    // complete scripts that begin with their own menu letters.
    const char* keys;
    const char* display;  // columns 42-64 of row 3, blanks trimmed
    const char* why;
};

TEST(FourFunction, KeypadCases) {
    // A number being typed shows as typed, 7, while a whole result ends in a point, 8. Several
    // scripts therefore finish with +0=, which turns the entry into a result: 123{BS}+0= shows 12.
    // and so checks the value that is computed with, not just the characters on the display.
    const DisplayCase cases[] = {
        {"5++-", "-                 5", "operators without a number replace the pending one"},
        {"5++-3=", "2.", "... and 5 stays in the result register"},
        {"5+3=7", "7", "a digit after = starts a new number"},
        {"5+3=7+1=", "8.", "... and a new calculation: the 8 is gone"},
        {"5+3=+2=", "10.", "an operator after = goes on from the result"},
        {"5+3J4=", "9.", "J clears only the number being typed"},
        {"1234567890123456789012", "123456789012345678901", "the 22nd character is dropped"},
        {"1,234.5=", "1,234.5", "commas are skipped"},
        {"1,5+0=", "15.", "... also between digits"},
        {"1/3=", "0.3333", "four decimals"},
        {"1/0=", "Overflow", "division by zero is too wide for 17 columns"},
        {"2-5=", "-3.", "negative results"},
        {"123{BS}+0=", "12.", "Backspace removes the last character"},
        {"12{BS}{BS}{BS}", "0", "an emptied entry shows 0"},
        {"1{DEL}2{DELCHAR}3", "3", "Del and character 7Fh remove too"},
        {"9{ENTER}", "9.", "ENTER outside a worksheet takes the number"},
        {"{ENTER}", "0", "ENTER with nothing typed"},
        {"A1B2+0=", "12.", "A-F are not digits in base 10"},
        {"2^3+0=", "23.", "^ is no operator here"},
        {"6*7{LEFT}", "*                 7", "a returned key keeps the number being typed on the display"},
        {"5+3{C-C}", "0", "Ctrl+C clears the calculator"},
        {"5+3{C-C}2+0=", "2.", "... and its running result"},
        {"5+{C-C}", "0", "... and the pending operator"},
        {"6*7P{LEFT}{F1}=", "42.", "P without ports, arrows and F-keys change nothing"},
        {"2*3=" "{ESC}A", "0", "the calculator starts empty each time"},
    };
    for (const DisplayCase& c : cases) {
        const HeadlessRun run = run_headless(std::string("A") + c.keys);
        EXPECT_EQ(dump_text(run.out, 3, 42, 64), c.display) << c.keys << ": " << c.why;
    }
}

TEST(FourFunction, TypesAndShowsInTheBaseLeftByTheScientificCalculator) {
    // H switches the base and ESC goes back to the menu, so the A right after {ESC} is a menu
    // letter and not a digit. In {ESC}AAB{BS}C the digits are A and B, Backspace drops the B, and
    // C makes AC. 10/3 means 16/3, which is 5.3333 in decimal; a third is .5555 in base 16.
    const DisplayCase cases[] = {
        {"GH{ESC}AFF+1=", "100.", "A-F are digits in base 16"},
        {"GH{ESC}A10/3=", "5.5555", "sixteen thirds in base 16"},
        {"GH{ESC}AAB{BS}C+0=", "AC.", "Backspace in base 16"},
        {"GHH{ESC}A1F2+0=", "12.", "back in base 10 F is no digit"},
    };
    for (const DisplayCase& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        EXPECT_EQ(dump_text(run.out, 3, 42, 64), c.display) << c.keys << ": " << c.why;
    }
}

TEST(FourFunction, QAndEscReturnToTheMenu) {
    // An empty script leaves the menu on the screen. The whole dumps are compared, so a tape line
    // or number left over from the calculator would fail too.
    const std::string menu = run_headless("").out;
    EXPECT_EQ(run_headless("A5+3Q").out, menu);
    EXPECT_EQ(run_headless("A5+3q").out, menu);
    EXPECT_EQ(run_headless("A5{ESC}").out, menu);
}

TEST(FourFunction, CtrlCAdvancesTheTape) {
    const std::string lpt1 = temp_path("clear.prn");
    const HeadlessRun run = run_headless("AP5+{C-C}", {"--lpt1", lpt1});
    // The + takes the 5 and puts it on row 21. Ctrl+C then moves the tape up a line, which leaves
    // the 5 on row 20 and row 21 blank; on paper the same step is a bare CR LF.
    EXPECT_EQ(dump_columns(run.out, 20, 1, 22), tape_row(0, "5.", 17));
    EXPECT_EQ(dump_columns(run.out, 21, 1, 22), std::string(22, ' '));
    EXPECT_EQ(read_file(lpt1), printed(tape_row(0, "5.", 17)) + "\r\n");
}

TEST(FourFunction, DivisionShowsOnTheTapeAndPrintsAsSlash) {
    const std::string lpt1 = temp_path("divide.prn");
    const HeadlessRun run = run_headless("AP8/2=", {"--lpt1", lpt1});
    // The ÷ takes more than one byte in UTF-8 and cannot go through tape_row's char parameter, so
    // it replaces the blank in column 1 afterwards. Row 20 is the middle one of three lines,
    // between 8. on row 19 and = 4. on row 21.
    EXPECT_EQ(dump_columns(run.out, 20, 1, 22), tape_row(0, "2.", 17).replace(0, 1, "÷"));
    EXPECT_EQ(read_file(lpt1), printed(tape_row(0, "8.", 17)) + printed(tape_row('/', "2.", 17)) +
                                   printed(tape_row('=', "4.", 17)));
}

TEST(FourFunction, AnOverflowReachesTheTape) {
    const std::string lpt1 = temp_path("overflow.prn");
    const HeadlessRun run = run_headless("AP1/0=", {"--lpt1", lpt1});
    // "Overflow" is no number: it gets no point.
    EXPECT_EQ(dump_columns(run.out, 21, 1, 22), tape_row('=', "Overflow", 10));
    EXPECT_EQ(read_file(lpt1), printed(tape_row(0, "1.", 17)) + printed(tape_row('/', "0.", 17)) +
                                   printed(tape_row('=', "Overflow", 10)));
}

// On paper a number is whole or "Overflow": its integer digits are never cut.
TEST(FourFunction, WideNumbersReachTheTapeWhole) {
    struct Case {
        const char* keys;
        std::string paper;
        const char* why;
    };
    // The point usually stands in column 18: 99999999999. has 12 characters and starts in column
    // 7. The 19 characters of 123456789012345678. would have to start in column 0 for that, so
    // they start in 2, right after the operator, and the point moves to 20. The 21 characters of
    // the first case need column 1 as well, which is free because that line has no operator.
    const Case cases[] = {
        {"AP12345678901234567890=", printed(tape_row(0, "12345678901234567890.", 1)),
         "a 20-digit entry from column 1 (it lost its first three digits)"},
        {"AP5+123456789012345678=",
         printed(tape_row(0, "5.", 17)) + printed(tape_row('+', "123456789012345678.", 2)) +
             printed(tape_row('=', "Overflow", 10)),
         "18 digits after the operator: the point in column 20 (the pending + is no digit of it)"},
        {"GP99999999999*999999999=",
         printed(tape_row(0, "99999999999.", 7)) + printed(tape_row('*', "999999999.", 9)) +
             printed(tape_row('=', "Overflow", 10)),
         "a 20-digit result the display cannot show"},
    };
    for (const Case& c : cases) {
        const std::string lpt1 = temp_path("wide.prn");
        const HeadlessRun run = run_headless(c.keys, {"--lpt1", lpt1});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(read_file(lpt1), c.paper) << c.why;
        // The cases share one file name, so the paper is removed once it has been compared.
        std::remove(lpt1.c_str());
    }
}

TEST(FourFunction, APrinterThatStopsTurnsTheTapeOff) {
    // A FIFO with no reader is never ready: the first tape line turns the port Off.
    const std::string fifo = temp_path("no_reader.fifo");
    ASSERT_EQ(std::system(("mkfifo " + fifo).c_str()), 0);
    // {DUMP} writes the screen in the middle of the script, so the output holds two screens: one
    // after P has chosen the port, and one after + has sent the first tape line.
    const HeadlessRun run = run_headless("AP{DUMP}5+", {"--lpt1", fifo});
    const auto first = run.out.find("@screen");
    ASSERT_NE(first, std::string::npos) << run.err;
    // Cutting at the second @screen leaves the earlier screen alone, while the whole output read
    // below gives the later one. If there were just one screen, both checks would read it and
    // could not both pass.
    EXPECT_EQ(dump_text(run.out.substr(0, run.out.find("@screen", first + 1)), 22, 16, 19), "LPT1");
    EXPECT_EQ(dump_text(run.out, 22, 16, 19), "Off");
    // The tape on the screen does not depend on the printer: the line that could not be printed
    // still stands there.
    EXPECT_EQ(dump_columns(run.out, 21, 1, 22), tape_row(0, "5.", 17));
}

}  // namespace
}  // namespace fincalc::test
