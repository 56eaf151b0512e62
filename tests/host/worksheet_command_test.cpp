// fincalc solve and fincalc table: for every worksheet, what the subcommand
// prints equals, field by field, what the screen shows after the same
// values are typed on it; the tables equal the paper; the command line's
// mistakes are refused before anything runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/worksheet_lines.h"
#include "host/worksheet_command.h"
#include "support/command_run.h"
#include "support/csv.h"
#include "support/headless.h"
#include "support/json.h"
#include "support/screen_rows.h"

namespace fincalc::host {
namespace {

using test::dump_columns;
using test::dump_text;
using test::read_file;
using test::run_headless;
using test::temp_path;


using test::CommandRun;

// Takes the words after the program's name, so the first element is the subcommand, solve or
// table. The result carries the exit status and both output streams, and the tests below judge a
// run by these three.
CommandRun command(const std::vector<std::string>& args) { return test::run_command(args); }

// The "lines" and "shown" members of a --json answer, read by the tests'
// own JSON reader: name to number (or "null"), and name to text.
struct JsonLines {
    // Both maps are keyed by the line's name, and a JSON null is kept as the text "null", so an
    // absent value can be compared like any other. Numbers stay as the text written in the answer:
    // comparing digits shows a wrong decimal that a rounded double could hide.
    std::map<std::string, std::string> numbers, texts;
    // The parsed answer itself, for what the two maps do not hold: the mode, the overflow list,
    // and the cell lists of the grid worksheets.
    test::Json whole;
};
// A parse error is recorded as a failure and the maps come back empty. A caller that then looks up
// a name with at() gets an exception, which ends that test, so broken JSON cannot pass as an
// answer without lines.
JsonLines json_lines(const std::string& json) {
    JsonLines out;
    std::string error;
    const auto value = test::JsonReader::read(json, &error);
    EXPECT_TRUE(value.has_value()) << error << ": " << json;
    if (!value) return out;
    out.whole = *value;
    for (const auto& [name, v] : (*value)["lines"].members) {
        // Arrays are let through because irr, npv and stats give their cells as a list under one
        // name. The text stored for such a name is no use for comparing; the grid test reads the
        // list's items from the whole answer instead.
        EXPECT_TRUE(v.kind == test::Json::Kind::number || v.kind == test::Json::Kind::array || v.is_null())
            << name << " in " << json;
        out.numbers[name] = v.is_null() ? "null" : v.text;
    }
    for (const auto& [name, v] : (*value)["shown"].members) out.texts[name] = v.is_null() ? "null" : v.text;
    return out;
}

// The screen groups digits in threes and the JSON numbers do not, so "100,000." has to become
// "100000." before the two can be compared. The string is taken by value, and the caller's copy
// keeps its commas.
std::string without_commas(std::string s) {
    std::erase(s, ',');
    return s;
}

// A newline at the very end adds no empty line, while an empty line in the middle is kept. The
// tests rely on this when they compare the number of lines with the number of fields expected.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One problem stated twice. Both forms must give the same values, including any line recomputed at
// the end: --solve on the command line, the line's letter on the screen. A value changed in one
// has to be changed in the other, or the test compares two different problems.
struct Case {
    const char* what;
    std::vector<std::string> args;  // the worksheet, then its arguments
    std::string keys;               // the same values typed on the screen
};

// Each worksheet with values typed as a user types them; presets, recomputes
// chosen with --solve and values too wide for their fields among them.
const Case kCases[] = {
    {"loan: the payment", {"loan", "amount=100000", "rate=7", "periods=12", "years=30"},
     "J100000{ENTER}7{ENTER}12{ENTER}30{ENTER}"},
    {"loan: the years, a value with a separator", {"loan", "amount=100,000", "rate=7.5", "periods=12", "payment=700"},
     "J100000{ENTER}7.5{ENTER}12{ENTER}{DOWN}700{ENTER}"},
    {"loan: the rate, lines by letter", {"loan", "A=100000", "periods=12", "d=30", "E=700"},
     "J100000{ENTER}{DOWN}12{ENTER}30{ENTER}700{ENTER}"},
    {"loan: the rate recomputed", {"loan", "amount=100000", "rate=7", "periods=12", "years=30", "payment=700", "--solve", "B"},
     "J100000{ENTER}7{ENTER}12{ENTER}30{ENTER}700{ENTER}B"},
    {"loan: the preset balloon given", {"loan", "amount=100000", "rate=7", "periods=12", "years=30", "balloon=-10000"},
     "J100000{ENTER}7{ENTER}12{ENTER}30{ENTER}{DOWN}-10000{ENTER}E"},
    {"loan: a negative rate", {"loan", "amount=1000", "rate=-1.5", "periods=1", "years=2"},
     "J1000{ENTER}0-1.5{ENTER}1{ENTER}2{ENTER}"},
    {"loan: Overflow", {"loan", "amount=99999999999999999999", "rate=7", "periods=12", "years=30"},
     "J99999999999999999999{ENTER}7{ENTER}12{ENTER}30{ENTER}"},
    {"savings: the preset amount on deposit", {"savings", "rate=6", "periods=12", "years=10", "deposit=100"},
     "N6{ENTER}12{ENTER}10{ENTER}100{ENTER}"},
    {"savings: the deposit", {"savings", "amount=1000", "rate=6", "periods=12", "years=10", "accrued=5000"},
     "N{UP}1000{ENTER}6{ENTER}12{ENTER}10{ENTER}{DOWN}5000{ENTER}"},
    {"leasing: the payment", {"leasing", "price=20000", "rate=9", "periods=12", "years=3", "residual=8000"},
     "F20000{ENTER}9{ENTER}12{ENTER}3{ENTER}{DOWN}8000{ENTER}"},
    {"simple interest: the amount accrued", {"simple-interest", "amount=1000", "rate=10", "periods=12", "years=2"},
     "I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}"},
    {"simple interest: the rate recomputed",
     {"simple-interest", "amount=1000", "rate=10", "periods=12", "years=2", "accrued=1300", "--solve", "rate"},
     "I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}1300{ENTER}B"},
    {"break-even: the units, the leverage Overflow", {"break-even", "fixed=1000", "variable=5", "price=10"},
     "S1000{ENTER}5{ENTER}10{ENTER}"},
    {"break-even: the units recomputed",
     {"break-even", "fixed=1000", "variable=5", "price=10", "units=200", "profit=500", "--solve", "units"},
     "S1000{ENTER}5{ENTER}10{ENTER}{DOWN}500{ENTER}D"},
    {"bond: the price", {"bond", "periods=10", "coupon=5", "yield=6"}, "L10{ENTER}5{ENTER}6{ENTER}"},
    {"bond: the yield recomputed", {"bond", "periods=10", "coupon=5", "yield=6", "price=90", "--solve", "yield"},
     "L10{ENTER}5{ENTER}6{ENTER}90{ENTER}Y"},
    {"investment: both sections",
     {"investment", "issue-days=100", "settlement-days=50", "coupon=5", "price=99", "maturity-days=90", "discount=5"},
     "R100{ENTER}50{ENTER}5{ENTER}{DOWN}99{ENTER}90{ENTER}5{ENTER}"},
    {"investment: one section, the other left as it is",
     {"investment", "issue-days=100", "settlement-days=50", "coupon=5", "yield=6"}, "R100{ENTER}50{ENTER}5{ENTER}6{ENTER}"},
    {"depreciation: the crossover point", {"depreciation", "book=1000", "life=5", "salvage=100", "rate=200"},
     "M1000{ENTER}5{ENTER}100{ENTER}200{ENTER}"},
    {"depreciation: a crossover deep in a long life, a year apart in the two modes",
     {"depreciation", "book=1000", "life=3000", "salvage=100", "rate=100"}, "M1000{ENTER}3000{ENTER}100{ENTER}100{ENTER}"},
    {"depreciation: a typed value too wide for the entry's field",
     {"depreciation", "book=1234567890", "life=5", "salvage=100"}, "M1234567890{ENTER}5{ENTER}100{ENTER}"},
    {"percent: two problems", {"percent", "of-x=25", "of-p=50", "added-p=10", "added-f=200"},
     "C25{ENTER}50{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{DOWN}10{ENTER}200{ENTER}"},
    {"percent: a zero divisor", {"percent", "of-x=25", "of-y=0"}, "C25{ENTER}{DOWN}0{ENTER}"},
    {"real estate: the mortgage of a price", {"real-estate", "price=200000", "rate=7"},
     "O200000{ENTER}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}7{ENTER}"},
    {"IRA: both sections",
     {"ira", "rate=8", "periods=12", "years=20", "deposit=100", "rate-after=6", "periods-after=12", "years-after=20"},
     "P8{ENTER}12{ENTER}20{ENTER}100{ENTER}{DOWN}{DOWN}6{ENTER}12{ENTER}20{ENTER}"},
    {"IRA: a line of the first section recomputed, the other section begun after it",
     {"ira", "now=1000", "rate=6", "periods=12", "years=20", "deposit=100", "retirement=50000", "first=1000", "--solve",
      "deposit"},
     "P{UP}1000{ENTER}6{ENTER}12{ENTER}20{ENTER}100{ENTER}50000{ENTER}E1000{ENTER}"},
    {"buying versus leasing: both sections",
     {"buy-or-lease", "price=20000", "rate=9", "periods=12", "years=4", "lease-payment=400", "lease-rate=9",
      "lease-years=4"},
     "Q20000{ENTER}{DOWN}{DOWN}9{ENTER}12{ENTER}4{ENTER}{DOWN}{DOWN}400{ENTER}9{ENTER}{DOWN}4{ENTER}{ESC}"},
};

// The number modes: the classic functions, and --precise on both sides.
const std::vector<std::vector<std::string>> kModes = {{}, {"--precise"}};

// For each mode and case the answer is made three ways: as text, as JSON and on the headless
// screen. The worksheet's description tells where each line's field lies in the screen dump, and
// that field is the reference for the other two, so no expected results are written in the table
// of cases.
TEST(SolveCommand, EveryWorksheetShowsWhatItsScreenShows) {
    for (const auto& mode : kModes)
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what + std::string(mode.empty() ? "" : " (precise)"));
        // The first argument has to be a name that the program's own list knows. The description
        // found here supplies the names, rows and column limits used below, so a line added to a
        // worksheet is compared without a change to this test.
        const WorksheetDescription* sheet = find_worksheet(c.args[0]);
        ASSERT_NE(sheet, nullptr);
        std::vector<std::string> solve = {"solve"};
        solve.insert(solve.end(), c.args.begin(), c.args.end());
        solve.insert(solve.end(), mode.begin(), mode.end());
        // The text run has to come before --json is added, because the same argument list is
        // extended for the second run.
        const CommandRun text = command(solve);
        solve.push_back("--json");
        const CommandRun json = command(solve);
        // An answer that is no result (an Overflow among its lines) says so and
        // exits 3; its output is the same.
        ASSERT_EQ(text.status, text.err.empty() ? 0 : 3) << text.err;
        // The output format may not alter the exit status or the messages. A script that tests for
        // status 3 gets the same result with and without --json.
        ASSERT_EQ(json.status, text.status) << json.err;
        EXPECT_EQ(json.err, text.err);
        // The screen is run in the same mode as the command. With different modes some cases would
        // differ rightly, such as the depreciation crossover that falls a year apart.
        const auto screen = run_headless(c.keys, mode);
        const auto rows = text_lines(text.out);
        const JsonLines values = json_lines(json.out);
        EXPECT_EQ(values.whole["mode"].text, mode.empty() ? "classic" : "precise");
        // This has to stop the test when it fails, since the loop indexes the printed rows by the
        // description's line number. It also fixes that a line without a value still takes a row.
        ASSERT_EQ(rows.size(), sheet->lines.size()) << text.out;
        for (std::size_t i = 0; i < sheet->lines.size(); ++i) {
            const WorksheetLine& line = sheet->lines[i];
            SCOPED_TRACE(std::string(line.name));
            std::string shown = dump_text(screen.out, line.row, line.left_limit, line.right_end);
            // The percent panel's empty blank is a row of underscores.
            if (shown.find_first_not_of('_') == std::string::npos) shown.clear();
            // The text as shown; the number without separators, its decimals
            // those the line has, of which the field may show fewer.
            const std::string name(line.name);
            // An empty field is a JSON null here, not an empty string, and "Overflow" is given as
            // the text it is. The lookup throws if the answer leaves the line out altogether.
            EXPECT_EQ(values.texts.at(name), shown.empty() ? "null" : shown);
            const std::string number = values.numbers.at(name);
            // Both an empty field and an overflow have null for their number. A reader of the JSON
            // tells them apart by the shown text and by the overflow list, which is why that list
            // is checked further down.
            if (shown.empty() || shown == "Overflow") {
                EXPECT_EQ(number, "null");
            } else {
                // A whole number ends in a point on the screen but not in the JSON: "7." is cut to
                // "7" before the comparison. A text without a point is left uncut, so a shown "0"
                // stays "0". The number is then compared over the length of the shown digits, as
                // it may carry decimals that the field has no room for.
                std::string digits = without_commas(shown);
                if (digits.find('.') != std::string::npos) digits.erase(digits.find_last_not_of("0.") + 1);
                EXPECT_EQ(number.substr(0, digits.size()), digits) << shown;
                EXPECT_EQ(number.find(','), std::string::npos);
            }
            if (shown == "Overflow") {
                // The list holds line names, and an overflowed line has to be among them. A case
                // may have several such lines, so the list is searched rather than compared as a
                // whole.
                bool listed = false;
                for (const test::Json& o : values.whole["overflow"].items) listed = listed || o.text == name;
                EXPECT_TRUE(listed) << json.out;
            }
            const std::string& row = rows[i];
            // The label takes columns 0 to 19 of a printed row and the value starts at column 20.
            // The length is tested first because substr(20) throws on a row shorter than 20
            // characters.
            const std::string value = row.size() > 20 ? row.substr(20) : "";
            // Leading blanks are dropped here, so this compares the value's text alone; its place
            // in the row is compared further down. An empty value is handled apart because there
            // is no first non-blank to start from, and substr would throw.
            EXPECT_EQ(value.empty() ? "" : value.substr(value.find_first_not_of(' ')), shown) << row;
            // Where the screen writes the label beside its value, the labels agree.
            const bool labelled = sheet->moves == BarMoves::down;  // labels at column 0 beside their values
            // Labels are compared for the lines whose field ends at column 38 and holds something.
            // The comparison takes the full 20 columns, so the dots that fill the label out to its
            // value have to agree too.
            if (!shown.empty() && labelled && line.right_end == 38) {
                EXPECT_EQ(row.substr(0, 20), dump_columns(screen.out, line.row, 0, 19));
            }
            // And the text stands in the field's columns as on the screen.
            if (!shown.empty() && labelled) {
                // The value is compared with its leading blanks, which shows a number that is
                // right but stands in the wrong column. The last column is inclusive, hence the
                // minus one: a value of 18 characters is compared with columns 20 to 37.
                EXPECT_EQ(value, dump_columns(screen.out, line.row, 20, 20 + static_cast<int>(value.size()) - 1));
            }
        }
    }
}

// The mode reaches the worksheet: a savings plan whose accrued amount the
// precise rate factors change in its cents.
TEST(SolveCommand, ThePreciseModeIsTheRunsMode) {
    // The two answers differ by nine cents, 16469.96 against 16469.87. An option that was accepted
    // but not passed on to the calculation would give the first amount twice and fail the second
    // check.
    const std::vector<std::string> plan = {"solve", "savings", "rate=6", "periods=12", "years=10", "deposit=100", "--json"};
    std::vector<std::string> precise = plan;
    precise.push_back("--precise");
    EXPECT_NE(command(plan).out.find("\"accrued\": 16469.96"), std::string::npos) << command(plan).out;
    EXPECT_NE(command(precise).out.find("\"accrued\": 16469.87"), std::string::npos) << command(precise).out;
}

TEST(SolveCommand, JsonNamesTheSolvedLineAndTheMode) {
    // The whole answer is compared, so the order of the members, the spacing and the final newline
    // are fixed as well. The balloon appears as 0 although it was not given, since presets count
    // as values. The minimum is the first month's interest: 100000 x 0.07 / 12 = 583.33.
    const CommandRun loan = command({"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "--json"});
    EXPECT_EQ(loan.out,
              "{\"worksheet\": \"loan\", \"mode\": \"classic\", \"solved\": \"payment\", \"lines\": {\"amount\": "
              "100000, \"rate\": 7, \"periods\": 12, \"years\": 30, \"payment\": 665.3, \"balloon\": 0, \"minimum\": "
              "583.33}, \"shown\": {\"amount\": \"100,000.\", \"rate\": \"7.\", \"periods\": \"12.\", \"years\": \"30.\", "
              "\"payment\": \"665.3\", \"balloon\": \"0\", \"minimum\": \"583.33\"}, \"overflow\": [], \"diagnostics\": []}\n");
    // All the lines have values here, so --solve has to choose one. It is chosen by the letter B,
    // and the answer names it in full as "rate": letters are accepted as input, but the answer
    // gives names.
    const CommandRun recompute = command(
        {"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "payment=700", "--solve", "B", "--json"});
    EXPECT_NE(recompute.out.find("\"solved\": \"rate\""), std::string::npos) << recompute.out;
    // The values fill both sections of the worksheet, and three lines are solved in one run.
    // "solved" is then a list, while a single solved line is a plain string as in the loan above;
    // a reader of the JSON has to accept both forms.
    const CommandRun two = command({"solve", "investment", "issue-days=100", "settlement-days=50", "coupon=5",
                                    "price=99", "maturity-days=90", "discount=5", "--json"});
    EXPECT_NE(two.out.find("\"solved\": [\"yield\", \"discount-yield\", \"discount-price\"]"), std::string::npos)
        << two.out;
}

// A refused command line exits with 2, which sets it apart from the 3 of an answer with an
// overflow. Nothing may reach the standard output, so a script that reads it never takes a refusal
// for a result.
TEST(SolveCommand, MistakesAreRefusedWithTheArgumentNamed) {
    // Each message is a part of the expected error text, enough to show which argument is named
    // and why. Long lists are checked in pieces: "solve" without a worksheet stands here twice,
    // once for the beginning of its message and once for the end.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"solve", "mortgage"}, "fincalc solve: unknown worksheet 'mortgage' (one of percent, loan,"},
        {{"solve", "loan", "colour=5"}, "fincalc solve loan: unknown name 'colour' (names: amount, rate,"},
        {{"solve", "loan", "amount=12a"}, "fincalc solve: 'amount=12a': the value is not a number"},
        {{"solve", "loan", "amount=1.2.3"}, "fincalc solve: 'amount=1.2.3': the value has a second point"},
        {{"solve", "loan", "amount="}, "fincalc solve: 'amount=': the value is not a number"},
        {{"solve", "loan", "amount=1234567890123456789012"}, "'amount=1234567890123456789012': the value has more"},
        {{"solve", "loan", "amount=1", "a=2"}, "fincalc solve: 'a=2': amount is given twice (as 'amount=1')"},
        {{"solve", "loan", "amount"}, "fincalc solve: 'amount' is not NAME=VALUE"},
        {{"solve", "loan", "minimum=5"}, "'minimum=5': minimum is a result, it cannot be given"},
        {{"solve", "loan", "amount=1", "rate=2", "periods=12"},
         "fincalc solve loan: too few lines to solve anything: years, payment have no value"},
        {{"solve", "loan", "amount=1", "rate=2", "years=3"},
         "fincalc solve loan: too few lines to solve anything: periods must be given"},
        {{"solve", "loan", "amount=1", "rate=2", "periods=12", "years=3", "payment=4"},
         "every line has a value (presets count): choose the line to recompute with --solve NAME"},
        {{"solve", "loan", "amount=1", "rate=2", "periods=12", "years=3", "--solve", "amount"},
         "--solve amount: payment has no value, so it is the line solved"},
        {{"solve", "loan", "amount=1", "--solve", "periods"}, "--solve periods: periods is never recomputed"},
        {{"solve", "loan", "--solve"}, "fincalc solve: option --solve needs a value"},
        {{"solve", "loan", "--csv"}, "fincalc solve: option --csv goes with fincalc table"},
        {{"solve", "loan"}, "too few lines to solve anything: give the lines with NAME=VALUE"},
        {{"solve"}, "fincalc solve: name a worksheet (one of percent, loan,"},
        {{"solve"}, ", buy-or-lease, irr, npv, stats, dates, metric)"},
        {{"table"}, "fincalc table: name a worksheet (one of loan, savings, leasing, simple-interest, break-even, "
                    "depreciation, real-estate)"},
        {{"table", "mortgage"}, "(one of loan, savings, leasing, simple-interest, break-even, depreciation, "
                                "real-estate)"},
        {{"table", "irr", "investment=1"}, "fincalc table: irr has no table"},
        {{"solve", "percent", "of-x=1", "of-p=2", "of-y=3"}, "give all but one of of-x, of-p, of-y"},
        {{"table", "bond", "periods=10", "coupon=5", "yield=6"}, "fincalc table: bond has no table"},
        {{"table", "depreciation", "book=1000", "life=5", "salvage=0"}, "give the schedules with method=A,B,C,D"},
        {{"table", "depreciation", "book=1000", "life=5", "salvage=0", "method=a,e"},
         "'method=a,e': methods are A, B, C or D"},
        {{"table", "depreciation", "book=1000", "life=5", "salvage=0", "method=c"}, "method C, the declining balance"},
        {{"solve", "irr", "flows=1 2"}, "fincalc solve irr: too few lines to solve anything: investment must be given"},
        {{"solve", "npv", "investment=1", "rate=1", "flows=1,000 1,5"},
         "fincalc solve npv: item 2 of 'flows=1,000 1,5', '1,5': a comma here would be a decimal comma; write 1.5"},
        {{"solve", "npv", "investment=1", "rate=x"}, "fincalc solve npv: 'rate=x': the value is not a number"},
        {{"solve", "stats", "values=1", "flows=2"}, "'flows=2': the cells are given twice"},
        {{"solve", "stats", "rate=2"}, "fincalc solve stats: unknown name 'rate' (names: values (or flows))"},
        {{"solve", "dates", "from=2-30-2000", "to=1-1-2000"}, "'from=2-30-2000': February 2000 has 29 days, not 30"},
        {{"solve", "dates", "from=1-1-2000"}, "too few lines to solve anything: give from=DATE and to=DATE"},
        {{"solve", "metric", "furlongs=3"}, "fincalc solve metric: unknown unit 'furlongs' (units: inches, feet,"},
        {{"solve", "metric", "feet=3", "yards=1"}, "'yards=1': give one unit's value"},
        {{"solve", "metric", "feet=-3"}, "'feet=-3': the table takes no negative quantities"},
        // Words of the command line go into the message as text, never as control bytes.
        {{"solve", "loan", "am\x1b[2Jount=1"}, "unknown name 'am\\x1B[2Jount'"},
    };
    // The failure texts carry the expected message because the cases have no names of their own;
    // it tells which row of the table failed.
    for (const auto& c : cases) {
        const CommandRun run = command(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// The help is compared by whole lines, so the column widths count. For the loan the name column is
// 12 wide and the letter column 8. A line that is never solved, such as periods, has no letter and
// leaves that column blank.
TEST(SolveCommand, HelpListsTheNamesLettersAndPresets) {
    const CommandRun loan = command({"solve", "loan", "--help"});
    EXPECT_EQ(loan.status, 0);
    EXPECT_NE(loan.out.find("  amount      A       Loan Amount\n"), std::string::npos) << loan.out;
    EXPECT_NE(loan.out.find("  periods             Periods per year (given, never solved)\n"), std::string::npos);
    EXPECT_NE(loan.out.find("  balloon     F       Balloon payment (preset: 0)\n"), std::string::npos);
    // The list of lines to recompute leaves out periods, which is always given, and minimum, which
    // is always a result. The line break inside the list is part of the expected text.
    EXPECT_NE(loan.out.find("recompute: amount, rate, years,\npayment, balloon."), std::string::npos);
    // A name longer than the column widens it: every name is shown whole.
    const CommandRun ira = command({"solve", "ira", "--help"});
    // "periods-after" has 13 characters, so the name column grows from 12 to 14 and at least one
    // blank still follows the longest name. The heading has to move with it.
    EXPECT_NE(ira.out.find("  name          letter  line\n"), std::string::npos) << ira.out;
    EXPECT_NE(ira.out.find("  periods-after         Periods per year (given, never solved)\n"), std::string::npos)
        << ira.out;
    const CommandRun all = command({"solve", "--help"});
    EXPECT_NE(all.out.find("worksheets: percent, loan, savings"), std::string::npos) << all.out;
    // Every screen's help is there and fits a terminal of 80 columns.
    for (const char* sheet : {"loan", "savings", "leasing", "simple-interest", "break-even", "percent", "bond",
                              "investment", "depreciation", "real-estate", "ira", "buy-or-lease", "irr", "npv",
                              "stats", "dates", "metric"}) {
        // Both subcommands are asked for help on each worksheet, though not all of them have a
        // table. A worksheet added to the program has to be added to this list by hand to be
        // covered.
        for (const char* command_name : {"solve", "table"}) {
            const CommandRun help = command({command_name, sheet, "--help"});
            // A refusal is accepted for table and passed over; for solve it is a failure. Which
            // worksheets have tables is therefore not settled here but by the messages in the
            // mistakes test.
            if (help.status != 0 && std::string(command_name) == "table") continue;  // no table
            EXPECT_EQ(help.status, 0) << command_name << " " << sheet << ": " << help.err;
            EXPECT_NE(help.out, "") << command_name << " " << sheet;
            std::istringstream lines(help.out);
            // The width is counted in bytes, which equals columns as long as the help is plain
            // ASCII.
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(line.size(), 80u) << command_name << " " << sheet << ": " << line;
        }
    }
}

// Three forms of one schedule are tied together: the command's text equals what the screen sends
// to the printer, and the command's CSV equals the rows read back from that text. A wrong figure
// in one form alone breaks one of the two links.
TEST(TableCommand, TheLoanScheduleAsTheLeftArrowPrintsItAndAsCsv) {
    for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.empty() ? "classic" : "precise");
    std::vector<std::string> loan = {"table", "loan", "amount=100000", "rate=7", "periods=12", "years=30"};
    loan.insert(loan.end(), mode.begin(), mode.end());
    const CommandRun text = command(loan);
    ASSERT_EQ(text.status, 0) << text.err;
    // The printer's bytes of the same table, printed from the screen.
    const std::string paper = temp_path("table-loan.prn");
    // The port's file receives the printed table, and the mode is added here as well so that both
    // schedules are calculated alike.
    std::vector<std::string> port = {"--lpt1", paper, "--port-raw"};
    port.insert(port.end(), mode.begin(), mode.end());
    run_headless("J100000{ENTER}7{ENTER}12{ENTER}30{ENTER}{LEFT}", port);
    std::string bytes = read_file(paper);
    // The carriage returns are taken out because the command ends its lines with a newline alone.
    // Everything else, spacing and page layout included, has to be equal byte for byte.
    std::erase(bytes, '\r');
    EXPECT_EQ(text.out, bytes);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "Borrow $  100,000.   at  7.   % for 30.  years, payment is     665.3");

    // A copy is extended with --csv, so the arguments of the text run stay as they were.
    std::vector<std::string> csv_args = loan;
    csv_args.push_back("--csv");
    const CommandRun csv = command(csv_args);
    ASSERT_EQ(csv.status, 0) << csv.err;
    const test::CsvTables tables = test::read_csv(csv.out);
    ASSERT_EQ(tables.error, "");
    ASSERT_EQ(tables.tables.size(), 1u);
    const auto& rows = tables.tables[0];
    const auto printed = test::printed_rows(text.out);
    // 30 years of 12 payments make 360 rows, and the CSV has one more for its titles. The paper's
    // reader gives the rows without titles, hence the shift by one in the loop.
    ASSERT_EQ(rows.size(), 361u);
    ASSERT_EQ(printed.size(), 360u);
    for (std::size_t r = 0; r < printed.size(); ++r) EXPECT_EQ(rows[r + 1], printed[r]) << r;
    // The file has to go before the next mode runs: a later run on the same port file adds to it,
    // and the second comparison would then meet both schedules.
    std::filesystem::remove(paper);
    }
}

// Record 0 of a CSV table is its titles, so index 1 is the first year and index 5 the fifth. The
// tables come in the order the methods were named: b first, then c.
TEST(TableCommand, DepreciationPrintsEachMethodChosenAndBreakEvenItsTable) {
    const CommandRun methods =
        command({"table", "depreciation", "book=1000", "life=5", "salvage=100", "rate=200", "method=b,c", "--csv"});
    ASSERT_EQ(methods.status, 0) << methods.err;
    const test::CsvTables tables = test::read_csv(methods.out);
    ASSERT_EQ(tables.tables.size(), 2u) << methods.out;
    // The depreciable value is 1000 - 100 = 900. The first year takes 5/15 of it, 300, which
    // leaves 600 to depreciate and a book value of 700.
    EXPECT_EQ(tables.tables[0][1], (test::CsvRecord{"1.", "300.", "300.", "600.", "700."}));
    // At 200 % over 5 years each year takes 40 % of the book value: 400, 240, 144, 86.40 and
    // 51.84, together 922.24. That is more than the 900 to be depreciated, so the remaining
    // depreciable value is -22.24, while the book value is 77.76. The negative figure is expected
    // here.
    EXPECT_EQ(tables.tables[1][5], (test::CsvRecord{"5.", "51.84", "922.24", "-22.24", "77.76"}));
    // Printed as on paper, the golden file's two schedules.
    const CommandRun paper = command({"table", "depreciation", "book=1000", "life=5", "salvage=100", "rate=200",
                                      "method=b,c"});
    std::string golden = read_file(std::string(FINCALC_GOLDEN_DIR) + "/depreciation_two_methods.prn");
    std::erase(golden, '\r');
    EXPECT_EQ(paper.out, golden);

    const CommandRun break_even = command({"table", "break-even", "fixed=1000", "variable=5", "price=10", "--csv"});
    const test::CsvTables be = test::read_csv(break_even.out);
    ASSERT_EQ(be.tables.size(), 1u);
    // The prices 6 to 100 give 95 rows, besides the titles. At a price of 6 and a variable cost of
    // 5 each unit brings in 1, so 1000 units cover the fixed 1000.
    EXPECT_EQ(be.tables[0].size(), 1u + 95);
    EXPECT_EQ(be.tables[0][1], (test::CsvRecord{"6.", "1000.", "6.", "285.71"}));
}

// The grid screens as they show their stored values: the worksheet left and
// entered again (the list stays), which draws every cell and the results.
TEST(SolveCommand, TheGridScreensShowWhatTheirScreensShow) {
    // A name of the form cellN means the Nth item of the JSON's list, counted from 1; other names
    // are looked up among the lines. Both column limits are inclusive.
    struct Field {
        std::string name;
        int row, from, to;  // where the screen shows it
    };
    // The keys end by leaving the worksheet and opening it again, without which the dump might not
    // show the stored values. Fields are listed where the screen has something to show: an empty
    // one reads as "" in the dump but as "null" in the JSON, so it would not compare equal.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string keys;
        std::vector<Field> fields;  // cells as cell1, cell2, ...
    } cases[] = {
        {"irr", {"irr", "investment=1000", "flows=1100"}, "H1000{ENTER}1100{ENTER}{ESC}H",
         {{"investment", 23, 12, 23}, {"cell1", 1, 3, 18}, {"irr", 23, 50, 54}}},
        {"irr, an absent first cell", {"irr", "investment=1000", "flows=;1100"}, "H1000{ENTER}{DOWN}1100{ENTER}{ESC}H",
         {{"investment", 23, 12, 23}, {"cell2", 2, 3, 18}, {"irr", 23, 50, 54}}},
        {"irr, no rate in the range", {"irr", "investment=1000"}, "H1000{ENTER}{ESC}H",
         {{"investment", 23, 12, 23}, {"irr", 23, 49, 58}}},
        {"npv", {"npv", "investment=1000", "rate=10", "flows=500 500;;-200"},
         "K1000{ENTER}10{ENTER}{HOME}500{ENTER}500{ENTER}{DOWN}-200{ENTER}{ESC}K",
         {{"investment", 23, 12, 23}, {"rate", 23, 40, 44}, {"cell1", 1, 3, 18}, {"cell4", 4, 3, 18},
          {"npv", 23, 67, 78}}},
        {"npv, a second column", {"npv", "investment=100", "rate=1", "flows=" + std::string(
                                      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24")},
         "K100{ENTER}1{ENTER}{HOME}1{ENTER}2{ENTER}3{ENTER}4{ENTER}5{ENTER}6{ENTER}7{ENTER}8{ENTER}9{ENTER}"
         "10{ENTER}11{ENTER}12{ENTER}13{ENTER}14{ENTER}15{ENTER}16{ENTER}17{ENTER}18{ENTER}19{ENTER}20{ENTER}"
         "21{ENTER}22{ENTER}{PGUP}{RIGHT}23{ENTER}24{ENTER}{ESC}K",
         {{"cell22", 22, 3, 18}, {"cell23", 1, 23, 38}, {"cell24", 2, 23, 38}, {"npv", 23, 67, 78}}},
        {"stats", {"stats", "values=2;4;-1.5"}, "E2{ENTER}4{ENTER}-1.5{ENTER}{ESC}E",
         {{"cell1", 1, 3, 18}, {"cell3", 3, 3, 18}, {"mean", 23, 5, 16}, {"st-err", 23, 49, 60}}},
    };
    for (const auto& mode : kModes)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + std::string(mode.empty() ? "" : " (precise)"));
        std::vector<std::string> args = {"solve"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), mode.begin(), mode.end());
        args.push_back("--json");
        const CommandRun json = command(args);
        // A case may end with 3, as when no rate is found and the field shows "Overflow". What is
        // fixed is that the status and the message go together: no message with 0, a message with
        // 3.
        ASSERT_EQ(json.status, json.err.empty() ? 0 : 3) << json.err;
        const auto screen = run_headless(c.keys, mode);
        // The cells are the JSON's list, in order: numbers, and texts as shown.
        const JsonLines values = json_lines(json.out);
        // The list has its own name in each kind of worksheet: stats calls its cells values, irr
        // and npv call them flows.
        const char* list = c.args[0] == "stats" ? "values" : "flows";
        const auto& numbers = values.whole["lines"][list].items;
        const auto& texts = values.whole["shown"][list].items;
        // Numbers and texts are two parallel lists, and one index is used for both below. An
        // absent cell has to keep its place in each as a null, or the cells after it would shift:
        // in "500 500;;-200" the -200 is the fourth.
        ASSERT_EQ(numbers.size(), texts.size()) << json.out;
        for (const Field& f : c.fields) {
            SCOPED_TRACE(f.name);
            const std::string shown = dump_text(screen.out, f.row, f.from, f.to);
            std::string number, text;
            if (f.name.rfind("cell", 0) == 0) {
                // "cell23" becomes index 22. On the screen the first column holds 22 cells, so
                // this one stands at the top of the second column, from screen column 23 on.
                const std::size_t k = std::stoul(f.name.substr(4)) - 1;
                ASSERT_LT(k, numbers.size());
                number = numbers[k].is_null() ? "null" : numbers[k].text;
                text = texts[k].is_null() ? "null" : texts[k].text;
            } else {
                number = values.numbers.at(f.name);
                text = values.texts.at(f.name);
            }
            // The rate's "%" stands right of its field; an "Overflow" reaches over it.
            EXPECT_EQ(text, shown);
            // The screen's field is the reference again: where it shows "Overflow" the answer has
            // to have a null number, while the shown text has already been compared as it stands.
            if (shown == "Overflow") {
                EXPECT_EQ(number, "null");
            } else {
                std::string digits = without_commas(shown);
                if (digits.find('.') != std::string::npos) digits.erase(digits.find_last_not_of("0.") + 1);
                EXPECT_EQ(number.substr(0, digits.size()), digits) << shown;
            }
        }
    }
}

// These two worksheets are checked by their printed lines against the screen's rows, without the
// line descriptions used for the others.
TEST(SolveCommand, DatesAndMetricShowWhatTheirScreensShow) {
    const CommandRun dates = command({"solve", "dates", "from=1-1-1900", "to=1-1-1987"});
    ASSERT_EQ(dates.status, 0) << dates.err;
    const auto date_screen = run_headless("D1-1-1900{ENTER}1-1-1987{ENTER}");
    const auto rows = text_lines(dates.out);
    // The two results are the last of the four lines. The test has to stop if there are fewer,
    // since they are read by index.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], dump_text(date_screen.out, 16, 5, 79));
    EXPECT_EQ(rows[3], dump_text(date_screen.out, 18, 5, 79));
    // The later date first: the screen orders them.
    EXPECT_EQ(text_lines(command({"solve", "dates", "from=2-29-2000", "to=3-1-1999"}).out)[2],
              dump_text(run_headless("D2-29-2000{ENTER}3-1-1999{ENTER}").out, 16, 5, 79));

    // The position gives where the block of units for that quantity stands on the screen: its
    // first row, its left column and how many units it has. The keys move the bar to the unit
    // before the value is typed, so they depend on the order of the units on the screen.
    const struct {
        std::string argument, keys;
        int first_row, column, units;
    } metric[] = {
        {"yards=1", "B{DOWN}{DOWN}1{ENTER}", 1, 0, 7},
        {"kilograms=2.5", "B{RIGHT}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}2.5{ENTER}",
         10, 40, 7},
    };
    for (const auto& m : metric) {
        SCOPED_TRACE(m.argument);
        const CommandRun run = command({"solve", "metric", m.argument});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto screen = run_headless(m.keys);
        const auto lines = text_lines(run.out);
        // One line comes before the units, so unit u is found at u + 1 in the answer.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(m.units) + 1) << run.out;
        for (int u = 0; u < m.units; ++u) {
            // A block is 40 columns wide, half of the screen's 80. The dump fills the row with
            // blanks and the command's lines end with their text, so the trailing blanks are cut
            // before the comparison; blanks inside the row still count.
            std::string shown = dump_columns(screen.out, m.first_row + u, m.column, m.column + 39);
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(lines[static_cast<std::size_t>(u) + 1], shown);
        }
    }
    const CommandRun json = command({"solve", "metric", "yards=1", "--json"});
    EXPECT_NE(json.out.find("\"group\": \"Distance\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"inches\": 36,"), std::string::npos) << json.out;
}

// The subcommands through the program itself: the exit status and the
// streams of a process.
TEST(SolveCommand, AProcessPrintsItsAnswerAndExitStatus) {
    const std::string out = temp_path("solve.out"), err = temp_path("solve.err");
    // The arguments pass through the shell without quoting, so they must not contain characters
    // the shell treats specially. Each call empties both files before it writes, and what is read
    // afterwards belongs to the last run. A shell that did not exit normally gives -1, which
    // equals none of the expected statuses.
    auto run = [&](const std::string& args) {
        const std::string line = std::string(FINCALC_BINARY) + " " + args + " >" + out + " 2>" + err;
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("solve loan amount=100000 rate=7 periods=12 years=30"), 0);
    EXPECT_NE(read_file(out).find("E. Payment Amount...             665.3\n"), std::string::npos) << read_file(out);
    // The periods are missing here too, but the value that is not a number is what gets reported:
    // values are read before the worksheet is checked for missing lines. The empty output that
    // follows also shows that nothing of the answer before it remained.
    EXPECT_EQ(run("solve loan amount=100000 rate=7 years=x"), 2);
    EXPECT_EQ(read_file(out), "");
    EXPECT_EQ(read_file(err), "fincalc solve: 'years=x': the value is not a number\n");
    std::filesystem::remove(out);
    std::filesystem::remove(err);
}

}  // namespace
}  // namespace fincalc::host
