// The work one key may cause, counted in Real40 operations (and the precise
// functions' wide arithmetic, weighted) on a build that counts them, against
// the fuzz harness's bounds: the depreciation worksheet's crossover search
// over the longest lives, with rates that leave the power small, that make
// it overflow, and that the rate line shows as "Overflow", rates whose power
// passes through the exponential's longest series while no year reaches the
// straight line, and the redraws after a schedule that reuse the search; the
// slowest keys found elsewhere; print jobs, per line printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app_harness.h"
#include "host/key_script.h"

namespace fincalc {
namespace {

fuzz::Outcome play(const std::string& script, bool precise = false) {
    // Colour (the precise functions with bit 5), LPT1 present.
    std::vector<std::uint8_t> input{static_cast<std::uint8_t>(precise ? 0x23 : 3), 1, 0};
    input.insert(input.end(), script.begin(), script.end());
    return fuzz::play(input);
}

std::size_t keys_in(const std::string& script) {
    std::size_t n = 0;
    for (const host::ScriptStep& step : host::parse_key_script(script).steps) n += step.is_key() ? 1 : 0;
    return n;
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

// The slowest keys found, in both modes: each under the bound. Entering the
// depreciation worksheet again takes its crossover from the run's last
// search, and costs no more than drawing the worksheet.
TEST(WorkBound, TheSlowestKeysStayUnderTheBound) {
    struct Key {
        const char *before, *key;
    } keys[] = {
        {"L7.5{ENTER}2{ENTER}{DOWN}0", "{ENTER}"},  // the bond's yield at a price of 0
        {"L{C-C}360.5{ENTER}8{ENTER}{DOWN}0", "{ENTER}"},
        {"M837{ENTER}0-999999999999999={ENTER}0-1={ENTER}100", "{ENTER}"},  // depreciation crossovers
        {"M0.9{ENTER}65535{ENTER}0.5{ENTER}105", "{ENTER}"},
    };
    for (const bool precise : {false, true}) {
        for (const Key& k : keys) {
            // The keys before {WAIT} are read ahead as they are typed; the
            // key after it only once the program waits, and the next ones
            // once it has done with it, so that its work is its own.
            const std::string script = std::string(k.before) + "{WAIT}" + k.key + "{WAIT}{ESC}{WAIT}M";
            const fuzz::Outcome outcome = play(script, precise);
            ASSERT_EQ(outcome.failure, "") << script;
            const std::size_t key = keys_in(k.before);
            ASSERT_GT(outcome.operations_by_key.size(), key + 2) << script;
            EXPECT_LE(outcome.most_operations, fuzz::operations_per_key_limit) << script;
            // (The precise crossover bisects the years of each parity: a few
            // dozen of them.)
            EXPECT_GT(outcome.operations_by_key[key], precise ? 2'000u : 10'000u)
                << script << ": the search is that key's";
            EXPECT_LT(outcome.operations_by_key[key + 2], 20'000u) << script << ": M again searches nothing";
        }
    }
}

// Print jobs run to their end once no key is waiting, and the key that
// starts one stays under the bound for each line it prints. A depreciation
// schedule whose every row is "Overflow" (a rate beyond the largest
// magnitude) costs at most twice one of the same rows at an ordinary rate.
TEST(WorkBound, PrintJobsStayUnderTheBoundPerLine) {
    const std::string lines = "M2{ENTER}65535{ENTER}360{ENTER}";
    const std::string overflowing = lines + "99999999999999999999*99999999999999999999={ENTER}{LEFT}";
    const std::string ordinary = lines + "200{ENTER}{LEFT}";
    for (const bool precise : {false, true}) {
        std::uint64_t cost[2] = {};
        int i = 0;
        for (const std::string& before : {overflowing, ordinary}) {
            const std::string script = before + "{WAIT}C";
            const fuzz::Outcome outcome = play(script, precise);
            ASSERT_EQ(outcome.failure, "") << script;
            const std::size_t key = keys_in(before);
            ASSERT_GT(outcome.operations_by_key.size(), key) << script;
            const std::uint64_t printed = outcome.lines_by_key[key];
            EXPECT_EQ(printed, 3u + 65535u) << script << ": the headings and every year";
            EXPECT_LE(outcome.operations_by_key[key], printed * fuzz::operations_per_printed_line) << script;
            cost[i++] = outcome.operations_by_key[key];
        }
        if (!precise) {
            EXPECT_LE(cost[0], 2 * cost[1]) << "the rows of Overflow against the ordinary ones";
        }
    }
}

}  // namespace
}  // namespace fincalc
