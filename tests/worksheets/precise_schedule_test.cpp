// The schedule tables in precise mode against an independent model: the
// table's recurrence worked in the tests' own fixed-point big numbers (320
// fraction bits, numeric/exact_reference.h) from the exact lines, each shown
// value the Real40 nearest it. Random loans, leases and savings (daily ones
// among them), simple interest and break-even; and the 30-year loan whose
// precise table ends with nothing owed, beside the classic one.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "calculator/calculator.h"
#include "numeric/exact_reference.h"
#include "numeric/precise_formula.h"
#include "support/fake_host.h"
#include "support/headless.h"
#include "support/worksheet_machine.h"
#include "worksheets/real40_values.h"
#include "worksheets/tvm/schedule.h"

namespace fincalc::test {
namespace {

using exact::Big;

Big fixed(const Real40& x) { return exact::from_real40(x); }

struct Rig : WorksheetMachine<FakeHost> {
    explicit Rig(NumberMode mode) {
        build();
        calculator->number_mode = mode;
    }
    const Real40& slot(int s) { return ws->variables[s]; }
};

// Every row's shown values against the model's, row by row, until the
// table ends; returns the rows compared.
int compare_rows(Rig& rig, std::uint8_t function_number, const char* what) {
    using namespace schedule_slot;
    WorksheetVariables& v = rig.ws->variables;
    const bool deposits = function_number == function::savings;
    const bool periods = function_number == function::simple_interest;
    const bool break_even = function_number == function::break_even;
    const Big a = fixed(v[0]), b = fixed(v[1]), c = fixed(v[2]);
    const Big i = exact::div(exact::div(b, fixed(text_to_number("100", 10))), c);
    Big paid = fixed(v[4]);
    if (deposits) paid = -paid;
    Big owed = deposits ? a + fixed(v[4]) : a, cumulative;
    ScheduleTable table(*rig.ws);
    table.start();
    int rows = 0;
    auto expect = [&](const Big& model, int s, const char* column) {
        const std::optional<Real40> want = exact::round_to_real40(model);
        if (want) {
            EXPECT_EQ(rig.slot(s), *want) << what << ": row " << rows << ", " << column;
        }
    };
    while (!table.ended()) {
        if (table.line_counter() == schedule_row_limit) break;
        ++rows;
        if (!break_even) {
            expect(owed, schedule_slot::balance, "beginning balance");
            if (owed.negative && !owed.is_zero()) break;  // nothing shown from here
        }
        table.next_row(false, 0);
        if (break_even) {
            // price k = B + k C / 10
            const Big step = exact::mul(fixed(text_to_number(std::to_string(rows).c_str(), 10)),
                                        exact::div(c, fixed(text_to_number("10", 10))));
            expect(exact::div(a, step), interest, "left number");
            expect(exact::div(a, exact::shifted_right(b, 1) + step), principal, "right number");
            continue;
        }
        const Big interest_k = periods ? exact::mul(a, i) : exact::mul(owed, i);
        const Big principal_k = paid - interest_k;
        owed = periods ? owed + interest_k : owed - principal_k;
        cumulative = cumulative + interest_k;
        expect(interest_k, interest, "interest");
        if (!periods) expect(principal_k, principal, "principal");
        expect(cumulative, schedule_slot::cumulative, "cumulative interest");
        expect(owed, schedule_slot::balance, "balance after it");
    }
    return rows;
}

std::string cents(std::mt19937_64& rng, double low, double high) {
    const double x = std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(rng));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

TEST(PreciseSchedule, EveryRowOfRandomTablesIsTheNearestValueOfItsRecurrence) {
    std::mt19937_64 rng(4505);
    int compared = 0;
    for (int plan = 0; plan < 40; ++plan) {
        const std::uint8_t kinds[] = {function::loan, function::leasing, function::savings, function::simple_interest,
                                      function::break_even};
        const std::uint8_t kind = kinds[plan % 5];
        const char* per_year[] = {"1", "4", "12", "52", "365"};
        const char* c = per_year[rng() % (plan < 30 ? 4 : 5)];
        const char* years = plan % 7 == 0 ? "2.5" : (std::string(c) == "365" ? "3" : "10");
        char rate[16];
        std::snprintf(rate, sizeof rate, "%.3f", std::uniform_real_distribution<double>(0.1, 20)(rng));
        const std::string amount = cents(rng, 100, 5e6), payment = cents(rng, 10, 5e4);
        Rig rig(NumberMode::precise);
        if (kind == function::break_even)
            rig.lines(kind, {amount.c_str(), cents(rng, 1, 50).c_str(), cents(rng, 60, 500).c_str()});
        else
            rig.lines(kind, {amount.c_str(), rate, c, years, payment.c_str(), "0"});
        compared += compare_rows(rig, kind, ("plan " + std::to_string(plan)).c_str());
    }
    EXPECT_GT(compared, 2000);
}

TEST(PreciseSchedule, TheThirtyYearLoanEndsWithNothingOwedOnlyInPreciseMode) {
    // 200,000 at 6.5 % for 30 years, the payment as each mode solves it
    // (classic 1,264.13, a cent short; precise 1,264.136, shown 1,264.14),
    // then the table's last page: the last row's beginning balance against
    // the principal that row repays. Precise: the same, nothing left owed.
    const std::string keys = "J200000{ENTER}6.5{ENTER}12{ENTER}30{ENTER}{RIGHT}{END}";
    auto last_row = [](const std::string& dump) {
        const std::size_t at = dump.find("   360.");
        return at == std::string::npos ? std::string() : dump.substr(at, 67);
    };
    EXPECT_EQ(last_row(run_headless(keys).out),
              "   360.       1,259.49     1,257.31             6.82     255,090.44");
    EXPECT_EQ(last_row(run_headless(keys, {"--precise"}).out),
              "   360.       1,257.33     1,257.33             6.81     255,088.98");
}

// A payment that is exactly the interest on the balance (1,000 at 12 % a
// year, monthly, over 6,000 years: the payment's 10 is the Real40 nearest
// it, and exactly 1,000 x 1 %): every row pays its interest and no
// principal, so the balance stays 1,000 and the interest adds up 10 a row,
// to the table's cut at 65,535 rows as from the first. The difference that
// the principal is cannot be told zero on balls of wide numbers, however
// wide, and their rounding drifted (from row 26,403 the balance wandered and
// the table ended at row 35,668); made from the rows' plain relation, it is
// the classic table, and quick.
TEST(PreciseSchedule, APaymentOfExactlyTheInterestRepaysNothingInEveryRow) {
    const std::string keys = "J1000{ENTER}12{ENTER}12{ENTER}6000{ENTER}{RIGHT}{END}";
    const std::string last = " 65,535       1,000.              0            10.       655,350.";
    EXPECT_NE(run_headless(keys).out.find(last), std::string::npos);
    const std::string precise = run_headless(keys, {"--precise"}).out;
    EXPECT_NE(precise.find(last), std::string::npos) << precise;
}

}  // namespace
}  // namespace fincalc::test
