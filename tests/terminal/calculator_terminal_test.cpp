// The calculators in a real terminal: the terminal host's keys reach them.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux.h"

namespace fincalc::test {
namespace {

class CalculatorTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(CalculatorTerminal, OneThirdAndBackToTheMenu) {
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc());
    t.type("A");
    ASSERT_TRUE(t.shows("Press ESC to return to previous menu."));
    t.type("1/3=");
    ASSERT_TRUE(t.shows("0.3333  │"));
    EXPECT_NE(t.capture().find("│=               0.3333│"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.quit_fincalc());
}

TEST_F(CalculatorTerminal, FunctionKeysReachTheMemories) {
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc());
    t.type("G");
    ASSERT_TRUE(t.shows("M=asgn"));
    // F1, F3, ... F9 save 1 to 5 into the five memories.
    const char* save[] = {"F1", "F3", "F5", "F7", "F9"};
    for (int i = 0; i < 5; ++i) {
        t.type(std::to_string(i + 1));
        t.send_keys(save[i]);
    }
    ASSERT_TRUE(t.shows("│ F9                    5. F10│"));
    const std::string memories = t.capture();
    EXPECT_NE(memories.find("│ F1                    1. F2 │"), std::string::npos) << memories;
    EXPECT_NE(memories.find("│ F5                    3. F6 │"), std::string::npos) << memories;
    // F2, F4, ... F10 recall them, each onto the tape with R.
    const char* recall[] = {"F2", "F4", "F6", "F8", "F10"};
    for (int i = 0; i < 5; ++i) {
        t.send_keys(recall[i]);
        const std::string line = std::string("│R               ") + std::to_string(i + 1) + ".    │";
        ASSERT_TRUE(t.wait_for(line)) << recall[i] << "\n" << t.capture();
    }
    // Shift+F1 exchanges the display with memory 1.
    t.send_keys("C-c");
    t.type("7");
    t.send_keys("S-F1");
    ASSERT_TRUE(t.shows("│X               1.    │"));
    EXPECT_NE(t.capture().find("│ F1                    7. F2 │"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.quit_fincalc());
}

}  // namespace
}  // namespace fincalc::test
