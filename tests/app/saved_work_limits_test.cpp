// Saved work at its limits (a programmed key's text of exactly 21
// characters, ten programmed keys, all 88 grid cells, the SUM's used flag
// apart from its value) taken back and saved again: through the program
// object, through the state file, and through a run that starts on the file
// and ends through the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/saved_items.h"
#include "app/saved_work.h"
#include "host/state_file.h"
#include "platform/virtual_pc.h"
#include "support/fake_host.h"
#include "support/headless.h"

namespace fincalc {
namespace {

using test::Items;
using test::items_of;

ProgrammedKey programmed(std::uint16_t word, const std::string& text) {
    ProgrammedKey key;
    key.key_word = word;
    for (std::size_t i = 0; i < text.size(); ++i) key.text[i] = text[i];
    return key;
}

// The programmed keys of the work below, as the state file writes them.
constexpr const char* kProgrammedKeysItem =
    "3B00:-123,456,789.01234567 5D00:Overflow 2D00:0 1E61:1,234.5 3F00:FF. 4400:12 5400:3.1416 3920:-0.0001 "
    "1C0D:99,999,999,999.99 0E08:~}|{zyxwvutsrqponmlkj";

// Every limit at once: ten programmed keys, the first and the last 21
// characters long; all 88 grid cells and both bottom-line inputs entered;
// every memory used. sum_used and the SUM's value are given apart.
SavedWork work_at_the_limits(bool sum_used, const Real40& sum) {
    SavedWork w;
    const std::pair<std::uint16_t, const char*> keys[] = {
        {0x3B00, "-123,456,789.01234567"}, {0x5D00, "Overflow"}, {0x2D00, "0"},       {0x1E61, "1,234.5"},
        {0x3F00, "FF."},                   {0x4400, "12"},       {0x5400, "3.1416"},  {0x3920, "-0.0001"},
        {0x1C0D, "99,999,999,999.99"},     {0x0E08, "~}|{zyxwvutsrqponmlkj"},
    };
    for (std::size_t i = 0; i < std::size(keys); ++i) w.calculator.programmed_keys[i] = programmed(keys[i].first, keys[i].second);
    w.calculator.programmed_key_count = 10;
    GridList& g = w.worksheets.grid;
    g.owner = GridOwner::statistics;
    for (int e = 0; e < grid_entry::count; ++e) {
        const auto b = static_cast<std::uint8_t>(e);
        g.value(e) = Real40::from_bytes(b, static_cast<std::uint8_t>(b ^ 0xA5), 0x12, b, static_cast<std::uint8_t>(0x70 + b));
        g.set_present(e, true);
    }
    g.result = k::largest_negative;
    g.mean = k::one;
    g.standard_error = k::hundred;
    for (std::size_t m = 0; m < 5; ++m) {
        w.calculator.memories[m] = Real40::from_bytes(0, static_cast<std::uint8_t>(m * 0x20), 0, 0, static_cast<std::uint8_t>(0x81 + m));
        w.calculator.memory_used[m] = true;
    }
    w.calculator.sum_register = sum;
    w.calculator.sum_used = sum_used;
    w.calculator.number_base = 16;
    return w;
}

struct Limits {
    const char* what;
    SavedWork work;
};

std::vector<Limits> limit_cases() {
    return {
        // reset entry zeroes the SUM but keeps it used: a used SUM of 0.
        {"a used SUM of zero", work_at_the_limits(true, k::zero)},
        {"a SUM not used, with a value", work_at_the_limits(false, k::hundred)},
    };
}

TEST(SavedWorkLimits, WrittenAsItemsToTheLastCharacterAndCell) {
    const Items items = items_of(work_at_the_limits(true, k::zero));
    auto value = [&](const std::string& name) {
        for (const auto& [n, v] : items)
            if (n == name) return v;
        return std::string("<missing>");
    };
    EXPECT_EQ(value("programmed_keys"), kProgrammedKeysItem);
    EXPECT_EQ(value("sum"), "<missing>") << "the SUM is no longer saved";
    EXPECT_EQ(items_of(work_at_the_limits(false, k::hundred)).size(), items.size());
    std::string grid = "statistics";
    for (int e = 0; e < grid_entry::count; ++e) {
        char cell[16];
        std::snprintf(cell, sizeof cell, " K%02X%02X12%02X%02X", e, e ^ 0xA5, e, 0x70 + e);
        grid += cell;
    }
    grid += " FFFFFFFFFF 0000000081 0048000087";
    EXPECT_EQ(value("grid"), grid);
}

TEST(SavedWorkLimits, TheProgramGivesBackWhatItWasGiven) {
    for (const Limits& c : limit_cases()) {
        test::FakeHost host;
        VirtualPC pc(host, MachineConfig{});
        Program program(pc);
        program.restore_saved_work(c.work);
        EXPECT_EQ(items_of(program.saved_work()), items_of(c.work)) << c.what;
    }
}

TEST(SavedWorkLimits, TheStateFileGivesBackWhatWasSaved) {
    for (const Limits& c : limit_cases()) {
        const std::string path = test::temp_path("limits.state");
        std::string why;
        ASSERT_TRUE(host::save_state_file(path, c.work, why)) << why;
        const std::string text = test::read_file(path);
        EXPECT_NE(text.find(std::string("\nprogrammed_keys ") + kProgrammedKeysItem + "\n"), std::string::npos) << text;
        SavedWork back;
        std::ostringstream err;
        ASSERT_EQ(host::load_state_file(path, back, err), host::StateLoad::loaded) << err.str();
        EXPECT_EQ(items_of(back), items_of(c.work)) << c.what;
        std::remove(path.c_str());
    }
}

TEST(SavedWorkLimits, ARunOnTheFileThatChangesNothingSavesTheSameFile) {
    // The run has the ten keys, as an eleventh assignment shows. (Its
    // calculator screen zeroes the SUM's value and keeps the flag, so the
    // work is the one with a used SUM of zero.)
    const std::string path = test::temp_path("limits-run.state");
    std::string why;
    ASSERT_TRUE(host::save_state_file(path, work_at_the_limits(true, k::zero), why)) << why;
    const std::string text = test::read_file(path);
    const test::HeadlessRun run = test::run_headless("AM{F5}{DUMP}{ESC}{ESC}{ESC}{ESC}", {"--state", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("No more room. Clear keys before programming."), std::string::npos) << run.out;
    EXPECT_EQ(test::read_file(path), text);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace fincalc
