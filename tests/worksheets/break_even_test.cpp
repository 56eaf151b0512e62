// The break-even worksheet (menu letter S) through the headless host.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// Fixed cost 1,000, variable cost 5, unit price 10; the gross profit is
// preset 0, so the units sold are solved as soon as C is entered.
const std::string kBreakEven = "S1000{ENTER}5{ENTER}10{ENTER}";

std::string line_value(const std::string& out, int row) { return dump_text(out, row, 20, 38); }

TEST(BreakEven, UnitsSolvedAtOnceLeverageOverflowsKeyBoxesDrawn) {
    const HeadlessRun run = run_headless(kBreakEven, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("break_even_worksheet.txt", run.out);
    EXPECT_EQ(line_value(run.out, 4), "200.");
    EXPECT_EQ(line_value(run.out, 5), "0");
    // T / E with E = 0.
    EXPECT_EQ(dump_text(run.out, 6, 0, 19), "Operating Leverage");
    EXPECT_EQ(line_value(run.out, 6), "Overflow");
    EXPECT_EQ(dump_text(run.out, 10, 26, 39), "│ RIGHTARROW │");
    EXPECT_EQ(dump_text(run.out, 16, 26, 39), "│ LEFT ARROW │");
}

TEST(BreakEven, GrossProfitThenRecomputeUnits) {
    const HeadlessRun run = run_headless(kBreakEven + "{DOWN}500{ENTER}{DUMP}D");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prompt = run.out.substr(0, run.out.rfind("@screen "));
    EXPECT_EQ(dump_text(prompt, 23, 0, 79), "Enter the line to recompute (A,B,C,D,E):");
    EXPECT_EQ(line_value(run.out, 4), "300.");
    EXPECT_EQ(line_value(run.out, 5), "500.");
    EXPECT_EQ(line_value(run.out, 6), "3.");
}

TEST(BreakEven, RecomputeEachLine) {
    // Every line of the complete worksheet (A 1000, B 5, C 10, D 200, E 0)
    // overwritten with a wrong value and recomputed comes back.
    struct Case {
        const char* keys;  // from line D, where the bar stands
        int row;
        const char* value;
    };
    const Case cases[] = {
        {"{UP}{UP}{UP}7{ENTER}A", 1, "1,000."},
        {"{UP}{UP}7{ENTER}B", 2, "5."},
        {"{UP}7{ENTER}C", 3, "10."},
        {"7{ENTER}D", 4, "200."},
        {"{DOWN}7{ENTER}E", 5, "0"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(kBreakEven + c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(line_value(run.out, c.row), c.value) << c.keys;
    }
}

TEST(BreakEven, LeverageIsShownAfterAnEnterOnly) {
    // Leaving and coming back keeps the lines but not the operating leverage.
    const HeadlessRun run = run_headless(kBreakEven + "{ESC}S");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(line_value(run.out, 4), "200.");
    EXPECT_EQ(dump_text(run.out, 6, 0, 38), "");
    EXPECT_EQ(dump_text(run.out, 10, 26, 39), "│ RIGHTARROW │");
}

TEST(BreakEven, TableNeedsABAndC) {
    // C empty: no key boxes, and the arrows do nothing.
    const HeadlessRun run = run_headless("S1000{ENTER}5{ENTER}{RIGHT}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 1, 0, 19), "A. Total fixed cost.");
    EXPECT_EQ(dump_text(run.out, 10, 26, 39), "");
}

TEST(BreakEven, ClearKeepsOnlyTheGrossProfit) {
    const HeadlessRun run = run_headless(kBreakEven + "{C-C}");
    ASSERT_EQ(run.status, 0) << run.err;
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(line_value(run.out, row), "") << "row " << row;
    EXPECT_EQ(line_value(run.out, 5), "0");
    EXPECT_EQ(dump_text(run.out, 10, 26, 39), "");
}

}  // namespace
}  // namespace fincalc::test
