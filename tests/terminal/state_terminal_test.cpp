// --state in a real terminal: saved on SIGTERM and SIGHUP, and a save that
// cannot be written said on the way out with the terminal given back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

class StateTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    static void start(TmuxSession& t, const std::string& state) {
        t.type("clear; bash -c '" + TmuxSession::binary() + " --state " + state + "; echo EXIT=$?'");
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    }
};

TEST_F(StateTerminal, SigtermAndSighupSaveTheWorkAlsoOfTheWorksheetOnTheScreen) {
    for (const auto& [signal, status] : {std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        SCOPED_TRACE(signal);
        const std::string state = temp_path(std::string("state-") + signal);
        TmuxSession t;
        start(t, state);
        t.type("J100000");
        t.send_keys("Enter");
        ASSERT_TRUE(t.wait_for("         100,000.")) << t.capture();
        // SIGTERM on the menu; SIGHUP (the terminal closed) with the loan still on the screen.
        if (std::string(signal) == "TERM") {
            t.send_keys("Escape");
            ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
        }
        const std::string kill =
            std::string("pkill -") + signal + " -P $(pgrep -P " + std::to_string(t.shell_pid()) + ")";
        ASSERT_EQ(std::system(kill.c_str()), 0);
        ASSERT_TRUE(t.wait_for("EXIT=" + std::to_string(status))) << t.capture();
        EXPECT_NE(read_file(state).find("\nloan K5043000091 U"), std::string::npos) << read_file(state);
    }
}

TEST_F(StateTerminal, CtrlQAtTheSizeRequestSavesTheWorkOfTheWorksheetOnTheScreen) {
    const std::string state = temp_path("state-quit");
    TmuxSession t;
    start(t, state);
    t.type("J100000");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("         100,000.")) << t.capture();
    t.resize(60, 20);
    ASSERT_TRUE(t.wait_for("press Ctrl+Q to quit")) << t.capture();
    t.send_keys("C-q");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture();
    EXPECT_NE(read_file(state).find("\nloan K5043000091 U"), std::string::npos) << read_file(state);
}

TEST_F(StateTerminal, AWorkThatCannotBeSavedIsSaidWithTheTerminalBack) {
    // The directory of the file, good at start, is a file by the end.
    const std::string dir = temp_path("state-dir-gone");
    std::filesystem::create_directory(dir);
    const std::string state = dir + "/state";
    TmuxSession t;
    start(t, state);
    std::filesystem::remove(dir);
    { std::ofstream{dir}; }
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("EXIT=1")) << t.capture();
    std::string pane = t.capture();
    for (auto at = pane.find('\n'); at != std::string::npos; at = pane.find('\n')) pane.erase(at, 1);  // long lines wrap
    EXPECT_NE(pane.find("fincalc: cannot save the work in " + state + ": " + state + ": Not a directory"),
              std::string::npos)
        << t.capture();
    t.type("stty -a | grep -oE '(^| )-?(icanon|echo)( |$)' | tr -d ' \\n'; echo :MODES");
    t.send_keys("Enter");
    EXPECT_TRUE(t.wait_for("icanonecho:MODES")) << t.capture();
    std::filesystem::remove(dir);
}

}  // namespace
}  // namespace fincalc::test
