// A terminal of 24 rows in tmux: every screen is shown without the one row
// it can spare, and everything else of it is there, in its order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// The 25 rows of the last screen a headless run of keys dumps.
std::vector<std::string> screen_rows(const std::string& keys) {
    const HeadlessRun run = run_headless(keys);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> rows;
    std::size_t at = run.out.find('\n', run.out.rfind("@screen ")) + 1;
    for (int r = 0; r < 25; ++r) {
        const std::size_t end = run.out.find('\n', at);
        rows.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

// What capture-pane shows of those rows on 24 rows, row left_out left out
// (25: none).
std::string pane_without(const std::vector<std::string>& rows, int left_out) {
    std::string pane;
    for (int r = 0; r < 25; ++r)
        if (r != left_out) pane += rows[static_cast<std::size_t>(r)] + "\n";
    return pane;
}

// A headless key script as tmux keys: names in braces become tmux's key
// names, the rest is typed.
void send_script(TmuxSession& t, const std::string& keys) {
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != '{') {
            text += keys[i];
            continue;
        }
        if (!text.empty()) t.type(text);
        text.clear();
        const std::size_t end = keys.find('}', i);
        const std::string name = keys.substr(i + 1, end - i - 1);
        const std::string tmux_name = name == "ENTER" ? "Enter"
                                      : name == "RIGHT" ? "Right"
                                      : name == "END"   ? "End"
                                      : name == "PGDN"  ? "NPage"
                                      : name == "ESC"   ? "Escape"
                                                        : name;
        t.send_keys(tmux_name);
        i = end;
    }
    if (!text.empty()) t.type(text);
}

class ShortTerminal : public TmuxScratchTest {
protected:
    // Starts fincalc with its lock and saved work in the test's scratch directory.
    ::testing::AssertionResult start(TmuxSession& t) { return t.start_fincalc("", scratch_environment()); }
    // Waits until the pane shows exactly want.
    static ::testing::AssertionResult shows(TmuxSession& t, const std::string& want) {
        if (TmuxSession::wait_until([&] { return t.capture() == want; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the pane shows\n" << t.capture() << "instead of\n" << want;
    }
    // "hidden", or the cursor's row and column in the pane.
    static std::string cursor(TmuxSession& t) {
        if (t.format("#{cursor_flag}") == "0") return "hidden";
        return t.format("#{cursor_y} #{cursor_x}");
    }

};

TEST_F(ShortTerminal, TheMenuAndEveryLetterShowAllButTheRowTheyCanSpare) {
    // Which row each screen leaves out: the menu its lowest blank row, the
    // scientific calculator (its legend on row 24) the bottom line of the
    // memory box, every other screen its row of "Press ESC ..." on row 24.
    const struct {
        char letter;
        int left_out;
    } cases[] = {{'A', 24}, {'B', 24}, {'C', 24}, {'D', 24}, {'E', 24}, {'F', 24}, {'G', 23},
                 {'H', 24}, {'I', 24}, {'J', 24}, {'K', 24}, {'L', 24}, {'M', 24}, {'N', 24},
                 {'O', 24}, {'P', 24}, {'Q', 24}, {'R', 24}, {'S', 24}};
    TmuxSession t(80, 24);
    ASSERT_TRUE(start(t));
    const std::string menu = pane_without(screen_rows(""), 23);
    ASSERT_TRUE(shows(t, menu));
    EXPECT_EQ(cursor(t), "hidden");
    for (const auto& c : cases) {
        const std::string letter(1, c.letter);
        t.type(letter);
        EXPECT_TRUE(shows(t, pane_without(screen_rows(letter), c.left_out))) << letter;
        t.send_keys("Escape");
        ASSERT_TRUE(shows(t, menu)) << "back from " << letter;
    }
    t.send_keys("Escape");
    EXPECT_TRUE(t.shows("EXIT=0"));
}

TEST_F(ShortTerminal, PromptsTablesAndMessagesAreAllShown) {
    const std::string loan = "J100000{ENTER}10{ENTER}12{ENTER}30{ENTER}";
    const struct {
        const char* name;
        std::string keys;  // typed after the ones before
        std::string shown;  // the headless screen of every key so far
        int left_out;
        const char* cursor;
    } cases[] = {
        {"the loan solved, with its key boxes", loan, loan, 24, "hidden"},
        {"the schedule's first page", "{RIGHT}", loan + "{RIGHT}", 24, "hidden"},
        {"the schedule's next page", "{PGDN}", loan + "{RIGHT}{PGDN}", 24, "hidden"},
        {"the schedule's last page", "{END}", loan + "{RIGHT}{PGDN}{END}", 24, "hidden"},
        {"back at the worksheet", "{ESC}", loan + "{RIGHT}{PGDN}{END}{ESC}", 24, "hidden"},
        // The recompute prompt on row 23, with the cursor after it.
        {"the recompute prompt", "5{ENTER}", loan + "{RIGHT}{PGDN}{END}{ESC}5{ENTER}", 24, "23 41"},
    };
    TmuxSession t(80, 24);
    ASSERT_TRUE(start(t));
    for (const auto& c : cases) {
        send_script(t, c.keys);
        EXPECT_TRUE(shows(t, pane_without(screen_rows(c.shown), c.left_out))) << c.name;
        EXPECT_EQ(cursor(t), c.cursor) << c.name;
    }
    // ESC leaves the recompute prompt, then the worksheet.
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));

    // The programmed-key prompt takes row 24 from the scientific
    // calculator's legend: the memory box's bottom line is still the one left out.
    t.type("G");
    ASSERT_TRUE(t.shows("M=asgn"));
    t.type("M");
    EXPECT_TRUE(shows(t, pane_without(screen_rows("GM"), 23)));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows("M=asgn"));
    t.send_keys("Escape");
    ASSERT_TRUE(t.shows(kMenuPrompt.data()));

    // The date screen: the cursor in the field, then the error message on
    // row 23 (shown for about three seconds, the cursor hidden).
    t.type("D");
    EXPECT_TRUE(shows(t, pane_without(screen_rows("D"), 24)));
    EXPECT_EQ(cursor(t), "12 35");
    t.enter_line("13-45-99");
    std::vector<std::string> error = screen_rows("D13-45-99");
    error[23] = std::string(17, ' ') + "Can not interpret this date. Please re-enter.";
    EXPECT_TRUE(shows(t, pane_without(error, 24)));
    EXPECT_EQ(cursor(t), "hidden");
    // Then the prompt again, the field empty.
    EXPECT_TRUE(shows(t, pane_without(screen_rows("D"), 24)));
    EXPECT_TRUE(t.quit_fincalc());
}

TEST_F(ShortTerminal, HelpScreensShowAllButTheirBlankRowAndGiveTheScreenBack) {
    // The help leaves out its blank row 23 (its box and its hint are whole);
    // after any key the screen is back, with the row it leaves out and its cursor.
    const struct {
        const char* open;
        const char* help;
        int left_out;
        const char* cursor;
    } cases[] = {{"J100000{ENTER}7.", "?", 24, "hidden"}, {"G", "?", 23, "hidden"}, {"D1-3", "{F1}", 24, "12 38"}};
    TmuxSession t(80, 24);
    ASSERT_TRUE(start(t));
    for (const auto& c : cases) {
        const std::string open = c.open;
        send_script(t, open);
        ASSERT_TRUE(shows(t, pane_without(screen_rows(open), c.left_out))) << open;
        send_script(t, c.help);
        EXPECT_TRUE(shows(t, pane_without(screen_rows(open + c.help), 23))) << open;
        // The cursor may come a draw after the cells.
        EXPECT_TRUE(TmuxSession::wait_until([&] { return cursor(t) == "hidden"; })) << open << ": " << cursor(t);
        t.type("x");
        EXPECT_TRUE(shows(t, pane_without(screen_rows(open), c.left_out))) << open;
        EXPECT_TRUE(TmuxSession::wait_until([&] { return cursor(t) == c.cursor; })) << open << ": " << cursor(t);
        t.send_keys("Escape");
        ASSERT_TRUE(t.shows(kMenuPrompt.data())) << open;
    }
    // On the menu already: one ESC ends the run.
    t.send_keys("Escape");
    EXPECT_TRUE(t.shows("EXIT=0"));
}

TEST_F(ShortTerminal, AResizeBetween24And25RowsDrawsTheScreenAgain) {
    const std::vector<std::string> rows = screen_rows("G");
    TmuxSession t(80, 24);
    ASSERT_TRUE(start(t));
    t.type("G");
    ASSERT_TRUE(shows(t, pane_without(rows, 23)));
    t.resize(80, 25);
    EXPECT_TRUE(shows(t, pane_without(rows, 25)));
    t.resize(80, 24);
    EXPECT_TRUE(shows(t, pane_without(rows, 23)));
    t.resize(80, 25);
    EXPECT_TRUE(shows(t, pane_without(rows, 25)));
    // Narrower than 80 columns, 24 rows are not enough: the request to enlarge.
    t.resize(79, 24);
    EXPECT_TRUE(TmuxSession::wait_until([&] { return t.capture().find("this terminal is 79 x 24.") != std::string::npos; }))
        << t.capture();
    t.resize(80, 24);
    EXPECT_TRUE(shows(t, pane_without(rows, 23)));
    EXPECT_TRUE(t.quit_fincalc());
}

}  // namespace
}  // namespace fincalc::test
