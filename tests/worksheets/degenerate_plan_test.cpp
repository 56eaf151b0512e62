// A plan of zero payments and no balance owes nothing at any rate: the rate
// searches of the real estate, IRA and buying versus leasing worksheets take
// their first midpoint, which fits, and try no bound after it.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

TEST(DegeneratePlan, TheFirstMidpointFitsAndIsTheRate) {
    struct Case {
        const char* what;
        const char* keys;
        int rate_row;
    };
    const Case cases[] = {
        {"real estate: a loan of 0 paid by payments of 0 over 30 years",
         "O0{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}0{ENTER}", 13},
        {"IRA: nothing now, deposits of 0 for 10 years, nothing at retirement",
         "P{DOWN}12{ENTER}10{ENTER}0{ENTER}0{ENTER}", 2},
        {"buying versus leasing: a price of 0, payments of 0 for 10 years",
         "Q0{ENTER}0{ENTER}{DOWN}{DOWN}{DOWN}10{ENTER}0{ENTER}", 5},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, c.rate_row, 20, 38), "50.") << c.what;
    }
}

}  // namespace
}  // namespace fincalc::test
