// What a user's terminal can throw at fincalc from outside: thousands of
// keys at once, signals, the terminal resized under a worksheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

class EdgeFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(EdgeFaults, TenThousandKeysPastedAtOnceAreAllTakenInOrder) {
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc());
    t.type("A");
    ASSERT_TRUE(t.shows("clear all"));
    // 1 + 1 + ... (4,999 ones), then + 2, then * 3: a key lost or out of
    // order gives another result than (4,999 + 2) * 3.
    std::string keys;
    for (int i = 0; i < 4999; ++i) keys += "1+";
    keys += "2*3=";
    ASSERT_EQ(keys.size(), 10002u);
    t.type(keys);
    EXPECT_TRUE(t.shows("15,003.  │"));
    EXPECT_TRUE(t.quit_fincalc());
}

// A ten-year loan of 10,000 at 12 %, monthly.
void enter_loan(TmuxSession& t) {
    t.type("J");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    for (const char* value : {"10000", "12", "12", "10"}) {
        t.enter_line(value);
    }
    ASSERT_TRUE(t.shows("RIGHTARROW"));
}

// The terminal made too small for the screen and then large again: the
// request to enlarge it in between, and afterwards the screen exactly as it
// was, in a worksheet and in the middle of a schedule table.
TEST_F(EdgeFaults, AScreenResizedTo40x10AndBackComesBackWhole) {
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc());
    enter_loan(t);
    for (const char* where : {"worksheet", "schedule"}) {
        SCOPED_TRACE(where);
        if (std::string(where) == "schedule") {
            t.send_keys("Right");
            ASSERT_TRUE(t.shows("PGDN"));
            t.send_keys("PageDown");
            ASSERT_TRUE(t.shows("    21."));
        }
        const std::string before = t.capture_with_attributes();
        t.resize(40, 10);
        ASSERT_TRUE(t.shows("this terminal is"));
        t.type("5");  // dropped while the screen cannot be seen
        t.resize(80, 25);
        ASSERT_TRUE(TmuxSession::wait_until([&] { return t.capture_with_attributes() == before; }))
            << "before:\n" << before << "\nafter:\n" << t.capture_with_attributes();
    }
    t.send_keys("Escape");
    EXPECT_TRUE(t.quit_fincalc());
}

// The terminal closed under fincalc (its pane killed: SIGHUP, and a tty that
// is gone): fincalc ends by itself, and with --state the work typed so far is
// saved and comes back in the next run.
TEST_F(EdgeFaults, ATerminalClosedUnderTheProgramEndsItWithTheWorkSaved) {
    const std::string state = temp_path("closed-terminal.state");
    const std::string pid_file = temp_path("closed-terminal.pid");
    int pid = 0;
    {
        TmuxSession t;
        t.enter_line("echo $$ > " + pid_file + "; exec " + TmuxSession::binary() + " --state " + state);
        ASSERT_TRUE(t.shows(kMenuPrompt.data()));
        pid = std::atoi(read_file(pid_file).c_str());
        ASSERT_GT(pid, 0);
        enter_loan(t);
        t.close_pane();
    }
    ASSERT_TRUE(TmuxSession::wait_until([&] { return ::kill(pid, 0) != 0; })) << "fincalc still runs";
    const HeadlessRun next = run_headless("J", {"--state", state});
    EXPECT_NE(next.out.find("10,000."), std::string::npos) << next.out;
    EXPECT_NE(next.out.find("143.47"), std::string::npos) << next.out;
}

// A port path that cannot be used any more in the middle of a run (the file
// replaced by a directory): the tape line that fails turns the port off and
// fincalc goes on; once the path can be used again, choosing the port sends
// the next tape line to a new file there.
TEST_F(EdgeFaults, APortPathThatBecomesUnusableTurnsThePortOff) {
    namespace fs = std::filesystem;
    const std::string tape = temp_path("tape.prn");
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc(" --lpt1 " + tape));
    t.type("AP");
    ASSERT_TRUE(t.shows("Printer is LPT1"));
    t.type("1+1=");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(tape).find("2.") != std::string::npos; }));
    fs::remove(tape);
    fs::create_directory(tape);
    t.type("2+2=");
    ASSERT_TRUE(t.shows("Printer is Off"));
    EXPECT_TRUE(fs::is_empty(tape)) << "nothing goes into the directory";
    fs::remove(tape);
    t.type("P3+3=");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(tape).find("6.") != std::string::npos; }))
        << t.capture();
    struct stat st {};
    ASSERT_EQ(::stat(tape.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(tape).find("4."), std::string::npos);
    EXPECT_TRUE(t.quit_fincalc());
}

}  // namespace
}  // namespace fincalc::test
