// The buying versus leasing worksheet through the headless host: start-up
// and clear contents, the price link, both sections' solves, prompts and
// recomputes, a price solved from the lease carried into the purchase, the
// bar and the arrows, and a 36-month lease against a 60-month loan checked
// against a double-precision model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/real40.h"
#include "support/headless.h"
#include "worksheets/real40_values.h"
#include "worksheets/saved_lines.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

enum : int {
    price, purchase_heading, cash, loan, b, p1, d, e, f, minimum, lease_heading, g, h, p2, j, k
};

BarScript buy_or_lease() { return BarScript("Q", price, k, {purchase_heading, minimum, lease_heading}); }
// More keys after a script that left the bar on line.
BarScript from(int line) { return BarScript("", line, k, {purchase_heading, minimum, lease_heading}); }

// A 30,000 item with 3,000 down: a 60-month loan at 6.9 %, or a 36-month
// lease at 5 % with a residual value of 15,000.
struct Model {
    double price_ = 30000, cash_ = 3000, b_ = 6.9, p1_ = 12, d_ = 5, h_ = 5, p2_ = 12, j_ = 3, k_ = 15000;
    double loan_() const { return price_ - cash_; }
    double i1() const { return b_ / 100 / p1_; }
    double e_() const { return loan_() * i1() / (1 - std::pow(1 + i1(), -p1_ * d_)); }
    double i2() const { return h_ / 100 / p2_; }
    double u2() const { return std::pow(1 + i2(), -p2_ * j_); }
    // The end-of-period payment for the lease's terms, over 1 + i2.
    double g_() const { return (price_ - k_ * u2()) * i2() / (1 - u2()) / (1 + i2()); }
};

std::string comparison_keys() {
    // The residual value first: with it the lease's fifth line is J.
    return buy_or_lease()
        .put(k, "15000")
        .put(price, "30000")
        .put(cash, "3000")
        .put(b, "6.9")
        .put(d, "5")
        .put(h, "5")
        .put(j, "3")
        .keys;
}

TEST(BuyOrLease, StartUpAndClearContents) {
    const HeadlessRun run = run_headless("Q{DUMP}" + comparison_keys().substr(1) + "{C-C}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& dump : {nth_dump(run.out, 0), nth_dump(run.out, 1)}) {
        for (int slot = 0; slot <= k; ++slot) {
            const char* expected = slot == cash || slot == f || slot == k ? "0" : slot == p1 || slot == p2 ? "12." : "";
            EXPECT_EQ(slot_text(dump, slot), expected) << "slot " << slot;
        }
        EXPECT_TRUE(bar_on(dump, price));
        EXPECT_EQ(dump_text(dump, 0, 0, 39), "");
        EXPECT_EQ(dump_text(dump, 2, 0, 39), "PURCHASE:");
        EXPECT_EQ(dump_text(dump, 11, 0, 39), "LEASE:");
        const char* relettered[] = {"G. Payment Amount...", "H. Annual interest..", "   Periods per year.",
                                    "J. Number of years..", "K. Residual Value..."};
        for (int row = 12; row <= 16; ++row) EXPECT_EQ(dump_columns(dump, row, 0, 19), relettered[row - 12]);
    }
}

TEST(BuyOrLease, LeaseAgainstLoanAgainstTheModel) {
    const HeadlessRun run = run_headless(comparison_keys(), {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("buy_or_lease_worksheet.txt", run.out);
    const Model m;
    EXPECT_SHOWN(run.out, loan, m.loan_());
    EXPECT_SHOWN(run.out, e, m.e_());  // solved without a prompt: LOAN, P1 and F known
    EXPECT_SHOWN(run.out, minimum, m.loan_() * m.i1());
    EXPECT_SHOWN(run.out, g, m.g_());  // solved without a prompt when J was entered
}

TEST(BuyOrLease, LoanFollowsPriceAndCash) {
    const std::string keys =
        buy_or_lease().put(price, "20000").then("{DUMP}").put(cash, "5000").then("{DUMP}").put(price, "22000").keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slot_text(nth_dump(run.out, 0), loan), "20,000.");
    EXPECT_EQ(slot_text(nth_dump(run.out, 1), loan), "15,000.");
    EXPECT_EQ(slot_text(nth_dump(run.out, 2), loan), "17,000.");
}

TEST(BuyOrLease, CashOrPriceFollowsTheLoan) {
    // With the loan known and one of price and cash missing, the missing one
    // follows: cash = price - loan, or price = cash + loan, to the bytes of
    // that one Real40 operation. The cash line is always known on the
    // screen; a saved-work file can leave it empty.
    struct Case {
        const char* what;
        bool cash_empty;           // the run starts from a file whose cash line is empty
        const char* price_before;  // and with these lines (null: empty)
        const char* loan_before;
        std::string keys;
        bool price_follows;  // else the cash does
    } cases[] = {
        {"price entered, loan known, cash empty", true, nullptr, "20000", buy_or_lease().put(price, "30000").keys, false},
        {"loan solved, price known, cash empty", true, "30000", nullptr,
         buy_or_lease().put(b, "6").put(d, "5").put(e, "500").keys, false},
        {"loan solved, cash known, no price", false, nullptr, nullptr,
         buy_or_lease().put(cash, "5000").put(b, "6").put(d, "5").put(e, "500").keys, true},
        {"cash entered, loan known, no price", false, nullptr, nullptr,
         buy_or_lease().put(loan, "20000").put(cash, "5000").keys, true},
    };
    for (const Case& c : cases) {
        const std::string path = temp_path("buy-or-lease.state");
        if (c.cash_empty) {
            // The lines of a new run (cash, balloon and residual known at 0,
            // both periods per year at 12), the cash emptied.
            std::vector<SavedLine> lines(16);
            for (const int known_zero : {f, k}) lines[known_zero].known = true;
            for (const int twelve : {p1, p2}) lines[twelve] = {true, typed("12")};
            if (c.price_before != nullptr) lines[price] = {true, typed(c.price_before)};
            if (c.loan_before != nullptr) lines[loan] = {true, typed(c.loan_before)};
            // A run that changes nothing writes every item; its buy_or_lease
            // line is then replaced.
            ASSERT_EQ(run_headless("{ESC}", {"--state", path}).status, 0) << c.what;
            std::string state = read_file(path);
            const std::size_t at = state.find("\nbuy_or_lease ");
            ASSERT_NE(at, std::string::npos) << state;
            state.replace(at + 1, state.find('\n', at + 1) - at - 1, saved_lines_item("buy_or_lease", lines));
            std::ofstream(path) << state;
        }
        const std::vector<SavedLine> after = lines_after(c.keys, path, "buy_or_lease");
        std::remove(path.c_str());
        ASSERT_EQ(after.size(), 16u) << c.what;
        for (const int line : {price, cash, loan}) EXPECT_TRUE(after[line].known) << c.what << " " << line;
        Real40 expected;
        if (c.price_follows) {
            add(after[cash].value, after[loan].value, expected);
            EXPECT_EQ(after[price].value, expected) << c.what;
        } else {
            subtract(after[price].value, after[loan].value, expected);
            EXPECT_EQ(after[cash].value, expected) << c.what;
        }
        EXPECT_FALSE(expected.is_zero()) << c.what;
    }
}

TEST(BuyOrLease, MinimumPaymentFollowsTheLoan) {
    // LOAN * i1 as soon as LOAN, B and P1 are known, and again whenever the
    // loan changes while the term is still empty: a new price, a cash
    // payment, a price solved from the lease.
    const std::string keys = buy_or_lease()
                                 .put(price, "20000")
                                 .put(b, "6")
                                 .then("{DUMP}")
                                 .put(price, "30000")
                                 .then("{DUMP}")
                                 .put(cash, "6000")
                                 .keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slot_text(nth_dump(run.out, 0), minimum), "100.");
    EXPECT_EQ(slot_text(nth_dump(run.out, 1), minimum), "150.");
    EXPECT_EQ(slot_text(nth_dump(run.out, 2), minimum), "120.");
    EXPECT_EQ(slot_text(run.out, d), "");
    EXPECT_EQ(slot_text(run.out, e), "");

    const HeadlessRun lease = run_headless(buy_or_lease().put(b, "6").put(g, "500").put(h, "5").put(j, "3").keys);
    ASSERT_EQ(lease.status, 0) << lease.err;
    const double i2 = 0.05 / 12, value = 500 * (1 + i2) * (1 - std::pow(1 + i2, -36)) / i2;
    EXPECT_SHOWN(lease.out, loan, value);
    EXPECT_SHOWN(lease.out, minimum, value * 0.06 / 12);
    EXPECT_EQ(slot_text(lease.out, e), "");
}

TEST(BuyOrLease, LeaseLinesRecomputedGiveBackTheirValues) {
    // ENTER on P2 with its own value asks (G,H,J,K); each choice is solved
    // from the others with payments at the start of each period.
    const HeadlessRun base = run_headless(comparison_keys());
    ASSERT_EQ(base.status, 0) << base.err;
    for (const auto& [letter, slot] : {std::pair{'G', g}, {'H', h}, {'J', j}, {'K', k}}) {
        const HeadlessRun run = run_headless(comparison_keys() + from(k).put(p2, "12").then(std::string(1, letter)).keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_SHOWN(run.out, slot, slot_number(base.out, slot)) << letter;
    }
    // And the purchase lines from their prompt.
    for (const auto& [letter, slot] : {std::pair{'A', loan}, {'B', b}, {'D', d}, {'E', e}, {'F', f}}) {
        const HeadlessRun run = run_headless(comparison_keys() + from(k).put(p1, "12").then(std::string(1, letter)).keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_SHOWN(run.out, slot, slot_number(base.out, slot)) << letter;
    }
}

TEST(BuyOrLease, PriceSolvedFromTheLeaseReachesThePurchase) {
    // The loan's terms first (no price, so no loan yet), then a lease of 500
    // a month at 5 % for 3 years with no residual: the price is the lease's
    // present value, the loan becomes price minus cash, and its payment follows.
    const std::string keys = buy_or_lease().put(b, "6").put(d, "5").put(g, "500").put(h, "5").put(j, "3").keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const double i2 = 0.05 / 12, value = 500 * (1 + i2) * (1 - std::pow(1 + i2, -36)) / i2;
    const double i1 = 0.06 / 12, payment = value * i1 / (1 - std::pow(1 + i1, -60));
    EXPECT_SHOWN(run.out, price, value);
    EXPECT_EQ(slot_text(run.out, loan), slot_text(run.out, price));
    EXPECT_SHOWN(run.out, e, payment);
    EXPECT_SHOWN(run.out, minimum, value * i1);
}

TEST(BuyOrLease, PromptsAndTheirRefusedLetters) {
    // ENTER on P2 (its own value) asks for a lease line, I is refused; then
    // on P1 for a purchase line, C is refused; ESC both times.
    const HeadlessRun run = run_headless(comparison_keys() + from(k).put(p2, "12").then("I{DUMP}{ESC}").keys +
                                         from(j).put(p1, "12").then("C{DUMP}{ESC}").keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string lease = nth_dump(run.out, 0);
    EXPECT_EQ(dump_columns(lease, 23, 0, 39), " Enter the line to recompute (G,H,J,K): ");
    EXPECT_EQ(cursor_line(lease), "@screen 23 39");
    const std::string purchase = nth_dump(run.out, 1);
    EXPECT_EQ(dump_columns(purchase, 23, 0, 41), " Enter the line to recompute (A,B,D,E,F): ");
    EXPECT_EQ(cursor_line(purchase), "@screen 23 41");
    // ESC changed nothing.
    const HeadlessRun base = run_headless(comparison_keys());
    for (int slot = 0; slot <= k; ++slot) EXPECT_EQ(slot_text(run.out, slot), slot_text(base.out, slot)) << slot;
}

TEST(BuyOrLease, BarAndArrows) {
    const HeadlessRun run = run_headless("Q{UP}{DUMP}{DOWN}{DUMP}{DOWN}{UP}{DUMP}{UP}{UP}{UP}{UP}{UP}{UP}{DUMP}{DOWN}{DUMP}"
                                         "{RIGHT}{DUMP}{LEFT}{DUMP}",
                                         {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Up from the price to K, down to the price; down to the cash and up to
    // the price again; six ups from the price to F; down from F to G; Right
    // leaves the bar; Left draws the screen again with the bar on the price.
    const int expected[] = {k, price, price, f, g, g, price};
    for (int n = 0; n < 7; ++n) EXPECT_TRUE(bar_on(nth_dump(run.out, n), expected[n])) << n;
}

TEST(BuyOrLease, TermsThatNeverEndAndZeroRates) {
    struct Case {
        const char* what;
        std::string keys;
        int slot;
        double model;  // NaN: the text "Overflow"
    } cases[] = {
        // 100 a month on 27,000 at 6.9 % is below the 155.25 of interest.
        {"loan payment below the interest", comparison_keys() + from(k).put(e, "100").then("D").keys, d, NAN},
        // 5,000 a month for 5 years on 27,000 needs more than 100 % a year.
        {"loan rate above 100 %", comparison_keys() + from(k).put(e, "5000").then("B").keys, b, NAN},
        // A lease payment below the interest on the price and on the residual
        // value: the ratio of the logarithm is above 1, and the only term
        // that fits would be negative.
        {"lease payment below the interest", comparison_keys() + from(k).put(g, "50").then("J").keys, j, NAN},
        // Zero rates use the loan worksheet's limits.
        {"zero-rate loan payment", buy_or_lease().put(price, "6000").put(b, "0").put(d, "5").keys, e, 100},
        {"zero-rate lease payment", buy_or_lease().put(price, "6000").put(h, "0").put(j, "5").keys, g, 100},
        {"zero-rate lease price",
         buy_or_lease().put(g, "100").put(h, "0").put(j, "5").keys, price, 6000},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        expect_shown_or_overflow(run.out, c.slot, c.model, c.what);
    }
}

}  // namespace
}  // namespace fincalc::test
