// The real estate worksheet through the headless host: its start-up and
// clear contents, the propagation from the home sale through the purchase
// to the mortgage, the loan section's solves and prompt, the affordability
// back-solve, the bar's moves, the schedule, and a 30-year mortgage against
// a double-precision model of the same relations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/headless.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

// Slots (row slot + 1).
enum : int {
    sale, fee, sale_cost, mortgage, net, new_home, price, points, purchase_cost, cash, down, loan, rate, ppy, years,
    payment, balloon, minimum, loan_percent, insurance, taxes, total
};

BarScript estate() { return BarScript("O", price, total, {new_home}); }

// The relations of the worksheet in doubles.
struct EstateModel {
    double sale_price, fee_pct, sale_costs, old_mortgage, price_, points_pct, purchase_costs, cash_, rate_pct,
        per_year, years_, insurance_;
    double net_() const { return sale_price - sale_price * fee_pct / 100 - sale_costs - old_mortgage; }
    double down_() const { return net_() + cash_; }
    double loan_() const { return (price_ + purchase_costs - down_()) * (1 + points_pct / 100); }
    double i() const { return rate_pct / 100 / per_year; }
    double payment_() const { return loan_() * i() / (1 - std::pow(1 + i(), -per_year * years_)); }
    double taxes_() const { return price_ / 100; }
    double total_() const { return payment_() + (insurance_ + taxes_()) / per_year; }
};

// 250,000 sale at 6 % fees, a 350,000 purchase with 1.5 points, 7.25 % over
// 30 years monthly.
constexpr EstateModel kMortgage{250000, 6, 2500, 90000, 350000, 1.5, 4000, 20000, 7.25, 12, 30, 600};

std::string mortgage_keys() {
    return estate()
        .put(price, "350000")
        .put(points, "1.5")
        .put(purchase_cost, "4000")
        .put(cash, "20000")
        .put(rate, "7.25")
        .put(sale, "250000")
        .put(fee, "6")
        .put(sale_cost, "2500")
        .put(mortgage, "90000")
        .keys;
}

TEST(RealEstate, StartUpAndClearContents) {
    const HeadlessRun run = run_headless("O{DUMP}{C-C}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    struct Line {
        int slot;
        const char* at_start;
        const char* after_clear;
    } lines[] = {
        {sale, "0", "0"},        {fee, "0", "0"},          {sale_cost, "0", "0"},     {mortgage, "0", "0"},
        {net, "0", "0"},         {price, "", ""},          {points, "0", "0"},        {purchase_cost, "0", "0"},
        {cash, "0", "0"},        {down, "0", "0"},         {loan, "", ""},            {rate, "", ""},
        {ppy, "12.", "12."},     {years, "30.", ""},       {payment, "", ""},         {balloon, "0", "0"},
        {minimum, "", ""},       {loan_percent, "", ""},   {insurance, "600.", "600."}, {taxes, "", ""},
        {total, "", ""},
    };
    const std::string start = nth_dump(run.out, 0), cleared = nth_dump(run.out, 1);
    for (const Line& l : lines) {
        EXPECT_EQ(slot_text(start, l.slot), l.at_start) << "slot " << l.slot;
        EXPECT_EQ(slot_text(cleared, l.slot), l.after_clear) << "slot " << l.slot;
    }
    for (const std::string& d : {start, cleared}) {
        EXPECT_TRUE(bar_on(d, price));
        EXPECT_EQ(dump_text(d, 0, 0, 39), "CURRENT HOME:");
        EXPECT_EQ(dump_text(d, 6, 0, 39), "NEW HOME:");
        // The mortgage's label, spelt right and still 20 characters.
        EXPECT_EQ(dump_columns(d, 4, 0, 20), "   Existing Mortgage ");
        // No key boxes while only PPY, D and F of the loan section are known.
        EXPECT_EQ(dump_text(d, 10, 66, 79), "");
    }
}

TEST(RealEstate, ThirtyYearMortgageAgainstTheModel) {
    const HeadlessRun run = run_headless(mortgage_keys(), {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("real_estate_worksheet.txt", run.out);
    const EstateModel& m = kMortgage;
    EXPECT_SHOWN(run.out, net, m.net_());
    EXPECT_SHOWN(run.out, down, m.down_());
    EXPECT_SHOWN(run.out, loan, m.loan_());
    EXPECT_SHOWN(run.out, payment, m.payment_());
    EXPECT_SHOWN(run.out, minimum, m.loan_() * m.i());
    EXPECT_SHOWN(run.out, loan_percent, m.loan_() / m.price_ * 100);
    EXPECT_SHOWN(run.out, taxes, m.taxes_());
    EXPECT_SHOWN(run.out, total, m.total_());
    // The key boxes at column 66 beside the keypad.
    EXPECT_EQ(dump_text(run.out, 10, 66, 79), "│ RIGHTARROW │");
    EXPECT_EQ(dump_text(run.out, 16, 66, 79), "│ LEFT ARROW │");
}

TEST(RealEstate, NetProceedsBothWaysAndTheLoanFromThePrice) {
    // With FEE = 6, NET = 0.94 * SALE - SCOST - MORT as soon as one of them
    // is entered; entering NET gives the SALE that makes it so.
    const std::string keys = estate()
                                 .put(fee, "6")
                                 .then("{DUMP}")
                                 .put(sale, "100000")
                                 .put(fee, "6")
                                 .put(sale_cost, "1000")
                                 .put(mortgage, "40000")
                                 .then("{DUMP}")
                                 .put(net, "60000")
                                 .then("{DUMP}")
                                 .put(price, "150000")
                                 .put(points, "2")
                                 .then("{DUMP}")
                                 .keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slot_text(nth_dump(run.out, 0), net), "0");
    const std::string sold = nth_dump(run.out, 1);
    EXPECT_EQ(slot_text(sold, net), "53,000.");
    EXPECT_EQ(slot_text(sold, down), "53,000.");
    const std::string backwards = nth_dump(run.out, 2);
    EXPECT_SHOWN(backwards, sale, (60000 + 40000 + 1000) / 0.94);
    // The down payment follows the entered net proceeds as it follows the
    // computed ones: NET + CASH.
    EXPECT_EQ(slot_text(backwards, down), "60,000.");
    // The loan from the price: (PRICE + PCOST - DOWN) * 1.02.
    const std::string bought = nth_dump(run.out, 3);
    EXPECT_SHOWN(bought, loan, (150000 - 60000) * 1.02);
    EXPECT_EQ(slot_text(bought, taxes), "1,500.");  // 1 % of the price while Annual Taxes was empty
    EXPECT_SHOWN(bought, loan_percent, (150000 - 60000) * 1.02 / 150000 * 100);
    EXPECT_EQ(slot_text(bought, payment), "");  // no rate yet
}

TEST(RealEstate, EnteredLinesCarryThroughToTheLoan) {
    // 200,000 at 7 % over 30 years with 2 points.
    const double i = 0.07 / 12;
    auto payment_of = [&](double loan_amount) { return loan_amount * i / (1 - std::pow(1 + i, -360)); };

    // Net proceeds entered once the loan is known: the sale price that gives
    // them, and the down payment, the loan and its payment follow them.
    const HeadlessRun net_run =
        run_headless(estate().put(price, "200000").put(points, "2").put(rate, "7").put(net, "50000").keys);
    ASSERT_EQ(net_run.status, 0) << net_run.err;
    EXPECT_EQ(slot_text(net_run.out, sale), "50,000.");
    EXPECT_EQ(slot_text(net_run.out, down), "50,000.");
    EXPECT_EQ(slot_text(net_run.out, loan), "153,000.");
    EXPECT_SHOWN_THROUGH_POWER(net_run.out, payment, payment_of(153000));

    // A loan entered while the section cannot be solved yet (no rate): the
    // down payment and the cash that go with the price follow it.
    const HeadlessRun loan_run = run_headless(estate().put(price, "200000").put(points, "2").put(loan, "153000").keys);
    ASSERT_EQ(loan_run.status, 0) << loan_run.err;
    EXPECT_EQ(slot_text(loan_run.out, down), "50,000.");  // 200,000 - 153,000 / 1.02
    EXPECT_EQ(slot_text(loan_run.out, cash), "50,000.");  // with no net proceeds
    EXPECT_EQ(slot_text(loan_run.out, loan_percent), "76.5");
    EXPECT_EQ(slot_text(loan_run.out, payment), "");

    // The rate first, then the price completes the loan section: the key
    // boxes stand beside the keypad at once.
    const HeadlessRun boxes_run = run_headless(estate().put(rate, "7").then("{DUMP}").put(price, "200000").keys);
    ASSERT_EQ(boxes_run.status, 0) << boxes_run.err;
    EXPECT_EQ(dump_text(nth_dump(boxes_run.out, 0), 10, 66, 79), "");
    EXPECT_SHOWN_THROUGH_POWER(boxes_run.out, payment, payment_of(200000));
    EXPECT_EQ(dump_text(boxes_run.out, 10, 66, 79), "│ RIGHTARROW │");
    EXPECT_EQ(dump_text(boxes_run.out, 16, 66, 79), "│ LEFT ARROW │");
}

TEST(RealEstate, LoanSectionSolvesAndItsPrompt) {
    // A loan of 100,000 at 10 %: the payment is solved at once (PPY, D and F
    // known); then every line known: ENTER asks, C is refused.
    const std::string keys = estate()
                                 .put(loan, "100000")
                                 .put(rate, "10")
                                 .then("{DUMP}")
                                 .put(years, "30")
                                 .then("{DUMP}C{DUMP}B{DUMP}")
                                 .put(loan, "100000")
                                 .then("D{DUMP}")
                                 .put(loan, "100000")
                                 .then("{ESC}{DUMP}")
                                 .keys;
    const HeadlessRun run = run_headless(keys, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string solved = nth_dump(run.out, 0);
    EXPECT_EQ(slot_text(solved, payment), "877.57");
    EXPECT_EQ(slot_text(solved, minimum), "833.33");
    // A loan entered with no price known leaves the price empty.
    EXPECT_EQ(slot_text(solved, price), "");
    EXPECT_EQ(slot_text(solved, loan_percent), "");

    const std::string prompt = nth_dump(run.out, 1);
    EXPECT_EQ(dump_columns(prompt, 23, 0, 41), " Enter the line to recompute (A,B,D,E,F): ");
    EXPECT_EQ(cursor_line(prompt), "@screen 23 41");
    std::string labels;
    for (int c = 1; c <= 40; ++c) labels += "0B";
    EXPECT_EQ(dump_attributes(prompt, 23, 1, 40), labels);
    EXPECT_EQ(nth_dump(run.out, 2), prompt) << "C is refused";

    EXPECT_EQ(slot_text(nth_dump(run.out, 3), rate), "10.");
    EXPECT_EQ(slot_text(nth_dump(run.out, 4), years), "30.");
    const std::string escaped = nth_dump(run.out, 5);
    EXPECT_EQ(slot_text(escaped, rate), "10.");
    EXPECT_EQ(slot_text(escaped, payment), "877.57");
    EXPECT_EQ(dump_text(escaped, 23, 0, 79), "Calculate the number, then press ENTER.");
}

TEST(RealEstate, ZeroPeriodsPerYearOfferNoPrompt) {
    // The section complete, then 0 periods per year: they count as none, so
    // no line is offered for a recompute that could not be solved; the
    // payment stays known, and 12 again brings the prompt back.
    const std::string keys = estate()
                                 .put(loan, "100000")
                                 .put(rate, "10")
                                 .put(ppy, "0")
                                 .then("{DUMP}E{DUMP}")
                                 .put(ppy, "12")
                                 .keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const int k : {0, 1}) {
        const std::string d = nth_dump(run.out, k);
        EXPECT_EQ(dump_text(d, 23, 0, 79), "Calculate the number, then press ENTER.") << k;
        EXPECT_EQ(slot_text(d, payment), "877.57") << k;
        EXPECT_EQ(slot_text(d, ppy), "0") << k;
    }
    EXPECT_EQ(dump_text(run.out, 23, 0, 79), "Enter the line to recompute (A,B,D,E,F):");
}

TEST(RealEstate, AffordabilityBackSolve) {
    // 1,500 a month in all, with 600 of insurance and 2,400 of taxes a year,
    // 20,000 down, 8 % over 30 years: the payment 1,250 and the price it buys.
    const std::string keys = estate()
                                 .put(cash, "20000")
                                 .put(rate, "8")
                                 .put(taxes, "2400")
                                 .put(total, "1500")
                                 .keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const double i = 0.08 / 12, pmt = 1500 - (2400 + 600) / 12.0;
    const double loan_model = pmt * (1 - std::pow(1 + i, -360)) / i;
    EXPECT_SHOWN(run.out, payment, pmt);
    EXPECT_SHOWN_THROUGH_POWER(run.out, loan, loan_model);
    EXPECT_SHOWN_THROUGH_POWER(run.out, price, loan_model + 20000);
    EXPECT_SHOWN(run.out, total, 1500);
    EXPECT_EQ(slot_text(run.out, taxes), "2,400.");
}

TEST(RealEstate, BarSkipsTheHeadings) {
    const HeadlessRun run = run_headless("O{UP}{DUMP}{UP}{UP}{UP}{UP}{DUMP}{UP}{DUMP}{DOWN}{DUMP}{DOWN}{DUMP}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const int expected[] = {net, sale, total, sale, fee};
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(bar_on(nth_dump(run.out, k), expected[k])) << k;
    // And down from Net Proceeds onto Purchase Price.
    const HeadlessRun down_run = run_headless("O{UP}{DOWN}", {"--attrs"});
    EXPECT_TRUE(bar_on(down_run.out, price));
}

TEST(RealEstate, ArrowsWaitForTheLoanThenShowAndPrintTheSchedule) {
    const std::string lpt = temp_path("estate.prn");
    const std::string partial = estate().put(loan, "100000").then("{DUMP}{RIGHT}{LEFT}{DUMP}").keys;
    const HeadlessRun waiting = run_headless(partial, {"--attrs", "--lpt1", lpt});
    ASSERT_EQ(waiting.status, 0) << waiting.err;
    EXPECT_EQ(nth_dump(waiting.out, 1), nth_dump(waiting.out, 0)) << "the arrows do nothing while B and E are empty";
    EXPECT_EQ(read_file(lpt), "");

    const HeadlessRun table = run_headless(mortgage_keys() + "{RIGHT}", {"--attrs"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_GOLDEN("schedule_real_estate.txt", table.out);

    // Printed: the same title, all 360 payments; the bar stays where it was.
    const HeadlessRun printed = run_headless(mortgage_keys() + "{LEFT}", {"--attrs", "--lpt1", lpt});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const std::string paper = read_file(lpt);
    EXPECT_EQ(paper.substr(0, paper.find('\r')), dump_text(table.out, 0, 0, 69));
    EXPECT_NE(paper.find("   360. "), std::string::npos);
    EXPECT_TRUE(bar_on(printed.out, net));
    EXPECT_EQ(slot_text(printed.out, sale), "250,000.");
}

// The lines that are entered less often, each worked out by hand from the
// worksheet's relations (f = 1 + points / 100; every line not named is as at
// start: no points, costs, cash or sale, 12 a year, 30 years, no balloon).
TEST(RealEstate, DownPaymentMinimumPaymentLoanPercentAndTheLoanOrBalloonSolved) {
    // A loan of 100,000 at 10 % over 30 years, as the payment solution makes
    // it: the annuity factor (1 - v) / i, v = (1 + i)^-360.
    const double i = 0.10 / 12, v = std::pow(1 + i, -360), annuity = (1 - v) / i;
    struct Shown {
        int slot;
        const char* text;  // the field's text, or nullptr for the model's value
        double model = 0;
    };
    struct Case {
        const char* what;
        std::string keys;
        std::vector<Shown> shown;
    } cases[] = {
        // Total Down Payment entered: CASH = DOWN - NET; with a price, the
        // loan is PRICE + PCOST - DOWN.
        {"down payment, then a price",
         estate().put(down, "30000").put(price, "130000").keys,
         {{cash, "30,000."}, {down, "30,000."}, {loan, "100,000."}, {taxes, "1,300."}, {loan_percent, "76.92"}}},
        // Minimum payment entered at 6 %: LOAN = PPY * MINP / (RATE / 100) =
        // 100,000; no price yet, so PRICE = LOAN / f - PCOST + DOWN.
        {"minimum payment",
         estate().put(rate, "6").put(minimum, "500").keys,
         {{loan, "100,000."}, {payment, "599.55"}, {price, "100,000."}, {loan_percent, "100."}, {taxes, "1,000."},
          {total, "732.88"}}},
        // Loan % entered with a price: LOAN = LPCT / 100 * PRICE, and the
        // down payment and cash that go with it.
        {"loan percentage of a price",
         estate().put(price, "200000").put(loan_percent, "80").keys,
         {{loan, "160,000."}, {down, "40,000."}, {cash, "40,000."}, {loan_percent, "80."}, {taxes, "2,000."}}},
        // Loan % entered with a loan and no price: PRICE = LOAN / (LPCT / 100).
        {"loan percentage of a loan",
         estate().put(loan, "150000").put(loan_percent, "75").keys,
         {{price, "200,000."}, {down, "50,000."}, {cash, "50,000."}, {loan_percent, "75."}, {taxes, "2,000."}}},
        // A payment of 1,000 for the 100,000 loan, then A recomputed:
        // LOAN = PMT * (1 - v) / i, and the price follows the loan.
        {"loan amount recomputed",
         estate().put(loan, "100000").put(rate, "10").put(payment, "1000").then("A").keys,
         {{loan, nullptr, 1000 * annuity}, {price, nullptr, 1000 * annuity}, {payment, "1,000."}}},
        // A payment of 900, then F recomputed: BAL = (LOAN - PMT / i (1 - v)) / v,
        // a balance owed to the borrower at the end.
        {"balloon recomputed",
         estate().put(loan, "100000").put(rate, "10").put(payment, "900").then("F").keys,
         {{balloon, nullptr, (100000 - 900 * annuity) / v}, {payment, "900."}, {loan, "100,000."}}},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        for (const Shown& want : c.shown) {
            if (want.text != nullptr) {
                EXPECT_EQ(slot_text(run.out, want.slot), want.text) << c.what << ", slot " << want.slot;
            } else {
                EXPECT_SHOWN_THROUGH_POWER(run.out, want.slot, want.model) << c.what;
            }
        }
    }
}

TEST(RealEstate, SolutionsThatNoValueFits) {
    struct Case {
        const char* what;
        std::string keys;
        int slot;
        const char* shows;
    } cases[] = {
        // 800 a month is below the 833.33 interest: the loan is never repaid.
        {"term of a payment below the interest",
         estate().put(loan, "100000").put(rate, "10").put(years, "30").then("D").put(payment, "800").then("D").keys,
         years, "Overflow"},
        // 5,000 a month on 100,000 over a year needs far more than 100 % a year.
        {"rate above 100 %",
         estate().put(loan, "100000").put(rate, "10").put(years, "1").then("B").put(payment, "20000").then("B").keys,
         rate, "Overflow"},
        // No periods per year: nothing is solved, as in the loan worksheet.
        {"zero periods per year", estate().put(ppy, "0").put(loan, "100000").put(rate, "10").keys, payment, ""},
        // A zero rate: 360,000 over 360 payments, as in the loan worksheet.
        {"zero-rate payment", estate().put(loan, "360000").put(rate, "0").keys, payment, "1,000."},
        {"zero-rate term",
         estate().put(loan, "360000").put(rate, "0").then("{UP}{UP}").put(loan, "360000").then("D").keys, years,
         "30."},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, c.slot), c.shows) << c.what;
    }
}

}  // namespace
}  // namespace fincalc::test
