// --cases over a solver of the test's own: the rows as plans, bad rows in the
// middle said with their row numbers, the worst status, CSV and JSON lines.
#include <gtest/gtest.h>

#include <sstream>

#include "host/cases_command.h"
#include "support/json.h"

namespace fincalc::host {
namespace {

// Doubles amount=X into double=2X; refuses a value that is no number, and
// answers Overflow (status 3) for an amount of 999.
CaseAnswer doubling_one(const std::vector<std::string>& words) {
    CaseAnswer a;
    a.result.command = "solve";
    a.result.worksheet = "double";
    std::string amount;
    for (const std::string& w : words)
        if (w.rfind("amount=", 0) == 0) amount = w.substr(7);
    if (amount.empty() || amount.find_first_not_of("0123456789") != std::string::npos) {
        a.status = exit_status::bad_command_line;
        a.refusal = "'amount=" + amount + "': the value is not a number";
        return a;
    }
    const bool overflow = amount == "999";
    a.result.lines = {{"amount", true, false, amount + ".", amount, {}, false},
                      {"double", true, overflow, overflow ? "Overflow" : std::to_string(2 * std::stoi(amount)) + ".",
                       overflow ? "" : std::to_string(2 * std::stoi(amount)), {}, false}};
    a.result.solved = {"double"};
    if (overflow) a.result.diagnose_overflows();
    a.status = overflow ? exit_status::degenerate : exit_status::ok;
    return a;
}

std::vector<CaseAnswer> doubling(const std::vector<std::vector<std::string>>& plans) {
    std::vector<CaseAnswer> answers;
    for (const auto& words : plans) answers.push_back(doubling_one(words));
    return answers;
}

struct CasesOutput {
    int status;
    std::string out, err;
};

CasesOutput cases(const std::string& csv, bool json = false, bool allow = false) {
    std::istringstream in(csv);
    std::ostringstream out, err;
    CasesRun run{{"double"}, {"amount", "double"}, "fincalc solve double", json, allow};
    const int status = run_cases(in, run, doubling, out, err);
    return {status, out.str(), err.str()};
}

TEST(Cases, GoodAndBadRowsAsCsv) {
    const CasesOutput good = cases("amount,note\n1,first\n2,\"a, b\"\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
    EXPECT_EQ(good.out,
              "amount,note,status,amount.shown,amount.number,double.shown,double.number,diagnostics\r\n"
              "1,first,0,1.,1,2.,2,\r\n"
              "2,\"a, b\",0,2.,2,4.,4,\r\n");
    // A bad row in the middle: said with its row number, the others answered.
    const CasesOutput bad = cases("amount\n1\nx\n999\n3\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "fincalc solve double: row 3: 'amount=x': the value is not a number\n"
              "fincalc solve double: row 4: double is Overflow: its value does not fit its field\n");
    EXPECT_NE(bad.out.find("\r\nx,2,,,,,'amount=x': the value is not a number\r\n"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\r\n999,3,999.,999,Overflow,,double is Overflow"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\r\n3,0,3.,3,6.,6,\r\n"), std::string::npos) << bad.out;
    // Degenerate alone is 3, or 0 when allowed.
    EXPECT_EQ(cases("amount\n999\n1\n").status, 3);
    EXPECT_EQ(cases("amount\n999\n1\n", false, true).status, 0);
    // A row of more fields than the header, and a row that is no CSV.
    const CasesOutput wide = cases("amount\n1,2\n\"3\"x\n");
    EXPECT_EQ(wide.status, 2);
    EXPECT_NE(wide.err.find("row 2: the row has 2 fields, the header 1"), std::string::npos) << wide.err;
    EXPECT_NE(wide.err.find("row 3: text after a quoted field's closing quote"), std::string::npos) << wide.err;
}

TEST(Cases, EmptyFilesAndBadHeaders) {
    const CasesOutput empty = cases("");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--cases: the file is empty"), std::string::npos);
    EXPECT_EQ(empty.out, "");
    // A header alone: no plan, nothing wrong.
    EXPECT_EQ(cases("amount\n").status, 0);
    EXPECT_EQ(cases("amount,amount\n1,2\n").status, 2);
    EXPECT_NE(cases("amount,rate=5\n").err.find("row 1: 'rate=5' is no line's name"), std::string::npos);
}

TEST(Cases, JsonLinesEachReadableWithItsRow) {
    const CasesOutput run = cases("amount\n1\nx\n999\n", true);
    EXPECT_EQ(run.status, 2);
    std::istringstream lines(run.out);
    std::vector<test::Json> rows;
    for (std::string line; std::getline(lines, line);) {
        std::string error;
        const auto v = test::JsonReader::read(line, &error);
        ASSERT_TRUE(v.has_value()) << error << ": " << line;
        rows.push_back(*v);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["row"].text, "2");
    EXPECT_EQ(rows[0]["status"].text, "0");
    EXPECT_EQ(rows[0]["lines"]["double"].text, "2");
    EXPECT_EQ(rows[1]["status"].text, "2");
    EXPECT_EQ(rows[1]["error"].text, "'amount=x': the value is not a number");
    EXPECT_EQ(rows[2]["status"].text, "3");
    EXPECT_TRUE(rows[2]["lines"]["double"].is_null());
    EXPECT_EQ(rows[2]["diagnostics"].items.size(), 1u);
}

}  // namespace
}  // namespace fincalc::host
