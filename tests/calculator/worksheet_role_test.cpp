// The calculator as the number entry of a worksheet (the loan worksheet, menu J).
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// The row of the worksheet line that most cases read. Row 3 holds the calculator's display and row
// 21 its tape, so those cases give their own rows.
constexpr int loan_amount_row = 1;

TEST(WorksheetRole, Cases) {
    struct Case {
        const char* keys;
        // Both column ends are inclusive: the expected "8." exactly fills columns 61 to 62. Wider
        // ranges expect short text too, so padding blanks must not count.
        int row, from, to;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"J2*3{ENTER}", loan_amount_row, 20, 38, "6.", "ENTER completes the operation and the line takes it"},
        {"J{ENTER}", loan_amount_row, 20, 38, "", "ENTER with nothing typed stores nothing"},
        {"J5+{C-C}", 3, 42, 64, "0", "Ctrl+C clears the calculator"},
        {"J100{ENTER}5+{C-C}", loan_amount_row, 20, 38, "", "... and the worksheet its lines"},
        {"GH{ESC}JFF{ENTER}", loan_amount_row, 20, 38, "FF.", "base 16 types and shows in a worksheet too"},
        {"J2*3{ENTER}", 21, 1, 22, "=               6.", "the tape runs in a worksheet"},
        {"J7{DOWN}", 3, 42, 64, "7", "an arrow keeps the number being typed"},
        {"J5+3=", 3, 61, 62, "8.", "the display ends at its right end, not point-aligned as a worksheet line"},
        {"JM{F5}", 24, 0, 79, "Press ESC to return to previous menu.", "M restores the worksheet's row 24"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        EXPECT_EQ(dump_text(run.out, c.row, c.from, c.to), c.text) << c.keys << ": " << c.why;
    }
}

TEST(WorksheetRole, QLeavesTheWorksheet) {
    // The whole output has to equal that of a run without keys, so neither the pending 5 nor a
    // trace of the worksheet may remain after Q.
    EXPECT_EQ(run_headless("J5Q").out, run_headless("").out);
}

}  // namespace
}  // namespace fincalc::test
