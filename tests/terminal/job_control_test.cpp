// Stopping and going on from a shell with job control, and a second fincalc
// started on the terminal of a running one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// The pane as the headless screen of keys shows it (80 x 25, no attributes).
std::string pane_of(const std::string& keys) {
    const HeadlessRun run = run_headless(keys);
    const std::string dump = run.out.substr(run.out.find('\n', run.out.rfind("@screen ")) + 1);
    return dump.back() == '\n' ? dump : dump + "\n";
}

class JobControl : public TmuxScratchTest {
protected:
    // Starts fincalc in the pane (as a job of the pane's shell, followed by
    // the shell words after) and types keys that leave a loan worksheet with
    // a number on its calculator.
    void start_with_work(TmuxSession& t, const std::string& after = "") {
        t.enter_line(scratch_environment() + " " + TmuxSession::binary() + after);
        ASSERT_TRUE(t.shows(kMenuPrompt.data()));
        t.enter_line("J100000");
        t.type("10");
        ASSERT_TRUE(TmuxSession::wait_until([&] { return t.capture() == pane_of("J100000{ENTER}10"); }))
            << t.capture();
    }
    // One digit, no Enter, reaches the worksheet's calculator (in line mode
    // it would wait, echoed); then fincalc is left.
    static void reads_keys_raw(TmuxSession& t) {
        t.type("5");
        EXPECT_TRUE(TmuxSession::wait_until([&] { return t.capture() == pane_of("J100000{ENTER}105"); }))
            << t.capture();
        EXPECT_TRUE(t.quit_fincalc());
    }
    // Brings the job back with fg and checks that the screen is as it was,
    // attributes and cursor included, and that keys are read raw again.
    static void bring_back(TmuxSession& t, const std::string& before, const std::string& cursor) {
        t.enter_line("fg; echo EXIT=$?");
        EXPECT_TRUE(TmuxSession::wait_until([&] { return t.capture_with_attributes() == before; }))
            << t.capture() << "instead of\n" << before;
        EXPECT_EQ(t.format("#{cursor_flag} #{cursor_y} #{cursor_x}"), cursor);
        reads_keys_raw(t);
        EXPECT_EQ(t.shell_tty_modes("AFTER"), "icanon echo ");
    }

};

TEST_F(JobControl, CtrlZGivesTheShellTheTerminalAndFgBringsTheScreenBack) {
    TmuxSession t;
    start_with_work(t);
    const std::string before = t.capture_with_attributes();
    const std::string cursor = t.format("#{cursor_flag} #{cursor_y} #{cursor_x}");
    t.send_keys("C-z");
    ASSERT_TRUE(t.shows("Stopped"));
    EXPECT_EQ(t.capture().find("Loan Amount"), std::string::npos) << "the shell's screen is back\n" << t.capture();
    EXPECT_EQ(t.shell_tty_modes("STOPPED"), "icanon echo ");
    // A second fincalc while the first is stopped is refused, and says why.
    t.enter_line(scratch_environment() + " " + TmuxSession::binary() + "; echo SECOND=$?");
    ASSERT_TRUE(t.shows("SECOND=1"));
    EXPECT_NE(t.capture_joined().find("fincalc: another fincalc is already running on this terminal (a stopped one "
                                      "comes back with fg)\nSECOND=1"),
              std::string::npos)
        << t.capture_joined();
    bring_back(t, before, cursor);
}

TEST_F(JobControl, KillOfTheStoppedJobEndsItWithItsWorkSavedAndTheShellsModes) {
    TmuxSession t;
    start_with_work(t);
    t.send_keys("C-z");
    ASSERT_TRUE(t.shows("Stopped"));
    // kill sends SIGTERM and then SIGCONT: fincalc goes on in the
    // background, where it must end rather than stop again. The shell waits
    // five seconds at most for the process to be gone, then lists its jobs.
    t.enter_line("kill %1; for i in $(seq 50); do kill -0 %1 2>/dev/null || break; sleep 0.1; done; jobs; "
                 "echo JOBS-$((6 * 7))");
    ASSERT_TRUE(t.shows("JOBS-42")) << t.capture();
    const std::string pane = t.capture();
    EXPECT_NE(pane.find("Terminated", pane.rfind("kill %1")), std::string::npos) << pane;
    const std::string state = read_file(scratch_ + "/fincalc/state");
    EXPECT_NE(state.find("\nloan K"), std::string::npos) << state;
    EXPECT_EQ(t.shell_tty_modes("AFTER"), "icanon echo ");
}

TEST_F(JobControl, AfterSigstopFgPutsBackTheModesAndTheScreen) {
    TmuxSession t;
    start_with_work(t);
    const std::string before = t.capture_with_attributes();
    const std::string cursor = t.format("#{cursor_flag} #{cursor_y} #{cursor_x}");
    const std::string stop = "pkill -STOP -P " + std::to_string(t.shell_pid());
    ASSERT_EQ(std::system(stop.c_str()), 0);
    // The shell takes the terminal back in its own modes and says so over
    // fincalc's screen, which nothing could take away.
    ASSERT_TRUE(t.shows("Stopped"));
    EXPECT_EQ(t.shell_tty_modes("STOPPED"), "icanon echo ");
    bring_back(t, before, cursor);
}

TEST_F(JobControl, ASecondCopyOnTheTerminalLeavesTheFirstOnesScreenAlone) {
    TmuxSession t;
    start_with_work(t, "; echo EXIT=$?");
    const std::string before = t.capture_with_attributes();
    const std::string cursor = t.format("#{cursor_flag} #{cursor_y} #{cursor_x}");
    // The second copy reads and writes the first one's terminal; only its
    // standard error goes elsewhere, to be read here.
    const std::string tty = t.format("#{pane_tty}");
    const std::string err = scratch_ + "/second.err";
    const std::string second = "env " + scratch_environment() + " TERM=tmux-256color " + TmuxSession::binary() + " <" + tty +
                               " >" + tty + " 2>" + err;
    const int status = std::system(second.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(err),
              "fincalc: another fincalc is already running on this terminal (a stopped one comes back with fg)\n");
    // Give the terminal the time to show anything the second copy wrote.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(t.capture_with_attributes() == before) << "the pane shows\n" << t.capture();
    EXPECT_EQ(t.format("#{cursor_flag} #{cursor_y} #{cursor_x}"), cursor);
    // The first copy goes on reading its keys.
    reads_keys_raw(t);
}

}  // namespace
}  // namespace fincalc::test
