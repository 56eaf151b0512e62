// --state in a real terminal: saved on SIGTERM and SIGHUP, and a save that
// cannot be written said on the way out with the terminal given back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// Runs the program in a tmux pane with a saved-work file and looks into that file once the run has
// ended by a signal, by Ctrl+Q or by ESC. The keys go to another process, so a test waits for a
// text on the pane before it relies on what the keys did. The echoed exit status is the sign that
// the program is gone and the file can be read. Where work must come back, a second run, in the
// pane or headless, loads the file.
class StateTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    // The single quotes keep $? for the inner bash, so a state path may hold no quote or blank.
    // The typed line shows "EXIT=$?", which a wait for "EXIT=0" does not match. A failed ASSERT
    // here returns from this helper, not from the test.
    static void start(TmuxSession& t, const std::string& state) {
        t.enter_line("clear; bash -c '" + TmuxSession::binary() + " --state " + state + "; echo EXIT=$?'");
        ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    }
};

TEST_F(StateTerminal, SigtermAndSighupSaveTheWorkAlsoOfTheWorksheetOnTheScreen) {
    // A shell reports a death by signal as 128 plus its number: 128 + 15 = 143 for TERM, 128 + 1 =
    // 129 for HUP.
    for (const auto& [signal, status] : {std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        SCOPED_TRACE(signal);
        const std::string state = temp_path(std::string("state-") + signal);
        TmuxSession t;
        start(t, state);
        t.enter_line("J100000");
        ASSERT_TRUE(t.shows("         100,000."));
        // SIGTERM on the menu; SIGHUP (the terminal closed) with the loan still on the screen.
        if (std::string(signal) == "TERM") {
            t.send_keys("Escape");
            ASSERT_TRUE(t.shows(kMenuPrompt.data()));
        }
        // The pane's shell has the bash -c as its child, and that bash has fincalc. pgrep finds
        // the bash and pkill signals its children, so the bash lives on to echo the status. pkill
        // returns 0 if it matched a process, which the next line checks.
        const std::string kill =
            std::string("pkill -") + signal + " -P $(pgrep -P " + std::to_string(t.shell_pid()) + ")";
        ASSERT_EQ(std::system(kill.c_str()), 0);
        ASSERT_TRUE(t.shows("EXIT=" + std::to_string(status)));
        EXPECT_NE(read_file(state).find("\nloan K5043000091 U"), std::string::npos) << read_file(state);
    }
}

TEST_F(StateTerminal, CtrlQAtTheSizeRequestSavesTheWorkOfTheWorksheetOnTheScreen) {
    const std::string state = temp_path("state-quit");
    TmuxSession t;
    start(t, state);
    t.enter_line("J100000");
    ASSERT_TRUE(t.shows("         100,000."));
    // The size request takes the place of the worksheet without closing it, so the amount has to
    // be saved from a worksheet still open.
    t.resize(60, 20);
    ASSERT_TRUE(t.shows("press Ctrl+Q to quit"));
    t.send_keys("C-q");
    ASSERT_TRUE(t.shows("EXIT=0"));
    EXPECT_NE(read_file(state).find("\nloan K5043000091 U"), std::string::npos) << read_file(state);
}

TEST_F(StateTerminal, AWorkThatCannotBeSavedIsSaidWithTheTerminalBack) {
    // The directory of the file, good at start, is a file by the end.
    const std::string dir = temp_path("state-dir-gone");
    std::filesystem::create_directory(dir);
    const std::string state = dir + "/state";
    TmuxSession t;
    start(t, state);
    // This must wait until the menu is up, since the directory has to be good at start. remove
    // throws on a directory that is not empty, so the test also relies on nothing having been
    // written there yet. The empty file made next under the same name gives "Not a directory".
    std::filesystem::remove(dir);
    { std::ofstream{dir}; }
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("EXIT=1"));
    // Long lines wrap; joined, they keep a blank that stood at the wrap.
    const std::string pane = t.capture_joined();
    EXPECT_NE(pane.find("fincalc: cannot save the work in " + state + ": " + state + ": Not a directory"),
              std::string::npos)
        << t.capture();
    // stty puts a minus before a mode that is off, and grep keeps it: a terminal left raw would
    // give "-icanon-echo:MODES". The blank or line end asked for after the word keeps out echoe
    // and echok.
    t.enter_line("stty -a | grep -oE '(^| )-?(icanon|echo)( |$)' | tr -d ' \\n'; echo :MODES");
    EXPECT_TRUE(t.shows("icanonecho:MODES"));
    std::filesystem::remove(dir);
}

// Starts fincalc with arguments (and environment words before it) in t's shell.
void start_with(TmuxSession& t, const std::string& words, const std::string& tag = "EXIT") {
    // Unlike start, this does not wait for the menu, as a run may first show something else. A tag
    // of its own for each run in one pane keeps a wait from being met by the status of an earlier
    // run.
    t.enter_line("clear; bash -c '" + words + "; echo " + tag + "=$?'");
}

// Types a loan amount of 100,000 and leaves the loan worksheet.
void type_loan(TmuxSession& t) {
    // Without this wait the J could reach the shell before the program reads keys.
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    t.enter_line("J100000");
    ASSERT_TRUE(t.shows("         100,000."));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
}

TEST_F(StateTerminal, WorkIsKeptByDefaultUnderXdgStateHomeOrTheHomeDirectoryAndNotWithNoState) {
    TmuxSession t;
    const std::string binary = TmuxSession::binary();
    const std::string kept = t.state_home() + "/fincalc/state";
    start_with(t, binary + " --no-state", "NONE");
    type_loan(t);
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("NONE=0"));
    // Not even the directory may exist. This has to be checked before the next run, which creates
    // it.
    EXPECT_FALSE(std::filesystem::exists(t.state_home()));

    start_with(t, binary, "FIRST");
    type_loan(t);
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("FIRST=0"));
    EXPECT_NE(read_file(kept).find("\nloan K5043000091 U"), std::string::npos) << read_file(kept);
    for (const std::string& dir : {t.state_home(), t.state_home() + "/fincalc"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        // The mask drops the file type bits from st_mode and leaves the permissions: all for the
        // owner, none for others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    start_with(t, binary, "SECOND");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    // No amount is typed in this run, so the 100,000 can come only from the saved file.
    t.type("J");
    EXPECT_TRUE(t.shows("         100,000."));
    t.send_keys("Escape");
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("SECOND=0"));

    // Without XDG_STATE_HOME, under the home directory.
    const std::string home = temp_path("home");
    start_with(t, "env -u XDG_STATE_HOME HOME=" + home + " " + binary, "HOME");
    type_loan(t);
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("HOME=0"));
    EXPECT_NE(read_file(home + "/.local/state/fincalc/state").find("\nloan K5043000091 U"), std::string::npos);
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(t.state_home());
}

TEST_F(StateTerminal, TwoWindowsOnOneFileKeepBothWorksheetsEndedInEitherOrder) {
    for (const bool loan_first : {true, false}) {
        SCOPED_TRACE(loan_first ? "the loan's window ends first" : "the savings' window ends first");
        const std::string state = temp_path(loan_first ? "two-windows-1" : "two-windows-2");
        TmuxSession loan, savings;
        // Both windows start before anything is typed, so neither has loaded the other's
        // worksheet. The one that ends second must keep what the first has written meanwhile.
        start(loan, state);
        start(savings, state);
        type_loan(loan);
        savings.type("N");
        savings.send_keys("Down");
        savings.send_keys("Down");
        savings.enter_line("250");
        ASSERT_TRUE(savings.shows("D. Number of years..             250."));
        savings.send_keys("Escape");
        ASSERT_TRUE(savings.shows(kMenuPrompt.data()));
        TmuxSession& first = loan_first ? loan : savings;
        TmuxSession& second = loan_first ? savings : loan;
        first.send_keys("Escape");
        ASSERT_TRUE(first.shows("EXIT=0"));
        second.send_keys("Escape");
        ASSERT_TRUE(second.shows("EXIT=0"));
        EXPECT_EQ(second.capture().find("replace"), std::string::npos) << second.capture();  // nothing replaced
        // The loan screen is dumped before ESC leaves it, so that one output holds both
        // worksheets.
        const HeadlessRun next = run_headless("J{DUMP}{ESC}N", {"--state", state});
        EXPECT_NE(next.out.find("A. Loan Amount......         100,000."), std::string::npos) << next.out;
        EXPECT_NE(next.out.find("D. Number of years..             250."), std::string::npos) << next.out;
    }
}

TEST_F(StateTerminal, AFileSetAsideIsSaidBeforeTheScreenIsTaken) {
    const std::string state = temp_path("set-aside");
    { std::ofstream(state) << "fincalc-state 1\nend\n"; }
    TmuxSession t;
    // start would fail here, because it expects the menu and this run stops at a message first.
    start_with(t, TmuxSession::binary() + " --state " + state);
    ASSERT_TRUE(t.shows("Press Enter to go on."));
    EXPECT_NE(t.capture_joined().find("fincalc: cannot use the saved work (" + state + ": it lacks the item simple_interest); it is "
                        "set aside as " + state + ".bad and fincalc starts afresh"),
              std::string::npos)
        << t.capture();
    // The menu must still be missing: drawn at once, it would cover the message before it could be
    // read.
    EXPECT_EQ(t.capture().find(kMenuPrompt.data()), std::string::npos);
    t.send_keys("Enter");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("EXIT=0"));
    EXPECT_EQ(read_file(state + ".bad"), "fincalc-state 1\nend\n");
}

}  // namespace
}  // namespace fincalc::test
