// A minus with nothing before it starts from zero, so that a negative number
// can be typed on the four-function keypad, which has no sign key: in the two
// calculators and in the worksheets' number entry, on the display and on the
// tape's paper.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// What the printer receives for one tape line: CR LF, the operator in column
// 1 and the number's point in column 18 (22 columns), CR.
std::string paper(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        std::string row(22, ' ');
        const std::string text = line + 1;
        if (line[0] != ' ') row[0] = line[0];
        row.replace(17 - text.find('.'), text.size(), text);
        out += "\r\n" + row + "\r";
    }
    return out;
}

TEST(NegativeEntry, ALeadingMinusStartsFromZeroInEveryRole) {
    struct Case {
        const char* keys;  // the menu letter, P for LPT1, then the keys
        int row, from, to;
        const char* shown;
        std::string tape;
        const char* why;
    };
    const Case cases[] = {
        {"AP-5+3=", 3, 42, 64, "-2.", paper({" 0.", "-5.", "=-5.", "+3.", "=-2."}),
         "four-function: -5 + 3"},
        {"AP--5=", 3, 42, 64, "-5.", paper({" 0.", "-5.", "=-5."}), "a second minus only replaces the first"},
        {"AP-+5=", 3, 42, 64, "5.", paper({" 0.", "+5.", "=5."}), "an operator after it replaces it, from 0"},
        {"AP*5+1=", 3, 42, 64, "6.", paper({" 5.", "+1.", "=6."}),
         "times with nothing to work on is only pending, as before"},
        {"AP/5-1=", 3, 42, 64, "4.", paper({" 5.", "-1.", "=4."}), "... and so is divide"},
        {"AP+2-7=", 3, 42, 64, "-5.", paper({" 2.", "-7.", "=-5."}), "... and plus"},
        {"AP2*-3=", 3, 42, 64, "-1.", paper({" 2.", "-3.", "=-1."}),
         "after a number the minus replaces the pending operator, as before"},
        {"GP-5+3=", 3, 42, 64, "-2.", paper({" 0.", "-5.", "=-5.", "+3.", "=-2."}), "scientific: -5 + 3"},
        {"GP-9S=", 3, 42, 64, "-3.", paper({" 0.", " 9.", "S3.", "-3.", "=-3."}),
         "a function of the number after the minus (the paper has S for the root sign)"},
        {"GP-2^2=", 3, 42, 64, "4.", paper({" 0.", "-2.", "=-2.", "^2.", "=4."}), "(-2)^2"},
        {"JP-5000{ENTER}", 1, 20, 38, "-5,000.", paper({" 0.", "-5000.", "=-5,000."}), "loan: line A takes -5,000"},
        {"JP-5000{ENTER}-7.5{ENTER}", 2, 20, 38, "-7.5", paper({" 0.", "-5000.", "=-5,000.", " 0.", "-7.5", "=-7.5"}),
         "... and the next line starts from zero again"},
        {"CP-5000{ENTER}", 1, 1, 16, "-5,000.   is", paper({" 0.", "-5000.", "=-5,000."}),
         "percent: its first field takes -5,000"},
    };
    for (const Case& c : cases) {
        const std::string lpt1 = temp_path("negative.prn");
        const HeadlessRun run = run_headless(c.keys, {"--lpt1", lpt1});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, c.row, c.from, c.to), c.shown) << c.keys << ": " << c.why;
        EXPECT_EQ(read_file(lpt1), c.tape) << c.keys << ": " << c.why;
        std::remove(lpt1.c_str());
    }
}

}  // namespace
}  // namespace fincalc::test
