// --csv FILE: every printed table is also appended to FILE as CSV, read back
// here by the tests' own CSV reader and compared row by row with the paper.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <termios.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/csv_file.h"
#include "support/csv.h"
#include "support/fifo.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

using test::printed_rows;
using test::read_csv;
using test::read_file;
using test::run_headless;
using test::temp_path;

// A 30-year loan of 100,000 at 7 %, paid monthly: 360 payments.
const std::string kLoan = "J100000{ENTER}7{ENTER}12{ENTER}30{ENTER}";
// An asset with a declining rate, and each of the four methods printed in turn.
const std::string kFourMethods = "M1000{ENTER}5{ENTER}100{ENTER}200{ENTER}{LEFT}a{WAIT}b{WAIT}c{WAIT}d{WAIT}{ESC}";

const test::CsvRecord kLoanTitles = {"Payment Number", "Beginning Balance", "Principal Amount", "Interest Amount",
                                     "Cumulative Interest"};
const test::CsvRecord kDepreciationTitles = {"Year", "Depreciation this year", "Depreciation to date",
                                             "Remaining Depreciable Value", "Remaining Book Value"};

TEST(TableCopy, LoanAndTheFourDepreciationMethodsEqualThePaperRowByRow) {
    const std::string csv = temp_path("tables.csv"), paper = temp_path("tables.prn");
    ASSERT_EQ(run_headless(kLoan + "{LEFT}", {"--csv", csv, "--lpt1", paper}).status, 0);
    ASSERT_EQ(run_headless(kFourMethods, {"--csv", csv, "--lpt1", paper}).status, 0);

    struct stat st {};
    ASSERT_EQ(::stat(csv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const test::CsvTables tables = read_csv(read_file(csv));
    ASSERT_EQ(tables.error, "");
    ASSERT_EQ(tables.tables.size(), 5u);
    EXPECT_EQ(tables.tables[0].front(), kLoanTitles);
    EXPECT_EQ(tables.tables[0].size(), 361u);
    for (std::size_t t = 1; t < 5; ++t) EXPECT_EQ(tables.tables[t].front(), kDepreciationTitles) << t;

    // The paper's rows, in order, are the CSV's rows without their headers.
    std::vector<test::CsvRecord> csv_rows;
    for (const auto& table : tables.tables) csv_rows.insert(csv_rows.end(), table.begin() + 1, table.end());
    const std::vector<test::CsvRecord> paper_rows = printed_rows(read_file(paper));
    ASSERT_EQ(csv_rows.size(), 360u + 4 * 5);
    ASSERT_EQ(paper_rows.size(), csv_rows.size());
    for (std::size_t r = 0; r < csv_rows.size(); ++r) EXPECT_EQ(csv_rows[r], paper_rows[r]) << "row " << r;
    // Spot checks of the numbers themselves: no thousands separators.
    EXPECT_EQ(csv_rows[0], (test::CsvRecord{"1.", "100000.", "81.97", "583.33", "583.33"}));
    EXPECT_EQ(csv_rows[359], (test::CsvRecord{"360.", "662.75", "661.44", "3.87", "139509.82"}));
    EXPECT_EQ(csv_rows[374], (test::CsvRecord{"5.", "51.84", "922.24", "-22.24", "77.76"}));
    std::filesystem::remove(csv);
    std::filesystem::remove(paper);
}

TEST(TableCopy, WithoutAPortTheLeftArrowStillCopiesTheTables) {
    const std::string with_port = temp_path("port.csv"), without = temp_path("noport.csv");
    ASSERT_EQ(run_headless(kLoan + "{LEFT}{WAIT}{ESC}" + kFourMethods, {"--csv", with_port, "--lpt1", temp_path("p.prn")})
                  .status,
              0);
    const auto run = run_headless(kLoan + "{LEFT}{DUMP}{ESC}" + kFourMethods, {"--csv", without});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(read_file(without), read_file(with_port));
    // The job ran and ended: the worksheet is back, with no busy message.
    EXPECT_EQ(run.out.find("Printer is busy"), std::string::npos);
    EXPECT_NE(run.out.find("Calculate the number, then press ENTER."), std::string::npos);
    // And without --csv nothing is printed: no port, no job.
    const auto none = run_headless(kLoan + "{LEFT}{DUMP}");
    EXPECT_EQ(none.out.find("Press ESC to cancel printing"), std::string::npos);
    std::filesystem::remove(with_port);
    std::filesystem::remove(without);
    std::filesystem::remove(temp_path("p.prn"));
}

TEST(TableCopy, TablesAreAppendedWithABlankLineBetweenAndEveryKindHasItsTitles) {
    const std::string csv = temp_path("kinds.csv");
    // Savings, simple interest and break-even, in two runs appending to one file.
    ASSERT_EQ(run_headless("N{UP}1000{ENTER}6{ENTER}12{ENTER}1{ENTER}100{ENTER}{LEFT}", {"--csv", csv}).status, 0);
    ASSERT_EQ(run_headless("I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}{LEFT}{WAIT}{ESC}S1000{ENTER}5{ENTER}10{ENTER}{LEFT}",
                           {"--csv", csv})
                  .status,
              0);
    const std::string text = read_file(csv);
    // A new file begins with the first table's titles, not with a blank line.
    EXPECT_EQ(text.rfind("Deposit Number,Beginning Balance,", 0), 0u) << text.substr(0, 40);
    const test::CsvTables tables = read_csv(text);
    ASSERT_EQ(tables.error, "");
    ASSERT_EQ(tables.tables.size(), 3u) << text;
    EXPECT_EQ(tables.tables[0].front(),
              (test::CsvRecord{"Deposit Number", "Beginning Balance", "Interest Earned", "Cumulative Interest"}));
    EXPECT_EQ(tables.tables[1].front(),
              (test::CsvRecord{"Period Number", "Beginning Balance", "Interest Earned", "Cumulative Interest"}));
    EXPECT_EQ(tables.tables[2].front(), (test::CsvRecord{"Unit Sales Price", "Number to Sell to Break Even",
                                                         "Unit Sales Price", "Number to Sell to Break Even"}));
    // Break-even: the prices 6 to 100, and at 6 the units 1,000 and 285.71.
    EXPECT_EQ(tables.tables[2].size(), 1u + 95);
    EXPECT_EQ(tables.tables[2][1], (test::CsvRecord{"6.", "1000.", "6.", "285.71"}));
    EXPECT_NE(text.find("\r\n\r\nPeriod Number,"), std::string::npos);
    std::filesystem::remove(csv);
}

TEST(TableCopy, APathThatCannotBeUsedStopsTheRunAtStart) {
    const std::string dir = temp_path("csv-dir");
    std::filesystem::create_directories(dir);
    for (const std::string& path : {dir, dir + "/missing/t.csv"}) {
        const auto run = run_headless(kLoan, {"--csv", path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_NE(run.err.find("cannot write the tables: " + path + ": "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing ran";
    }
    std::filesystem::remove_all(dir);
}

TEST(TableCopy, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::string_view fields[] = {"1.", "a,b", "say \"hi\"", "", "two\r\nlines"};
    EXPECT_EQ(csv_record(fields), "1.,\"a,b\",\"say \"\"hi\"\"\",,\"two\r\nlines\"\r\n");
    const test::CsvTables back = read_csv(csv_record(fields));
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.tables.at(0).at(0), (test::CsvRecord{"1.", "a,b", "say \"hi\"", "", "two\r\nlines"}));
    // Titles and cells are code page 437 bytes; the copy is UTF-8: pi (E3h),
    // a box line (C4h) and the a with an acute accent (A0h), quoted or not.
    const std::string_view cp437[] = {"\xE3", "\xC4\xC4 x", "\xA0,\xE3"};
    EXPECT_EQ(csv_record(cp437), "\u03C0,\u2500\u2500 x,\"\u00E1,\u03C0\"\r\n");
}

// A FIFO whose reader holds it open but reads nothing: the pipe fills, and
// the rows that it cannot take at once are left out, counted and said at the
// end, instead of holding the screen. The run goes on in a child that
// SIGALRM ends if a write blocks.
TEST(TableCopy, AFifoThatStopsBeingReadCostsRowsNeverTheScreen) {
    test::FifoReader fifo;
    ASSERT_TRUE(fifo.open("stalled.csv"));
    fifo.one_page();  // where it can be set, the pipe fills sooner
    constexpr int kPrints = 8;  // about 90 KB of rows: more than a pipe holds
    std::string keys = kLoan;
    for (int i = 0; i < kPrints; ++i) keys += "{LEFT}{WAIT}";

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        ::alarm(10);
        const test::HeadlessRun run = run_headless(keys, {"--csv", fifo.path()});
        const std::string text = std::to_string(run.status) + "\n" + run.err;
        const ssize_t ignored = ::write(report[1], text.data(), text.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "a write to the FIFO held the run";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(said.substr(0, 2), "0\n") << said;

    // What the pipe took is whole tables' starts, each under its titles.
    std::string received;
    for (ssize_t n; (n = ::read(fifo.fd(), buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
    const test::CsvTables tables = read_csv(received);
    ASSERT_EQ(tables.error, "");
    ASSERT_FALSE(tables.tables.empty());
    std::size_t records = 0;
    for (const auto& table : tables.tables) {
        EXPECT_EQ(table.front(), kLoanTitles);
        records += table.size();
    }
    const std::size_t left_out = kPrints * 361 - records;
    ASSERT_GT(left_out, 0u);
    EXPECT_NE(said.find("fincalc: the tables' copy lacks " + std::to_string(left_out) + " rows: " + fifo.path() +
                        " did not take them at once"),
              std::string::npos)
        << said;
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

// A terminal as the copy's file, its reading end held by the test: a pipe
// takes a record whole or not at all, but a terminal takes what fits, so its
// last record can be cut. The master end of a pseudo-terminal, raw, stands
// for the reader.
class PartRowDevice {
public:
    bool open() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) return false;
        ::cfmakeraw(&t);
        return ::tcsetattr(slave_, TCSANOW, &t) == 0;
    }
    ~PartRowDevice() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    // Everything the device holds now.
    std::string drain() {
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        return got;
    }
    const std::string& path() const { return path_; }

private:
    int master_ = -1, slave_ = -1;
    std::string path_;
};

// Fills the device with rows until it has left two out, and gives what it
// holds then; false when the last record went whole (the device took no
// part of one, and the test has nothing to show).
bool fill_until_a_row_is_cut(CsvFile& csv, PartRowDevice& device, std::string& held) {
    const std::string_view titles[] = {"Payment Number", "Beginning Balance"};
    csv.begin_table(titles);
    for (int i = 0; i < 100000 && csv.records_left_out() < 2; ++i) {
        const std::string number = std::to_string(i) + ".";
        const std::string_view cells[] = {number, "1234567.89"};
        csv.row(cells);
    }
    held = device.drain();
    return csv.records_left_out() >= 2 && held.size() >= 2 && held.substr(held.size() - 2) != "\r\n";
}

TEST(TableCopy, ADeviceThatTookPartOfARowGetsItsEndAtTheRunsEnd) {
    PartRowDevice device;
    if (!device.open()) GTEST_SKIP() << "no pseudo-terminal";
    CsvFile csv;
    std::string why;
    ASSERT_TRUE(csv.open(device.path(), why)) << why;
    std::string held;
    if (!fill_until_a_row_is_cut(csv, device, held)) GTEST_SKIP() << "the terminal took every record whole";
    // The reader has made room; the end of the cut row goes out, and the copy
    // ends with whole records.
    csv.finish();
    held += device.drain();
    EXPECT_EQ(held.substr(held.size() - 2), "\r\n");
    const test::CsvTables tables = read_csv(held);
    ASSERT_EQ(tables.error, "");
    for (const test::CsvRecord& record : tables.tables.at(0)) EXPECT_EQ(record.size(), 2u);
    std::ostringstream said;
    csv.report(said);
    EXPECT_EQ(said.str().find("inside a row"), std::string::npos) << said.str();
}

}  // namespace
}  // namespace fincalc::host
