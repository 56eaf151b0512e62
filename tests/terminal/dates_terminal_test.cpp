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
    t.type(TmuxSession::binary() + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.type("D");
    ASSERT_TRUE(t.wait_for("Enter the earlier date, then press ENTER.")) << t.capture();
    t.type("13-1-87");
    t.send_keys("Enter");
    const auto refused = std::chrono::steady_clock::now();
    ASSERT_TRUE(t.wait_for("Can not interpret this date. Please re-enter.")) << t.capture();
    // Both dates typed while the message stands.
    t.type("12-31-86");
    t.send_keys("Enter");
    t.type("1-1-87");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Actual number of days between:       1")) << t.capture();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - refused).count();
    EXPECT_GE(seconds, 2.5) << "54 ticks of 18.2 a second";
    EXPECT_NE(t.capture().find("30/360 number of days between:       1"), std::string::npos) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.send_keys("Escape");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture();
}

}  // namespace
}  // namespace fincalc::test
