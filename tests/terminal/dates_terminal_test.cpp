// The date error in a real terminal: its wait runs on the clock, about three
// seconds, and the keys typed meanwhile are taken afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/tmux.h"

namespace fincalc::test {
namespace {

TEST(DatesTerminal, ErrorWaitsAboutThreeSecondsAndKeepsTheKeysTypedMeanwhile) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc());
    t.type("D");
    ASSERT_TRUE(t.shows("Enter the earlier date, then press ENTER."));
    t.enter_line("13-1-87");
    const auto refused = std::chrono::steady_clock::now();
    ASSERT_TRUE(t.shows("Can not interpret this date. Please re-enter."));
    // Both dates typed while the message stands.
    t.enter_line("12-31-86");
    t.enter_line("1-1-87");
    ASSERT_TRUE(t.shows("Actual number of days between:       1"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - refused).count();
    EXPECT_GE(seconds, 2.5) << "54 ticks of 18.2 a second";
    EXPECT_NE(t.capture().find("30/360 number of days between:       1"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.quit_fincalc());
}

}  // namespace
}  // namespace fincalc::test
