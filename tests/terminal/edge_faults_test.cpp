// What a user's terminal can throw at fincalc from outside: thousands of
// keys at once, signals, the terminal resized under a worksheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tmux.h"

namespace fincalc::test {
namespace {

class EdgeFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    void start(TmuxSession& t, const std::string& args = "") {
        t.type(TmuxSession::binary() + args + "; echo EXIT=$?");
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    }
};

TEST_F(EdgeFaults, TenThousandKeysPastedAtOnceAreAllTakenInOrder) {
    TmuxSession t;
    start(t);
    t.type("A");
    ASSERT_TRUE(t.wait_for("clear all")) << t.capture();
    // 1 + 1 + ... (4,999 ones), then + 2, then * 3: a key lost or out of
    // order gives another result than (4,999 + 2) * 3.
    std::string keys;
    for (int i = 0; i < 4999; ++i) keys += "1+";
    keys += "2*3=";
    ASSERT_EQ(keys.size(), 10002u);
    t.type(keys);
    EXPECT_TRUE(t.wait_for("15,003.  │")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.send_keys("Escape");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture();
}

}  // namespace
}  // namespace fincalc::test
