// The no-printer notice: a table printed or P pressed with no port installed
// says on the message row how to get one, until the next key; with a port
// the screens are as before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

constexpr const char* complete_loan = "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}";
constexpr const char* complete_assets = "M10000{ENTER}5{ENTER}1000{ENTER}";
constexpr const char* notice = "No printer: start fincalc with --lpt1 FILE (or --csv FILE)";

struct NoticeCase {
    const char* name;
    std::string before;  // keys up to the screen the notice comes on
    const char* key;     // the key that finds no printer
    const char* golden;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class NoPrinter : public ::testing::TestWithParam<NoticeCase> {};

// The notice stands on row 23 in the busy message's attribute; a key that
// does nothing else (~ is no key of these screens) gives the screen back
// exactly as it was, prompt and memory box included.
TEST_P(NoPrinter, TheNoticeSaysHowToGetOneUntilTheNextKey) {
    const NoticeCase& c = GetParam();
    const HeadlessRun run = run_headless(c.before + "{DUMP}" + c.key + "{DUMP}~", {"--attrs"});
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 3U) << run.out;
    EXPECT_EQ(dump_text(d[1], 23, 0, 79), notice);
    EXPECT_GOLDEN(c.golden, d[1]);
    EXPECT_EQ(d[2], d[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NoPrinter,
    ::testing::Values(NoticeCase{"LoanLeftArrow", complete_loan, "{LEFT}", "no_printer_loan.txt"},
                      NoticeCase{"DepreciationLeftArrow", complete_assets, "{LEFT}", "no_printer_depreciation.txt"},
                      NoticeCase{"FourFunctionP", "A5+3=", "P", "no_printer_four_function.txt"},
                      NoticeCase{"ScientificP", "G2", "p", "no_printer_scientific.txt"}),
    [](const ::testing::TestParamInfo<NoticeCase>& param) { return std::string(param.param.name); });

// The next key is not swallowed: it does its own work as the notice goes.
TEST(NoPrinterNotice, TheNextKeyStillDoesItsWork) {
    const HeadlessRun run = run_headless("A5P+3=");
    EXPECT_EQ(dump_text(run.out, 23, 0, 79), "");
    EXPECT_EQ(dump_text(run.out, 21, 1, 22), "=               8.");
}

// Once gone, the notice is gone: the worksheet entered again has its prompt.
TEST(NoPrinterNotice, OnceClearedItLeavesTheMessageRowToTheScreens) {
    const HeadlessRun run = run_headless(std::string(complete_loan) + "{LEFT}~{ESC}J");
    EXPECT_EQ(dump_text(run.out, 23, 0, 79), "Calculate the number, then press ENTER.");
}

// With --csv a table prints to the file, and only the tape lacks a port: P
// names the port option alone.
TEST(NoPrinterNotice, WithACsvCopyOnlyPSaysItAndNamesThePortAlone) {
    const std::string csv = temp_path("tables.csv");
    const HeadlessRun table = run_headless(std::string(complete_loan) + "{LEFT}", {"--csv", csv});
    EXPECT_EQ(dump_text(table.out, 23, 0, 79), "Calculate the number, then press ENTER.");
    EXPECT_NE(read_file(csv).find("360.,"), std::string::npos);
    const HeadlessRun p = run_headless("AP", {"--csv", csv});
    EXPECT_EQ(dump_text(p.out, 23, 0, 79), "No printer: start fincalc with --lpt1 FILE");
}

// With a port nothing changes: the table prints and the worksheet is drawn
// anew as it always was after printing, P steps to the port.
TEST(NoPrinterNotice, WithAPortTheScreensAreAsBefore) {
    const std::string port = temp_path("lpt1.txt");
    const HeadlessRun run = run_headless(std::string(complete_loan) + "{DUMP}{LEFT}", {"--attrs", "--lpt1", port});
    const std::vector<std::string> d = all_dumps(run.out);
    ASSERT_EQ(d.size(), 2U);
    EXPECT_EQ(dump_text(d[1], 23, 0, 79), "Calculate the number, then press ENTER.");
    EXPECT_GOLDEN("no_printer_port_loan_printed.txt", d[1]);
    EXPECT_NE(read_file(port).find("360."), std::string::npos);
    const HeadlessRun p = run_headless("AP", {"--lpt1", port});
    EXPECT_EQ(dump_text(p.out, 23, 0, 79), "");
    EXPECT_EQ(dump_text(p.out, 22, 16, 19), "LPT1");
}

}  // namespace
}  // namespace fincalc::test
