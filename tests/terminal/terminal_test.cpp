#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "support/tmux.h"

namespace fincalc::test {
namespace {

// What stty says of echo and canonical mode in the pane's shell.
std::string tty_modes(TmuxSession& t, const std::string& tag) {
    t.type("stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(echo|icanon)$' | tr '\\n' ' '; echo " + tag);
    t.send_keys("Enter");
    EXPECT_TRUE(t.wait_for(tag + "\n")) << t.capture();
    const std::string pane = t.capture();
    const auto end = pane.rfind(tag + "\n");
    const auto start = pane.rfind('\n', end - 2);
    return pane.substr(start + 1, end - start - 1);
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(Terminal, ShowsTheMenuAndEscGivesTheShellBack) {
    TmuxSession t;
    t.type(TmuxSession::binary() + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    const std::string menu = t.capture();
    EXPECT_NE(menu.find("┌ a ───────────┐   ┌ b ──────────┐   ┌ c ───────────┐   ┌ d ────┐"), std::string::npos) << menu;
    EXPECT_NE(menu.find("│    Calculator │"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("READY$"), std::string::npos) << "the shell's screen is still shown";
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture();
    // The alternate screen is gone: the command line typed before is visible again.
    EXPECT_NE(t.capture().find("READY$ " + TmuxSession::binary()), std::string::npos) << t.capture();
    EXPECT_EQ(tty_modes(t, "MODES1"), "icanon echo ");
}

TEST_F(Terminal, SigtermRestoresTheTerminal) {
    TmuxSession t;
    t.type(TmuxSession::binary() + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    const std::string kill = "pkill -TERM -P " + std::to_string(t.shell_pid());
    ASSERT_EQ(std::system(kill.c_str()), 0);
    ASSERT_TRUE(t.wait_for("EXIT=143")) << t.capture();
    EXPECT_EQ(tty_modes(t, "MODES2"), "icanon echo ");
}

TEST_F(Terminal, ASmallTerminalIsAskedToGrow) {
    TmuxSession t(60, 20);
    t.type(TmuxSession::binary());
    t.send_keys("Enter");
    EXPECT_TRUE(t.wait_for("Please enlarge the terminal to at least 80 x 25.")) << t.capture();
    std::system(("pkill -TERM -P " + std::to_string(t.shell_pid())).c_str());
}

}  // namespace
}  // namespace fincalc::test
