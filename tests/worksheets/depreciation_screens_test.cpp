// The depreciation worksheet through the headless host: its lines, key
// boxes and crossover point, the method selection screen, the schedules on
// the screen with their paging keys, and the printed schedules byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

// A schedule row's five columns: year, this year, to date, remaining
// depreciable value, remaining book value.
std::string row_of(const std::string& dump, int row) {
    return dump_text(dump, row, 0, 6) + "|" + dump_text(dump, row, 7, 18) + "|" + dump_text(dump, row, 21, 33) +
           "|" + dump_text(dump, row, 38, 50) + "|" + dump_text(dump, row, 54, 66);
}

// The first and last years of a schedule page (rows 3-22), "" for none.
std::pair<std::string, std::string> years_shown(const std::string& dump) {
    std::string first, last;
    for (int row = 3; row <= 22; ++row) {
        const std::string y = dump_text(dump, row, 0, 6);
        if (y.empty()) continue;
        if (first.empty()) first = y;
        last = y;
    }
    return {first, last};
}

const std::string kAsset = "M1000{ENTER}5{ENTER}100{ENTER}";
const std::string kDeclining = kAsset + "200{ENTER}";

TEST(DepreciationScreen, WorksheetWithCrossoverAndKeyBoxes) {
    const HeadlessRun run = run_headless(kDeclining, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("depreciation_worksheet.txt", run.out);
    EXPECT_EQ(dump_text(run.out, 5, 0, 38), "Crossover point..               2.");
    EXPECT_EQ(dump_text(run.out, 10, 26, 39), "│ RIGHTARROW │");
    EXPECT_EQ(dump_text(run.out, 16, 26, 39), "") << "no port: no print box";

    const HeadlessRun with_port = run_headless(kAsset, {"--lpt1", temp_path("boxes.prn")});
    ASSERT_EQ(with_port.status, 0) << with_port.err;
    EXPECT_EQ(dump_text(with_port.out, 16, 26, 39), "│ LEFT ARROW │");
    EXPECT_EQ(dump_text(with_port.out, 5, 0, 38), "") << "no crossover point without D";
}

// The crossover point follows every change of a line, also when the
// worksheet is entered again, which takes the run's last search.
TEST(DepreciationScreen, CrossoverFollowsTheLinesAcrossEntries) {
    const HeadlessRun run = run_headless(kDeclining + "{DUMP}{UP}100{ENTER}{DUMP}{ESC}M{DUMP}{UP}200{ENTER}{DUMP}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(dump_text(d[0], 5, 0, 38), "Crossover point..               2.");
    EXPECT_EQ(dump_text(d[1], 5, 0, 38), "Crossover point..               1.") << "R 100: year 2 takes 160, below 180";
    EXPECT_EQ(dump_text(d[2], 5, 0, 38), "Crossover point..               1.");
    EXPECT_EQ(dump_text(d[3], 5, 0, 38), "Crossover point..               2.");
}

TEST(DepreciationScreen, SelectionScreenAndItsLetters) {
    // D known: four boxes. A schedule, then ESC back to the selection, ESC
    // back to the worksheet, drawn anew with the bar on A.
    const HeadlessRun run = run_headless(kDeclining + "{RIGHT}{DUMP}x{KEY:4800}{DUMP}a{ESC}{DUMP}{ESC}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_GOLDEN("depreciation_selection.txt", d[0]);
    EXPECT_EQ(d[1], d[0]) << "other keys are ignored";
    EXPECT_EQ(d[2], d[0]);
    EXPECT_EQ(dump_text(d[3], 1, 0, 19), "A. Book value.......");
    EXPECT_EQ(dump_attributes(d[3], 1, 20, 20), "6F");

    // D empty: no box c, and C is refused.
    const HeadlessRun no_rate = run_headless(kAsset + "{RIGHT}c{DUMP}C{DUMP}b{DUMP}");
    ASSERT_EQ(no_rate.status, 0) << no_rate.err;
    const std::vector<std::string> e = all_dumps(no_rate.out);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(dump_text(e[0], 17, 0, 79), "");
    EXPECT_EQ(dump_text(e[0], 12, 18, 40), "│ Sum of Years Digits │");
    EXPECT_EQ(e[1], e[0]);
    EXPECT_EQ(dump_text(e[2], 0, 0, 10), "Book value:");
    EXPECT_EQ(dump_text(e[2], 0, 63, 79), "Var. rate:");
}

TEST(DepreciationScreen, DecliningBalanceSchedulePage) {
    const HeadlessRun run = run_headless(kDeclining + "{RIGHT}c", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("depreciation_schedule.txt", run.out);
    EXPECT_EQ(row_of(run.out, 3), "1|400.|400.|500.|600.");
    EXPECT_EQ(row_of(run.out, 7), "5|51.84|922.24|-22.24|77.76");
    EXPECT_EQ(row_of(run.out, 8), "||||");
}

TEST(DepreciationScreen, EachMethodsYears) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<std::string> rows;
    } cases[] = {
        {"straight line", kAsset + "{RIGHT}a",
         {"1|180.|180.|720.|820.", "2|180.|360.|540.|640.", "3|180.|540.|360.|460.", "4|180.|720.|180.|280.",
          "5|180.|900.|0|100."}},
        {"sum of the years' digits", kAsset + "{RIGHT}b",
         {"1|300.|300.|600.|700.", "2|240.|540.|360.|460.", "3|180.|720.|180.|280.", "4|120.|840.|60.|160.",
          "5|60.|900.|0|100."}},
        {"digits of a life of 5.5 years", "M1000{ENTER}5.5{ENTER}100{ENTER}{RIGHT}b",
         {"1|275.|275.|625.|725.", "2|225.|500.|400.|500.", "3|175.|675.|225.|325.", "4|125.|800.|100.|200.",
          "5|75.|875.|25.|125."}},
        {"ACRS, 5-year property", kAsset + "{RIGHT}d",
         {"1|150.|150.|850.|850.", "2|220.|370.|630.|630.", "3|210.|580.|420.|420.", "4|210.|790.|210.|210.",
          "5|210.|1,000.|0|0"}},
        {"ACRS, 3-year property", "M1000{ENTER}3{ENTER}100{ENTER}{RIGHT}d",
         {"1|250.|250.|750.|750.", "2|380.|630.|370.|370.", "3|370.|1,000.|0|0"}},
        {"ACRS, a life of 10: one page of five", "M1000{ENTER}10{ENTER}100{ENTER}{RIGHT}d",
         {"1|150.|150.|850.|850.", "2|220.|370.|630.|630.", "3|210.|580.|420.|420.", "4|210.|790.|210.|210.",
          "5|210.|1,000.|0|0"}},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(row_of(run.out, 3 + static_cast<int>(i)), c.rows[i]) << c.what << " year " << i + 1;
        EXPECT_EQ(row_of(run.out, 3 + static_cast<int>(c.rows.size())), "||||") << c.what;
    }
}

TEST(DepreciationScreen, AcrsHasNoPagingAndAnyKeyReturns) {
    const HeadlessRun run = run_headless("M1000{ENTER}10{ENTER}100{ENTER}{RIGHT}d{DUMP}{PGDN}{DUMP}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(dump_text(d[0], 2, 68, 79), "") << "no paging boxes";
    EXPECT_EQ(dump_text(d[1], 5, 2, 19), "┌─ a ────────────┐") << "PGDN went back to the selection";
}

TEST(DepreciationScreen, PagingAFortyFiveYearSchedule) {
    // 4,500 over 45 years, straight line: 100 a year.
    const std::string keys = "M4500{ENTER}45{ENTER}0{ENTER}{RIGHT}a{DUMP}{PGDN}{DUMP}{PGDN}{DUMP}{PGDN}{DUMP}"
                             "{END}{DUMP}{PGUP}{DUMP}{PGUP}{DUMP}{HOME}{DUMP}{ENTER}";
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 9u);
    const std::pair<std::string, std::string> pages[] = {
        {"1", "20"}, {"21", "40"}, {"41", "45"}, {"", ""},  // after the last year the table area stays empty
        {"26", "45"}, {"6", "25"}, {"1", "20"}, {"1", "20"},
    };
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(years_shown(d[i]), pages[i]) << i;
    EXPECT_EQ(row_of(d[4], 22), "45|100.|4,500.|0|0");
    EXPECT_EQ(dump_text(d[0], 2, 70, 79), "│ HOME   │");
    EXPECT_EQ(dump_text(d[0], 7, 70, 79), "│ PGUP   │");
    EXPECT_EQ(dump_text(d[8], 5, 2, 19), "┌─ a ────────────┐") << "ENTER: back to the selection";
}

TEST(DepreciationScreen, PagingPastTheEnd) {
    // After the last year a page starts at the year after it: PGDN shows
    // empty pages, however often, and PGUP then the 20 years before them.
    const std::string keys = "M4500{ENTER}45{ENTER}0{ENTER}{RIGHT}a{PGDN}{PGDN}{PGDN}{DUMP}{PGUP}{DUMP}"
                             "{PGDN}{PGDN}{PGDN}{DUMP}{PGUP}{DUMP}{PGUP}{DUMP}{END}{PGDN}{PGUP}{DUMP}";
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 7u);
    const std::pair<std::string, std::string> pages[] = {
        {"", ""}, {"26", "45"}, {"", ""}, {"26", "45"}, {"6", "25"}, {"26", "45"},
    };
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(years_shown(d[i]), pages[i]) << i;
}

TEST(DepreciationScreen, FiveDigitYearsKeepEveryDigit) {
    // The next column's blanking takes the year's point ("9,999"); a year
    // of five digits fills the column without it and keeps its last digit.
    // Paper shows the points.
    const std::string paper = temp_path("five_digits.prn");
    const HeadlessRun run =
        run_headless("M1000{ENTER}10002{ENTER}0{ENTER}{RIGHT}a{END}{DUMP}{ESC}{ESC}{LEFT}a{DUMP}{ESC}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_GE(d.size(), 1u);
    EXPECT_EQ(dump_columns(d[0], 18, 0, 7), " 9,998  ");
    EXPECT_EQ(dump_columns(d[0], 19, 0, 7), " 9,999  ");
    EXPECT_EQ(dump_columns(d[0], 20, 0, 7), " 10,000 ");
    EXPECT_EQ(dump_columns(d[0], 22, 0, 7), " 10,002 ");
    EXPECT_EQ(row_of(d[0], 22), "10,002|0.1|1,000.|0|0");
    const std::string printed = read_file(paper);
    EXPECT_NE(printed.find("\r\n 9,999.        0.1"), std::string::npos);
    EXPECT_NE(printed.find("\r\n 10,000        0.1"), std::string::npos);
}

TEST(DepreciationScreen, ALongLifeEndsAfter65535Years) {
    // 1,000 over 100,000 years: 0.01 a year. END shows the page that ends
    // with year 65,535 (655.35 to date), and nothing follows it.
    const HeadlessRun run = run_headless("M1000{ENTER}100000{ENTER}0{ENTER}{RIGHT}a{END}{DUMP}{PGDN}{DUMP}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(dump_text(d[0], 22, 21, 33), "655.35");
    EXPECT_EQ(dump_text(d[0], 3, 21, 33), "655.16");
    EXPECT_EQ(years_shown(d[1]), std::make_pair(std::string(), std::string()));
}

TEST(DepreciationScreen, PagingKeyWhileAPageIsDrawn) {
    // END waiting while the first page is drawn: the drawing stops and the
    // last page follows; ESC waiting leaves at once.
    const HeadlessRun run = run_headless("M4500{ENTER}45{ENTER}0{ENTER}{RIGHT}a{END}{DUMP}b{ESC}{DUMP}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(years_shown(d[0]), std::make_pair(std::string("26"), std::string("45")));
    EXPECT_EQ(dump_text(d[1], 5, 2, 19), "┌─ a ────────────┐");
}

TEST(DepreciationScreen, PrintedSchedulesTwoMethodsInTurn) {
    const std::string paper = temp_path("two_methods.prn");
    const HeadlessRun run = run_headless(kDeclining + "{LEFT}{DUMP}b{DUMP}c{DUMP}{ESC}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each schedule: title, two headings, five years, a form feed.
    EXPECT_GOLDEN("depreciation_two_methods.prn", read_file(paper));
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 4u);
    // The selection screen stays on the screen while the job prints.
    EXPECT_EQ(dump_text(d[1], 5, 2, 19), "┌─ a ────────────┐");
    EXPECT_EQ(dump_text(d[2], 5, 2, 19), "┌─ a ────────────┐");
    EXPECT_EQ(dump_text(d[3], 1, 0, 19), "A. Book value.......");
}

TEST(DepreciationScreen, EscStopsThePrintJob) {
    // ESC waiting while the sum of the years' digits prints: the job stops,
    // its line and page ended, and the next schedule chosen is shown on the
    // screen.
    const std::string paper = temp_path("stopped.prn");
    const HeadlessRun run = run_headless(kAsset + "{LEFT}b{ESC}{DUMP}a{DUMP}", {"--lpt1", paper});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string printed = read_file(paper);
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(printed.find('\f'), printed.size() - 1);
    EXPECT_EQ(printed.substr(printed.size() - 3), "\r\n\f");
    EXPECT_EQ(printed.find("     5."), std::string::npos);
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(dump_text(d[0], 5, 2, 19), "┌─ a ────────────┐");
    EXPECT_EQ(row_of(d[1], 3), "1|180.|180.|720.|820.");
}

TEST(DepreciationScreen, PrinterThatIsNotReadyOrFails) {
    // A FIFO nobody reads is not ready: the busy message at (23, 20), a key,
    // and the worksheet as it was.
    const std::string fifo = temp_path("not_ready.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const HeadlessRun busy = run_headless(kAsset + "{LEFT}{DUMP}x{DUMP}", {"--attrs", "--lpt1", fifo});
    ASSERT_EQ(busy.status, 0) << busy.err;
    const std::vector<std::string> d = all_dumps(busy.out);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(dump_columns(d[0], 23, 20, 62), "Printer is busy. Press any key to continue.");
    EXPECT_EQ(dump_text(d[0], 23, 0, 79), "Printer is busy. Press any key to continue.") << "no rest of the prompt";
    EXPECT_EQ(dump_attributes(d[0], 23, 20, 20), "0F");
    EXPECT_EQ(slot_text(d[1], 0), "1,000.");
    EXPECT_TRUE(bar_on(d[1], 3));
    EXPECT_EQ(dump_text(d[1], 23, 0, 79), "Calculate the number, then press ENTER.");

    // /dev/full takes no byte: the job ends with the same message, and the
    // selection screen comes back for the screen.
    const HeadlessRun failed = run_headless(kAsset + "{LEFT}a{DUMP}x{DUMP}a{DUMP}", {"--lpt1", "/dev/full"});
    ASSERT_EQ(failed.status, 0) << failed.err;
    const std::vector<std::string> e = all_dumps(failed.out);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(dump_columns(e[0], 23, 20, 62), "Printer is busy. Press any key to continue.");
    EXPECT_EQ(dump_text(e[0], 23, 0, 79), "Printer is busy. Press any key to continue.") << "in place of the cancel hint";
    EXPECT_EQ(dump_text(e[1], 23, 0, 79), "");
    EXPECT_EQ(dump_text(e[1], 5, 2, 19), "┌─ a ────────────┐");
    EXPECT_EQ(row_of(e[2], 3), "1|180.|180.|720.|820.");
}

TEST(DepreciationScreen, LeftDoesNothingWithoutAPortOrLines) {
    // No port: the bar stays where it is, the screen is not redrawn.
    const HeadlessRun none = run_headless(kAsset + "{LEFT}", {"--attrs"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(dump_attributes(none.out, 4, 20, 20), "6F");
    EXPECT_EQ(slot_text(none.out, 0), "1,000.");
    // A line empty: neither arrow does anything.
    const std::string paper = temp_path("empty_line.prn");
    const HeadlessRun empty = run_headless("M1000{ENTER}5{ENTER}{RIGHT}{LEFT}", {"--attrs", "--lpt1", paper});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(dump_attributes(empty.out, 3, 20, 20), "6F");
    EXPECT_EQ(read_file(paper), "");
}

TEST(DepreciationScreen, CtrlCEmptiesTheLinesAndVisitsKeepThem) {
    const HeadlessRun run = run_headless(kDeclining + "{ESC}L{ESC}M{DUMP}{C-C}");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 2u);
    const char* lines[] = {"1,000.", "5.", "100.", "200."};
    for (int line = 0; line < 4; ++line) EXPECT_EQ(slot_text(d[0], line), lines[line]) << line;
    EXPECT_EQ(dump_text(d[0], 5, 0, 38), "Crossover point..               2.");
    for (int line = 0; line < 4; ++line) EXPECT_EQ(slot_text(d[1], line), "") << line;
    EXPECT_EQ(dump_text(d[1], 10, 26, 39), "");
}

}  // namespace
}  // namespace fincalc::test
