// Printing from a real terminal to a port that holds the bytes up: the screen
// shows the print job while the port makes it wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

#include "support/fifo.h"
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
    FifoReader fifo;
    ASSERT_TRUE(fifo.open("stalled.fifo"));
    if (!fifo.one_page()) GTEST_SKIP() << "the FIFO's size cannot be set";

    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc(" --lpt1 " + fifo.path()));
    t.enter_line("J10000");
    t.enter_line("12");
    t.enter_line("12");
    t.enter_line("10");
    ASSERT_TRUE(t.shows("RIGHTARROW"));
    t.send_keys("Left");
    // While the byte waits, the job's own line is on the screen ...
    EXPECT_TRUE(t.shows("Press ESC to cancel printing..."));
    // ... and when the port's time-out ends the job, the busy message.
    ASSERT_TRUE(t.shows("Printer is busy. Press any key to continue."));
    t.type("x");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    EXPECT_TRUE(t.quit_fincalc());
    fifo.close();
}

// The keyboard is looked at a bounded number of times a second while a job
// prints, and ESC still stops it: a table of 4.6 MB printed to a FIFO that is
// read slowly is cut short, and what the FIFO got ends as a cancelled job
// ends, with its line and its page.
TEST_F(PrinterTerminal, EscStopsALongJobOnASlowPort) {
    FifoReader fifo;
    ASSERT_TRUE(fifo.open("slow.fifo"));
    std::atomic<bool> stop{false};
    std::string received;
    std::thread read_slowly([&] {
        char buf[4096];
        while (!stop) {
            const ssize_t n = ::read(fifo.fd(), buf, sizeof buf);
            if (n > 0) received.append(buf, static_cast<std::size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (ssize_t n; (n = ::read(fifo.fd(), buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    });
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc(" --lpt1 " + fifo.path()));
    // A loan that runs for 10^15 years: its table is cut at 65,535 rows.
    t.type("J1000");
    for (const char* line : {"12", "12", "1000000000000000", "10"}) {
        t.send_keys("Enter");
        t.type(line);
    }
    t.send_keys("Enter");
    ASSERT_TRUE(t.shows("Enter the line to recompute"));
    t.type("F");
    t.send_keys("Left");
    ASSERT_TRUE(t.shows("Press ESC to cancel printing..."));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    EXPECT_EQ(t.capture().find("Printer is busy"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.quit_fincalc());
    stop = true;
    read_slowly.join();
    fifo.close();
    EXPECT_LT(received.size(), 1000000u);
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received.substr(received.size() - 3), "\r\n\f");
}

// A regular file as a port gets text to read: UTF-8 and one LF per line end,
// the same text a headless run writes; --port-raw gives the printer's bytes.
TEST_F(PrinterTerminal, APortFileGetsTextAndPortRawThePrintersBytes) {
    for (const bool raw : {false, true}) {
        const std::string paper = temp_path(raw ? "raw.prn" : "text.txt");
        TmuxSession t;
        ASSERT_TRUE(t.start_fincalc(" --lpt1 " + paper + (raw ? " --port-raw" : "")));
        t.type("AP5+3=");
        ASSERT_TRUE(t.shows("Printer is LPT1"));
        ASSERT_TRUE(t.quit_fincalc());
        const HeadlessRun headless =
            run_headless("AP5+3={ESC}{ESC}", {"--lpt1", paper + ".headless", raw ? "--port-raw" : "--port-text"});
        ASSERT_EQ(headless.status, 0) << headless.err;
        const std::string printed = read_file(paper);
        EXPECT_EQ(printed, read_file(paper + ".headless"));
        EXPECT_NE(printed.find("8."), std::string::npos) << printed;
        EXPECT_EQ(printed.find('\r') == std::string::npos, !raw) << printed;
    }
}

TEST_F(PrinterTerminal, APortPathInAMissingDirectoryStopsBeforeTheScreen) {
    const std::string missing = temp_path("no_dir") + "/lpt1.prn";
    TmuxSession t;
    t.enter_line(TmuxSession::binary() + " --lpt1 " + missing + "; echo EXIT=$?");
    ASSERT_TRUE(t.shows("EXIT=1"));
    const std::string pane = t.capture_joined();
    EXPECT_NE(pane.find("fincalc: LPT1 cannot be used: cannot open " + missing + ": No such file or directory"),
              std::string::npos)
        << pane;
    EXPECT_EQ(pane.find(kMenuPrompt.data()), std::string::npos) << pane;
}

TEST_F(PrinterTerminal, APortFileRemovedDuringARunIsMadeAgainByTheNextTapeLine) {
    const std::string paper = temp_path("tape.prn");
    TmuxSession t;
    ASSERT_TRUE(t.start_fincalc(" --lpt1 " + paper));
    t.type("AP");
    ASSERT_TRUE(t.shows("Printer is LPT1"));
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
    EXPECT_TRUE(t.quit_fincalc());
}

}  // namespace
}  // namespace fincalc::test
