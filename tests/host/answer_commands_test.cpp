// The command line's answers beyond the screens: a range of a loan's
// payments, extra payments and the lender's schedule with fincalc table;
// rate conversion, dated cash flows and every IRR with fincalc solve. Their
// figures are worked cases (exact answers to the decimals shown), their
// rows are the full table's, and their mistakes get status 2.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/worksheet_command.h"
#include "support/command_run.h"
#include "support/csv.h"
#include "support/json.h"

namespace fincalc::host {
namespace {


using test::CommandRun;

// Runs table and solve commands from lists of words and checks their exit status, output and error
// text. Schedules are read back either as text, through lines_of and summary, or as CSV, where
// rows can be compared by number; the solve tests read JSON lines or the bare figure that --value
// prints. Where a range is asked for, the full table from a second run serves as the reference.
// Refusals are tables of wrong words, each with a fragment that the error text has to contain.
CommandRun command(const std::vector<std::string>& args) { return test::run_command(args); }

// The loan of the examples; an empty word stands for the default mode.
std::vector<std::string> loan(std::vector<std::string> more) {
    // 30 years of 12 payments make the 360 that the range, extra and --cents cases count on.
    std::vector<std::string> args = {"table", "loan", "amount=200000", "rate=6.5", "periods=12", "years=30"};
    for (const std::string& w : more)
        if (!w.empty()) args.push_back(w);
    return args;
}

// Blank lines inside the text are kept as empty strings, which the range test needs to find the
// end of the rows; a newline at the very end adds no line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The value after a summary line's label ("Interest paid......."), or "".
std::string summary(const std::string& text, const std::string& label) {
    // The first line that fits wins. The label has to be followed by a dot or a blank, so "Balance
    // after 12" doesn't match a line for payment 120.
    for (const std::string& line : lines_of(text))
        if (line.rfind(label, 0) == 0 && line.size() > label.size() && (line[label.size()] == '.' || line[label.size()] == ' ')) {
            // Values start after column 20, the width of a label with its dots: "Interest paid"
            // has 13 characters and 7 dots. A matching line must be at least that long, or substr
            // throws. Only the first word is taken, so remarks after the figure are dropped.
            std::istringstream words(line.substr(20));
            std::string value;
            words >> value;
            return value;
        }
    return "";
}

TEST(ScheduleRange, AYearOfTheExamplesLoanInBothModes) {
    struct Case {
        const char* mode;
        const char* interest;
        const char* principal;
        const char* balance;
    } cases[] = {
        // The classic payment is 1,264.13, a little short; the precise one the exact 1,264.136.
        {"", "12,934.18", "2,235.43", "197,764.57"},
        {"--precise", "12,934.18", "2,235.45", "197,764.55"},
    };
    for (const Case& c : cases) {
        // At 12 payments a year, year=1 and from=1 to=12 name the same rows, so both have to give
        // the same figures.
        for (const std::vector<std::string>& range : {std::vector<std::string>{"year=1"}, {"from=1", "to=12"}}) {
            std::vector<std::string> more = range;
            more.push_back(c.mode);
            const CommandRun run = command(loan(more));
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(summary(run.out, "Interest paid"), c.interest) << c.mode;
            EXPECT_EQ(summary(run.out, "Principal paid"), c.principal) << c.mode;
            EXPECT_EQ(summary(run.out, "Balance after 12"), c.balance) << c.mode;
            // The rows are the full table's, line for line: its title,
            // headings and rows 1 to 12.
            const std::vector<std::string> full = lines_of(command(loan({c.mode})).out);
            const std::vector<std::string> part = lines_of(run.out);
            ASSERT_GT(part.size(), 15u);
            for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(part[i], full[i]) << c.mode << " line " << i;
            EXPECT_EQ(part[15], "");
        }
    }
}

TEST(ScheduleRange, ACsvRangeIsTheFullTablesRowsAndItsTotals) {
    const test::CsvTables full = test::read_csv(command(loan({"--csv"})).out);
    const test::CsvTables part = test::read_csv(command(loan({"--csv", "year=3"})).out);
    ASSERT_TRUE(full.error.empty() && part.error.empty());
    ASSERT_EQ(part.tables.size(), 2u);
    const auto& rows = part.tables[0];
    ASSERT_EQ(rows.size(), 13u);  // the titles and payments 25 to 36
    EXPECT_EQ(rows[0], full.tables[0][0]);
    // Year 3 begins at payment (3 - 1) x 12 + 1 = 25. Row 0 holds the titles in both tables, so
    // row 1 here is row 25 of the full one and row 12 is row 36.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], full.tables[0][24 + i]);
    const auto& totals = part.tables[1];
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[1][0], "25");
    EXPECT_EQ(totals[1][1], "36");
}

TEST(ScheduleRange, RangesOutsideTheLoanAreRefused) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"to=361"}, "'to=361': the schedule has payments 1 to 360"},
        {{"from=350", "to=370"}, "the schedule has payments 1 to 360"},
        {{"from=13", "to=12"}, "the range ends before it begins"},
        {{"from=0"}, "'from=0': give a whole number from 1 to 65535"},
        {{"year=31"}, "'year=31': the schedule has 360 payments, 12 a year: its last year is 30"},
        {{"year=1", "to=5"}, "give year=N or from= and to=, not both"},
        {{"year=x"}, "give a whole number"},
    };
    for (const Case& c : cases) {
        const CommandRun run = command(loan(c.words));
        EXPECT_EQ(run.status, 2) << c.message;
        // A refused range prints nothing at all on the output, not even the title or the rows that
        // do exist, such as 350 to 360.
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    const CommandRun other = command({"table", "savings", "rate=6", "periods=12", "years=10", "deposit=100", "year=1"});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("go with loan and leasing"), std::string::npos) << other.err;
}

TEST(ScheduleExtra, AHundredMoreAMonthOnTheExamplesLoan) {
    // Exactly (the exact payment, the exact recurrence): 293 payments, the
    // last 815.48, 55,945.77 of interest saved.
    const CommandRun run = command(loan({"extra=100", "--precise"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // 292 payments of 1,364.136 and one of 815.48 come to about 399,143.2, and 360 of 1,264.136 to
    // about 455,089.0. Both repay the same 200,000, so the difference is the interest saved.
    EXPECT_EQ(summary(run.out, "Payments"), "293");
    EXPECT_EQ(summary(run.out, "Last payment"), "815.48");
    EXPECT_EQ(summary(run.out, "Interest saved"), "55,945.77");
    EXPECT_EQ(summary(run.out, "Balance after 293"), "0");
    // A lump with payment 12 and more from payment 13 on, in a year's range.
    const CommandRun lump = command(loan({"lump=10000", "at=12", "extra=50", "extra-from=13", "year=2"}));
    ASSERT_EQ(lump.status, 0) << lump.err;
    // Year 2 starts at payment 13, after the lump, so row 12 must not appear. The blanks around
    // the number keep the search from hitting digits inside an amount.
    EXPECT_NE(lump.out.find("    13. "), std::string::npos);
    EXPECT_EQ(lump.out.find("    12. "), std::string::npos);
}

// A lump is measured against the balance left after its own payment, 199,086.15 after the fifth,
// and a regular extra against the balance at its start, the whole 200,000. lump= and at= are
// refused without each other.
TEST(ScheduleExtra, ExtraPaymentsThatDoNotFitAreRefused) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"lump=300000", "at=5"}, "'lump=300000': more than the balance of 199,086.15 left after payment 5"},
        {{"extra=250000"}, "'extra=250000': more than the balance of 200,000. when it starts"},
        {{"extra=-5"}, "not below zero"},
        {{"extra=100", "extra-from=361"}, "'extra-from=361': the schedule has payments 1 to 360"},
        {{"lump=100"}, "give the payment it goes with (at=P)"},
        {{"at=5"}, "goes with lump=AMOUNT"},
        {{"extra=6,5"}, "decimal comma"},
        {{"--cents=down"}, "--cents rounds the payment to the nearest cent, --cents=up rounds it up"},
    };
    for (const Case& c : cases) {
        const CommandRun run = command(loan(c.words));
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(ScheduleCents, EveryRowAddsUpToTheCentAndTheBalanceEndsAtZero) {
    for (const char* rounding : {"--cents", "--cents=up"}) {
        for (const char* mode : {"", "--precise"}) {
            const test::CsvTables csv = test::read_csv(command(loan({rounding, mode, "--csv"})).out);
            ASSERT_TRUE(csv.error.empty());
            ASSERT_EQ(csv.tables.size(), 2u);
            const auto& rows = csv.tables[0];
            ASSERT_EQ(rows.size(), 361u) << rounding << mode;
            // Works in whole cents so that sums compare exactly: "1264.14" becomes 1264 x 100 + 14
            // = 126414. The text needs a point with two digits after it, no thousands commas and
            // no minus sign, since the two halves are read separately and added.
            auto cents = [](const std::string& text) {
                const std::size_t point = text.find('.');
                return std::stoll(text.substr(0, point)) * 100 + std::stoll(text.substr(point + 1));
            };
            long long cumulative = 0;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const auto& r = rows[i];  // number, beginning, payment, principal, interest, cumulative, ending
                EXPECT_EQ(cents(r[2]), cents(r[3]) + cents(r[4])) << "row " << i;
                EXPECT_EQ(cents(r[1]) - cents(r[3]), cents(r[6])) << "row " << i;
                // Summed here from the interest column, so an error in the cumulative column can't
                // hide by being carried from row to row.
                cumulative += cents(r[4]);
                EXPECT_EQ(cents(r[5]), cumulative) << "row " << i;
                if (i + 1 < rows.size()) { EXPECT_EQ(r[6], rows[i + 1][1]); }
            }
            EXPECT_EQ(rows.back()[6], "0.00");
        }
    }
    // The precise payment to the nearest cent, 1,264.14; the last one trued up.
    const CommandRun run = command(loan({"--cents", "--precise"}));
    EXPECT_NE(run.out.find("the payment 1,264.14 (to the nearest cent)"), std::string::npos);
    // 1,264.14 is slightly more than the exact 1,264.136, so the loan is paid down a little faster
    // and the last payment is 4.58 smaller than the others.
    EXPECT_EQ(summary(run.out, "Last payment"), "1,259.56");
    EXPECT_EQ(summary(run.out, "Balance after 360"), "0.00");
}

// --- fincalc solve rates, xirr, xnpv, irr ---

TEST(SolveRates, EachFormFromAnother) {
    // The forms are tied by the growth over a year. 6.5 / 12 = 0.541667 % a period, compounded 12
    // times, gives 6.697185 %; a continuous 5 % gives e^0.05 - 1 = 5.12711 %, which needs no
    // periods.
    struct Case {
        std::vector<std::string> args;
        std::string line, shown;
    } cases[] = {
        {{"nominal=6.5", "periods=12"}, "effective", "6.697185"},
        {{"nominal=6.5", "periods=12", "--precise"}, "effective", "6.697185"},
        {{"nominal=6.5", "periods=12"}, "per-period", "0.541667"},
        {{"nominal=6.5", "periods=12", "--precise"}, "continuous", "6.482459"},
        {{"effective=6.697185", "periods=12", "--precise"}, "nominal", "6.5"},
        {{"continuous=5", "--precise"}, "effective", "5.12711"},
        {{"continuous=5", "periods=4", "--precise"}, "nominal", "5.031381"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"solve", "rates"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        const CommandRun run = command(args);
        ASSERT_EQ(run.status, 0) << run.err;
            const auto json = test::JsonReader::read(run.out);
        // Stops here when the output isn't JSON, because the next line dereferences the result.
        ASSERT_TRUE(json) << run.out;
        EXPECT_EQ((*json)["lines"][c.line].text, c.shown) << c.line;
    }
    const CommandRun value = command({"solve", "rates", "nominal=6.5", "periods=12", "--value", "effective"});
    EXPECT_EQ(value.out, "6.697185\n");
}

TEST(SolveRates, MistakesAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "give one of nominal=, effective= and continuous="},
        {{"nominal=5", "effective=5", "periods=12"}, "give one of"},
        {{"nominal=6.5"}, "give the periods a year too"},
        {{"nominal=6.5", "periods=0"}, "the periods a year are above zero"},
        {{"effective=-100", "periods=1"}, "-100 % or below"},
        {{"nominal=6,5", "periods=12"}, "decimal comma"},
        {{"rate=6.5"}, "give NAME=VALUE with the names nominal, effective, continuous, periods"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"solve", "rates"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandRun run = command(args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

std::vector<std::string> rates_of(const std::vector<std::string>& args) {
    const CommandRun run = command(args);
    const auto json = test::JsonReader::read(run.out);
    std::vector<std::string> rates;
    // Output that can't be read comes back as the only element, so the failed comparison in the
    // caller shows what the command printed.
    if (!json) return {"not JSON: " + run.out};
    for (const test::Json& r : (*json)["lines"]["rates"].items) rates.push_back(r.text);
    return rates;
}

TEST(SolveXirr, DatedFlowsOneRootTwoRootsAndNone) {
    // -1,000 on 1 January 2023, 300 on 1 July (181 days), 800 a year on:
    // 11.724376 % a year, actual/365.
    const std::string three = "flows=2023-01-01:-1000 2023-07-01:300 2024-01-01:800";
    // At 11.724376 % the 300, discounted over 181/365 of a year, is worth 283.95 and the 800 over
    // a whole year 716.05, together the 1,000 paid in.
    EXPECT_EQ(rates_of({"solve", "xirr", three, "--json", "--precise"}), std::vector<std::string>{"11.724376"});
    // The screen's form of dates too, and 365 days a year apart:
    // -1000 + 2300 / x - 1320 / x^2 is zero at x = 1.1 and 1.2.
    EXPECT_EQ(rates_of({"solve", "xirr", "flows=1-1-2021:-1000 1-1-2022:2300 1-1-2023:-1320", "--json", "--precise"}),
              (std::vector<std::string>{"10", "20"}));
    // Two inflows and no outflow never sum to zero at a rate above -100 %. This is status 3, not
    // the 2 of a mistake in the words, and the output still says "none" while the error text gives
    // the reason.
    const CommandRun none = command({"solve", "xirr", "flows=2021-01-01:1000 2022-01-01:2300"});
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.out.find("none"), std::string::npos);
    EXPECT_NE(none.err.find("no rate of return above -100 % a year"), std::string::npos) << none.err;
    // The net present value at 5 % a year.
    const CommandRun npv = command({"solve", "xnpv", "rate=5", three, "--value", "npv", "--precise"});
    // 300 is worth 292.83 and 800 is worth 761.90 at 5 %, which is 54.73 more than the 1,000 paid.
    EXPECT_EQ(npv.out, "54.73\n");
    // Days count actual: 29 from 1 February to 1 March 2024, 1 across the
    // end of February 2023.
    EXPECT_EQ(command({"solve", "xnpv", "rate=10", "flows=2024-02-01:-1000 2024-03-01:1000", "--value", "npv", "--precise"}).out,
              "-7.54\n");
    // One day at 10 % a year takes 0.26 off 1,000; counting a 29 February that 2023 doesn't have
    // would make it 0.52.
    EXPECT_EQ(command({"solve", "xnpv", "rate=10", "flows=2023-02-28:-1000 2023-03-01:1000", "--value", "npv", "--precise"}).out,
              "-0.26\n");
    const CommandRun at_root = command({"solve", "xnpv", "rate=10", "flows=1-1-2021:-1000 1-1-2022:2300 1-1-2023:-1320", "--value", "npv", "--precise"});
    // 10 % is one of the two rates found above for these flows, so the value there is zero and has
    // to print as a plain 0.
    EXPECT_EQ(at_root.out, "0\n");
}

// Each of these is a mistake in the words and gets status 2, before any question of whether a rate
// exists. The messages quote or explain the date at fault, down to the length of the month.
TEST(SolveXirr, DatesOutOfOrderOrUnreadableAreRefused) {
    struct Case {
        const char* flows;
        const char* message;
    } cases[] = {
        {"flows=2023-07-01:300 2023-01-01:-1000", "'2023-01-01' comes before '2023-07-01': give the flows in order of date"},
        {"flows=2023-02-30:-1000 2023-07-01:300", "February 2023 has 28 days, not 30"},
        {"flows=tomorrow:-1000 2023-07-01:300", "not a date"},
        {"flows=2023-01-01-1000 2023-07-01:300", "write each flow as DATE:AMOUNT"},
        {"flows=2023-01-01:-1000", "give at least two flows"},
        {"flows=2023-01-01:-1,0 2023-07-01:300", "comma"},
    };
    for (const Case& c : cases) {
        const CommandRun run = command({"solve", "xirr", c.flows});
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(SolveIrr, JsonListsEveryRateOfReturnAndKeepsTheScreensValue) {
    // Roots at 33 % and 63 % a period; the screen's classic search shows
    // Overflow, and so does its line here.
    const std::vector<std::string> args = {"solve", "irr", "investment=1570.55", "flows=94.23 10076.81 -9873.91", "--json"};
    const CommandRun classic = command(args);
    const auto json = test::JsonReader::read(classic.out);
    ASSERT_TRUE(json) << classic.out;
    const auto& rates = (*json)["lines"]["rates"].items;
    ASSERT_EQ(rates.size(), 2u);
    // At 33 % the flows are worth 70.85 + 5,696.65 - 4,196.95 = 1,570.55, the investment. The
    // amounts are rounded to cents, so the roots are only close to whole numbers; they are
    // expected in rising order.
    EXPECT_NEAR(std::stod(rates[0].text), 33, 0.01);
    EXPECT_NEAR(std::stod(rates[1].text), 63, 0.01);
    std::vector<std::string> plain = args;
    // Takes off --json, which therefore has to stay the last word of args.
    plain.pop_back();
    const CommandRun screen = command(plain);
    EXPECT_NE(screen.out.find("Overflow"), std::string::npos) << screen.out;
}

}  // namespace
}  // namespace fincalc::host
