#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// A runtime directory of the test's own, for the lock file of the running fincalc.
std::string lock_directory(const std::string& name) {
    const std::string dir = temp_path(name);
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

std::size_t files_in(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// The pane's text as one line: the request to enlarge the terminal is broken
// between words to fit the pane's width.
std::string one_line(const std::string& pane) {
    std::string out;
    for (char c : pane) {
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Starts fincalc in the pane with the words before it (environment
// settings) and the options after it, then "; echo EXIT=$?".
void start(TmuxSession& t, const std::string& before, const std::string& after = "") {
    t.enter_line(before + " " + TmuxSession::binary() + after + "; echo EXIT=$?");
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(Terminal, ShowsTheMenuAndEscGivesTheShellBack) {
    const std::string locks = lock_directory("locks-esc");
    TmuxSession t;
    start(t, "XDG_RUNTIME_DIR=" + locks);
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    const std::string menu = t.capture();
    EXPECT_NE(menu.find("┌ a ───────────┐   ┌ b ──────────┐   ┌ c ───────────┐   ┌ d ────┐"), std::string::npos) << menu;
    EXPECT_NE(menu.find("│    Calculator │"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("READY$"), std::string::npos) << "the shell's screen is still shown";
    EXPECT_EQ(files_in(locks), 1u) << "the lock of the running fincalc";
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("EXIT=0"));
    // The alternate screen is gone: the command line typed before is visible again.
    EXPECT_NE(t.capture_joined().find("READY$ XDG_RUNTIME_DIR=" + locks + " " + TmuxSession::binary()), std::string::npos)
        << t.capture();
    EXPECT_EQ(t.shell_tty_modes("MODES1"), "icanon echo ");
    EXPECT_EQ(files_in(locks), 0u) << "the lock file is left behind";
}

TEST_F(Terminal, SignalsFromOutsideRestoreTheTerminal) {
    // SIGTERM and SIGHUP end the run; SIGSEGV stands for a fatal fault.
    const struct {
        const char* name;
        int status;
    } signals[] = {{"TERM", 143}, {"HUP", 129}, {"SEGV", 139}};
    const std::string locks = lock_directory("locks-signal");
    TmuxSession t;
    for (const auto& sig : signals) {
        t.send_keys("C-l");
        start(t, "XDG_RUNTIME_DIR=" + locks);
        ASSERT_TRUE(t.wait_for(kMenuPrompt.data())) << sig.name << "\n" << t.capture();
        const std::string kill = std::string("pkill -") + sig.name + " -P " + std::to_string(t.shell_pid());
        ASSERT_EQ(std::system(kill.c_str()), 0);
        ASSERT_TRUE(t.wait_for("EXIT=" + std::to_string(sig.status))) << sig.name << "\n" << t.capture();
        EXPECT_EQ(t.shell_tty_modes(std::string("MODES_") + sig.name), "icanon echo ") << sig.name;
        EXPECT_EQ(files_in(locks), 0u) << sig.name << ": the lock file is left behind";
    }
}

TEST_F(Terminal, ATerminalTooSmallIsAskedToGrowAndCtrlQQuits) {
    const std::string locks = lock_directory("locks-small");
    const std::string request =
        "fincalc needs 80 x 24; this terminal is 80 x 23. Enlarge it, or press Ctrl+Q to quit.";
    TmuxSession t(80, 23);
    start(t, "XDG_RUNTIME_DIR=" + locks);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return one_line(t.capture()).find(request) != std::string::npos; }))
        << t.capture();
    EXPECT_EQ(t.format("#{cursor_flag}"), "0") << "the cursor is shown";
    // Keys typed at the request are dropped: neither ESC nor A reaches the menu.
    t.send_keys("Escape");
    // A pause longer than the escape delay, so that ESC stands alone and is
    // not read as Alt with the next key.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.enter_line("A");
    t.resize(80, 25);
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    EXPECT_EQ(t.capture().find("EXIT="), std::string::npos) << t.capture();
    t.resize(80, 23);
    ASSERT_TRUE(TmuxSession::wait_until([&] { return one_line(t.capture()).find(request) != std::string::npos; }))
        << t.capture();
    t.send_keys("C-q");
    ASSERT_TRUE(t.shows("EXIT=0"));
    EXPECT_EQ(t.shell_tty_modes("MODES3"), "icanon echo ");
    EXPECT_EQ(files_in(locks), 0u) << "the lock file is left behind";
}

TEST_F(Terminal, WithoutColoursTheBarIsReverseVideoAndTheScreenIsClearedAtTheEnd) {
    TmuxSession t;
    start(t, "TERM=vt100");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    t.type("J");
    ASSERT_TRUE(t.shows("A. Loan Amount"));
    // The bar on line A follows its label in reverse video.
    const std::string shown = t.capture_with_attributes();
    const auto label = shown.find("A. Loan Amount......");
    ASSERT_NE(label, std::string::npos) << shown;
    const std::string row = shown.substr(label, shown.find('\n', label) - label);
    EXPECT_NE(row.find("\033[0;7m"), std::string::npos) << row;
    ASSERT_TRUE(t.quit_fincalc());
    // vt100 has no alternate screen: the menu is cleared, not left under the prompt.
    const std::string after = t.capture();
    EXPECT_EQ(after.find(kMenuPrompt.data()), std::string::npos) << after;
    EXPECT_EQ(after.find("┌"), std::string::npos) << after;
}

TEST_F(Terminal, ADumbTerminalIsRefusedAndLeftAlone) {
    TmuxSession t;
    start(t, "TERM=dumb");
    ASSERT_TRUE(t.shows("EXIT=1"));
    const std::string pane = t.capture_joined();
    EXPECT_NE(pane.find("READY$ TERM=dumb " + TmuxSession::binary() +
                        "; echo EXIT=$?\n"
                        "fincalc: this terminal (TERM=dumb) cannot show a full screen; use a terminal such as xterm, "
                        "or --headless\nEXIT=1"),
              std::string::npos)
        << pane;
    EXPECT_EQ(t.shell_tty_modes("MODES4"), "icanon echo ");
}

TEST_F(Terminal, CtrlLDrawsTheScreenAgainAfterOtherOutput) {
    TmuxSession t;
    start(t, "");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    const std::string menu = t.capture();
    {
        std::ofstream tty(t.format("#{pane_tty}"));
        tty << "\033[2J\033[5;5HGARBAGE" << std::flush;
    }
    ASSERT_TRUE(t.shows("GARBAGE"));
    t.send_keys("C-l");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return t.capture() == menu; })) << t.capture();
    t.send_keys("Escape");
    EXPECT_TRUE(t.shows("EXIT=0"));
}

}  // namespace
}  // namespace fincalc::test
