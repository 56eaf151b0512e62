// The bond and investment analysis worksheets through the headless host:
// worked results, the yield-or-price question, the moves of the bar, Ctrl+C
// and values kept across visits.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/worksheet_dumps.h"

namespace fincalc::test {
namespace {

// n cells of attribute a, as dump_attributes gives them.
std::string cells(int n, const char* a) {
    // With n = 2 and a = "0B" this gives "0B0B"; n = 0 gives an empty string.
    std::string s;
    for (int i = 0; i < n; ++i) s += a;
    return s;
}

// This stands on row 23 while a worksheet takes numbers. The yield-or-price question uses the same
// row, so finding this text there also shows that no question is waiting.
constexpr const char* kPrompt = "Calculate the number, then press ENTER.";

// --- Bond ---

TEST(BondScreen, PriceAtAYield) {
    // R 100 is preset and the bar starts on N.
    const HeadlessRun run = run_headless("L10{ENTER}8{ENTER}10{ENTER}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("bond_worksheet.txt", run.out);
    EXPECT_EQ(slot_text(run.out, 4), "92.28");
    EXPECT_EQ(dump_attributes(run.out, 5, 20, 20), "6F") << "the bar moves on to the price";
}

TEST(BondScreen, WorkedResults) {
    struct Case {
        const char* what;
        const char* keys;
        int line;
        const char* shows;
    } cases[] = {
        {"the price at the coupon rate", "L10{ENTER}8{ENTER}8{ENTER}", 4, "100."},
        {"a clean price half a period before a coupon", "L10.5{ENTER}8{ENTER}8{ENTER}", 4, "99.98"},
        {"the yield back from the price", "L10{ENTER}8{ENTER}10{ENTER}92.28{ENTER}Y", 3, "10."},
        {"one period left: the price", "L0.5{ENTER}8{ENTER}8{ENTER}", 4, "99.96"},
        {"one period left: the yield", "L0.5{ENTER}8{ENTER}8{ENTER}99.96{ENTER}Y", 3, "8."},
        {"a short bond's yield, searched on past 32 updates", "L2{ENTER}5{ENTER}{DOWN}99{ENTER}", 3, "6.05"},
        {"and that yield gives back the price", "L2{ENTER}5{ENTER}6.05{ENTER}", 4, "99."},
        {"30 years at 50 %", "L60{ENTER}8{ENTER}50{ENTER}", 4, "16."},
        {"30 years: 50 % back", "L60{ENTER}8{ENTER}{DOWN}16{ENTER}", 3, "50."},
        {"30 years at 0.01 %", "L60{ENTER}8{ENTER}0.01{ENTER}", 4, "339.33"},
        {"30 years: 0.01 % back", "L60{ENTER}8{ENTER}{DOWN}339.33{ENTER}", 3, "0.01"},
        {"a zero yield gives no price", "L10{ENTER}8{ENTER}0{ENTER}", 4, ""},
        {"nothing without the coupon", "L10{ENTER}{DOWN}10{ENTER}", 4, ""},
    };
    // A run that fails ends the test, but a wrong value is only noted, so the remaining cases are
    // still tried.
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, c.line), c.shows) << c.what;
    }
}

TEST(BondScreen, YieldOrPriceQuestion) {
    // All five known: ENTER on the coupon asks. Other keys and Up are
    // ignored; P recomputes the price at the new coupon; ESC at a second
    // question changes nothing; Y recomputes the yield.
    const std::string keys = "L2{ENTER}5{ENTER}{DOWN}99{ENTER}{UP}{UP}{UP}10{ENTER}{DUMP}x{UP}{DUMP}p{DUMP}" +
                             std::string("{UP}{UP}3{ENTER}{ESC}{DUMP}{DOWN}{DOWN}100{ENTER}y{DUMP}");
    const HeadlessRun run = run_headless(keys, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string asked = nth_dump(run.out, 0);
    EXPECT_EQ(dump_columns(asked, 23, 0, 36), " Recompute Yield or Price (Y or P)?  ");
    // The question's 34 characters fill columns 1 to 34, and the cursor waits at column 36, after
    // a blank.
    EXPECT_EQ(dump_attributes(asked, 23, 1, 34), cells(34, "0B"));
    EXPECT_EQ(cursor_line(asked), "@screen 23 36");
    // The whole dump is compared, so neither x nor Up may change a value, the bar or the cursor.
    EXPECT_EQ(nth_dump(run.out, 1), asked) << "other keys leave the question waiting";

    const std::string price = nth_dump(run.out, 2);
    EXPECT_EQ(slot_text(price, 2), "10.");
    EXPECT_EQ(slot_text(price, 3), "6.05");
    // Only the price has moved, from 99 to 103.78, as the coupon rose from 5 to 10 at the same
    // yield.
    EXPECT_EQ(slot_text(price, 4), "103.78");
    EXPECT_EQ(dump_text(price, 23, 0, 79), kPrompt);
    // Row 25 is one past the screen's rows 0 to 24, so the cursor is out of sight again.
    EXPECT_EQ(cursor_line(price), "@screen 25 0");

    const std::string kept = nth_dump(run.out, 3);
    // ESC gives up only the recomputation: the new number of periods stays stored beside the old
    // yield and price.
    EXPECT_EQ(slot_text(kept, 1), "3.");
    EXPECT_EQ(slot_text(kept, 3), "6.05");
    EXPECT_EQ(slot_text(kept, 4), "103.78");
    EXPECT_EQ(dump_text(kept, 23, 0, 79), kPrompt);

    // At par the yield is the coupon rate.
    const std::string yield = nth_dump(run.out, 4);
    EXPECT_EQ(slot_text(yield, 1), "3.");
    EXPECT_EQ(slot_text(yield, 4), "100.");
    EXPECT_EQ(slot_text(yield, 3), "10.");
}

TEST(BondScreen, CtrlCRestoresTheRedemptionValueAndVisitsKeepTheLines) {
    // The loan worksheet is visited in between, so the values must outlast work elsewhere. The
    // third dump is the one made when the keys run out, after the bond worksheet has been left and
    // opened again.
    const std::string keys = "L10{ENTER}8{ENTER}10{ENTER}{ESC}J1{ENTER}{ESC}L{DUMP}{C-C}{DUMP}{ESC}L";
    const HeadlessRun run = run_headless(keys, {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string again = nth_dump(run.out, 0);
    const char* lines[] = {"100.", "10.", "8.", "10.", "92.28"};
    for (int line = 0; line < 5; ++line) EXPECT_EQ(slot_text(again, line), lines[line]) << line;
    // The bar was on the price when the worksheet was left; a new visit does not take up that
    // place.
    EXPECT_EQ(dump_attributes(again, 2, 20, 20), "6F") << "the bar starts on N";

    // Cleared lines must be empty both right after Ctrl+C and on the next visit, so the old values
    // may not come back.
    for (const std::string& cleared : {nth_dump(run.out, 1), nth_dump(run.out, 2)}) {
        EXPECT_EQ(slot_text(cleared, 0), "100.");
        for (int line = 1; line < 5; ++line) EXPECT_EQ(slot_text(cleared, line), "") << line;
        EXPECT_EQ(dump_attributes(cleared, 2, 20, 20), "6F");
    }
}

TEST(BondScreen, ArrowsKeepTheBar) {
    // Left and Right leave the bar on row 2. Two Ups then go by row 1 to row 5, and Down returns
    // to row 1.
    const HeadlessRun run = run_headless("L{RIGHT}{LEFT}{DUMP}{UP}{UP}{DUMP}{DOWN}{DUMP}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_attributes(nth_dump(run.out, 0), 2, 20, 20), "6F");
    EXPECT_EQ(dump_attributes(nth_dump(run.out, 1), 5, 20, 20), "6F") << "before line 0 comes line 4";
    EXPECT_EQ(dump_attributes(nth_dump(run.out, 2), 1, 20, 20), "6F") << "after line 4 comes line 0";
}

// --- Investment analysis ---

constexpr const char* kFiveDowns = "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}";

TEST(InvestmentScreen, BothSections) {
    // 180 days from issue, 90 from settlement, 8 % coupon and yield; the
    // discounted security 90 days at 8 % discount.
    const HeadlessRun run = run_headless("R180{ENTER}90{ENTER}8{ENTER}8{ENTER}{DOWN}90{ENTER}8{ENTER}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("investment_worksheet.txt", run.out);
    // 104 / 1.02 - 2: the redemption with half a year's interest, discounted over 90 of 360 days,
    // less the interest accrued over the first 90 days.
    EXPECT_EQ(slot_text(run.out, 4), "99.96");
    // The discount is 8 x 90 / 360 = 2 off 100. Earned on the 98 paid, it is a yield of 8 / 0.98 =
    // 8.16.
    EXPECT_EQ(slot_text(run.out, 9), "98.");
    EXPECT_EQ(slot_text(run.out, 8), "8.16");
}

TEST(InvestmentScreen, WorkedResults) {
    const std::string to_t = std::string("R") + kFiveDowns;
    struct Case {
        const char* what;
        std::string keys;
        int line;
        const char* shows;
    } cases[] = {
        {"the yield from the price", "R180{ENTER}90{ENTER}8{ENTER}{DOWN}99.96{ENTER}", 3, "8."},
        {"Q from Y", to_t + "90{ENTER}{DOWN}8.16{ENTER}", 9, "98."},
        {"d from that Q", to_t + "90{ENTER}{DOWN}8.16{ENTER}", 7, "8."},
        {"d from the price", to_t + "90{ENTER}{DOWN}{DOWN}98{ENTER}", 7, "8."},
        {"Y from the price", to_t + "90{ENTER}{DOWN}{DOWN}98{ENTER}", 8, "8.16"},
        // t entered last, with the price still empty: the price comes from
        // the rate that is known, not from a zero price.
        {"t after d: Q", to_t + "{DOWN}8{ENTER}{UP}{UP}90{ENTER}", 9, "98."},
        {"t after d: Y", to_t + "{DOWN}8{ENTER}{UP}{UP}90{ENTER}", 8, "8.16"},
        {"t after d: d kept", to_t + "{DOWN}8{ENTER}{UP}{UP}90{ENTER}", 7, "8."},
        {"t after Y: Q", to_t + "{DOWN}{DOWN}8.16{ENTER}{UP}{UP}{UP}90{ENTER}", 9, "98."},
        {"t after Y: d", to_t + "{DOWN}{DOWN}8.16{ENTER}{UP}{UP}{UP}90{ENTER}", 7, "8."},
        {"a 360-day year", to_t + "360{ENTER}10{ENTER}", 9, "90."},
    };
    // The cases that share their keys read different lines of the same result: one value entered
    // must fill in the other two.
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, c.line), c.shows) << c.what;
    }
}

TEST(InvestmentScreen, QuestionOnlyFromTheFirstSection) {
    const std::string first = "R180{ENTER}90{ENTER}8{ENTER}8{ENTER}";
    // All five known: a value stored on the discounted section asks nothing.
    const HeadlessRun second = run_headless(first + "{DOWN}90{ENTER}{DUMP}");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump_text(second.out, 23, 0, 79), kPrompt);
    EXPECT_EQ(slot_text(second.out, 3), "8.");
    EXPECT_EQ(slot_text(second.out, 4), "99.96");
    // ... one stored on the first section does; Y recomputes the yield.
    const HeadlessRun asked = run_headless(first + "{UP}{UP}9{ENTER}{DUMP}Y");
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(dump_text(nth_dump(asked.out, 0), 23, 0, 79), "Recompute Yield or Price (Y or P)?");
    EXPECT_EQ(cursor_line(nth_dump(asked.out, 0)), "@screen 23 36");
    EXPECT_EQ(slot_text(asked.out, 4), "99.96");
    // 1.045 is 1 plus 9 % for 180 days, 1.0221 the price 0.9996 plus 9 % accrued for 90 days, and
    // 400 turns a gain over 90 days into a yearly percentage.
    EXPECT_EQ(slot_text(asked.out, 3), "8.96");  // 400 (1.045 / 1.0221 - 1)
}

TEST(InvestmentScreen, BarSkipsTheSecondTitle) {
    const HeadlessRun run =
        run_headless("R{DOWN}{DOWN}{DOWN}{DOWN}{DUMP}{DOWN}{DUMP}{UP}{DUMP}{DOWN}{DOWN}{DOWN}{DOWN}{DUMP}{DOWN}{DUMP}"
                     "{UP}{DUMP}",
                     {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The bar's row at each dump: the price, t past the title, back to the price, the last line,
    // round to the first, and round to the last again.
    const int rows[] = {5, 7, 5, 10, 1, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dump_attributes(nth_dump(run.out, i), rows[i], 20, 20), "6F") << i;
    // With the bar just below it, the title's row keeps the plain attribute.
    EXPECT_EQ(dump_attributes(nth_dump(run.out, 1), 6, 21, 38), cells(18, "07"));
}

TEST(InvestmentScreen, CtrlCEmptiesEveryLineAndVisitsKeepThem) {
    const HeadlessRun run =
        run_headless("R180{ENTER}90{ENTER}8{ENTER}8{ENTER}{ESC}L{ESC}R{DUMP}{C-C}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slot_text(nth_dump(run.out, 0), 4), "99.96");
    const std::string cleared = nth_dump(run.out, 1);
    for (int line = 0; line < 10; ++line) {
        if (line == 5) continue;
        EXPECT_EQ(slot_text(cleared, line), "") << line;
    }
    EXPECT_EQ(dump_text(cleared, 6, 0, 39), "DISCOUNTED SECURITIES");
    // After clearing, the bar is back on the first line.
    EXPECT_EQ(dump_attributes(cleared, 1, 20, 20), "6F");
}

}  // namespace
}  // namespace fincalc::test
