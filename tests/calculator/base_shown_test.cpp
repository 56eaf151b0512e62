// While the number base is 16, every calculator screen says so: HEX at the
// end of row 24 in the row's own attribute, where the line is blank; the
// scientific calculator says it with its base indicator and legend.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

TEST(BaseShown, Base16IsShownOnRow24OfEveryCalculatorScreen) {
    struct Case {
        const char* keys;
        const char* end_of_row_24;  // columns 72-79
        const char* attributes;     // of columns 76-78
        const char* why;
    };
    const Case cases[] = {
        {"GH{ESC}A", "    HEX ", "1F1F1F", "the four-function calculator"},
        {"GH{ESC}J", "    HEX ", "1F1F1F", "the loan worksheet"},
        {"GH{ESC}C", "    HEX ", "1F1F1F", "the percent worksheet"},
        {"GH{ESC}O", "    HEX ", "1F1F1F", "the real estate worksheet"},
        {"GH{ESC}E", "    HEX ", "1F1F1F", "the statistics grid"},
        {"GH{ESC}H", "    HEX ", "1F1F1F", "the IRR grid"},
        {"GH{ESC}B", "    HEX ", "1F1F1F", "metric conversion"},
        {"GH{ESC}D", "        ", "1F1F1F", "dates, which have no numbers in a base"},
        {"GH{ESC}JM", "to exit ", "4F4F", "the programming prompt covers it"},
        {"GH{ESC}JM{ESC}", "    HEX ", "1F1F1F", "... and it is back after the dialogue"},
        {"GH{ESC}J{C-C}", "    HEX ", "1F1F1F", "... and after a clear"},
        {"GHH{ESC}J", "        ", "1F1F1F", "base 10 again: nothing"},
        {"J", "        ", "1F1F1F", "base 10: nothing"},
        {"GH", "asgn│Z=±", "1F1F1F", "the scientific legend stays whole"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys, {"--attrs"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string end = dump_columns(run.out, 24, 72, 79);
        EXPECT_EQ(end, c.end_of_row_24) << c.keys << ": " << c.why;
        EXPECT_EQ(dump_attributes(run.out, 24, 76, 76 + static_cast<int>(std::string(c.attributes).size() / 2) - 1),
                  c.attributes)
            << c.keys << ": " << c.why;
    }
    // On a monochrome adapter the row's attribute is mapped, and HEX with it.
    const HeadlessRun mono = run_headless("GH{ESC}J", {"--attrs", "--mono"});
    EXPECT_EQ(dump_attributes(mono.out, 24, 75, 78), dump_attributes(mono.out, 24, 20, 23));
    EXPECT_EQ(dump_text(mono.out, 24, 76, 78), "HEX");
}

}  // namespace
}  // namespace fincalc::test
