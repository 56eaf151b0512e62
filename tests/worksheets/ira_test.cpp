// The IRA worksheet through the headless host: start-up and clear contents,
// both sections' solves and prompts, the payment refresh that carries F from
// one section to the other, each recompute giving back its line (the two
// interest searches among them), the bar and the arrows, and a 25-year plan
// with 20 years of withdrawals against a double-precision model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

#include "numeric/functions.h"
#include "numeric/real40.h"
#include "support/headless.h"
#include "worksheets/real40_values.h"
#include "worksheets/saved_lines.h"
#include "worksheets/worksheet_dumps.h"
#include "worksheets/written_out_search.h"

namespace fincalc::test {
namespace {

enum : int {
    now, rate_before, per_year_before, years_before, deposit, at_retirement, after_heading, first, rate_after,
    per_year_after, years_after, withdrawal, minimum
};

BarScript ira() { return BarScript("P", rate_before, withdrawal, {after_heading}); }
// More keys after plan_keys(), which leaves the bar on K.
BarScript from_k() { return BarScript("", withdrawal, withdrawal, {after_heading}); }

// 25 years of 2,000 a month at 6 %, then 20 years of withdrawals at 5 %.
struct IraModel {
    double a = 0, b = 6, p1 = 12, d = 25, e = 2000, g = 0, h = 5, p2 = 12, j = 20;
    double i1() const { return b / 100 / p1; }
    double u1() const { return std::pow(1 + i1(), -p1 * d); }
    double f() const { return (a + e * (1 + i1()) * (1 - u1()) / i1()) / u1(); }
    double i2() const { return h / 100 / p2; }
    double u2() const { return std::pow(1 + i2(), -p2 * j); }
    double k() const { return (f() - g) * i2() / ((1 - u2()) * (1 + i2())); }
    double m() const { return (f() - g) * i2(); }
};

std::string plan_keys() {
    return ira()
        .put(rate_before, "6")
        .put(per_year_before, "12")
        .put(years_before, "25")
        .put(deposit, "2000")
        .put(rate_after, "5")
        .put(per_year_after, "12")
        .put(years_after, "20")
        .keys;
}

TEST(Ira, StartUpAndClearContents) {
    const HeadlessRun run = run_headless("P{DUMP}" + plan_keys().substr(1) + "{C-C}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& d : {nth_dump(run.out, 0), nth_dump(run.out, 1)}) {
        for (int slot = 0; slot <= minimum; ++slot)
            EXPECT_EQ(slot_text(d, slot), slot == now || slot == first ? "0" : "") << "slot " << slot;
        EXPECT_TRUE(bar_on(d, rate_before));
        EXPECT_EQ(dump_text(d, 0, 0, 39), "BEFORE RETIREMENT:");
        EXPECT_EQ(dump_text(d, 7, 0, 39), "AFTER RETIREMENT:");
        EXPECT_EQ(dump_text(d, 9, 0, 19), "H. Annual interest..");
        EXPECT_EQ(dump_text(d, 11, 0, 19), "J. Number of years..");
        EXPECT_EQ(dump_attributes(d, 9, 0, 0), "0B");
    }
}

TEST(Ira, TwentyFiveYearPlanAgainstTheModel) {
    const HeadlessRun run = run_headless(plan_keys(), {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("ira_worksheet.txt", run.out);
    const IraModel m;
    // F was solved without a prompt when E was entered, K when J was.
    EXPECT_SHOWN_THROUGH_POWER(run.out, at_retirement, m.f());
    EXPECT_SHOWN_THROUGH_POWER(run.out, withdrawal, m.k());
    EXPECT_SHOWN_THROUGH_POWER(run.out, minimum, m.m());
    EXPECT_EQ(dump_text(run.out, 23, 0, 79), "Calculate the number, then press ENTER.");
}

TEST(Ira, PromptsAndTheirRefusedLetters) {
    // ENTER on A (its own value) asks for a line before retirement, C is
    // refused; on G for one after, I is refused; ESC both times.
    const std::string keys =
        plan_keys() + from_k().put(now, "0").then("C{DUMP}{ESC}").put(first, "0").then("I{DUMP}{ESC}{DUMP}").keys;
    const HeadlessRun run = run_headless(keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string before = nth_dump(run.out, 0);
    EXPECT_EQ(dump_columns(before, 23, 0, 41), " Enter the line to recompute (A,B,D,E,F): ");
    EXPECT_EQ(cursor_line(before), "@screen 23 41");
    const std::string after = nth_dump(run.out, 1);
    EXPECT_EQ(dump_columns(after, 23, 0, 41), " Enter the line to recompute (F,G,H,J,K): ");
    EXPECT_EQ(cursor_line(after), "@screen 23 41");
    const std::string escaped = nth_dump(run.out, 2);
    EXPECT_EQ(slot_text(escaped, rate_after), "5.");
    EXPECT_EQ(slot_text(escaped, years_after), "20.");
}

TEST(Ira, RecomputesGiveBackTheirLines) {
    // With everything known, ENTER on a line asks; the chosen line is solved
    // from the others and comes back as it was (B and H within the searches'
    // tolerance, to the shown decimals).
    const HeadlessRun plan = run_headless(plan_keys());
    ASSERT_EQ(plan.status, 0) << plan.err;
    struct Case {
        int entered;  // the line where ENTER is pressed (its own value again)
        char letter;
        int solved;
    } cases[] = {
        {now, 'B', rate_before},  {now, 'A', now},           {now, 'D', years_before},
        {now, 'E', deposit},      {now, 'F', at_retirement}, {first, 'H', rate_after},
        {first, 'G', first},      {first, 'J', years_after}, {first, 'K', withdrawal},
        {first, 'F', at_retirement},
    };
    for (const Case& c : cases) {
        const std::string keys = plan_keys() + from_k().put(c.entered, "0").then(std::string(1, c.letter)).keys;
        const HeadlessRun run = run_headless(keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_SHOWN_THROUGH_POWER(run.out, c.solved, slot_number(plan.out, c.solved)) << c.letter;
    }
}

TEST(Ira, ChangingTheRetirementAmountReachesTheWithdrawals) {
    // Five more years of deposits and F recomputed: K follows the new F.
    const HeadlessRun run = run_headless(plan_keys() + from_k().put(years_before, "30").then("F").keys);
    ASSERT_EQ(run.status, 0) << run.err;
    IraModel m;
    m.d = 30;
    EXPECT_SHOWN_THROUGH_POWER(run.out, at_retirement, m.f());
    EXPECT_SHOWN_THROUGH_POWER(run.out, withdrawal, m.k());
    EXPECT_SHOWN_THROUGH_POWER(run.out, minimum, m.m());

    // Recomputing the deposit for a target F does the same.
    const HeadlessRun deposit_run = run_headless(plan_keys() + from_k().put(at_retirement, "1000000").then("E").keys);
    ASSERT_EQ(deposit_run.status, 0) << deposit_run.err;
    const IraModel base;
    const double e = 1000000 * base.u1() * base.i1() / ((1 - base.u1()) * (1 + base.i1()));
    EXPECT_SHOWN_THROUGH_POWER(deposit_run.out, deposit, e);
    EXPECT_SHOWN_THROUGH_POWER(deposit_run.out, withdrawal,
                               1000000 * base.i2() / ((1 - base.u2()) * (1 + base.i2())));
}

TEST(Ira, MinimumWithdrawalFollowsASolvedRateOrFirstWithdrawal) {
    // 10,000 a month out of the plan's F: the rate after retirement that
    // pays it, or (at 5 %) the first withdrawal that leaves just enough;
    // either way the minimum withdrawal is (F - G) * i2 of the new lines.
    const IraModel m;
    const double f = m.f();
    auto withdrawals_worth = [&](double rate_pct) {
        const double i = rate_pct / 100 / 12;
        return 10000 * (1 - std::pow(1 + i, -240)) / i * (1 + i);
    };
    double low = 0, high = 100;  // percent
    for (int round = 0; round < 100; ++round) {
        const double mid = (low + high) / 2;
        (withdrawals_worth(mid) > f ? low : high) = mid;
    }
    const double h = low;
    const double g = f - withdrawals_worth(m.h);

    struct Case {
        char letter;
        int solved;
        double model;      // the solved line
        double tolerance;  // G is the difference of two amounts of some millions
        double minimum;    // (F - G) * i2
    } cases[] = {
        {'H', rate_after, h, 0.0051, f * h / 100 / 12},
        {'G', first, g, 2e-5 * f, (f - g) * m.h / 100 / 12},
    };
    for (const Case& c : cases) {
        const HeadlessRun run =
            run_headless(plan_keys() + from_k().put(withdrawal, "10000").then(std::string(1, c.letter)).keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NEAR(slot_number(run.out, c.solved), c.model, c.tolerance) << c.letter;
        EXPECT_SHOWN_THROUGH_POWER(run.out, minimum, c.minimum) << c.letter;
    }
}

// The interest search before retirement written out: at each midpoint r,
// i = r / P1, v = (1 + i)^-(P1 * D), and the amount
// t = v * F - E * (1 - v) / i * (1 + i) against the target A, at most 63
// midpoints.
WrittenOutSearch written_out_search_before(const Real40& a, const Real40& p1, const Real40& d, const Real40& e,
                                           const Real40& f) {
    Real40 minus_n;
    multiply(p1, d, minus_n);
    negate(minus_n);
    return written_out_search(a, 63, [&](const Real40& r) {
        Real40 i, one_plus_i, v, exponent = minus_n, w, t;
        divide(r, p1, i);
        add(k::one, i, one_plus_i);
        v = one_plus_i;
        power(v, exponent);
        subtract(k::one, v, w);
        multiply(e, w, w);
        divide(w, i, w);
        multiply(w, one_plus_i, w);
        multiply(v, f, t);
        subtract(t, w, t);
        return t;
    });
}

// F = (A + E * (1 + i1) * (1 - u1) / i1) / u1, i1 = B / 100 / P1,
// u1 = (1 + i1)^-(P1 * D), written out.
Real40 written_out_amount_at_retirement(const Real40& a, const Real40& b, const Real40& p1, const Real40& d,
                                        const Real40& e) {
    Real40 i, one_plus_i, minus_n, u, t, w;
    divide_by_100(b, i);
    divide(i, p1, i);
    add(k::one, i, one_plus_i);
    multiply(p1, d, minus_n);
    negate(minus_n);
    u = one_plus_i;
    power(u, minus_n);
    multiply(e, one_plus_i, t);
    subtract(k::one, u, w);
    multiply(t, w, t);
    divide(t, i, t);
    add(a, t, t);
    divide(t, u, t);
    return t;
}

TEST(Ira, InterestSearchBeforeRetirementRunsAllItsMidpoints) {
    // Amounts so large that no midpoint comes within 2^-12 of line A: the
    // search runs all 63 midpoints, and the rate is the last one to its
    // bytes. F recomputed from that rate follows it to its bytes too.
    struct Case {
        const char* what;
        const char *a, *p1, *d, *e, *f;
    } cases[] = {
        // About 10.57 %: the 32nd to the 36th midpoints still move the rate.
        {"monthly deposits", "100000000", "12", "10", "1000000", "500000000"},
        // About 0.01 %: a rate this small takes 46 midpoints to fix.
        {"a small rate, yearly deposits", "100000000", "1", "10", "1000000", "110105000"},
    };
    for (const Case& c : cases) {
        const std::string path = temp_path("ira-search.state");
        // B is solved as soon as F is entered; ENTER on P1 again then asks,
        // and F is recomputed.
        const std::string keys = ira()
                                     .put(now, c.a)
                                     .put(per_year_before, c.p1)
                                     .put(years_before, c.d)
                                     .put(deposit, c.e)
                                     .put(at_retirement, c.f)
                                     .put(per_year_before, c.p1)
                                     .then("F")
                                     .keys;
        const std::vector<SavedLine> lines = lines_after(keys, path, "ira");
        std::remove(path.c_str());
        ASSERT_EQ(lines.size(), 13u) << c.what;
        const Real40 a = typed(c.a), p1 = typed(c.p1), d = typed(c.d), e = typed(c.e), f = typed(c.f);
        const WrittenOutSearch w = written_out_search_before(a, p1, d, e, f);
        ASSERT_EQ(w.midpoints, 63) << c.what;
        ASSERT_FALSE(w.met_tolerance) << c.what;
        EXPECT_TRUE(lines[rate_before].known) << c.what;
        EXPECT_EQ(lines[rate_before].value, w.rate) << c.what;
        EXPECT_TRUE(lines[at_retirement].known) << c.what;
        EXPECT_EQ(lines[at_retirement].value, written_out_amount_at_retirement(a, w.rate, p1, d, e)) << c.what;
        EXPECT_NE(lines[at_retirement].value, f) << c.what;
    }
}

TEST(Ira, YearsToRetireAtTheEdgeOfReachingTheTarget) {
    // D from R = (E (1 + i1) + i1 A) / (E (1 + i1) + i1 F): an amount that is
    // already the target makes R exactly 1, and no years are needed; one
    // above it can never come down to the target with deposits paid in.
    struct Case {
        const char *a, *e, *shows;
    } cases[] = {
        {"10000", "100", "0"},
        {"10001", "100", "Overflow"},
        {"9999", "100", "0."},  // a hundredth of a deposit: a few ten-thousandths of a year
    };
    for (const Case& c : cases) {
        const std::string keys = ira()
                                     .put(now, c.a)
                                     .put(rate_before, "6")
                                     .put(per_year_before, "12")
                                     .put(deposit, c.e)
                                     .put(at_retirement, "10000")
                                     .keys;
        const HeadlessRun run = run_headless(keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(slot_text(run.out, years_before), c.shows) << c.a << " with " << c.e;
    }
}

TEST(Ira, BarAndArrows) {
    const HeadlessRun run = run_headless("P{UP}{DUMP}{UP}{DUMP}{DOWN}{DUMP}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DUMP}{UP}{DUMP}"
                                         "{RIGHT}{DUMP}{LEFT}{DUMP}",
                                         {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Up from B to A, up from A to K, down to A, six downs to G, up to F;
    // Right leaves the bar; Left draws the screen again with the bar on B.
    const int expected[] = {now, withdrawal, now, first, at_retirement, at_retirement, rate_before};
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(bar_on(nth_dump(run.out, k), expected[k])) << k;
}

TEST(Ira, LeftArrowResetsTheCalculatorEntry) {
    const HeadlessRun run = run_headless("P123{LEFT}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 3, 41, 65), "│                    0  │");
}

TEST(Ira, TermsThatNeverEndAndZeroRates) {
    struct Case {
        const char* what;
        std::string keys;
        int slot;
        double model;  // NaN: the text "Overflow"
    } cases[] = {
        // 5,000 a month out of 1,392,928.94 at 5 % is below the 5,803.87 of
        // interest: the withdrawals never use it up.
        {"withdrawals below the interest", plan_keys() + from_k().put(withdrawal, "5000").then("J").keys, years_after,
         NAN},
        // Deposits at 0 %: F = A + E * n.
        {"zero rate before retirement",
         ira().put(rate_before, "0").put(per_year_before, "12").put(years_before, "25").put(deposit, "2000").keys,
         at_retirement, 600000},
        // Withdrawals at 0 %: K = (F - G) / n.
        {"zero rate after retirement",
         ira()
             .put(rate_before, "0")
             .put(per_year_before, "12")
             .put(years_before, "25")
             .put(deposit, "2000")
             .put(rate_after, "0")
             .put(per_year_after, "12")
             .put(years_after, "20")
             .keys,
         withdrawal, 2500},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        expect_shown_or_overflow(run.out, c.slot, c.model, c.what);
    }
}

}  // namespace
}  // namespace fincalc::test
