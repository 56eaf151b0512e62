// The simple interest, loan, savings and leasing worksheets through the
// headless host: worked results, the recompute prompt, the ends of the
// solver, and values kept across visits.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

constexpr const char* kLoan = "J100000{ENTER}10{ENTER}12{ENTER}30{ENTER}";

TEST(TvmScreens, LoanPaymentMinimumPaymentAndKeyBoxes) {
    const HeadlessRun run = run_headless(kLoan, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("worksheet_loan.txt", run.out);
    EXPECT_EQ(slot_text(run.out, 4), "877.57");
    EXPECT_EQ(dump_text(run.out, 7, 0, 39), "Minimum payment..             833.33");
    // The bar has moved on to line E, the line just solved.
    EXPECT_EQ(dump_attributes(run.out, 5, 20, 21), "6F6F");
}

TEST(TvmScreens, WorkedResults) {
    struct Case {
        const char* what;
        std::string keys;
        int line;
        const char* shows;
    } cases[] = {
        {"60-period loan, a product of factors", "J10000{ENTER}12{ENTER}12{ENTER}5{ENTER}", 4, "222.44"},
        {"lease with a residual value", "F20000{ENTER}9{ENTER}12{ENTER}4{ENTER}{DOWN}8000{ENTER}", 4, "355.95"},
        {"savings from its preset amount", "N6{ENTER}12{ENTER}10{ENTER}100{ENTER}", 5, "16,469.96"},
        {"simple interest", "I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}", 4, "1,200."},
        {"simple interest's effective rate", "I1000{ENTER}10{ENTER}12{ENTER}2{ENTER}", 5, "10.47"},
        {"effective rate of 0 % with 365 periods: 1^365", "I{DOWN}0{ENTER}365{ENTER}", 5, "0"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, c.line), c.shows) << c.what;
    }
}

TEST(TvmScreens, LoanRecomputesGiveBackRateAndYears) {
    // With every line known, ENTER on line A asks for the line to recompute.
    // The bar stands on E after the payment is solved, and moves on to B
    // after each recompute from line A.
    const std::string keys = std::string(kLoan) + "{DOWN}{DOWN}100000{ENTER}{DUMP}" + "CG{DUMP}" + "B{DUMP}" +
                             "{UP}100000{ENTER}d{DUMP}" + "{UP}100000{ENTER}{ESC}";
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prompt = nth_dump(run.out, 0);
    EXPECT_GOLDEN("worksheet_loan_prompt.txt", prompt);
    EXPECT_EQ(dump_columns(prompt, 23, 0, 41), " Enter the line to recompute (A,B,D,E,F): ");
    EXPECT_EQ(cursor_line(prompt), "@screen 23 41");
    // C (periods per year, never solved) and G are refused: the prompt waits.
    EXPECT_EQ(nth_dump(run.out, 1), prompt);

    const std::string rate = nth_dump(run.out, 2);
    EXPECT_EQ(slot_text(rate, 1), "10.");
    EXPECT_EQ(dump_text(rate, 23, 0, 79), "Calculate the number, then press ENTER.");
    EXPECT_EQ(cursor_line(rate), "@screen 25 0");

    const std::string years = nth_dump(run.out, 3);
    EXPECT_EQ(slot_text(years, 3), "30.");

    // ESC at the prompt recomputes nothing: every line stays.
    const std::string after_escape = nth_dump(run.out, 4);
    EXPECT_EQ(slot_text(after_escape, 1), "10.");
    EXPECT_EQ(slot_text(after_escape, 3), "30.");
    EXPECT_EQ(slot_text(after_escape, 4), "877.57");
    EXPECT_EQ(dump_text(after_escape, 23, 0, 79), "Calculate the number, then press ENTER.");
}

TEST(TvmScreens, SimpleInterestEffectiveRateAndPrompt) {
    // The effective rate shows as soon as B and the periods per year are known.
    const std::string keys = "I{DOWN}10{ENTER}12{ENTER}{DUMP}{UP}{UP}{UP}1000{ENTER}{DOWN}{DOWN}2{ENTER}{DUMP}" +
                             std::string("{DOWN}1000{ENTER}{DUMP}CE{DUMP}");
    const HeadlessRun run = run_headless(keys, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string early = nth_dump(run.out, 0);
    EXPECT_EQ(slot_text(early, 0), "");
    EXPECT_EQ(slot_text(early, 5), "10.47");

    const std::string complete = nth_dump(run.out, 1);
    EXPECT_GOLDEN("worksheet_simple_interest.txt", complete);
    EXPECT_EQ(slot_text(complete, 4), "1,200.");

    // Its prompt offers A, B, D and F; C is refused; E is taken for F.
    const std::string prompt = nth_dump(run.out, 2);
    EXPECT_EQ(dump_columns(prompt, 23, 0, 39), " Enter the line to recompute (A,B,D,F): ");
    EXPECT_EQ(cursor_line(prompt), "@screen 23 39");
    const std::string recomputed = nth_dump(run.out, 3);
    EXPECT_EQ(slot_text(recomputed, 4), "1,200.");
    EXPECT_EQ(dump_text(recomputed, 23, 0, 79), "Calculate the number, then press ENTER.");
}

TEST(TvmScreens, SavingsAndLeasingLayouts) {
    const HeadlessRun savings = run_headless("N6{ENTER}12{ENTER}10{ENTER}100{ENTER}");
    ASSERT_EQ(savings.status, 0) << savings.err;
    EXPECT_GOLDEN("worksheet_savings.txt", savings.out);

    const HeadlessRun leasing = run_headless("F20000{ENTER}9{ENTER}12{ENTER}4{ENTER}{DOWN}8000{ENTER}");
    ASSERT_EQ(leasing.status, 0) << leasing.err;
    EXPECT_GOLDEN("worksheet_leasing.txt", leasing.out);
}

TEST(TvmScreens, SolutionsThatNoValueFits) {
    struct Case {
        const char* what;
        const char* keys;
        int line;
        const char* shows;
    } cases[] = {
        // 800 a month is below the 833.33 interest: the loan is never repaid.
        {"payment below one period's interest", "J100000{ENTER}10{ENTER}12{ENTER}{DOWN}800{ENTER}", 3, "Overflow"},
        // 200 a month on 1000 for a year needs more than 100 % a year.
        {"rate above 100 %", "J1000{ENTER}{DOWN}12{ENTER}1{ENTER}200{ENTER}", 1, "Overflow"},
        // Found by the search although one bound hardly moves.
        {"rate of 99 %", "J1000{ENTER}99{ENTER}12{ENTER}1{ENTER}{DOWN}{DOWN}1000{ENTER}B", 1, "99."},
        // Payments adding up exactly to the loan: the rate is 0, tried before
        // any midpoint.
        {"rate of 0", "J12000{ENTER}{DOWN}12{ENTER}1{ENTER}1000{ENTER}", 1, "0"},
        // A zero rate uses the limits: 36000 over 360 payments.
        {"zero-rate payment", "J36000{ENTER}0{ENTER}12{ENTER}30{ENTER}", 4, "100."},
        // No periods per year: nothing is solved, as with the line empty.
        {"zero periods per year", "J100000{ENTER}10{ENTER}0{ENTER}30{ENTER}", 4, ""},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, c.line), c.shows) << c.what;
    }
}

TEST(TvmScreens, PaymentsThatAddUpToTheAmountHaveARateOfZeroInBothModes) {
    // The amount at a rate of exactly zero fits: the rate is 0 (no point:
    // exactly zero), not the first midpoint near it.
    struct Case {
        const char* what;
        const char* keys;
    } cases[] = {
        {"loan of 1,200 repaid by 12 payments of 100", "J1200{ENTER}{DOWN}12{ENTER}1{ENTER}100{ENTER}"},
        {"savings of 12 deposits of 100 growing to 1,200", "N{DOWN}12{ENTER}1{ENTER}100{ENTER}1200{ENTER}"},
        {"lease of 1,200 by 12 payments of 100, nothing left",
         "F1200{ENTER}{DOWN}12{ENTER}1{ENTER}100{ENTER}0{ENTER}"},
        {"loan of 1,000 and a balloon of 400 by 12 payments of 50",
         "J1000{ENTER}{DOWN}12{ENTER}1{ENTER}{DOWN}400{ENTER}{UP}{UP}50{ENTER}"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"--classic-default", "--precise"}) {
            const bool precise = std::string(mode) == "--precise";
            const HeadlessRun run = precise ? run_headless(c.keys, {"--precise"}) : run_headless(c.keys);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(slot_text(run.out, 1), "0") << c.what << " " << mode;
        }
    }
    // The IRA's classic search keeps its midpoint rule: the deposits add up
    // to the amount at retirement, and the rate is the first midpoint that
    // fits (shown with its point). The precise search finds the exact root,
    // which is 0.
    const char* ira = "P{DOWN}12{ENTER}1{ENTER}100{ENTER}1200{ENTER}";
    EXPECT_EQ(slot_text(run_headless(ira).out, 1), "0.");
    EXPECT_EQ(slot_text(run_headless(ira, {"--precise"}).out, 1), "0");
}

TEST(TvmScreens, ValuesSurviveVisitsAndCtrlCRestoresPresets) {
    const std::string keys = std::string(kLoan) + "{ESC}N6{ENTER}{ESC}J{DUMP}{ESC}N{DUMP}{C-C}{DUMP}{ESC}J{C-C}";
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string loan = nth_dump(run.out, 0);
    const char* expected[] = {"100,000.", "10.", "12.", "30.", "877.57", "0", "833.33"};
    for (int line = 0; line < 7; ++line) EXPECT_EQ(slot_text(loan, line), expected[line]) << line;
    EXPECT_EQ(dump_text(loan, 7, 0, 19), "Minimum payment..");
    EXPECT_EQ(dump_text(loan, 10, 26, 39), "│ RIGHTARROW │");

    const std::string savings = nth_dump(run.out, 1);
    EXPECT_EQ(slot_text(savings, 0), "0");
    EXPECT_EQ(slot_text(savings, 1), "6.");

    // Ctrl+C: everything empty but the preset amount on deposit.
    const std::string cleared_savings = nth_dump(run.out, 2);
    EXPECT_EQ(slot_text(cleared_savings, 0), "0");
    EXPECT_EQ(slot_text(cleared_savings, 1), "");

    // ... and for the loan all but the preset balloon; no minimum payment.
    const std::string cleared_loan = nth_dump(run.out, 3);
    for (int line = 0; line < 5; ++line) EXPECT_EQ(slot_text(cleared_loan, line), "") << line;
    EXPECT_EQ(slot_text(cleared_loan, 5), "0");
    EXPECT_EQ(dump_text(cleared_loan, 7, 0, 39), "");
    EXPECT_EQ(dump_text(cleared_loan, 10, 24, 39), "");
}

TEST(TvmScreens, BarMovesAndRightArrowWaitsForAllLines) {
    // Up from line A goes to line F, Down from F back to A; ENTER with no
    // number only moves the bar; the right arrow with an empty line does
    // nothing.
    const HeadlessRun run = run_headless("J{UP}{DUMP}{DOWN}{DUMP}{ENTER}{DUMP}{RIGHT}{DUMP}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto bar_on = [&](const std::string& dump, int line) {
        return dump_attributes(dump, line + 1, 20, 38).substr(0, 2) == "6F";
    };
    EXPECT_TRUE(bar_on(nth_dump(run.out, 0), 5));
    EXPECT_TRUE(bar_on(nth_dump(run.out, 1), 0));
    EXPECT_TRUE(bar_on(nth_dump(run.out, 2), 1));
    EXPECT_EQ(slot_text(nth_dump(run.out, 2), 0), "");
    EXPECT_TRUE(bar_on(nth_dump(run.out, 3), 1));
}

TEST(TvmScreens, KeysTheScreensDoNotUseLeaveThemAsTheyWere) {
    // Keys that no worksheet, table page or percent panel acts on (paging
    // keys, Tab, Del, function keys, Alt and Ctrl letters; on a table page
    // after it is drawn also the arrows and letters) change nothing: the
    // screen, its attributes and the cursor stay byte for byte.
    constexpr const char* kSheetKeys =
        "{HOME}{END}{PGUP}{PGDN}{TAB}{DEL}{F1}{F10}{S-F3}{KEY:1E00}{KEY:2C00}{C-A}{C-B}{C-Z}";
    constexpr const char* kPageKeys = "{LEFT}{RIGHT}{UP}{DOWN}{TAB}{DEL}{F1}{KEY:1E00}{C-A}{C-C}x5";
    struct Case {
        const char* what;
        std::string keys;
        const char* unused;
    } cases[] = {
        {"loan, two lines known", "J100000{ENTER}10{ENTER}", kSheetKeys},
        {"loan, every line known", kLoan, kSheetKeys},
        {"savings, its preset only", "N", kSheetKeys},
        {"leasing, one line known", "F20000{ENTER}", kSheetKeys},
        {"simple interest with its effective rate", "I1000{ENTER}10{ENTER}12{ENTER}", kSheetKeys},
        {"break-even with its leverage", "S1000{ENTER}5{ENTER}10{ENTER}", kSheetKeys},
        {"percent panel", "C25{ENTER}", kSheetKeys},
        {"loan table page", std::string(kLoan) + "{RIGHT}", kPageKeys},
        {"break-even table page", "S1000{ENTER}5{ENTER}10{ENTER}{RIGHT}", kPageKeys},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys + "{DUMP}" + c.unused, {"--attrs"});
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(nth_dump(run.out, 1), nth_dump(run.out, 0)) << c.what;
        EXPECT_FALSE(nth_dump(run.out, 1).empty()) << c.what;
    }
}

}  // namespace
}  // namespace fincalc::test
