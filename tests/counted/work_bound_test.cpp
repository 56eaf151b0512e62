// The work one key may cause, counted in Real40 operations on a build that
// counts them, against the fuzz harness's bound: the depreciation
// worksheet's crossover search over the longest lives, with rates that
// leave the power small, that make it overflow, and that the rate line
// shows as "Overflow", rates whose power passes through the exponential's
// longest series while no year reaches the straight line, and the redraws
// after a schedule that reuse the search.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_harness.h"

namespace fincalc {
namespace {

fuzz::Outcome play(const std::string& script) {
    std::vector<std::uint8_t> input{3, 1, 0};  // colour, LPT1 present
    input.insert(input.end(), script.begin(), script.end());
    return fuzz::play(input);
}

TEST(WorkBound, TheCrossoverSearchStaysUnderTheBoundPerKey) {
    const char* lives[] = {"1", "65535"};
    const char* rates[] = {"200", "1000000000", "82251053589483", "8800", "2500", "13107000", "13100446.5"};
    struct Asset {
        const char *book_value, *salvage;
    };
    const Asset assets[] = {{"0", "1"},       {"1000", "100"},    {"1000", "1000"},
                            {"1", "1000"},    {"1000", "999.99"}, {"1", "1000000000000000000000000000000"}};
    for (const char* life : lives) {
        for (const char* rate : rates) {
            for (const Asset& a : assets) {
                // The lines, the schedule on the screen and back (a redraw), the
                // printed schedule and back, and Ctrl+C with the lines typed again.
                const std::string lines = std::string(a.book_value) + "{ENTER}" + life + "{ENTER}" + a.salvage +
                                          "{ENTER}" + rate + "{ENTER}";
                const std::string script = "M" + lines + "{RIGHT}a{ESC}{ESC}{LEFT}{ESC}{C-C}" + lines;
                const fuzz::Outcome outcome = play(script);
                ASSERT_TRUE(outcome.played) << script;
                EXPECT_EQ(outcome.failure, "") << script;
                EXPECT_LE(outcome.most_operations, fuzz::operations_per_key_limit) << script;
                EXPECT_GT(outcome.most_operations, 0u) << "the build does not count";
            }
        }
    }
}

}  // namespace
}  // namespace fincalc
