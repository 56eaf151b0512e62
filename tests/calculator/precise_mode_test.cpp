// The calculators in the precise number mode: PRE on every calculator
// screen, and the operations and typed numbers that come out differently
// from the classic mode, side by side.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

TEST(ModeShown, PreciseIsShownOnEveryCalculatorScreen) {
    struct Case {
        const char* keys;
        int row;
        int column;          // where PRE stands, or would stand
        const char* text;    // columns column..column + 6, at most to column 79
        const char* why;
    };
    const Case cases[] = {
        {"A", 24, 72, "PRE    ", "the four-function calculator"},
        {"J", 24, 72, "PRE    ", "the loan worksheet"},
        {"C", 24, 72, "PRE    ", "the percent worksheet"},
        {"O", 24, 72, "PRE    ", "the real estate worksheet"},
        {"E", 24, 72, "PRE    ", "the statistics grid"},
        {"H", 24, 72, "PRE    ", "the IRR grid"},
        {"B", 24, 72, "PRE    ", "metric conversion"},
        {"GH{ESC}A", 24, 72, "PRE HEX", "beside the base-16 mark"},
        {"JM{ESC}", 24, 72, "PRE    ", "back after the programming prompt"},
        {"J{C-C}", 24, 72, "PRE    ", "... and after a clear"},
        {"G", 23, 76, "PRE ", "the scientific calculator: above its legend"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys, {"--attrs", "--precise"});
        ASSERT_EQ(run.status, 0) << run.err;
        const int last = c.column + static_cast<int>(std::string(c.text).size()) - 1;
        EXPECT_EQ(dump_columns(run.out, c.row, c.column, last), c.text) << c.keys << ": " << c.why;
        EXPECT_EQ(dump_attributes(run.out, c.row, c.column, c.column + 2), "1F1F1F") << c.keys << ": " << c.why;
        // The classic mode shows no mark at all.
        const HeadlessRun classic = run_headless(c.keys, {"--attrs"});
        EXPECT_EQ(dump_text(classic.out, c.row, c.column, c.column + 2), "") << c.keys << ": " << c.why;
    }
    // On a monochrome adapter the row's attribute is mapped, and PRE with it.
    const HeadlessRun mono = run_headless("J", {"--attrs", "--mono", "--precise"});
    EXPECT_EQ(dump_attributes(mono.out, 24, 72, 74), dump_attributes(mono.out, 24, 20, 22));
    EXPECT_EQ(dump_text(mono.out, 24, 72, 74), "PRE");
    // The scientific legend stays whole.
    const HeadlessRun scientific = run_headless("G", {"--precise"});
    EXPECT_EQ(dump_text(scientific.out, 24, 72, 79), "asgn│Z=±");
}

TEST(PreciseCalculator, TheScreenInPreciseMode) {
    // 1,000,000 + 0.01: the classic sum drops an addend 24 places below.
    const HeadlessRun run = run_headless("A1000000+.01=", {"--attrs", "--precise"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("calculator_precise.txt", run.out);
}

TEST(PreciseCalculator, OperationsAndTypedNumbersInBothModes) {
    struct Case {
        const char* keys;
        int row, from, to;  // where the number stands
        const char* classic;
        const char* precise;
        const char* why;
    };
    const Case cases[] = {
        {"A1000000+.01=", 3, 42, 62, "1,000,000.", "1,000,000.01", "an addend beyond 24 places"},
        {"A4294967297+0=", 3, 42, 62, "4,294,967,298.", "4,294,967,296.", "typed 2^32 + 1: a tie, to the even mantissa"},
        {"A4294967299+0=", 3, 42, 62, "4,294,967,300.", "4,294,967,300.", "typed 2^32 + 3: a tie, up to the even one"},
        {"A33554432-1=", 3, 42, 62, "33,554,432.", "33,554,431.", "- as +"},
        {"A65537*65537=", 3, 42, 62, "4,295,098,368.", "4,295,098,368.", "x: a product of 33 bits rounds alike"},
        {"G33554432+1=", 3, 42, 62, "33,554,432.", "33,554,433.", "the scientific calculator"},
        {"G33554432U1U", 1, 42, 62, "33,554,432.", "33,554,433.", "the SUM key"},
        {"E4294967297{ENTER}{ESC}E", 1, 3, 18, "4,294,967,298.", "4,294,967,296.", "typed into the grid's field"},
        {"J4294967297{ENTER}", 1, 20, 38, "4,294,967,298.", "4,294,967,296.", "a worksheet line typed on the calculator"},
    };
    for (const Case& c : cases) {
        const HeadlessRun classic = run_headless(c.keys);
        const HeadlessRun precise = run_headless(c.keys, {"--precise"});
        EXPECT_EQ(dump_text(classic.out, c.row, c.from, c.to), c.classic) << c.keys << ": " << c.why;
        EXPECT_EQ(dump_text(precise.out, c.row, c.from, c.to), c.precise) << c.keys << ": " << c.why;
    }
}

}  // namespace
}  // namespace fincalc::test
