#pragma once
// A loan or a lease paid off payment by payment, apart from the screens:
// the rows of its schedule table and the totals of a range of them, the
// schedule with extra payments, and a lender's schedule worked in whole
// cents. The command line asks these questions of a solved worksheet; the
// lines are the worksheet's own values.
#include <cstdint>

#include "numeric/number_mode.h"
#include "numeric/precise_formula.h"
#include "numeric/real40.h"

namespace fincalc {

// The lines of a solved loan or lease: the amount (the purchase price), the
// annual rate in percent, the periods per year, the years, the payment and
// the balloon (the residual value).
struct AmortizationPlan {
    Real40 amount{}, rate{}, periods_per_year{}, years{}, payment{}, final_amount{};
    bool lease = false;  // the leasing worksheet: its payments fall at the start of each period
    NumberMode mode = NumberMode::classic;
};

// Payments beyond the plan's own: `each` more with every payment from
// payment `from` on, and a one-time `lump` with payment `at` (0: none).
struct ExtraPayments {
    Real40 each{};
    int from = 1;
    Real40 lump{};
    int at = 0;
    bool any() const { return !each.is_zero() || (at > 0 && !lump.is_zero()); }
};

// The most rows a schedule has, as the schedule tables of the screens.
inline constexpr int amortization_row_limit = 65535;

// One row: the balance before it, what is paid, its principal and interest,
// the interest so far and the balance after it.
struct AmortizationRow {
    int number = 0;  // 1 for the first payment
    Real40 beginning{}, payment{}, principal{}, interest{}, cumulative{}, balance{};
};

// The rows of a plan's schedule, one at a time.
//
// Without extra payments these are the rows of the worksheet's own schedule
// table, with its Real40 operations in its order: i = B / 100 / C; then, row
// by row, interest = balance * i, principal = E - interest, balance =
// balance - principal, cumulative = cumulative + interest. The table ends
// after the row whose number reaches C * D, or whose balance goes below
// zero (the lease's table is worked the same way).
//
// With extra payments, a row pays E, plus `each` from payment `from` on,
// plus the lump with payment `at` (added in that order). A lease pays at the
// start of its period, so its interest is that of the balance left after
// the payment: interest = (balance - payment) * i. The schedule ends once
// what is paid reaches what is owed (the balance and, for a loan, the
// row's interest): that last payment is what is owed, and the balance 0. A
// schedule that reaches the end of the term first leaves what is still
// owed as its balance (the balloon).
//
// In the precise mode every value of a row is the Real40 nearest its exact
// value by the same recurrence over the exact lines (i = B / 100 / C
// exactly, nothing rounded on the way), as the precise schedule table
// gives its rows; the term ends at the first whole number not below the
// exact C * D, and a payment reaches what is owed when it does exactly.
class AmortizationRows {
public:
    // paying_off: the rows of a schedule with extra payments even when there
    // are none (the schedule they are compared with).
    explicit AmortizationRows(const AmortizationPlan& plan, const ExtraPayments& extra = {}, bool paying_off = false);
    // The next row into row; false after the last.
    bool next(AmortizationRow& row);

    // The exact values of one row at width N, from the exact balance
    // before it (for the precise mode).
    template <int N>
    struct ExactRow {
        Ball<N> payment, principal, interest, balance;
    };
    template <int N>
    ExactRow<N> exact_row(const Ball<N>& before, int number, bool paid_off) const;
    // Whether payment number reaches what is owed, exactly, from the exact
    // balance before it.
    template <int N>
    Ball<N> exact_excess(const Ball<N>& before, int number) const;
    // The exact balance and interest after the rows before `number`.
    template <int N>
    void exact_before(int number, Ball<N>& balance, Ball<N>& cumulative) const;

private:
    void next_classic(AmortizationRow& row);
    void next_precise(AmortizationRow& row);

    AmortizationPlan plan_;
    ExtraPayments extra_;
    Real40 i_{}, end_{}, balance_{}, cumulative_{}, number_{};
    Ball<2> exact_balance_{}, exact_cumulative_{};
    int last_row_ = amortization_row_limit;  // the precise mode's last row of the term
    int made_ = 0;
    bool paying_off_ = false, ended_ = false;
};

// The totals of the rows first to last of a schedule (numbers from 1).
struct RangeTotals {
    int first = 0, last = 0;
    Real40 payments{}, principal{}, interest{};
    Real40 balance{};  // after the last row of the range
};

// The rows in a schedule, its first and last row aside.
struct ScheduleSummary {
    int rows = 0;
    AmortizationRow last{};
    Real40 interest{};  // the interest of every row
};

// The plan's schedule (with the extra payments) row by row to its end.
ScheduleSummary summarize_schedule(const AmortizationPlan& plan, const ExtraPayments& extra = {});

// The sums of rows first to last, in the plan's mode: in the classic mode
// Real40 additions row by row from zero (so a range from the first row
// gives the cumulative interest that its last row shows), in the precise
// mode the Real40 nearest the exact sum of the rows' values. false when the
// range is not within the schedule (first below 1, last below first, or
// after its last row).
bool range_totals(const AmortizationPlan& plan, const ExtraPayments& extra, int first, int last, RangeTotals& out);

// What extra payments change: the number of payments, the last one, the
// interest of both schedules and the interest saved (the plain schedule's
// less the one with the extra payments: a Real40 subtraction of the two
// sums in the classic mode, one rounding of the exact difference in the
// precise mode).
struct ExtraEffect {
    ScheduleSummary plain{}, with_extra{};
    Real40 interest_saved{};
};
ExtraEffect extra_effect(const AmortizationPlan& plan, const ExtraPayments& extra);

// Why extra payments do not fit the plan.
enum class ExtraProblem : std::uint8_t {
    none,
    negative,         // an extra payment below zero
    from_outside,     // extra-from is not a payment of the schedule
    at_outside,       // the lump's payment is not a payment of the schedule
    each_too_large,   // `each` is more than the balance when it starts
    lump_too_large,   // the lump is more than what is owed after that payment's own
};
struct ExtraCheck {
    ExtraProblem problem = ExtraProblem::none;
    int rows = 0;       // the plain schedule's rows
    Real40 balance{};   // the balance the extra payment was measured against
};
ExtraCheck check_extra(const AmortizationPlan& plan, const ExtraPayments& extra);

// --- A lender's schedule, in whole cents ---------------------------------
//
// Lenders round: the payment to the cent (to the nearest cent, or up), each
// period's interest to the nearest cent (an exact half away from zero), the
// principal is the payment less the interest, and the last payment is
// trued up so that the balance ends at 0.00 (a balloon or residual is paid
// with it). The interest is the balance times B / 100 / C worked exactly
// from the lines' values, not a Real40 periodic rate, so every row adds up
// to the cent. It is a convention of lenders, not the worksheet's
// arithmetic; only the payment it starts from is the run's.

enum class CentsRounding : std::uint8_t { nearest, up };

struct CentsRow {
    int number = 0;
    std::int64_t beginning = 0, payment = 0, principal = 0, interest = 0, cumulative = 0, balance = 0;
};

// Amounts a schedule in cents takes: below 10^13 (ten thousand billion).
inline constexpr std::int64_t cents_limit = 1'000'000'000'000'000;

// A Real40 in whole cents (nearest, an exact half away from zero; or up, away
// from zero, where a value that is what typing a whole number of cents
// gives counts as those cents: a typed 1,264.13 is not rounded up to
// 1,264.14); false when it is beyond cents_limit.
bool to_cents(const Real40& value, CentsRounding rounding, std::int64_t& cents);

class CentsSchedule {
public:
    // ok() is false when an amount is beyond cents_limit.
    CentsSchedule(const AmortizationPlan& plan, const ExtraPayments& extra, CentsRounding rounding);
    bool ok() const { return ok_; }
    bool next(CentsRow& row);

private:
    // balance * B / (100 C), to the nearest cent.
    std::int64_t interest_on(std::int64_t balance) const;

    AmortizationPlan plan_;
    ExtraPayments extra_;
    std::int64_t payment_ = 0, each_ = 0, lump_ = 0, balance_ = 0, cumulative_ = 0;
    int term_ = 0, made_ = 0;
    bool ok_ = true, ended_ = false;
};

}  // namespace fincalc
