// fincalc solve and table as a script's tool: status 3 and its reasons for
// each kind of answer that is no result (stdout as without them), a table
// that is not there, --value for every worksheet's solved lines in both
// modes, --cases row by row against runs of their own, the option forms and
// names in any case with their suggestions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/subcommand_args.h"
#include "host/subcommand_keys.h"
#include "host/worksheet_command.h"
#include "support/command_run.h"
#include "support/json.h"

namespace fincalc::host {
namespace {


using Answered = test::CommandRun;

// The input text is what a run given `--cases -` reads; the other tests leave it empty.
Answered run(const std::vector<std::string>& args, const std::string& input = "") { return test::run_command(args, input); }

// The first list is taken by value, so a plan shared by several runs is not changed by the options
// one of them adds. The additions go at the end, after the worksheet's name and its lines.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Each plan is run three times: as it is, with --allow-degenerate and with --json. The plain run
// gives the reason and the text to compare with, the second may change nothing but the status, and
// the third must carry the finding in its own output while still exiting 3.
TEST(Degenerate, EachKindExitsThreeWithItsReasonAndTheSameOutput) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {"a given line Overflow", {"solve", "loan", "amount=99999999999999", "rate=7", "periods=12", "years=30"},
         "fincalc solve loan: amount is Overflow: its value does not fit its field\n"},
        {"a search that ended at its bound", {"solve", "loan", "amount=200000", "periods=12", "years=30", "payment=100"},
         "fincalc solve loan: rate is Overflow: its search ended at a bound of its range without a value that fits\n"},
        {"the internal rate's search", {"solve", "irr", "investment=1000"},
         "fincalc solve irr: irr is Overflow: its search ended at a bound of its range without a rate that fits\n"},
        {"negative years", {"solve", "loan", "amount=100000", "rate=6.5", "periods=12", "years=-30"},
         "fincalc solve loan: years is -30: it must be above zero\n"},
        {"no periods per year", {"solve", "loan", "amount=100000", "rate=6.5", "periods=0", "years=30"},
         "fincalc solve loan: periods is 0: it must be above zero\n"},
        {"a life of zero", {"solve", "depreciation", "book=1000", "life=0", "salvage=100", "rate=200"},
         "fincalc solve depreciation: life is 0: it must be above zero\n"},
        {"an Overflow in a narrow field", {"solve", "npv", "investment=2", "rate=100000", "flows=1 3"},
         "fincalc solve npv: rate is Overflow: its value does not fit its field\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answered plain = run(c.args);
        EXPECT_EQ(plain.status, 3);
        // The reason is looked for inside stderr, not compared with the whole of it, so a plan may
        // give further lines there. A failure prints all of stderr.
        EXPECT_NE(plain.err.find(c.reason), std::string::npos) << plain.err;
        // Allowed, the same text and status 0; and the JSON says the same.
        const Answered allowed = run(with(c.args, {"--allow-degenerate"}));
        EXPECT_EQ(allowed.status, 0);
        // Equal output alone would also hold for two runs that print nothing, so the plain text is
        // checked below not to be empty.
        EXPECT_EQ(allowed.out, plain.out);
        EXPECT_NE(plain.out, "");
        const Answered json = run(with(c.args, {"--json"}));
        EXPECT_EQ(json.status, 3);
        const auto v = test::JsonReader::read(json.out);
        // An ASSERT, not an EXPECT: the next line dereferences the parsed value, which is not
        // there when the output is no JSON.
        ASSERT_TRUE(v.has_value()) << json.out;
        EXPECT_FALSE((*v)["diagnostics"].items.empty()) << json.out;
    }
    // An answer that is a result says nothing and exits 0.
    const Answered good = run({"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30"});
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
}

// A missing table is a refusal, status 2 with nothing on stdout, unlike the degenerate answers of
// solve, which exit 3 and still print. The refusal has to be the same for the printed table and
// for --csv, so each case is run in both forms.
TEST(Degenerate, ATableThatIsNotThereIsRefusedWithWhy) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"table", "loan", "amount=100000", "rate=7.5", "periods=0", "years=30"},
         "fincalc table loan: no table to print: the table needs payment, which the worksheet leaves without a value "
         "(periods is 0: it must be above zero)"},
        {{"table", "real-estate", "purchase-costs=30"}, "fincalc table real-estate: no table to print: the table needs "},
        {{"table", "bond", "periods=10", "coupon=5", "yield=6"}, "fincalc table: bond has no table"},
    };
    for (const auto& c : cases) {
        for (const char* csv : {"", "--csv"}) {
            std::vector<std::string> args = c.args;
            // The option is added only when there is one, so that no argument without text reaches
            // the command.
            if (*csv) args.push_back(csv);
            const Answered r = run(args);
            EXPECT_EQ(r.status, 2) << c.message;
            EXPECT_EQ(r.out, "");
            // The message may be just the start of what is said: the real-estate case ends at "the
            // table needs " and leaves open which line is named.
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
}

// One plan of each worksheet, the lines it solves asked for one by one.
const std::vector<std::vector<std::string>> kPlans = {
    {"loan", "amount=100000", "rate=7", "periods=12", "years=30"},
    {"loan", "amount=100000", "periods=12", "years=30", "payment=700"},
    {"savings", "rate=6", "periods=12", "years=10", "deposit=100"},
    {"leasing", "price=20000", "rate=9", "periods=12", "years=3", "residual=8000"},
    {"simple-interest", "amount=1000", "rate=10", "periods=12", "years=2"},
    {"break-even", "fixed=1000", "variable=5", "price=10"},
    {"percent", "of-x=25", "of-p=50"},
    {"bond", "periods=10", "coupon=5", "yield=6"},
    {"bond", "periods=10", "coupon=5", "price=90"},
    {"investment", "issue-days=100", "settlement-days=50", "coupon=5", "price=99", "maturity-days=90", "discount=5"},
    {"depreciation", "book=1000", "life=5", "salvage=100", "rate=200"},
    {"real-estate", "price=200000", "rate=7"},
    {"ira", "rate=8", "periods=12", "years=20", "deposit=100", "rate-after=6", "periods-after=12", "years-after=20"},
    {"buy-or-lease", "price=20000", "rate=9", "periods=12", "years=4", "lease-payment=400", "lease-rate=9", "lease-years=4"},
    {"irr", "investment=1000", "flows=300 400;;500"},
    {"npv", "investment=1000", "rate=10", "flows=500 500"},
    {"stats", "values=2;4;-1.5"},
    {"dates", "from=1-1-1900", "to=2027-01-04"},
    {"metric", "miles=26.2"},
};

// The --json run of a plan is the reference: it tells which lines were solved and their numbers,
// and then each of those lines is asked for with a --value run of its own. A plan added to the
// list is covered without expected numbers written by hand.
TEST(ValueOption, EverySolvedLinePlainInBothModes) {
    for (const char* mode : {"--classic", "--precise"}) {
        for (const auto& plan : kPlans) {
            SCOPED_TRACE(plan[0] + std::string(" ") + mode);
            std::vector<std::string> args = with({"solve"}, plan);
            args.push_back(mode);
            const Answered json = run(with(args, {"--json"}));
            // A plan may be degenerate in one of the modes. The rule checked here is that stderr
            // and status agree: silence goes with 0, and a word on stderr with 3.
            ASSERT_EQ(json.status, json.err.empty() ? 0 : 3) << json.err;
            const auto v = test::JsonReader::read(json.out);
            ASSERT_TRUE(v.has_value()) << json.out;
            std::vector<std::string> solved;
            // "solved" may be one string or a list of them. Both shapes are gathered into one
            // vector, so the checks below need not tell them apart.
            if ((*v)["solved"].kind == test::Json::Kind::string) solved.push_back((*v)["solved"].text);
            for (const test::Json& s : (*v)["solved"].items) solved.push_back(s.text);
            // A worksheet that solves no line (depreciation) answers with the
            // lines it shows that were not given.
            if (solved.empty())
                for (const auto& [name, number] : (*v)["lines"].members) {
                    bool given = false;
                    // A search from position 0 that must match at 0 is a test for a prefix. The
                    // "=" belongs to it: without it the ira line "rate" would also count as given
                    // by "rate-after=6".
                    for (const std::string& a : plan) given = given || a.rfind(name + "=", 0) == 0;
                    // A line whose number is null has no value to ask for, and would fail the
                    // check for a number below.
                    if (!given && !number.is_null()) solved.push_back(name);
                }
            // With no names the loop below would check nothing and the plan would pass unseen.
            ASSERT_FALSE(solved.empty()) << json.out;
            for (const std::string& name : solved) {
                const Answered value = run(with(args, {"--value", name}));
                EXPECT_EQ(value.status, json.status) << name << ": " << value.err;
                const test::Json& number = (*v)["lines"][name];
                ASSERT_EQ(number.kind, test::Json::Kind::number) << name;
                // The number is compared as the text the JSON holds, not as a double, so a
                // difference in digits or rounding between the two outputs shows.
                EXPECT_EQ(value.out, number.text + "\n") << name;
                // Plain: no separators, no trailing point.
                EXPECT_EQ(value.out.find(','), std::string::npos);
                EXPECT_EQ(value.out.find(".\n"), std::string::npos);
            }
        }
    }
    // The loan's payment into a shell variable, by name or letter, in any case.
    EXPECT_EQ(run({"solve", "loan", "amount=250000", "rate=6.5", "periods=12", "years=30", "--value", "payment"}).out, "1580.17\n");
    EXPECT_EQ(run({"solve", "loan", "amount=250000", "rate=6.5", "periods=12", "years=30", "--value=E"}).out, "1580.17\n");
    // A name that is no line is a mistake in the command, status 2. A line that exists but got no
    // value, as in the run after this one, is status 3 with an empty stdout, so a script that
    // captures it gets no text it could take for a number.
    const Answered unknown = run({"solve", "loan", "amount=250000", "rate=6.5", "periods=12", "years=30", "--value", "paymnet"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--value 'paymnet': unknown name (did you mean payment?)"), std::string::npos) << unknown.err;
    const Answered none = run({"solve", "loan", "amount=100000", "rate=6.5", "periods=0", "years=30", "--value", "payment"});
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("payment has no value"), std::string::npos) << none.err;
}

// Each row's JSON object as --cases --json writes it, without its row and status.
std::string without_row(const std::string& line) {
    // The cut is made at the comma before "worksheet", and the 2 skips that comma and its blank:
    // {"row": 2, "status": 0, "worksheet": ... becomes {"worksheet": ... A line without that
    // member comes back unchanged, so the comparison with a run of its own fails and shows it.
    const std::size_t members = line.find(", \"worksheet\"");
    return members == std::string::npos ? line : "{" + line.substr(members + 2);
}

// The test splits each CSV row itself, builds the matching NAME=VALUE arguments and runs them
// alone. Row and run must then agree in status and, unless the plan is refused, in every byte of
// the JSON object.
TEST(CasesOption, EachRowIsTheSameAsARunOfItsOwn) {
    // Rows that solve different lines, a bad row in the middle, a degenerate one.
    const std::string csv =
        "amount,rate,years,payment\n"
        "100000,7,30,\n"
        "250000,6.5,30,\n"
        "100000,,30,700\n"
        "100000,7,,700\n"
        "100000,6,5,30,\n"
        "1,2,3\n"
        "99999999999999,7,30,\n"
        "\"1,234,567.89\",7.25,15,\n";
    // What all the rows share stays on the command line; the columns of the file add the rest.
    const std::vector<std::string> base = {"solve", "loan", "periods=12"};
    for (const char* mode : {"--classic", "--precise"}) {
        SCOPED_TRACE(mode);
        const Answered cases = run(with(base, {"--cases", "-", "--json", mode}), csv);
        EXPECT_EQ(cases.status, 2);  // the worst row: the one that is no plan
        std::istringstream lines(cases.out);
        std::istringstream rows(csv);
        std::string header, row, line;
        std::getline(rows, header);
        // The header counts as row 1, so the first plan is row 2, both in the JSON and in the
        // messages on stderr.
        int number = 1;
        while (std::getline(rows, row)) {
            ++number;
            // Every row must give a line of output, also one that is refused; otherwise the rows
            // after it would be compared with the wrong lines.
            ASSERT_TRUE(static_cast<bool>(std::getline(lines, line))) << "row " << number;
            SCOPED_TRACE(row);
            const auto v = test::JsonReader::read(line);
            ASSERT_TRUE(v.has_value()) << line;
            EXPECT_EQ((*v)["row"].text, std::to_string(number));
            // The row as a run of its own.
            std::vector<std::string> own = with(base, {"--json", mode});
            // In the order of the header's columns, since the fields are matched to them by index.
            const std::vector<std::string> names = {"amount", "rate", "years", "payment"};
            std::vector<std::string> fields;
            std::string field;
            bool quoted = false;
            // A quote only switches the state and is dropped, and a comma inside quotes is kept:
            // "1,234,567.89" becomes the single field 1,234,567.89. Doubled quotes are not
            // handled, and the rows above have none.
            for (char c : row) {
                if (c == '"') quoted = !quoted;
                else if (c == ',' && !quoted) fields.push_back(field), field.clear();
                else field += c;
            }
            // No comma follows the last field, so it is added here. For the row 100000,7,30, this
            // adds the empty payment, which makes four fields.
            fields.push_back(field);
            // The row 100000,6,5,30, splits into five fields for four names. The fifth has no name
            // to be passed under, so there is no run to compare with, and only the status and the
            // message are checked.
            if (fields.size() > names.size()) {
                EXPECT_EQ((*v)["status"].text, "2");
                EXPECT_NE(cases.err.find("row " + std::to_string(number) + ": the row has"), std::string::npos);
                continue;
            }
            // The loop ends with the row's own fields, so 1,2,3 gives amount, rate and years. An
            // empty field is left out altogether, which is how a row says what to solve:
            // 100000,,30,700 gives no rate.
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (!fields[i].empty()) own.push_back(names[i] + "=" + fields[i]);
            const Answered alone = run(own);
            EXPECT_EQ((*v)["status"].text, std::to_string(alone.status));
            // For a refused plan only the status and a message that names the row are compared;
            // the row's JSON line has no answer to hold against the run's output.
            if (alone.status == 2) {
                EXPECT_NE(cases.err.find("row " + std::to_string(number) + ": "), std::string::npos) << cases.err;
                continue;
            }
            // getline took the line end off, so it is put back before the comparison.
            EXPECT_EQ(without_row(line) + "\n", alone.out);
        }
        // No output may be left once the rows are used up.
        EXPECT_FALSE(static_cast<bool>(std::getline(lines, line))) << line;
    }
    // CSV out: the header, then a row each.
    const Answered out = run(with(base, {"--cases", "-"}), "amount,rate,years\n250000,6.5,30\n");
    EXPECT_EQ(out.status, 0) << out.err;
    // The row starts with its three input cells and status 0. Then each line comes twice, as the
    // worksheet shows it and plain: "250,000." and 250000, 12. and 12, "1,580.17" and 1580.17. The
    // shown form is quoted where it holds a comma.
    EXPECT_NE(out.out.find("\r\n250000,6.5,30,0,\"250,000.\",250000,6.5,6.5,12.,12,30.,30,\"1,580.17\",1580.17,"),
              std::string::npos)
        << out.out;
    // An empty file, and one that cannot be read.
    const Answered empty = run(with(base, {"--cases", "-"}), "");
    // An empty file was read but holds no plan, status 2; a file that cannot be read is status 1.
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--cases: the file is empty"), std::string::npos);
    const Answered missing = run(with(base, {"--cases", "/nonexistent/plans.csv"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read '/nonexistent/plans.csv'"), std::string::npos) << missing.err;
    // The grid screens take rows too, a row of fewer cells after one of more:
    // each row starts from a fresh run's work, not from the cells before.
    const Answered irr = run({"solve", "irr", "--cases", "-", "--json"}, "investment,flows\n1000,300 400;;500\n1000,1100\n");
    EXPECT_EQ(irr.status, 0) << irr.err;
    std::istringstream irr_lines(irr.out);
    std::string first, second;
    std::getline(irr_lines, first);
    std::getline(irr_lines, second);
    // The first row fills more cells than the second. If any were left over, the second row's
    // answer would differ from that of the run with 1100 alone.
    EXPECT_EQ(without_row(first) + "\n", run({"solve", "irr", "investment=1000", "flows=300 400;;500", "--json"}).out);
    EXPECT_EQ(without_row(second) + "\n", run({"solve", "irr", "investment=1000", "flows=1100", "--json"}).out);
}

// The whole JSON text is compared, so neither the spelling of a name, the place of an option nor
// the way a number is written may leave a trace in the output.
TEST(OptionForms, EveryFormGivesTheSameAnswer) {
    const std::vector<std::string> canonical = {"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "--json"};
    const std::string expected = run(canonical).out;
    // Without this, forms that all fail with an empty stdout would pass as equal.
    ASSERT_NE(expected, "");
    // The forms cover options before and after the command's name, names in other cases, the
    // letter d for years, a number with separators or a plus sign, "--" before the lines, and --js
    // as a short form of --json.
    const std::vector<std::vector<std::string>> forms = {
        {"--json", "solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30"},
        {"solve", "--json", "loan", "amount=100000", "rate=7", "periods=12", "years=30"},
        {"solve", "Loan", "AMOUNT=100,000", "Rate=7", "periods=12", "d=30", "--json"},
        {"--classic", "solve", "LOAN", "--json", "--", "amount=100000", "rate=+7", "periods=12", "years=30"},
        {"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "--js"},
    };
    for (const auto& f : forms) {
        std::string trace;
        for (const std::string& a : f) trace += a + " ";
        EXPECT_EQ(run(f).out, expected) << trace;
    }
    // --solve=NAME and --solve NAME.
    EXPECT_EQ(run({"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "payment=700", "--solve=B"}).out,
              run({"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "payment=700", "--solve", "b"}).out);
}

// Each kind of name has its own message: worksheets, lines, options, units and the two dates. All
// of them are refused with status 2. The last case is a value of 100000 digits; with the 7
// characters of "amount=" that makes the 100007 in its message.
TEST(OptionForms, MisspeltNamesGetTheirSuggestion) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"solve", "lon"}, "fincalc solve: unknown worksheet 'lon' (did you mean loan?)"},
        {{"table", "savngs"}, "fincalc table: unknown worksheet 'savngs' (did you mean savings?)"},
        {{"solve", "loan", "amuont=5"}, "unknown name 'amuont' (did you mean amount?)"},
        {{"solve", "loan", "--solve", "paymnt"}, "--solve 'paymnt': unknown name (did you mean payment?)"},
        {{"solve", "loan", "--jsno"}, "fincalc solve: unknown option '--jsno' (did you mean --json?)"},
        {{"solve", "metric", "inchs=5"}, "unknown unit 'inchs' (did you mean inches?)"},
        {{"solve", "dates", "form=1-1-2000", "to=1-1-2001"}, "give from=DATE and to=DATE (did you mean from?)"},
        {{"solve", "irr", "investmnet=5"}, "unknown name 'investmnet' (did you mean investment?)"},
        {{"solve", "loan", "--precise", "--classic", "amount=1"}, "--precise and --classic go one without the other"},
        {{"solve", "loan", "amount=" + std::string(100000, '1')}, "…' (100007 characters): the value has more than 21"},
    };
    for (const auto& c : cases) {
        const Answered r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The limit matters for that long value: quoted in full it would put 100000 digits on
        // stderr.
        EXPECT_LT(r.err.size(), 600u);  // a long argument quoted short
    }
}

// The internal rate is searched again at every entry once its investment
// is there: the investment is typed after every cell, so once.
TEST(GridKeys, TheInternalRatesInvestmentIsTypedLast) {
    // The arguments are filled in by hand, so the test looks at the planned keys alone and no
    // worksheet is run.
    SubcommandArgs args;
    args.command = "solve";
    args.words = {"irr", "investment=1000", "flows=1 2 3"};
    const GridRequest r = parse_grid_command(args);
    const std::vector<DriveStep> steps = grid_steps(r);
    // Must stop the test when it fails, as back() below needs a list that is not empty.
    ASSERT_GE(steps.size(), 5u);
    // The last step: Home, Up to the Investment, its digits and ENTER.
    const std::vector<std::uint16_t>& last = steps.back().keys;
    // Home and Up, the four digits of 1000 and ENTER make seven.
    ASSERT_EQ(last.size(), 7u);
    EXPECT_EQ(last[0], 0x4700);
    EXPECT_EQ(last[1], 0x4800);
    // The low byte of a key is its character and the high byte its scan code. The mask leaves the
    // scan code out, so only the digit typed counts.
    EXPECT_EQ(last[2] & 0xFF, '1');
    EXPECT_EQ(last.back(), 0x1C0D);
    // Of the values given only 1000 has a zero in it, so the character '0' in an earlier step
    // would mean that the investment was typed too soon. Home and Up do not match, because their
    // low byte is 0 and not the character '0'. Writing i + 1 on the left keeps the last step out
    // without subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i)
        for (std::uint16_t k : steps[i].keys) EXPECT_NE(k & 0xFF, '0') << "step " << i;
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

// Text of the command line echoed in --json stays JSON: control bytes
// escaped, a byte that is no UTF-8 as U+FFFD.
TEST(JsonOutput, EchoedArgumentsStayValidJson) {
    // Tabs are taken as separators in a date, so the run succeeds and its JSON has to echo them.
    const Answered tabs = run({"solve", "dates", "from=12\t25\t86", "to=1-1-2000", "--json"});
    ASSERT_EQ(tabs.status, 0) << tabs.err;
    std::string error;
    const auto v = test::JsonReader::read(tabs.out, &error);
    ASSERT_TRUE(v.has_value()) << error << ": " << tabs.out;
    // The reader turns the escapes back into tabs, so equality shows that the argument survives
    // the way out and in again.
    EXPECT_EQ((*v)["lines"]["from"].text, "12\t25\t86");
    // The year 86 is read as 1986: 13 years to 12-25-1999 are 4745 days and 3 leap days, and 7
    // more reach 1-1-2000, 4755 in all.
    EXPECT_EQ((*v)["lines"]["actual"].text, "4755");
    // The byte E9 opens a longer UTF-8 sequence that never comes. The date before it is still read
    // and the run exits 0, so the byte reaches the output.
    const Answered latin = run({"solve", "dates", "from=1-1-2000\xe9", "to=1-1-2001", "--json"});
    ASSERT_EQ(latin.status, 0) << latin.err;
    const auto w = test::JsonReader::read(latin.out, &error);
    ASSERT_TRUE(w.has_value()) << error << ": " << latin.out;
    // The three bytes EF BF BD are U+FFFD in UTF-8; they take the place of the one bad byte, and
    // the text before it is kept.
    EXPECT_EQ((*w)["shown"]["from"].text, "1-1-2000\xef\xbf\xbd");
}

}  // namespace
}  // namespace fincalc::host
