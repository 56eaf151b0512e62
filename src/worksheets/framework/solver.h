#pragma once
// The time-value-of-money solver of the loan, savings and leasing worksheets,
// and the simple-interest relation.
//
// The three worksheets are views of one equation between an amount A, an
// annual rate B (percent), periods per year C, years D, a payment E and a
// final amount F:
//     A = E'' * (1 - v) / i + F * v
// with i = B / 100 / C, v = (1 + i)^-(C * D), E' = E (savings: -E, deposits
// are paid in) and E'' = E' times the timing factor (1 for the loan, whose
// payments fall at the end of each period; 1 + i for savings and leasing).
// Every formula is a fixed sequence of Real40 operations; results depend on
// that order, so it is kept exactly.
#include <cstdint>

#include "numeric/precise_formula.h"
#include "numeric/real40.h"
#include "worksheets/framework/power_registers.h"
#include "worksheets/framework/worksheet_variables.h"

namespace fincalc {

enum class TvmKind : std::uint8_t { loan, savings, leasing };

// The working values of one plan, computed before and after every solve:
// i = B / 100 / C, 1 + i, n = C * D and v = (1 + i)^-n. A zero rate makes v
// exactly 1, and the formulas below then use their zero-rate limits
// ((1 - v) / i is n there).
struct RateFactors {
    Real40 i{}, one_plus_i{}, n{}, v{};
    NumberMode mode = NumberMode::classic;  // of the logarithms of the term solutions
    // The lines they come from (the precise mode works its formulas on them).
    Real40 rate{}, periods_per_year{}, years{};
    bool zero_rate() const { return i.is_zero(); }
    bool precise() const { return mode == NumberMode::precise; }
};

// A plan as its lines hold it, for the precise mode: each of its values is
// the Real40 nearest the exact value of its formula over these lines (i =
// rate / 100 / C, n = C * D, v = (1 + i)^-n, worked whole and rounded once).
// signed_payment is E' (savings: -E); advance: payments at the start of each
// period (the timing factor 1 + i).
struct ExactPlan {
    Real40 amount{}, rate{}, periods_per_year{}, years{}, signed_payment{}, final_amount{};
    bool advance = false;
    // Taken from the amount wherever it enters (A is amount - less), for a
    // plan whose A is a difference of two lines.
    Real40 less{};
};
// The plan of a section's rate factors: their lines, and the others given.
ExactPlan exact_plan(const RateFactors& f, const Real40& amount, const Real40& signed_payment,
                     const Real40& final_amount, bool advance);

// The parts of a plan at an annual rate (a ball: a line's value, or a point
// between two of them in the rate search): i, n, v = (1 + i)^-n, the annuity
// factor (1 - v) / i and the timing factor t, for formulas of their own.
template <int N>
struct PlanParts {
    Ball<N> i, n, v, annuity, timing;
};
template <int N>
PlanParts<N> plan_parts(const Ball<N>& rate, const ExactPlan& p) {
    PlanParts<N> q;
    q.n = ball<N>(p.periods_per_year) * ball<N>(p.years);
    if (rate.exact() && rate.mid.is_zero()) {
        q.i = Ball<N>{};
        q.v = ball<N>(1);
        q.annuity = q.n;
        q.timing = ball<N>(1);
        return q;
    }
    q.i = rate / ball<N>(100) / ball<N>(p.periods_per_year);
    q.v = compound(q.i, -q.n);
    q.annuity = (ball<N>(1) - q.v) / q.i;
    q.timing = p.advance ? ball<N>(1) + q.i : ball<N>(1);
    return q;
}
// A = E' * (1 - v) / i * t + F * v (at a zero rate E' * n + F).
Real40 exact_plan_amount(const ExactPlan& p);
// F = (A - E' * t * (1 - v) / i) / v (at a zero rate A - E' * n).
Real40 exact_plan_final(const ExactPlan& p);
// The payment's magnitude as the classic solution gives it before its sign
// rule: (A - F * v) * i / ((1 - v) * t) (at a zero rate (A - F) / n).
Real40 exact_plan_payment(const ExactPlan& p);
// D = -ln r / ln(1 + i) / C, r = (E' t - A i) / (E' t - i F) (at a zero rate
// (A - F) / E' / C); the largest magnitude where no term reaches F (r zero
// or negative or above 1, or E' t only paying the interest on F).
Real40 exact_plan_years(const ExactPlan& p);
// The annual rate in percent whose amount is A exactly: the Real40 nearest
// the root, over every periodic rate above -100 % (a root at or above zero
// first); the largest magnitude where the amount is A at no rate.
Real40 exact_plan_rate(const ExactPlan& p);
// The interest of one period, A * B / 100 / C.
Real40 exact_period_interest(const Real40& amount, const Real40& rate, const Real40& periods_per_year);

// i, 1 + i, n and v from the annual rate in percent, the periods per year and
// the years, the power through the calculator's registers.
RateFactors rate_factors(const Real40& rate, const Real40& periods_per_year, const Real40& years,
                         PowerRegisters power);

// The plan's formulas on its rate factors, each a fixed order of Real40
// operations that the worksheets share where theirs is the same.
// E' * (1 - v) / i, times 1 + i when paid in advance, plus F * v when F is
// not zero; at a zero rate E' * n + F.
Real40 amount_from_factors(const Real40& signed_payment, bool paid_in_advance, const Real40& final_amount,
                           const RateFactors& f);
// (A - E'' * (1 - v) / i) / v, with E'' the payment already times its timing
// factor; at a zero rate A - E'' * n.
Real40 final_from_factors(const Real40& amount, const Real40& timed_payment, const RateFactors& f);
// The end-of-period payment (A - F * v) * i / (1 - v), the F term only when F
// is not zero; at a zero rate (A - F) / n.
Real40 payment_from_factors(const Real40& amount, const Real40& final_amount, const RateFactors& f);
// The years n / C that E'' (the payment times its timing factor) takes from A
// down to F: n = -ln r / ln(1 + i) with r = (E'' - A * i) / (E'' - i * F); at
// a zero rate n = (A - F) / E''. A payment that never reaches F (r zero or
// negative or above 1, or E'' only paying the interest on F) gives the
// largest magnitude, which shows as "Overflow".
Real40 years_from_factors(const Real40& amount, const Real40& timed_payment, const Real40& final_amount,
                          const RateFactors& f, const Real40& periods_per_year);
// The years -ln r / ln(1 + i) / C of a ratio r worked out by the caller; a
// ratio zero or negative, or above 1 (payments that never reach the target),
// gives the largest magnitude.
Real40 years_from_ratio(const Real40& r, const RateFactors& f, const Real40& periods_per_year);

// The amount a plan gives at the rate factors of one trial rate of the
// search (at i = 0 its zero-rate limit).
class AmountAtRate {
public:
    virtual Real40 amount(const RateFactors& f) = 0;

protected:
    ~AmountAtRate() = default;
};

// The amount of a plan at a trial rate as amount_from_factors gives it, the
// form most searches compare with their target.
class PlanAmountAtRate final : public AmountAtRate {
public:
    PlanAmountAtRate(const Real40& signed_payment, bool paid_in_advance, const Real40& final_amount)
        : payment_(signed_payment), advance_(paid_in_advance), final_(final_amount) {}
    Real40 amount(const RateFactors& f) override { return amount_from_factors(payment_, advance_, final_, f); }

private:
    const Real40& payment_;
    bool advance_;
    const Real40& final_;
};

// The rate search: bisection on the annual rate as a fraction between 0 and
// 1, at most `midpoints` midpoints, until the amount at the midpoint is
// within 2^-12 of target: that midpoint is the rate. The annual rate in
// percent, or the largest magnitude when no rate from 0 % to 100 % gives
// target: a search that ends with no midpoint fitted and one bound never
// moved tries that bound itself before it gives up.
// zero_rate_first: the amount at a rate of exactly zero is tried first, and
// the rate is 0 when it is within the tolerance of target (the loan,
// savings and leasing worksheets).
inline constexpr int rate_search_midpoints = 31;
Real40 search_rate(AmountAtRate& amount_at, const Real40& target, const Real40& periods_per_year,
                   const Real40& years, int midpoints, PowerRegisters power, bool zero_rate_first = false);

// Slots of the three worksheets: their lines, then the working values that
// the rate factors leave for the solutions and the schedule tables.
namespace tvm_slot {
inline constexpr int amount = 0;            // A: loan amount, amount on deposit, purchase price
inline constexpr int rate = 1;              // B: annual interest rate in percent
inline constexpr int periods_per_year = 2;  // C: entered, never solved
inline constexpr int years = 3;             // D
inline constexpr int payment = 4;           // E
inline constexpr int final_amount = 5;      // F: balloon, amount accrued, residual value
inline constexpr int minimum_payment = 6;   // M = A * i, the interest of one period
inline constexpr int periodic_rate = 7;     // i
inline constexpr int one_plus_rate = 8;     // 1 + i
inline constexpr int periods = 9;           // n = C * D
inline constexpr int discount = 10;         // v = (1 + i)^-n
inline constexpr int signed_payment = 11;   // E'
}  // namespace tvm_slot

class TvmSolver {
public:
    TvmSolver(WorksheetVariables& variables, TvmKind kind, PowerRegisters power)
        : v_(variables), kind_(kind), power_(power) {}

    // i, 1 + i, n, v and E', and M with its known flag set. A zero rate
    // makes v exactly 1 (the solutions then use the zero-rate limits).
    void compute_rate_factors();

    // Each computes its line from the others and the rate factors and sets
    // its known flag.
    void solve_amount();        // A
    void solve_rate();          // B, by bisection between 0 % and 100 %
    void solve_years();         // D, by logarithms
    void solve_payment();       // E
    void solve_final_amount();  // F
    // The solution of one line (slot 0, 1, 3, 4 or 5).
    void solve(int slot);

private:
    bool paid_in_advance() const { return kind_ != TvmKind::loan; }
    bool precise() const { return power_.mode == NumberMode::precise; }
    ExactPlan plan() const;
    // Savings: with money paid in (E' negative) the accrued amount must
    // exceed the amount on deposit; with money taken out it must not.
    bool consistent() const;
    RateFactors factors() const;
    void amount_from_rate_factors(Real40& result);
    void final_amount_from_rate_factors(Real40& result);
    // Line A or F from the rate factors; the savings worksheet takes the
    // payment's other sign while the result is negative or not consistent.
    void solve_with_sign_tries(int slot, void (TvmSolver::*from_factors)(Real40&));

    WorksheetVariables& v_;
    TvmKind kind_;
    PowerRegisters power_;
};

// Slots of the simple interest worksheet.
namespace simple_slot {
inline constexpr int beginning = 0;         // A
inline constexpr int rate = 1;              // B, percent per year
inline constexpr int periods_per_year = 2;  // used only by the effective rate
inline constexpr int years = 3;             // D
inline constexpr int accrued = 4;           // the line lettered F
inline constexpr int effective_rate = 5;    // never visited by the bar
inline constexpr int fraction_rate = 7;     // r = B / 100
}  // namespace simple_slot

// F = A * (1 + r * D), with r = B / 100, and the compound effective rate
// ((1 + B / 100 / C)^C - 1) * 100.
class SimpleInterestSolver {
public:
    SimpleInterestSolver(WorksheetVariables& variables, PowerRegisters power)
        : v_(variables), power_(power) {}

    // Stands in for the rate factors: r, and the effective rate when B and
    // usable periods per year are known.
    void compute_working_values();
    // The effective rate from B and C, its flag set. When C is empty or zero
    // there is none: the flag is cleared. Returns whether there is one.
    bool compute_effective_rate();
    // A, B (then the effective rate again), D or F (slot 4).
    void solve(int slot);

private:
    // The precise mode's solutions: each formula over the lines, rounded once.
    void solve_whole(int slot);

    WorksheetVariables& v_;
    PowerRegisters power_;
};

}  // namespace fincalc
