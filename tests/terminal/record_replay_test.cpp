// --record in a real terminal, played back headless and with --replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// The 25 screen rows of a text, trailing blanks removed.
std::vector<std::string> rows(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && out.size() < 25) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The screen of the last dump in a headless run's output.
std::string last_dump(const std::string& out) {
    const auto at = out.rfind("@screen");
    return at == std::string::npos ? std::string() : out.substr(out.find('\n', at) + 1);
}

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
    // Starts fincalc with arguments and types a loan of its four lines until
    // the payment shows.
    static void start_with_loan(TmuxSession& t, const std::string& arguments, std::initializer_list<const char*> lines,
                                const std::string& payment) {
        ASSERT_TRUE(t.start_fincalc(" " + arguments, "clear;"));
        t.type("J");
        ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
        for (const char* line : lines) {
            t.enter_line(line);
        }
        ASSERT_TRUE(t.shows(payment));
    }
};

TEST_F(RecordReplay, ARecordedRunPlayedHeadlessEndsOnTheSameScreen) {
    const std::string recording = temp_path("recording.txt");
    TmuxSession t;
    // A loan, a page of its schedule, and the scientific calculator.
    ASSERT_NO_FATAL_FAILURE(start_with_loan(t, "--record " + recording, {"100000", "7.5", "12", "30"}, "699.21"));
    t.send_keys("Right");
    ASSERT_TRUE(t.shows("BOTTOM"));
    t.send_keys("PgDn");
    ASSERT_TRUE(t.shows("    40.  "));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    t.type("G2S");
    ASSERT_TRUE(t.shows("1.4142"));
    const std::string shown = t.capture();

    // Every key is on the file already, while fincalc still runs.
    const std::string keys = read_file(recording);
    EXPECT_EQ(keys, "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}{RIGHT}{PGDN}{ESC}\n{ESC}\nG2S");
    const HeadlessRun replayed = run_headless(keys);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(rows(last_dump(replayed.out)), rows(shown)) << replayed.out << "\n---\n" << shown;

    ASSERT_TRUE(t.quit_fincalc());
    EXPECT_EQ(read_file(recording), keys + "{ESC}\n{ESC}\n");

    // --replay shows the same screen in the terminal and then takes keys.
    t.enter_line("clear; " + TmuxSession::binary() + " --replay " + recording + "; echo EXIT=$?");
    // The recording ends with ESC on the menu, so the replay ends the run:
    // played without its last two keys it stops in the scientific calculator.
    ASSERT_TRUE(t.shows("EXIT=0"));
    const std::string partial = temp_path("partial.txt");
    {
        std::FILE* f = std::fopen(partial.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(keys.c_str(), f);
        std::fclose(f);
    }
    t.enter_line("clear; " + TmuxSession::binary() + " --replay " + partial + "; echo EXIT=$?");
    ASSERT_TRUE(t.shows("1.4142"));
    EXPECT_EQ(rows(t.capture()), rows(shown));
    t.type("+1=");
    ASSERT_TRUE(t.shows("2.4142"));
    t.send_keys("Escape");
    t.send_keys("Escape");
    EXPECT_TRUE(t.shows("EXIT=0"));
}

TEST_F(RecordReplay, AKeyPressedAfterAPrintJobIsReplayedAfterItToo) {
    const std::string recording = temp_path("printed-recording.txt");
    const std::string paper = temp_path("paper.prn"), replayed_paper = temp_path("replayed-paper.prn");
    TmuxSession t;
    ASSERT_NO_FATAL_FAILURE(
        start_with_loan(t, "--lpt1 " + paper + " --record " + recording, {"100000", "10", "12", "10"}, "1,321.51"));
    // The table is printed whole, and only then ESC leaves the worksheet.
    t.send_keys("Left");
    ASSERT_TRUE(TmuxSession::wait_until([&] { return read_file(paper).size() > 8000; })) << read_file(paper).size();
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));
    t.type("A");
    ASSERT_TRUE(t.shows("Press ESC to return to previous menu."));
    const std::string shown = t.capture();
    const std::string keys = read_file(recording);
    EXPECT_NE(keys.find("{LEFT}{WAIT}{ESC}"), std::string::npos) << keys;
    const HeadlessRun replayed = run_headless(keys, {"--lpt1", replayed_paper, "--port-text"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(rows(last_dump(replayed.out)), rows(shown)) << replayed.out << "\n---\n" << shown;
    EXPECT_EQ(read_file(replayed_paper), read_file(paper));
    t.send_keys("Escape");
    t.send_keys("Escape");
    EXPECT_TRUE(t.shows("EXIT=0"));
}

TEST_F(RecordReplay, AReplayThatGoesOnAfterTheEndSaysSo) {
    // Two runs' keys in one script: the first ESC on the menu ends the run.
    const std::string script = temp_path("two-runs.txt");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("A5{ESC}\n{ESC}\nG2S{ESC}\n{ESC}\n", f);
        std::fclose(f);
    }
    TmuxSession t;
    t.enter_line("clear; " + TmuxSession::binary() + " --replay " + script + "; echo EXIT=$?");
    ASSERT_TRUE(t.shows("EXIT=0"));
    EXPECT_NE(t.capture().find("fincalc: the program ended before its key script: 5 keys were not played"),
              std::string::npos)
        << t.capture();
    std::remove(script.c_str());
}

}  // namespace
}  // namespace fincalc::test
