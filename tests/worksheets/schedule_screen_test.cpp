// The schedule tables through the headless host: the screen pages with their
// paging keys, and the printed tables byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

// Loan: 10,000 at 12 % a year, 12 periods a year, 1 year (the balloon is
// preset 0): the payment 888.49 is solved at once.
const std::string kLoan = "J10000{ENTER}12{ENTER}12{ENTER}1{ENTER}";
// Break-even: fixed cost 1,000, variable cost 5, unit price 10 (gross profit
// preset 0): 200 units are solved at once.
const std::string kBreakEven = "S1000{ENTER}5{ENTER}10{ENTER}";

// Rows from..to of a dump, columns 0-69 (the table, without the paging boxes).
std::string table_rows(const std::string& dump, int from, int to) {
    std::string s;
    for (int row = from; row <= to; ++row) s += dump_columns(dump, row, 0, 69) + "\n";
    return s;
}

TEST(ScheduleScreen, LoanTableFirstPage) {
    const HeadlessRun run = run_headless(kLoan + "{RIGHT}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("schedule_loan.txt", run.out);
    // Row 1: number, beginning balance, principal, interest, cumulative interest.
    EXPECT_EQ(dump_text(run.out, 3, 0, 6), "1.");
    EXPECT_EQ(dump_text(run.out, 3, 9, 21), "10,000.");
    EXPECT_EQ(dump_text(run.out, 3, 22, 34), "788.49");
    EXPECT_EQ(dump_text(run.out, 3, 39, 51), "100.");
    EXPECT_EQ(dump_text(run.out, 3, 54, 66), "100.");
    EXPECT_EQ(dump_text(run.out, 14, 0, 6), "12.");
    EXPECT_EQ(dump_text(run.out, 15, 0, 69), "");
}

TEST(ScheduleScreen, LoanPagingKeys) {
    const HeadlessRun run =
        run_headless(kLoan + "{RIGHT}{DUMP}{PGDN}{DUMP}{END}{DUMP}{PGDN}{PGUP}{DUMP}{PGDN}{HOME}{DUMP}x{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 6u);
    const std::string first_page = table_rows(d[0], 0, 23);
    std::string empty_page;
    for (int row = 3; row <= 22; ++row) empty_page += std::string(70, ' ') + "\n";
    EXPECT_EQ(table_rows(d[1], 3, 22), empty_page) << "PGDN after the 12 rows: an empty page";
    EXPECT_EQ(table_rows(d[1], 0, 2), table_rows(d[0], 0, 2)) << "the title stays";
    EXPECT_EQ(table_rows(d[2], 0, 23), first_page) << "END: the same 12 rows";
    EXPECT_EQ(table_rows(d[3], 0, 23), first_page) << "PGUP on the second page: the first page";
    EXPECT_EQ(table_rows(d[4], 0, 23), first_page) << "HOME";
    // ENTER left the table: the loan worksheet is drawn again.
    EXPECT_EQ(dump_text(d[5], 1, 0, 19), "A. Loan Amount......");
}

TEST(ScheduleScreen, LoanTableLongerThanAPage) {
    // Five years: 60 rows. END shows rows 41-60, PGUP then rows 21-40, PGUP
    // rows 1-20; from the third page PGUP goes back one page.
    const HeadlessRun run = run_headless("J10000{ENTER}12{ENTER}12{ENTER}5{ENTER}{RIGHT}{END}{DUMP}{PGUP}{DUMP}"
                                         "{PGUP}{DUMP}{PGDN}{PGDN}{PGUP}{DUMP}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 5u);  // and the dump at the end of the script
    const std::pair<int, int> pages[] = {{41, 60}, {21, 40}, {1, 20}, {21, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dump_text(d[static_cast<std::size_t>(i)], 3, 0, 6), std::to_string(pages[i].first) + ".");
        EXPECT_EQ(dump_text(d[static_cast<std::size_t>(i)], 22, 0, 6), std::to_string(pages[i].second) + ".");
    }
    EXPECT_EQ(dump_text(d[0], 0, 58, 68), "222.44");
    EXPECT_EQ(dump_text(d[0], 22, 9, 21), "220.24");  // the last beginning balance
}

TEST(ScheduleScreen, EscRightAfterTheArrowLeavesTheTable) {
    // The ESC is waiting while the first page is drawn: one key is enough.
    const HeadlessRun run = run_headless(kLoan + "{RIGHT}{ESC}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(all_dumps(run.out).size(), 1u);
    EXPECT_EQ(dump_text(run.out, 1, 0, 19), "A. Loan Amount......");
    EXPECT_EQ(dump_text(run.out, 5, 20, 38), "888.49");
}

TEST(ScheduleScreen, ArrowsDoNothingWhileALineIsEmpty) {
    const HeadlessRun run = run_headless("J10000{ENTER}12{ENTER}{RIGHT}{LEFT}", {"--lpt1", temp_path("empty.prn")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 1, 0, 19), "A. Loan Amount......");
    EXPECT_EQ(read_file(temp_path("empty.prn")), "");
}

TEST(ScheduleScreen, LoanWithABalloonEndsAtItsLastPaymentOnScreenAndPaper) {
    // F = 5000 entered into the complete loan, then E recomputed: 494.24.
    const std::string keys = kLoan + "{DOWN}5000{ENTER}E";
    const std::string paper = temp_path("balloon.prn");
    const HeadlessRun run = run_headless(keys + "{RIGHT}{DUMP}{ESC}{LEFT}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = all_dumps(run.out).front();
    EXPECT_EQ(dump_text(page, 0, 58, 68), "494.24");
    EXPECT_EQ(dump_text(page, 14, 0, 6), "12.");
    EXPECT_EQ(dump_text(page, 15, 0, 69), "");
    const std::string printed = read_file(paper);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3 + 12);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
    EXPECT_NE(printed.find("\r\n    12. "), std::string::npos);
    EXPECT_EQ(printed.find("\r\n    13. "), std::string::npos);
}

TEST(ScheduleScreen, ACancelledPrintJobLeavesAFreshPageForTheNext) {
    const std::string whole = temp_path("whole.prn");
    ASSERT_EQ(run_headless(kLoan + "{LEFT}", {"--lpt1", whole}).status, 0);
    const std::string table = read_file(whole);
    ASSERT_EQ(table.substr(0, 6), "Borrow");
    // ESC is waiting when the job starts: "B" goes out, then the line and
    // the page are ended; the second job prints the whole table after it.
    const std::string paper = temp_path("cancelled.prn");
    const HeadlessRun run = run_headless(kLoan + "{LEFT}{ESC}{LEFT}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(paper), "B\r\n\f" + table);
}

// A title value too wide for its field shows as much of "Overflow" as the
// field holds, and the title's words stay.
TEST(ScheduleScreen, TitleValuesStayInsideTheirFields) {
    struct Case {
        std::string keys;
        const char* title;
        const char* why;
    };
    const Case cases[] = {
        {"J1{ENTER}1{ENTER}1{ENTER}100000{ENTER}{RIGHT}",
         "Borrow $        1.   at  1.   % for Over years, payment is       0.01", "years: 4 columns"},
        {"J1{ENTER}1000000{ENTER}1{ENTER}1{ENTER}{RIGHT}",
         "Borrow $        1.   at Overf % for  1.  years, payment is  10,001.", "rate: 5 columns"},
        {"S1000{ENTER}1000000000000{ENTER}10{ENTER}{RIGHT}",
         "Variable cost: Overflow                 Variable cost: Overflow", "break-even: 8 columns"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, 0, 0, 69), c.title) << c.why;
    }
}

TEST(ScheduleScreen, TheTitleOnTheScreenReadsAsOnPaper) {
    // The title's words stay whole on the screen, where each number's field
    // is blanked first: the "$" of "producing $" stands in the last field's
    // left-limit column.
    struct Case {
        const char* what;
        std::string keys;
        const char* title;
        const char* attributes_56_58;  // the words' end and the last field's left limit
    } cases[] = {
        {"loan", "J10000{ENTER}12{ENTER}12{ENTER}1{ENTER}",
         "Borrow $   10,000.   at 12.   % for  1.  years, payment is     888.49", "0B0B07"},
        {"leasing", "F20000{ENTER}9{ENTER}12{ENTER}4{ENTER}{DOWN}8000{ENTER}",
         "Lease  $   20,000.   at  9.   % for  4.  years, payment is     355.95", "0B0B07"},
        {"savings", "N{UP}1000{ENTER}6{ENTER}12{ENTER}1{ENTER}100{ENTER}",
         "Invest $      100.   at  6.   % for  1.  years, producing $  2,301.4", "0B0B0B"},
        {"savings, a last number as wide as its field", "N{UP}1000{ENTER}6{ENTER}12{ENTER}1{ENTER}1234567{ENTER}",
         "Invest $ 1,234,567   at  6.   % for  1.  years, producing $15,306,285", "0B0B0B"},
        {"simple interest", "I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}",
         "Invest $    1,000.   at 10.   % for  2.  years, producing $  1,200.", "0B0B0B"},
    };
    for (const Case& c : cases) {
        const std::string paper = temp_path("title.prn");
        std::remove(paper.c_str());
        const HeadlessRun run = run_headless(c.keys + "{RIGHT}{DUMP}{ESC}{LEFT}", {"--lpt1", paper, "--attrs"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string table = nth_dump(run.out, 0);
        EXPECT_EQ(dump_text(table, 0, 0, 69), c.title) << c.what;
        const std::string printed = read_file(paper);
        EXPECT_EQ(printed.substr(0, printed.find('\r')), c.title) << c.what;
        EXPECT_EQ(dump_attributes(table, 0, 56, 58), c.attributes_56_58) << c.what;
    }
}

// 100,000 payments (1,000 a year for 100 years): the table is cut after
// 65,535 rows and says so on the next row, on the screen and on paper.
TEST(ScheduleScreen, ATableCutAt65535RowsSaysSo) {
    const std::string loan = "J100000{ENTER}10{ENTER}1000{ENTER}100{ENTER}";
    const std::string paper = temp_path("longest.prn");
    const HeadlessRun run = run_headless(loan + "{RIGHT}{END}{DUMP}{PGUP}{PGDN}{DUMP}{ESC}{LEFT}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3u);
    // END: the last 19 rows and the note fill the last page; PGUP then PGDN
    // comes back to it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dump_text(d[static_cast<std::size_t>(i)], 3, 0, 6), "65,517") << i;
        EXPECT_EQ(dump_text(d[static_cast<std::size_t>(i)], 21, 0, 6), "65,535") << i;
        EXPECT_EQ(dump_text(d[static_cast<std::size_t>(i)], 22, 0, 69), "The table ends after 65,535 rows.") << i;
    }
    const std::string printed = read_file(paper);
    const std::string end = "\r\n  The table ends after 65,535 rows.\r\n\f";
    ASSERT_GT(printed.size(), end.size());
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end);
    const std::size_t last_row = printed.rfind("\r\n 65,535 ");
    ASSERT_NE(last_row, std::string::npos);
    EXPECT_EQ(printed.find("\r\n", last_row + 2) + end.size(), printed.size());
    EXPECT_EQ(printed.find("The table ends"), printed.rfind("The table ends"));
}

TEST(ScheduleScreen, SavingsDepositsStartWithTheFirstDeposit) {
    // 1,000 on deposit, 6 %, 12 a year, 1 year, 100 a month.
    const HeadlessRun run = run_headless("N{UP}1000{ENTER}6{ENTER}12{ENTER}1{ENTER}100{ENTER}{RIGHT}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("schedule_savings.txt", run.out);
    EXPECT_EQ(dump_text(run.out, 3, 9, 21), "1,100.");
}

TEST(ScheduleScreen, SimpleInterestPeriods) {
    // 1,000 at 10 % for 2 years, 12 periods a year: 24 rows of 8.33.
    const HeadlessRun run = run_headless("I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}{RIGHT}{DUMP}{PGDN}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("schedule_simple_interest.txt", run.out);
}

TEST(ScheduleScreen, BreakEvenTable) {
    const HeadlessRun run = run_headless(kBreakEven + "{RIGHT}{DUMP}{END}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("schedule_break_even.txt", run.out);
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(dump_text(d[0], 3, 0, 12), "6.");
    EXPECT_EQ(dump_text(d[0], 3, 14, 26), "1,000.");
    EXPECT_EQ(dump_text(d[0], 3, 54, 66), "285.71");
    EXPECT_EQ(dump_text(d[1], 22, 0, 12), "100.");  // the first price not below 10 * C is the last
}

TEST(ScheduleScreen, BreakEvenTablePrinted) {
    const std::string paper = temp_path("break_even.prn");
    const HeadlessRun run = run_headless(kBreakEven + "{LEFT}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    // Prices 6 to 100: a page of 55 rows and one of 40, each with the title
    // and headings and ending with a form feed.
    EXPECT_GOLDEN("schedule_break_even.prn", read_file(paper));
    // The worksheet is drawn again afterwards.
    EXPECT_EQ(dump_text(run.out, 1, 0, 19), "A. Total fixed cost.");
}

TEST(ScheduleScreen, BreakEvenWithNoVariableCostHalvesZeroToZero) {
    const HeadlessRun run = run_headless("S1000{ENTER}0{ENTER}10{ENTER}{RIGHT}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 0, 0, 22), "Variable cost:        0");
    EXPECT_EQ(dump_text(run.out, 0, 40, 62), "Variable cost:        0");
    // Price 1: 1,000 units with either variable cost.
    EXPECT_EQ(dump_text(run.out, 3, 14, 26), "1,000.");
    EXPECT_EQ(dump_text(run.out, 3, 54, 66), "1,000.");
}

TEST(ScheduleScreen, PrintingWithNoPortPrintsNothingAndSaysSo) {
    // No port at all: nothing is printed, the message row says how to get a
    // port, and the next key gives the worksheet's prompt back.
    const HeadlessRun none = run_headless(kBreakEven + "{LEFT}{DUMP}~");
    ASSERT_EQ(none.status, 0) << none.err;
    const std::string first = none.out.substr(0, none.out.rfind("@screen"));
    EXPECT_EQ(dump_text(first, 23, 0, 79), "No printer: start fincalc with --lpt1 FILE (or --csv FILE)");
    EXPECT_EQ(dump_text(none.out, 23, 0, 79), "Calculate the number, then press ENTER.");
}

}  // namespace
}  // namespace fincalc::test
