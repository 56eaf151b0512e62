// The scientific calculator with --precise: its keys give the correctly
// rounded values where the classic functions fall short, and its tape is the
// same in both modes but for the digits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

std::string display(const std::string& out) {
    std::string d = dump_text(out, 3, 41, 64);
    d.erase(0, d.find_first_not_of(' '));
    d.erase(d.find_last_not_of(' ') + 1);
    return d;
}

TEST(PreciseKeys, FunctionsInBothModes) {
    struct Case {
        const char* keys;
        const char* classic;
        const char* precise;  // the Real40 nearest the exact value
    };
    const Case cases[] = {
        {"G20X", "485,165,180.", "485,165,195.375"},     // e^20 = 485,165,195.4098
        {"G10^9.5=", "3,162,282,336.", "3,162,277,660."},  // 3,162,277,660.168
        {"G2^10=", "1,024.", "1,024."},
        {"G4S", "2.", "2."},
        {"G30N", "0.5", "0.5"},
        {"G88X", "Overflow", "Overflow"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display(run_headless(c.keys).out), c.classic) << c.keys;
        EXPECT_EQ(display(run_headless(c.keys, {"--precise"}).out), c.precise) << c.keys;
    }
}

TEST(PreciseKeys, TheTapeDiffersOnlyInTheDigits) {
    const std::string keys = "GP20X{ENTER}10^9.5={ENTER}2L{ENTER}";
    const std::string classic_paper = temp_path("classic.prn"), precise_paper = temp_path("precise.prn");
    ASSERT_EQ(run_headless(keys, {"--lpt1", classic_paper}).status, 0);
    ASSERT_EQ(run_headless(keys, {"--lpt1", precise_paper, "--precise"}).status, 0);
    std::istringstream classic(read_file(classic_paper)), precise(read_file(precise_paper));
    std::string a, b;
    int lines = 0, differing = 0;
    while (std::getline(classic, a)) {
        ASSERT_TRUE(std::getline(precise, b));
        ++lines;
        if (a == b) continue;
        ++differing;
        // The same line but for the number's digits and separators.
        const auto shape = [](std::string s) {
            std::string r;
            for (const char c : s)
                if (!((c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ')) r.push_back(c);
            return r;
        };
        EXPECT_EQ(shape(a), shape(b)) << a << " / " << b;
        EXPECT_EQ(a.size(), b.size()) << a << " / " << b;
    }
    EXPECT_FALSE(std::getline(precise, b));
    EXPECT_GT(lines, 3);
    EXPECT_GT(differing, 0);
}

}  // namespace
}  // namespace fincalc::test
