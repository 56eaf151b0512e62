// Plans whose exact answers are known to the cent, each run in the classic
// mode and with --precise. The classic functions keep their results (the
// loan payment one cent short, daily savings hundreds or thousands too
// much); the precise ones come to the cent, or within the cents that the
// Real40 rounding of the periodic rate and the formula's own Real40
// operations leave.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/headless.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

struct Plan {
    const char* what;
    std::string keys;
    int slot;                // the line solved
    const char* classic;     // shown in the classic mode
    const char* precise;     // shown with --precise
    double exact;            // worked out in exact decimal arithmetic
    double precise_within;   // how far the precise result may lie from it
};

BarScript ira() { return BarScript("P", 1, 11, {6}); }

const Plan kPlans[] = {
    {"200,000 at 6.5 % monthly over 30 years: the payment", "J200000{ENTER}6.5{ENTER}12{ENTER}30{ENTER}", 4,
     "1,264.13", "1,264.14", 1264.136047, 0.005},
    // One period: A i / (1 - v) cancels in 1 - v, which the classic
    // operations pay for in the cents; worked whole it is A (1 + i).
    {"500,000 at 0.5 % for one year in one payment", "J500000{ENTER}0.5{ENTER}1{ENTER}1{ENTER}", 4, "502,499.87",
     "502,500.", 502500.0, 0.005},
    {"1,371 a week saved at 4.42 % over 38 years", "N4.42{ENTER}52{ENTER}38{ENTER}1371{ENTER}", 5, "7,037,735.33",
     "7,037,731.39", 7037731.388, 0.005},
    // The savings formula worked whole over the lines: the periodic rate
    // 0.05 / 365 is never rounded to a Real40 on the way.
    {"100 a day saved at 5 % over 30 years", "N5{ENTER}365{ENTER}30{ENTER}100{ENTER}", 5, "2,541,991.94",
     "2,541,645.07", 2541645.0655, 0.005},
    {"100 a day saved at 8 % over 40 years", "N8{ENTER}365{ENTER}40{ENTER}100{ENTER}", 5, "10,739,043.11",
     "10,735,145.35", 10735145.352, 0.005},
    // 36 periods: the classic power is a product of factors, already exact
    // to the cent.
    {"36-month lease of 25,000 at 7 % with 12,000 left", "F25000{ENTER}7{ENTER}12{ENTER}3{ENTER}{DOWN}12000{ENTER}", 4,
     "468.67", "468.67", 468.668360, 0.005},
    {"bond of 60 half-years at 5 % bought at 80: the yield", "L60{ENTER}5{ENTER}{DOWN}80{ENTER}", 3, "6.53", "6.53",
     6.528037, 0.005},
    {"the same bond at a yield of 7.5 %: the price", "L60{ENTER}5{ENTER}7.5{ENTER}", 4, "70.33", "70.33", 70.327605,
     0.005},
    {"IRA: 2,000 a month at 6 % for 25 years", ira().put(1, "6").put(2, "12").put(3, "25").put(4, "2000").keys, 5,
     "1,392,928.94", "1,392,917.86", 1392917.864489, 0.005},
    {"IRA: then 20 years of withdrawals at 5 %",
     ira().put(1, "6").put(2, "12").put(3, "25").put(4, "2000").put(8, "5").put(9, "12").put(10, "20").keys, 11,
     "9,154.56", "9,154.5", 9154.497649, 0.005},
    // The withdrawals come from F - G, a difference worked whole with them.
    {"IRA: 20 years of withdrawals at 5 % after a first one of 100,000",
     ira().put(1, "6").put(2, "12").put(3, "25").put(4, "2000").put(7, "100000").put(8, "5").put(9, "12").put(10, "20")
         .keys,
     11, "8,497.34", "8,497.28", 8497.280315, 0.005},
};

TEST(PrecisePlans, EachPlanInBothModes) {
    for (const Plan& p : kPlans) {
        const HeadlessRun classic = run_headless(p.keys);
        const HeadlessRun precise = run_headless(p.keys, {"--precise"});
        ASSERT_EQ(classic.status, 0) << p.what;
        ASSERT_EQ(precise.status, 0) << p.what;
        EXPECT_EQ(slot_text(classic.out, p.slot), p.classic) << p.what;
        EXPECT_EQ(slot_text(precise.out, p.slot), p.precise) << p.what;
        EXPECT_NEAR(slot_number(precise.out, p.slot), p.exact, p.precise_within) << p.what;
    }
}

// Two outputs that differ only in the digits of their numbers: the same
// lines, each with the same words, where the words that differ are both
// numbers (a number may lose or gain a trailing digit, "180.8" for "180.81"),
// but for the mark PRE that the second may have at the end of a line.
void expect_same_but_digits(const std::string& a, const std::string& b) {
    std::istringstream in_a(a), in_b(b);
    std::string line_a, line_b;
    int differing = 0;
    const auto number = [](const std::string& w) {
        const std::size_t start = w.starts_with('$') ? 1 : 0;
        return w.size() > start && w.find_first_not_of("0123456789,.-", start) == std::string::npos;
    };
    while (std::getline(in_a, line_a)) {
        ASSERT_TRUE(std::getline(in_b, line_b)) << "one line less after: " << line_a;
        std::istringstream words_a(line_a), words_b(line_b);
        std::string wa, wb;
        while (words_a >> wa) {
            ASSERT_TRUE(words_b >> wb) << line_a << " / " << line_b;
            if (wa == wb) continue;
            ++differing;
            ASSERT_TRUE(number(wa) && number(wb)) << line_a << " / " << line_b;
        }
        // The precise screens' mark of the mode ends their row 24.
        if (words_b >> wb) {
            ASSERT_TRUE(wb == "PRE" && !(words_b >> wb)) << line_a << " / " << line_b;
        }
    }
    ASSERT_FALSE(std::getline(in_b, line_b)) << "one line more: " << line_b;
    EXPECT_GT(differing, 0);
}

TEST(PrecisePlans, ScreensDifferOnlyInTheDigits) {
    const std::string keys = "N5{ENTER}365{ENTER}30{ENTER}100{ENTER}{RIGHT}{DUMP}{PGDN}";
    expect_same_but_digits(run_headless(keys).out, run_headless(keys, {"--precise"}).out);
}

TEST(PrecisePlans, PrintedTablesDifferOnlyInTheDigits) {
    const std::string keys = "J200000{ENTER}6.5{ENTER}12{ENTER}30{ENTER}{LEFT}";
    const std::string classic_paper = temp_path("classic.prn"), precise_paper = temp_path("precise.prn");
    ASSERT_EQ(run_headless(keys, {"--lpt1", classic_paper}).status, 0);
    ASSERT_EQ(run_headless(keys, {"--lpt1", precise_paper, "--precise"}).status, 0);
    const std::string classic = read_file(classic_paper);
    ASSERT_GT(classic.size(), 10000u);
    expect_same_but_digits(classic, read_file(precise_paper));
}

TEST(PrecisePlans, SavedWorkKeepsItsModeAndItsValues) {
    const std::string state = temp_path("precise-state");
    const std::string plan = "J200000{ENTER}6.5{ENTER}12{ENTER}30{ENTER}{ESC}{ESC}";
    ASSERT_EQ(run_headless(plan, {"--state", state, "--precise"}).status, 0);
    EXPECT_NE(read_file(state).find("\nnumber_mode precise\n"), std::string::npos);
    // A classic run shows the payment as the precise run saved it, and says
    // that the loan holds values of the other mode.
    const HeadlessRun classic = run_headless("J", {"--state", state, "--classic"});
    EXPECT_EQ(slot_text(classic.out, 4), "1,264.14");
    EXPECT_NE(classic.err.find("the loan holds values saved from the precise number mode"), std::string::npos)
        << classic.err;
    // Entered again, the line is recomputed in the run's own mode.
    const HeadlessRun recomputed = run_headless("J{DOWN}{DOWN}{DOWN}30{ENTER}E", {"--state", state, "--classic"});
    EXPECT_EQ(slot_text(recomputed.out, 4), "1,264.13");
    // The same mode says nothing, and so does a run that names none: it takes the saved one.
    EXPECT_EQ(run_headless("J", {"--state", state, "--precise"}).err, "");
    const HeadlessRun inherited = run_headless("J", {"--state", state});
    EXPECT_EQ(inherited.err, "");
    EXPECT_EQ(slot_text(inherited.out, 4), "1,264.14");
    // A classic run that recomputes the payment saves it as classic, and the mode with it.
    ASSERT_EQ(run_headless("J{DOWN}{DOWN}{DOWN}30{ENTER}E{ESC}{ESC}", {"--state", state, "--classic"}).status, 0);
    EXPECT_NE(read_file(state).find("\nnumber_mode classic\n"), std::string::npos);
    EXPECT_EQ(slot_text(run_headless("J", {"--state", state}).out, 4), "1,264.13");
}

}  // namespace
}  // namespace fincalc::test
