// The limits of fincalc solve and fincalc table, each at its boundary: the
// last value the command takes and the first it refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/worksheet_command.h"
#include "support/command_run.h"

namespace fincalc::host {
namespace {


using test::CommandRun;

CommandRun run(const std::vector<std::string>& args) { return test::run_command(args); }

// n cells of the grid as a flows= list.
std::string cells(int n) {
    std::string list = "flows=";
    for (int i = 0; i < n; ++i) list += i == 0 ? "1" : " 1";
    return list;
}

TEST(CommandLimits, TheLastValueTakenAndTheFirstRefused) {
    const struct Case {
        const char* what;
        std::vector<std::string> taken, refused;
        const char* message;  // part of the refusal's message
    } cases[] = {
        {"a date of 10 characters",
         {"solve", "dates", "from=01-01-2000", "to=1-1-2001"},
         {"solve", "dates", "from=001-01-2000", "to=1-1-2001"},
         "at most 10 characters"},
        {"88 cells of the grid",
         {"solve", "irr", "investment=100", cells(88)},
         {"solve", "irr", "investment=100", cells(89)},
         "flows="},
        {"a value of 21 digits and points",
         {"solve", "loan", "amount=0.0000000000000000001", "rate=5", "periods=12", "years=1"},
         {"solve", "loan", "amount=0.00000000000000000001", "rate=5", "periods=12", "years=1"},
         "more than 21 digits and points"},
        {"a list of methods without a comma at its end",
         {"table", "depreciation", "book=1000", "life=5", "salvage=0", "method=A"},
         {"table", "depreciation", "book=1000", "life=5", "salvage=0", "method=A,"},
         "'method=A,'"},
    };
    for (const Case& c : cases) {
        const CommandRun taken = run(c.taken);
        EXPECT_EQ(taken.status, 0) << c.what << ": " << taken.err;
        EXPECT_NE(taken.out, "") << c.what;
        const CommandRun refused = run(c.refused);
        EXPECT_EQ(refused.status, 2) << c.what;
        EXPECT_EQ(refused.out, "") << c.what;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.what << ": " << refused.err;
    }
}

// The IRA solves two lines and shows one more that is never solved: --json
// lists the two, and only them.
TEST(CommandLimits, JsonListsTheSolvedLinesAndNoShownOnlyLine) {
    const CommandRun ira = run({"solve", "ira", "rate=8", "periods=1", "years=30", "deposit=2000", "rate-after=6",
                         "periods-after=12", "years-after=20", "--json"});
    ASSERT_EQ(ira.status, 0) << ira.err;
    EXPECT_NE(ira.out.find("\"solved\": [\"retirement\", \"withdrawal\"],"), std::string::npos) << ira.out;
}

}  // namespace
}  // namespace fincalc::host
