// The calculator's display line after a full 21-character entry, in every
// role: whatever replaces the entry leaves none of its characters behind.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

constexpr const char* kEntry = "123456789012345678901";  // 21 characters, the most an entry holds

struct Role {
    const char* letter;
    int row, from, to;  // the display line inside the keypad box
    const char* what;
};

const Role kRoles[] = {
    {"A", 3, 42, 64, "four-function calculator"},
    {"G", 3, 41, 64, "scientific calculator (its base indicator stands left of the display)"},
    {"J", 3, 42, 64, "loan worksheet"},
    {"C", 3, 55, 77, "percent worksheet, keypad further right"},
};

TEST(CalculatorDisplay, ALongEntryLeavesNothingBehind) {
    struct After {
        const char* keys;
        const char* four_function;  // what the display shows in A, J and C
        const char* scientific;     // and in G
        const char* why;
    };
    const After cases[] = {
        {"{BS}", "12345678901234567890", "12345678901234567890", "Backspace shortens the entry"},
        {"{DEL}", "12345678901234567890", "12345678901234567890", "so does Del"},
        {"{C-C}", "0", "0", "Ctrl+C clears the calculator"},
        {"*0=", "0", "0", "a result after the entry"},
        {"J", "0", "0", "J clears the entry"},
    };
    for (const Role& role : kRoles) {
        for (const After& c : cases) {
            const std::string keys = std::string(role.letter) + kEntry + c.keys;
            const HeadlessRun run = run_headless(keys);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string expected = std::string(role.letter) == "G" ? c.scientific : c.four_function;
            EXPECT_EQ(dump_text(run.out, role.row, role.from, role.to), expected)
                << keys << ": " << role.what << ", " << c.why;
        }
    }
}

TEST(CalculatorDisplay, EnterAfterALongEntry) {
    struct Case {
        std::string keys;
        int row, from, to;
        const char* shows;
        const char* why;
    };
    const Case cases[] = {
        // The calculators keep the number: 16 digits read, too wide to show.
        {std::string("A") + kEntry + "{ENTER}", 3, 42, 64, "Overflow", "four-function calculator"},
        {std::string("G") + kEntry + "{ENTER}", 3, 41, 64, "Overflow", "scientific calculator"},
        // A worksheet takes the number and starts a new entry.
        {std::string("J") + "12345678901234567890{ENTER}", 3, 42, 64, "0", "loan worksheet"},
        {std::string("C") + kEntry + "{ENTER}", 3, 55, 77, "0", "percent worksheet"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, c.row, c.from, c.to), c.shows) << c.keys << ": " << c.why;
    }
}

// The pending operator stands left of the display's text with a blank
// between; a text that reaches the column beside it hides it.
TEST(CalculatorDisplay, APendingOperatorNeverTakesAnEntrysColumn) {
    struct Case {
        const char* keys;
        int from, to;
        const char* shows;
        const char* why;
    };
    const Case cases[] = {
        {"A5+12345678901234567", 42, 64, "+ 12345678901234567", "17 characters: the operator shows"},
        {"A5+123456789012345678", 42, 64, "123456789012345678", "18: it would touch the entry"},
        {"A5+123456789012345678901", 42, 64, "123456789012345678901", "21: it would replace a digit"},
        {"A5+123456789012345678{BS}", 42, 64, "+ 12345678901234567", "shorter again: it is back"},
        {"G5+1234567890123456789", 41, 64, "+ 1234567890123456789", "scientific: 19 characters"},
        {"G5+12345678901234567890", 41, 64, "12345678901234567890", "scientific: 20"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, 3, c.from, c.to), c.shows) << c.keys << ": " << c.why;
    }
}

}  // namespace
}  // namespace fincalc::test
