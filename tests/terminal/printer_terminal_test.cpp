// Printing from a real terminal to a port that holds the bytes up: the screen
// shows the print job while the port makes it wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

class PrinterTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(PrinterTerminal, APortThatMakesTheJobWaitShowsTheCancelLine) {
    // A FIFO whose reader never reads, with room for one page of bytes: the
    // ten-year loan's table (about 8 KB) fills it and its next byte waits.
    const std::string fifo = temp_path("stalled.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    if (::fcntl(reader, F_SETPIPE_SZ, 4096) < 0) {
        ::close(reader);
        GTEST_SKIP() << "the FIFO's size cannot be set";
    }

    TmuxSession t;
    t.type(TmuxSession::binary() + " --lpt1 " + fifo + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.type("J10000");
    t.send_keys("Enter");
    t.type("12");
    t.send_keys("Enter");
    t.type("12");
    t.send_keys("Enter");
    t.type("10");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("RIGHTARROW")) << t.capture();
    t.send_keys("Left");
    // While the byte waits, the job's own line is on the screen ...
    EXPECT_TRUE(t.wait_for("Press ESC to cancel printing...")) << t.capture();
    // ... and when the port's time-out ends the job, the busy message.
    ASSERT_TRUE(t.wait_for("Printer is busy. Press any key to continue.")) << t.capture();
    t.type("x");
    ASSERT_TRUE(t.wait_for("Calculate the number, then press ENTER.")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.send_keys("Escape");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture();
    ::close(reader);
}

TEST_F(PrinterTerminal, APortPathInAMissingDirectoryStopsBeforeTheScreen) {
    const std::string missing = temp_path("no_dir") + "/lpt1.prn";
    TmuxSession t;
    t.type(TmuxSession::binary() + " --lpt1 " + missing + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("EXIT=1")) << t.capture();
    const std::string pane = t.capture_joined();
    EXPECT_NE(pane.find("fincalc: LPT1 cannot be used: cannot open " + missing + ": No such file or directory"),
              std::string::npos)
        << pane;
    EXPECT_EQ(pane.find("Press A-S"), std::string::npos) << pane;
}

TEST_F(PrinterTerminal, APortFileRemovedDuringARunIsMadeAgainByTheNextTapeLine) {
    const std::string paper = temp_path("tape.prn");
    TmuxSession t;
    t.type(TmuxSession::binary() + " --lpt1 " + paper + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.type("AP");
    ASSERT_TRUE(t.wait_for("Printer is LPT1")) << t.capture();
    t.type("5+");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(paper).find("5.") != std::string::npos; }))
        << read_file(paper);
    ASSERT_EQ(::unlink(paper.c_str()), 0);
    t.type("3=");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(paper).find("8.") != std::string::npos; }))
        << t.capture();
    // The new file has the lines made after the old one was removed.
    const std::string now = read_file(paper);
    EXPECT_EQ(now.find("5."), std::string::npos) << now;
    EXPECT_NE(now.find("3."), std::string::npos) << now;
    struct stat st {};
    ASSERT_EQ(::stat(paper.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.send_keys("Escape");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture();
}

}  // namespace
}  // namespace fincalc::test
