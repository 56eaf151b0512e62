// Loan and lease schedules apart from the screens: their rows against the
// worksheets' own schedule table bit for bit, range totals against the sums
// of those rows, extra payments and the lender's schedule in cents against
// an exact rational model of the same plans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numeric/convert.h"
#include "support/fake_host.h"
#include "support/worksheet_machine.h"
#include "worksheets/framework/solver.h"
#include "worksheets/rational.h"
#include "worksheets/tvm/amortization.h"
#include "worksheets/tvm/schedule.h"

namespace fincalc::test {
namespace {

// Feeds the same loan and lease plans to the schedule code and to independent reckonings of them.
// plan turns texts into Real40 lines and solves the payment, and the plan then goes to
// AmortizationRows, range_totals, extra_effect or CentsSchedule. What they give is held against
// the worksheet's table, sums made by hand, ExactSchedule or Rational formulas. Bit-for-bit checks
// are kept for results made by the same Real40 steps or by one rounding of an exact value;
// elsewhere the comparison is in cents. A plan keeps the payment it was solved with when a test
// changes its mode afterwards.
Real40 value(const char* text) { return text_to_number(text, 10); }

std::string shown2(const Real40& x) {
    NumberText t;
    number_to_text(x, 2, 10, t);
    std::string s = t.c_str();
    // "12,934.18", "0.", "180.8": as cents text "12,934.18", "0.00", "180.80".
    const std::size_t point = s.find('.');
    // With a point surely there, the loop below can count from it: "0." has one character from the
    // point on and gets two zeros, "180.8" has two and gets one. A tiny negative amount may come
    // out as "-0.00" and is shown without its sign.
    if (point == std::string::npos) s += ".";
    while (s.size() - s.find('.') < 3) s += "0";
    return s == "-0.00" ? "0.00" : s;
}

// The worksheet's payment for a plan (the loan's or the lease's solution of
// line E), in a mode.
Real40 solved_payment(AmortizationPlan& p) {
    // The payment already in p is not read, so plan can call this while it is still zero. A lease
    // pays at the start of each period, one period earlier than a loan, hence the division by 1 +
    // i.
    Real40 base, exponent;
    const RateFactors f = rate_factors(p.rate, p.periods_per_year, p.years, PowerRegisters{base, exponent, p.mode});
    Real40 e = payment_from_factors(p.amount, p.final_amount, f);
    if (p.lease) divide(e, f.one_plus_i, e);
    return e;
}

AmortizationPlan plan(const char* a, const char* b, const char* c, const char* d, const char* f = "0",
                      bool lease = false, NumberMode mode = NumberMode::classic) {
    // The texts are amount, rate in percent, periods a year, years and final amount. The payment
    // goes in as zero and is solved on the next line in the given mode, so a payment of the
    // precise mode needs that mode passed here.
    AmortizationPlan p{value(a), value(b), value(c), value(d), k::zero, value(f), lease, mode};
    p.payment = solved_payment(p);
    return p;
}

// The exact model of a schedule: the plan's Real40 lines taken exactly,
// i = B / 100 / C = p / Q, money as whole numbers of 2^-200, and the
// balance after k rows N / (2^200 Q^k), so that every row is whole-number
// arithmetic whose numbers grow only by Q a row.
class ExactSchedule {
public:
    // The term is given rather than worked out from the years. Without extra payments the lump is
    // zero, so the model follows the plain plan.
    ExactSchedule(const AmortizationPlan& plan, int term, const ExtraPayments& extra = {})
        : lease_(plan.lease), term_(term), from_(extra.from), at_(extra.at) {
        const Real40& b = plan.rate;
        const Real40& c = plan.periods_per_year;
        // Both exponents carry the same bias, which cancels in B / C, so their difference is all
        // that counts. It is shifted into p or into Q, whichever keeps both whole. For B = 6 and C
        // = 12 the mantissas are equal and d is -1, so p / Q = 1 / (100 * 2) = 0.005. The mantissa
        // has no sign, so that of B is put back apart.
        const int d = b.exponent() - c.exponent();
        p_ = exact::shifted_left(exact::Big(static_cast<std::int64_t>(b.mantissa())), std::max(0, d));
        if (b.is_negative()) p_ = -p_;
        q_ = exact::shifted_left(exact::Big(100 * static_cast<std::int64_t>(c.mantissa())), std::max(0, -d));
        n_ = scaled(plan.amount);
        e_ = scaled(plan.payment);
        each_ = scaled(extra.each);
        lump_ = scaled(extra.lump);
    }

    // The next row, paid off once what is paid reaches what is owed; false
    // after the last.
    bool next() {
        // The row number goes up before the extras are looked at, so from_ and at_ count payments
        // from 1 and an at_ of 0 matches no row. The beginning balance has to be taken before qk_
        // changes, because value divides by the qk_ of the moment.
        if (done_) return false;
        ++k_;
        exact::Big pay = e_;
        if (k_ >= from_) pay = pay + each_;
        if (k_ == at_) pay = pay + lump_;
        beginning_ = value(n_);
        const exact::Big qk1 = qk_ * q_;
        if (lease_) {
            // A lease pays first and bears interest on what is left. The payment has no power of Q
            // below it, so it is multiplied by Q^(k-1) to stand over the same denominator as the
            // balance.
            const exact::Big paid = pay * qk_;
            if (compare_big(n_, paid) <= 0) {
                // The last payment is just what is owed. qk_ and sum_ stay as they were, both
                // still over the old power of Q, so the interest so far remains right.
                last_ = value(n_);
                interest_ = {};
                n_ = {};
                done_ = true;
            } else {
                const exact::Big left = n_ - paid;
                interest_ = Rational(left * p_, exact::shifted_left(qk1, kScale));
                // Multiplying the old sum by Q brings it over the new denominator before this
                // row's interest is added. sum_, n_ and qk_ must move on together, or value would
                // divide by the wrong power.
                sum_ = sum_ * q_ + left * p_;
                n_ = left * (q_ + p_);
                qk_ = qk1;
                last_ = value_of(pay);
            }
        } else {
            // Both sides are over the new Q^k. Leaving out the factor 2^200, a balance of 1000 at
            // 1 / 100 with a payment of 100 gives owed = 1000 * 101 = 101000 and paid = 100 * 100
            // = 10000. The difference of 91000 over 100 is a balance of 910, and the interest is
            // 1000 / 100 = 10.
            const exact::Big owed = n_ * (q_ + p_), paid = pay * qk1;
            interest_ = Rational(n_ * p_, exact::shifted_left(qk1, kScale));
            sum_ = sum_ * q_ + n_ * p_;
            // This must come before value(owed) below: owed is already over the new power, and the
            // old one would make the last payment Q times too large.
            qk_ = qk1;
            if (compare_big(owed, paid) <= 0) {
                last_ = value(owed);
                n_ = {};
                done_ = true;
            } else {
                n_ = owed - paid;
                last_ = value_of(pay);
            }
        }
        // The term ends the schedule even with a balance left, such as a balloon. The last row
        // then keeps its usual payment.
        if (k_ >= term_) done_ = true;
        return true;
    }
    int rows() const { return k_; }
    Rational beginning() const { return beginning_; }
    Rational interest() const { return interest_; }
    Rational payment() const { return last_; }  // of the row just made
    Rational balance() const { return value(n_); }
    Rational interest_so_far() const { return value(sum_); }

private:
    static constexpr int kScale = 200;
    static exact::Big scaled(const Real40& x) {
        if (x.is_zero()) return {};
        // A Real40 is its mantissa times 2^(exponent - 160). In units of 2^-200 that is a shift by
        // exponent + 40, so no bit of the amount is lost.
        exact::Big m = exact::shifted_left(exact::Big(static_cast<std::int64_t>(x.mantissa())), x.exponent() + 40);
        return x.is_negative() ? -m : m;
    }
    static int compare_big(const exact::Big& a, const exact::Big& b) {
        const exact::Big d = a - b;
        return d.is_zero() ? 0 : d.negative ? -1 : 1;
    }
    // Good for numbers over the present Q^k, such as n_ and sum_. A payment as scaled has no such
    // power below it and goes through value_of.
    Rational value(const exact::Big& x) const { return {x, exact::shifted_left(qk_, kScale)}; }
    static Rational value_of(const exact::Big& x) { return {x, exact::shifted_left(exact::Big(1), kScale)}; }

    bool lease_;
    int term_, from_, at_;
    // qk_ starts at Q^0 = 1, the denominator of the amount before the first row.
    exact::Big p_, q_, n_, e_, each_, lump_, qk_{1}, sum_;
    Rational beginning_, interest_, last_;
    int k_ = 0;
    bool done_ = false;
};

// The machine is built in the constructor, so that calculator and ws can be used as soon as a Rig
// exists.
struct Rig : WorksheetMachine<FakeHost> {
    Rig() { build(); }
};

// ---------------------------------------------------------------------------

TEST(AmortizationRows, AreTheScheduleTablesRowsBitForBit) {
    struct Case {
        const char* what;
        std::uint8_t function_number;
        AmortizationPlan p;
    } cases[] = {
        {"200,000 at 6.5 % over 30 years", function::loan, plan("200000", "6.5", "12", "30")},
        {"a loan with a balloon", function::loan, plan("50000", "7.25", "12", "5", "20000")},
        {"a lease with a residual value", function::leasing, plan("20000", "9", "12", "4", "8000", true)},
        {"a term of 2.5 periods a year", function::loan, plan("1000", "10", "2.5", "3")},
    };
    for (const Case& mode_free : cases)
    for (NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
        Case c = mode_free;
        // The payment was solved in classic mode by plan and stays so. The table and the rows get
        // the same one, and the mode changes just the arithmetic of the rows.
        c.p.mode = mode;
        Rig rig;
        rig.calculator->number_mode = mode;
        // The table is not given p.lease; it has the worksheet and this function number to go by.
        // The two must agree in every case of the list.
        rig.calculator->function_number = c.function_number;
        const Real40 lines[] = {c.p.amount, c.p.rate, c.p.periods_per_year, c.p.years, c.p.payment, c.p.final_amount};
        // The order is that of lines A to F, with the payment fifth as line E. The lines must be
        // in place before the table starts.
        for (int s = 0; s < 6; ++s) rig.ws->variables.set(s, lines[s]);
        ScheduleTable table(*rig.ws);
        table.start();
        AmortizationRows rows(c.p);
        AmortizationRow row;
        int count = 0;
        while (!table.ended()) {
            table.next_row(false, 0);
            // The table may end on the call that makes its last row or on one that makes none. A
            // line counter beyond the row due next marks the second, where there is nothing left
            // to compare.
            if (table.ended() && table.line_counter() > count + 1) break;
            ASSERT_TRUE(rows.next(row)) << c.what << ": ends before row " << count + 1;
            ++count;
            const auto& v = rig.ws->variables;
            EXPECT_EQ(row.interest, v[schedule_slot::interest]) << c.what << " row " << count;
            EXPECT_EQ(row.principal, v[schedule_slot::principal]) << c.what << " row " << count;
            EXPECT_EQ(row.balance, v[schedule_slot::balance]) << c.what << " row " << count;
            EXPECT_EQ(row.cumulative, v[schedule_slot::cumulative]) << c.what << " row " << count;
        }
        EXPECT_FALSE(rows.next(row)) << c.what << ": goes on after row " << count;
        // Guards against a loop that compared next to nothing. The shortest plan has 2.5 * 3 = 7.5
        // periods, so more than five rows are due in every case.
        EXPECT_GT(count, 5) << c.what;
    }
}

// The sums of rows first..last made by hand from the rows, in a mode.
RangeTotals sums_of_rows(const AmortizationPlan& p, int first, int last) {
    AmortizationRows rows(p);
    AmortizationRow row;
    Real40 interest = k::zero, principal = k::zero;
    Rational exact_interest, exact_principal;
    RangeTotals t;
    // Rows before the range have to be made too, since each starts from the balance of the one
    // before. The loop makes one row past last and drops it, so the balance kept is that of the
    // last row in the range.
    while (rows.next(row) && row.number <= last) {
        if (row.number < first) continue;
        add(interest, row.interest, interest);
        add(principal, row.principal, principal);
        exact_interest = exact_interest + exact_value(row.interest);
        exact_principal = exact_principal + exact_value(row.principal);
        t.balance = row.balance;
    }
    // Precise totals are summed exactly and rounded once; classic ones are rounded at each
    // addition. The payments total is left unset here, so a caller can compare just the interest,
    // the principal and the balance.
    if (p.mode == NumberMode::precise) {
        t.interest = *nearest_real40(exact_interest);
        t.principal = *nearest_real40(exact_principal);
    } else {
        t.interest = interest;
        t.principal = principal;
    }
    return t;
}

TEST(AmortizationRange, TotalsAreTheSumsOfTheTablesRowsInBothModes) {
    struct Case {
        int first, last;
    } ranges[] = {{1, 12}, {13, 24}, {25, 36}, {1, 360}, {360, 360}, {100, 250}};
    for (NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
        const AmortizationPlan p = plan("200000", "6.5", "12", "30", "0", false, mode);
        for (const Case& r : ranges) {
            RangeTotals got;
            ASSERT_TRUE(range_totals(p, {}, r.first, r.last, got)) << r.first << "-" << r.last;
            const RangeTotals want = sums_of_rows(p, r.first, r.last);
            EXPECT_EQ(got.interest, want.interest) << r.first << "-" << r.last;
            EXPECT_EQ(got.principal, want.principal) << r.first << "-" << r.last;
            EXPECT_EQ(got.balance, want.balance) << r.first << "-" << r.last;
        }
        // From the first row the interest is the cumulative interest the
        // last row of the range shows.
        RangeTotals year;
        ASSERT_TRUE(range_totals(p, {}, 1, 12, year));
        AmortizationRows rows(p);
        AmortizationRow row;
        // Stops with row 12 still in row: next makes it, and the test of its number then ends the
        // loop.
        while (rows.next(row) && row.number < 12) {}
        // The classic total adds the same numbers in the same order as the cumulative column, so
        // the bits agree. A precise total is rounded once and may differ from that column in its
        // last bits, so both modes are compared in cents below.
        if (mode == NumberMode::classic) { EXPECT_EQ(year.interest, row.cumulative); }
        EXPECT_EQ(shown2(year.interest), shown2(row.cumulative));
    }
}

// Three payments of E with no interest: 3 E needs two bits more than a
// Real40 holds, and for this E the two are exactly a half: the precise sum
// keeps the even mantissa, the classic one rounds as Real40 addition does.
TEST(AmortizationRange, APreciseSumOnAHalfWayPointGoesToTheEvenMantissa) {
    const Real40 e = Real40::from_bytes(0xAE, 0x2A, 0xAE, 0xAA, 0x8B);  // mantissa AAAAAAAE, about 1,365.33
    // At a rate of zero each payment is all principal, and an amount of 1,000,000 is far from
    // being paid off by three of them. The total is therefore exactly 3 E before rounding.
    AmortizationPlan p{value("1000000"), k::zero, value("1"), value("3"), e, k::zero, false, NumberMode::precise};
    RangeTotals t;
    ASSERT_TRUE(range_totals(p, {}, 1, 3, t));
    // Three times AAAAAAAE is 20000000A in hexadecimal, 34 bits long. Cut to 32 bits that is
    // 80000002 and a half, midway between 80000002 and 80000003, and the even one is wanted.
    const Rational three_e = Rational(3) * exact_value(e);
    EXPECT_EQ(t.principal, *nearest_real40(three_e));
    EXPECT_EQ(t.principal.mantissa() & 1u, 0u);
    EXPECT_EQ(t.payments, t.principal);
}

TEST(AmortizationRange, RangesOutsideTheScheduleAreRefused) {
    const AmortizationPlan p = plan("200000", "6.5", "12", "30");
    RangeTotals t;
    // Rows count from 1, the first may not come after the last, and the last may not pass the 360
    // rows of this loan. The range 350 to 360, right at the end, is still accepted.
    EXPECT_FALSE(range_totals(p, {}, 0, 12, t));
    EXPECT_FALSE(range_totals(p, {}, 13, 12, t));
    EXPECT_FALSE(range_totals(p, {}, 350, 361, t));
    EXPECT_TRUE(range_totals(p, {}, 350, 360, t));
}

// The year's interest and the balance after it, against the exact model
// with the exact payment (the precise mode's payment is the Real40 nearest
// it; the classic one is a little short).
TEST(AmortizationRange, AYearsInterestOnTheLoanOfTheExamples) {
    const Rational a(200000), i = Rational(65, 1000) / Rational(12);
    const Rational e = a * i / (Rational(1) - power(Rational(1) + i, -360));
    // After k payments the balance is A q^k - E (q^k - 1) / i, and the
    // interest of those payments k E less what they took off the balance.
    const Rational q12 = power(Rational(1) + i, 12);
    const Rational balance = a * q12 - e * (q12 - Rational(1)) / i;
    const Rational interest = Rational(12) * e - (a - balance);
    // The formulas confirm the written figures first, and the same figures are then asked of the
    // schedule code.
    EXPECT_EQ(cents_text(cents(interest)), "12,934.18");
    EXPECT_EQ(cents_text(cents(balance)), "197,764.55");

    AmortizationPlan precise = plan("200000", "6.5", "12", "30");
    // plan has solved a classic payment here. Setting the mode does not solve it again, so the
    // exact payment, rounded once, is put in its place.
    precise.mode = NumberMode::precise;
    precise.payment = *nearest_real40(e);
    RangeTotals year;
    ASSERT_TRUE(range_totals(precise, {}, 1, 12, year));
    EXPECT_EQ(shown2(year.interest), "12,934.18");
    EXPECT_EQ(shown2(year.balance), "197,764.55");

    // Classic: the payment the classic worksheet solves, and the table's rows.
    const AmortizationPlan classic = plan("200000", "6.5", "12", "30");
    EXPECT_EQ(shown2(classic.payment), "1,264.13");
    ASSERT_TRUE(range_totals(classic, {}, 1, 12, year));
    EXPECT_EQ(shown2(year.interest), "12,934.18");
    // Two cents more than the exact balance: each classic payment falls a little short, and twelve
    // of them leave that much more owed, while the interest is still the same to the cent.
    EXPECT_EQ(shown2(year.balance), "197,764.57");
}

// ---------------------------------------------------------------------------
// Extra payments

TEST(AmortizationExtra, WorkedCasesAgainstTheExactModel) {
    struct Case {
        const char* what;
        AmortizationPlan p;
        const char* each;
        int from;
        const char* lump;
        int at;
        int payments;          // as the exact model counts them
        const char* last;      // the last payment, exactly, to the cent
        const char* saved;     // the interest saved, exactly, to the cent
    } cases[] = {
        {"100 more a month on 200,000 at 6.5 % over 30 years", plan("200000", "6.5", "12", "30"), "100", 1, "0", 0,
         293, "", ""},
        {"100 more from the fifth year", plan("200000", "6.5", "12", "30"), "100", 49, "0", 0, 0, "", ""},
        {"a lump of 10,000 with payment 12", plan("100000", "5", "12", "15"), "0", 1, "10000", 12, 0, "", ""},
        {"a lease paid down faster", plan("20000", "9", "12", "4", "0", true), "50", 1, "0", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        for (NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
            AmortizationPlan p = c.p;
            p.mode = mode;
            const ExtraPayments extra{value(c.each), c.from, value(c.lump), c.at};
            // extra_effect is asked only about extras that fit, so a case that does not fit stops
            // the test here.
            ASSERT_EQ(check_extra(p, extra).problem, ExtraProblem::none) << c.what;
            const ExtraEffect got = extra_effect(p, extra);
            // The exact model takes its term from the plain schedule under test. When the loan
            // with extra payments is paid off is its own finding.
            ExactSchedule plain(p, got.plain.rows, {}), with_extra(p, got.plain.rows, extra);
            while (plain.next()) {}
            while (with_extra.next()) {}
            struct {
                int payments;
                Rational last, interest, plain_interest;
            } want{with_extra.rows(), with_extra.payment(), with_extra.interest_so_far(), plain.interest_so_far()};
            // A count of 0 in a case means that no figure is written down for it; the exact
            // model's count is still compared on the next line.
            if (c.payments != 0) { EXPECT_EQ(want.payments, c.payments) << c.what; }
            EXPECT_EQ(got.with_extra.rows, want.payments) << c.what;
            // Each row's Real40 operations leave their last bits: within a
            // cent of the exact model.
            auto near = [&](const Real40& x, const Rational& r) {
                // Both sides are rounded to cents before they are compared, so values on either
                // side of a rounding point may differ by one.
                const std::int64_t d = cents(exact_value(x)) - cents(r);
                return d >= -1 && d <= 1;
            };
            EXPECT_TRUE(near(got.with_extra.last.payment, want.last))
                << c.what << ": last " << shown2(got.with_extra.last.payment) << ", exactly "
                << cents_text(cents(want.last));
            EXPECT_TRUE(near(got.interest_saved, want.plain_interest - want.interest))
                << c.what << ": saved " << shown2(got.interest_saved) << ", exactly "
                << cents_text(cents(want.plain_interest - want.interest));
            // No tolerance here: the last payment must take the whole balance, leaving zero and
            // not a few last bits.
            EXPECT_TRUE(got.with_extra.last.balance.is_zero()) << c.what;
        }
    }
}

TEST(AmortizationExtra, TheExamplesFigures) {
    // 100 more a month on the loan of the examples, with its exact payment:
    // 293 payments, the last 815.48, 55,945.77 of interest saved.
    const Rational a(200000), i = Rational(65, 1000) / Rational(12);
    const Rational e = a * i / (Rational(1) - power(Rational(1) + i, -360));
    AmortizationPlan p = plan("200000", "6.5", "12", "30");
    p.mode = NumberMode::precise;
    p.payment = *nearest_real40(e);
    // The fields are the extra for each payment, the payment it starts from, the lump and the
    // payment the lump goes with. A lump of zero at 0 means none.
    const ExtraEffect got = extra_effect(p, {value("100"), 1, k::zero, 0});
    EXPECT_EQ(got.with_extra.rows, 293);
    EXPECT_EQ(shown2(got.with_extra.last.payment), "815.48");
    EXPECT_EQ(shown2(got.interest_saved), "55,945.77");
}

TEST(AmortizationExtra, ExtraPaymentsThatDoNotFitAreNamed) {
    // Twelve payments of about 888.49. The first bears 100 of interest and leaves about 9,211.51
    // owed, so a lump of 9,000 fits there and one of 9,500 does not. With 5,000 more each time,
    // 4,211.51 is left after the first payment and the second clears it, so there is no third for
    // a lump to go with.
    const AmortizationPlan p = plan("10000", "12", "12", "1");
    struct Case {
        const char* each;
        int from;
        const char* lump;
        int at;
        ExtraProblem problem;
    } cases[] = {
        {"-5", 1, "0", 0, ExtraProblem::negative},
        {"5", 0, "0", 0, ExtraProblem::from_outside},
        {"5", 13, "0", 0, ExtraProblem::from_outside},
        {"0", 1, "100", 13, ExtraProblem::at_outside},
        {"0", 1, "100", 0, ExtraProblem::at_outside},
        {"10001", 1, "0", 0, ExtraProblem::each_too_large},
        {"0", 1, "9500", 1, ExtraProblem::lump_too_large},
        {"0", 1, "9000", 1, ExtraProblem::none},
        {"100", 12, "0", 0, ExtraProblem::none},
        {"5000", 1, "1000", 3, ExtraProblem::at_outside},  // paid off with the second payment
    };
    for (const Case& c : cases) {
        const ExtraCheck check = check_extra(p, {value(c.each), c.from, value(c.lump), c.at});
        EXPECT_EQ(check.problem, c.problem) << c.each << " from " << c.from << ", " << c.lump << " at " << c.at;
    }
    EXPECT_EQ(check_extra(p, {}).rows, 12);
}

// ---------------------------------------------------------------------------
// The lender's schedule

TEST(AmortizationCents, EveryRowAddsUpAndTheLastBalanceIsZero) {
    struct Case {
        const char* what;
        AmortizationPlan p;
        CentsRounding rounding;
        ExtraPayments extra;
        const char* payment;  // the payment, rounded
        int rows;
        const char* last;     // the trued-up last payment
    } cases[] = {
        {"200,000 at 6.5 % over 30 years (the precise payment)", plan("200000", "6.5", "12", "30", "0", false, NumberMode::precise),
         CentsRounding::nearest, {}, "1,264.14", 360, "1,259.56"},
        {"the same, the payment rounded up", plan("200000", "6.5", "12", "30"), CentsRounding::up, {}, "1,264.14", 360,
         ""},
        {"the classic payment, to the nearest cent", plan("200000", "6.5", "12", "30"), CentsRounding::nearest, {},
         "1,264.13", 360, ""},
        {"a balloon paid with the last payment", plan("50000", "7.25", "12", "5", "20000"), CentsRounding::nearest, {},
         "", 60, ""},
        {"a lease", plan("20000", "9", "12", "4", "8000", true), CentsRounding::nearest, {}, "355.95", 48, ""},
        {"100 more a month", plan("200000", "6.5", "12", "30"), CentsRounding::nearest, {value("100"), 1, {}, 0}, "",
         0, ""},
        {"a rate of 6.3 % that no Real40 holds", plan("150000", "6.3", "12", "15"), CentsRounding::nearest, {}, "", 180,
         ""},
        // 201.00 at 0.5 % a month: the first interest is exactly 100.5 cents.
        {"an interest of exactly half a cent more", plan("201", "6", "12", "1"), CentsRounding::nearest, {}, "17.30", 12, ""},
    };
    for (const Case& c : cases) {
        AmortizationPlan p = c.p;
        // The words "precise payment" in the name of a case select the exact payment in place of
        // the one plan solved. Renaming that case would change what it tests.
        if (std::string(c.what).find("precise payment") != std::string::npos) {
            const Rational a(200000), i = Rational(65, 1000) / Rational(12);
            p.payment = *nearest_real40(a * i / (Rational(1) - power(Rational(1) + i, -360)));
        }
        CentsSchedule schedule(p, c.extra, c.rounding);
        ASSERT_TRUE(schedule.ok()) << c.what;
        // The rate is taken from the Real40 and not from its text. A rate such as 6.3 is not held
        // exactly, and the schedule can know just the value that is held.
        const Rational i = exact_value(p.rate) / Rational(100) / exact_value(p.periods_per_year);
        std::int64_t payment = 0;
        // The rounding of the case applies to the payment; the extra payment goes to the nearest
        // cent in all cases.
        ASSERT_TRUE(to_cents(p.payment, c.rounding, payment));
        if (*c.payment != 0) { EXPECT_EQ(cents_text(payment), c.payment) << c.what; }
        std::int64_t each = 0;
        ASSERT_TRUE(to_cents(c.extra.each, CentsRounding::nearest, each));
        CentsRow row;
        std::int64_t balance = cents(exact_value(p.amount)), cumulative = 0;
        int rows = 0;
        while (schedule.next(row)) {
            ++rows;
            SCOPED_TRACE(std::string(c.what) + ", row " + std::to_string(rows));
            EXPECT_EQ(row.beginning, balance);
            // The interest: the exact interest of the balance (for a lease,
            // of what is left once paid), to the nearest cent.
            const std::int64_t pay_before_true_up = payment + (rows >= c.extra.from ? each : 0);
            // For the lease of 20,000 with a payment of 355.95, interest runs on 19,644.05, which
            // at 0.75 % is 147.33. min keeps the base from going below zero when the payment is
            // more than is owed.
            const std::int64_t lease_base = p.lease ? row.beginning - std::min(pay_before_true_up, row.beginning) : row.beginning;
            EXPECT_EQ(row.interest, cents(Rational(lease_base, 100) * i));
            // The principal is what the rounded interest leaves of the payment. It is not rounded
            // by itself, so every row adds up in whole cents.
            EXPECT_EQ(row.principal, row.payment - row.interest);
            EXPECT_EQ(row.balance, row.beginning - row.principal);
            cumulative += row.interest;
            EXPECT_EQ(row.cumulative, cumulative);
            balance = row.balance;
            // The row that brings the balance to zero may pay another amount, as it takes up the
            // rounding of all rows before it. At 1,264.14 the first case pays slightly too much
            // each month, so its last payment drops to 1,259.56.
            if (row.balance != 0) { EXPECT_EQ(row.payment, pay_before_true_up); }
        }
        // This holds for the balloon and the residual value too: they are part of the last payment
        // and do not stay as a balance.
        EXPECT_EQ(balance, 0) << c.what;
        if (c.rows != 0) { EXPECT_EQ(rows, c.rows) << c.what; }
        // Relies on row still holding the last row after the call of next that returned false.
        if (*c.last != 0) { EXPECT_EQ(cents_text(row.payment), c.last) << c.what; }
    }
}

TEST(AmortizationCents, ToCentsRoundsTheExactValue) {
    struct Case {
        const char* value;
        CentsRounding rounding;
        std::int64_t cents;
    } cases[] = {
        {"1264.136", CentsRounding::nearest, 126414}, {"1264.131", CentsRounding::nearest, 126413},
        {"1264.131", CentsRounding::up, 126414},      {"1264.13", CentsRounding::up, 126413},  // typed cents stay
        {"0.125", CentsRounding::nearest, 13},        {"-0.125", CentsRounding::nearest, -13},
        {"0.5", CentsRounding::up, 50},               {"200000", CentsRounding::up, 20000000},
        {"0", CentsRounding::up, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, shows up a call that returns true without
        // setting the result.
        std::int64_t got = -1;
        ASSERT_TRUE(to_cents(value(c.value), c.rounding, got)) << c.value;
        EXPECT_EQ(got, c.cents) << c.value;
    }
    std::int64_t got = 0;
    // This amount is 10^16 cents, which a 64-bit integer could hold, so the limit of to_cents lies
    // below that of its result type.
    EXPECT_FALSE(to_cents(value("100000000000000"), CentsRounding::nearest, got));
}

}  // namespace
}  // namespace fincalc::test
