// The percent worksheet (menu letter C): its formulas, the moves between
// blanks, and its screen through the headless host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numeric/convert.h"
#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/real40_values.h"
#include "worksheets/utility/percent.h"

namespace fincalc::test {
namespace {

// One consistent set of blanks per problem, in line order.
constexpr const char* kProblems[percent_problem_count][3] = {
    {"25", "50", "50"},     // 25 is 50 % of 50
    {"120", "20", "100"},   // 120 is 20 % greater than 100
    {"80", "20", "100"},    // 80 is 20 % less than 100
    {"80", "100", "25"},    // increasing from 80 to 100 is a 25 % increase
    {"10", "200", "220"},   // 10 % added to 200 gives 220
    {"100", "80", "20"},    // decreasing from 100 to 80 is a 20 % decrease
    {"10", "200", "180"},   // 10 % subtracted from 200 gives 180
};

TEST(PercentFormulas, EachBlankFromTheOtherTwo) {
    for (int line = 0; line < percent_line_count; ++line) {
        const int problem = line / 3;
        WorksheetVariables v;
        for (int b = 0; b < 3; ++b) v.set(problem * 3 + b, text_to_number(kProblems[problem][b], 10));
        v[line] = k::zero;
        Real40 scratch;
        NumberText text;
        number_to_text(compute_percent_line(v, line, scratch), 2, 10, text);
        EXPECT_EQ(std::string(text.c_str()), std::string(kProblems[problem][line % 3]) + ".") << "line " << line;
    }
}

TEST(PercentFormulas, AgreeWithADoubleModel) {
    // Each blank from the other two of its problem, over values that are not
    // a consistent set, against the table's formulas in double: to the
    // shown decimals and to a few Real40 roundings of the value.
    using Model = double (*)(double, double);  // the other two blanks, in line order
    const Model models[percent_line_count] = {
        [](double p, double y) { return p * y / 100; },           // X of Y
        [](double x, double y) { return x * 100 / y; },           // P
        [](double x, double p) { return x * 100 / p; },           // Y
        [](double p, double y) { return (p + 100) * y / 100; },   // X greater than Y
        [](double x, double y) { return (x - y) * 100 / y; },
        [](double x, double p) { return x * 100 / (p + 100); },
        [](double p, double y) { return (100 - p) * y / 100; },   // X less than Y
        [](double x, double y) { return (y - x) * 100 / y; },
        [](double x, double p) { return x * 100 / (100 - p); },
        [](double t, double p) { return t * 100 / (p + 100); },   // increasing: F
        [](double f, double p) { return f * (p + 100) / 100; },   // T
        [](double f, double t) { return (t - f) * 100 / f; },     // P
        [](double f, double t) { return (t - f) * 100 / f; },     // added to: P
        [](double p, double t) { return t * 100 / (p + 100); },   // F
        [](double p, double f) { return f * (p + 100) / 100; },   // T
        [](double t, double p) { return t * 100 / (100 - p); },   // decreasing: F
        [](double f, double p) { return (100 - p) * f / 100; },   // T
        [](double f, double t) { return (f - t) * 100 / f; },     // P
        [](double f, double t) { return (f - t) * 100 / f; },     // subtracted from: P
        [](double p, double t) { return t * 100 / (100 - p); },   // F
        [](double p, double f) { return (100 - p) * f / 100; },   // T
    };
    const char* values[][2] = {{"37.5", "1234.56"}, {"0.07", "98765.4"}, {"-12.25", "3.5"}, {"250", "0.3"}};
    for (int line = 0; line < percent_line_count; ++line) {
        const int first = line / 3 * 3;
        for (const auto& pair : values) {
            WorksheetVariables v;
            int given = 0;
            double operands[2] = {};
            for (int s = first; s < first + 3; ++s) {
                if (s == line) continue;
                v.set(s, text_to_number(pair[given], 10));
                operands[given] = exact(v[s]);
                ++given;
            }
            Real40 scratch;
            const double model = models[line](operands[0], operands[1]);
            const double result = exact(compute_percent_line(v, line, scratch));
            EXPECT_NEAR(result, model, 0.005 + std::fabs(model) * 0x1p-30)
                << "line " << line << " from " << pair[0] << " and " << pair[1];
        }
    }
}

TEST(PercentFormulas, ZeroDivisorsGiveTheLargestMagnitude) {
    // Y = 0 in line 1, F = 0 in line 11, P = 100 in line 8, P = -100 in line 5.
    struct Case {
        int line;
        int zero_slot;
        const char* value;
    };
    const Case cases[] = {{1, 2, "0"}, {11, 9, "0"}, {8, 7, "100"}, {5, 4, "-100"}};
    for (const Case& c : cases) {
        WorksheetVariables v;
        const int first = c.line / 3 * 3;
        for (int s = first; s < first + 3; ++s) v.set(s, text_to_number("50", 10));
        v[c.zero_slot] = text_to_number(c.value, 10);
        Real40 scratch;
        const Real40 r = compute_percent_line(v, c.line, scratch);
        EXPECT_EQ(r.magnitude(), k::largest) << "line " << c.line;
    }
}

TEST(PercentMoves, StayInTheProblemOrKeepTheBlank) {
    struct Case {
        int from, below, above, right, left;
    };
    const Case cases[] = {
        {0, 1, 2, 3, 18},     // first problem, first blank
        {2, 0, 1, 5, 20},     // its third blank: Down wraps to the first
        {4, 5, 3, 7, 1},
        {19, 20, 18, 1, 16},  // last problem: Right wraps to the first
        {20, 18, 19, 2, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percent_line_below(c.from), c.below) << c.from;
        EXPECT_EQ(percent_line_above(c.from), c.above) << c.from;
        EXPECT_EQ(percent_line_right(c.from), c.right) << c.from;
        EXPECT_EQ(percent_line_left(c.from), c.left) << c.from;
    }
}

// The value shown in a line's field.
std::string field(const std::string& out, int line) {
    const PercentField f = percent_field(line);
    return dump_columns(out, f.row, f.column, f.column + 11);
}

// Fills problems 0 to 6 in turn, always two blanks, moving with the arrows.
const std::string kAllProblems =
    "C25{ENTER}50{ENTER}"                // X 25, P 50: Y
    "{RIGHT}100{ENTER}120{ENTER}"        // Y 100, X 120: P
    "{RIGHT}{DOWN}100{ENTER}80{ENTER}"   // Y 100, X 80: P
    "{RIGHT}100{ENTER}{DOWN}80{ENTER}"   // T 100, F 80: P
    "{RIGHT}200{ENTER}{DOWN}10{ENTER}"   // F 200, P 10: T
    "{RIGHT}80{ENTER}{DOWN}100{ENTER}"   // T 80, F 100: P
    "{RIGHT}200{ENTER}{DOWN}10{ENTER}";  // F 200, P 10: T

TEST(PercentScreen, SevenProblems) {
    const HeadlessRun run = run_headless(kAllProblems);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("percent_problems.txt", run.out);
    for (int line = 0; line < percent_line_count; ++line) {
        const std::string shown = field(run.out, line);
        const std::string expected = std::string(kProblems[line / 3][line % 3]) + ".";
        EXPECT_EQ(shown.substr(shown.find_first_not_of(' ')), expected + "  ") << "line " << line;
    }
}

TEST(PercentScreen, EnteringIntoACompleteProblemStartsItAgain) {
    // From problem 6, Right wraps to problem 0 on its P blank.
    const HeadlessRun run = run_headless(kAllProblems + "{RIGHT}20{ENTER}{DUMP}{UP}{UP}10{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string cleared = run.out.substr(0, run.out.rfind("@screen "));
    EXPECT_EQ(field(cleared, 0), " ___________");
    EXPECT_EQ(field(cleared, 1), "       20.  ");
    EXPECT_EQ(field(cleared, 2), " ___________");
    EXPECT_EQ(field(cleared, 3), "      120.  ") << "other problems keep their values";
    // X 10 then computes Y again: 10 is 20 % of 50.
    EXPECT_EQ(field(run.out, 0), "       10.  ");
    EXPECT_EQ(field(run.out, 2), "       50.  ");
}

TEST(PercentScreen, PanelHighlightAndKeypad) {
    // Left from the first problem goes to the last, Up from its first blank
    // to its third: the bar stands on line 20 at row 14, column 38.
    const HeadlessRun run = run_headless("C{LEFT}{UP}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("percent_panel.txt", run.out);
    EXPECT_EQ(dump_attributes(run.out, 14, 38, 49), "6F6F6F6F6F6F6F6F6F6F6F6F");
    EXPECT_EQ(dump_attributes(run.out, 1, 1, 12), "0F0F0F0F0F0F0F0F0F0F0F0F") << "line 0 was highlighted before";
    EXPECT_EQ(dump_text(run.out, 3, 57, 75), "0");  // the display ends at column 75
}

TEST(PercentScreen, ClearAndSavedState) {
    const HeadlessRun cleared = run_headless("C25{ENTER}50{ENTER}{C-C}");
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    for (int line = 0; line < 3; ++line) EXPECT_EQ(field(cleared.out, line), " ___________") << line;

    const HeadlessRun back = run_headless("C25{ENTER}50{ENTER}{ESC}J{ESC}C");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(field(back.out, 0), "       25.  ");
    EXPECT_EQ(field(back.out, 2), "       50.  ");
}

TEST(PercentScreen, ZeroDivisorShowsOverflow) {
    // Y = 0, then X = 25: P = 25 * 100 / 0.
    const HeadlessRun run = run_headless("C{UP}0{ENTER}25{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(field(run.out, 1), "  Overflow  ");
}

}  // namespace
}  // namespace fincalc::test
