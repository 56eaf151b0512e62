#include "worksheets/framework/solver.h"

#include "numeric/functions.h"
#include "numeric/precise_formula.h"

namespace fincalc {

namespace {

// The rate search stops once the amount is this close to line A: a
// difference whose exponent byte is 74h or less is below 2^-12.
constexpr std::uint8_t kSearchTolerance = 0x74;

// The savings solutions of A and F try the payment's other sign at most
// twice (a counter of 3); the third failure keeps the last result.
constexpr int kSavingsTries = 3;

constexpr Real40 with_sign_set(Real40 x) {
    x.bytes[1] = static_cast<std::uint8_t>(x.bytes[1] | 0x80);
    return x;
}

// x with its exponent byte lowered by one: x / 2 (x not zero).
constexpr Real40 halved(Real40 x) {
    x.set_exponent(static_cast<std::uint8_t>(x.exponent() - 1));
    return x;
}

// Magnitudes compared by exponent byte, then word 0, then word 1.
int compare_magnitudes(const Real40& a, const Real40& b) {
    return compare(a.magnitude(), b.magnitude());
}

bool within_tolerance(const Real40& amount, const Real40& target) {
    Real40 d;
    subtract(amount, target, d);
    return d.exponent() <= kSearchTolerance;
}

}  // namespace

// ---------------------------------------------------------------------------
// The plan's formulas

RateFactors rate_factors(const Real40& rate, const Real40& periods_per_year, const Real40& years,
                         PowerRegisters power) {
    RateFactors f;
    f.mode = power.mode;
    f.rate = rate;
    f.periods_per_year = periods_per_year;
    f.years = years;
    divide_by_100(rate, f.i);
    divide(f.i, periods_per_year, f.i);
    add(k::one, f.i, f.one_plus_i);
    multiply(periods_per_year, years, f.n);
    if (f.i.is_zero()) {
        // (1 + 0)^-n is 1; the power's logarithm of 1 would make it only
        // nearly so.
        f.v = k::one;
    } else {
        f.v = power.compound(f.i, f.one_plus_i, with_sign_set(f.n));
    }
    return f;
}

Real40 amount_from_factors(const Real40& signed_payment, bool paid_in_advance, const Real40& final_amount,
                           const RateFactors& f) {
    Real40 t;
    if (f.zero_rate()) {
        // (1 - v) / i is n at a zero rate; the timing factor is 1.
        multiply(signed_payment, f.n, t);
        if (!final_amount.is_zero()) add(t, final_amount, t);
        return t;
    }
    subtract(k::one, f.v, t);
    multiply(signed_payment, t, t);
    divide(t, f.i, t);
    if (paid_in_advance) multiply(t, f.one_plus_i, t);
    if (!final_amount.is_zero()) {
        Real40 u;
        multiply(final_amount, f.v, u);
        add(t, u, t);
    }
    return t;
}

Real40 final_from_factors(const Real40& amount, const Real40& timed_payment, const RateFactors& f) {
    Real40 t;
    if (f.zero_rate()) {
        multiply(timed_payment, f.n, t);
        subtract(amount, t, t);
        return t;
    }
    subtract(k::one, f.v, t);
    multiply(timed_payment, t, t);
    divide(t, f.i, t);
    subtract(amount, t, t);
    divide(t, f.v, t);
    return t;
}

Real40 payment_from_factors(const Real40& amount, const Real40& final_amount, const RateFactors& f) {
    Real40 t = amount;
    const bool has_final = !final_amount.is_zero();
    if (f.zero_rate()) {
        if (has_final) subtract(t, final_amount, t);
        divide(t, f.n, t);
        return t;
    }
    if (has_final) {
        Real40 u;
        multiply(final_amount, f.v, u);
        subtract(t, u, t);
    }
    multiply(t, f.i, t);
    Real40 w;
    subtract(k::one, f.v, w);
    divide(t, w, t);
    return t;
}

Real40 years_from_ratio(const Real40& r, const RateFactors& f, const Real40& periods_per_year) {
    // A ratio zero or negative: the payments never reach the target, and no
    // number of years does. Nor above 1, where the only term that fits is a
    // negative one: the payments fall short of the interest on the target
    // and the balance moves away from it.
    if (r.is_zero() || r.is_negative() || compare(r, k::one) > 0) return k::largest;
    Real40 l = k::zero;
    log_of_rate_factor(f.i, f.one_plus_i, l, f.mode);
    Real40 n = k::zero;
    natural_log(r, n, f.mode);
    negate(n);
    divide(n, l, n);
    divide(n, periods_per_year, n);
    return n;
}

Real40 years_from_factors(const Real40& amount, const Real40& timed_payment, const Real40& final_amount,
                          const RateFactors& f, const Real40& periods_per_year) {
    Real40 n;
    if (f.zero_rate()) {
        // n = (A - F) / E''.
        subtract(amount, final_amount, n);
        divide(n, timed_payment, n);
        divide(n, periods_per_year, n);
        return n;
    }
    // r = (E'' - A * i) / (E'' - i * F)
    Real40 interest, top, bottom, r;
    multiply(amount, f.i, interest);
    subtract(timed_payment, interest, top);
    multiply(f.i, final_amount, bottom);
    subtract(timed_payment, bottom, bottom);
    // A payment that only pays the interest on F never reaches it.
    if (bottom.is_zero()) return k::largest;
    divide(top, bottom, r);
    return years_from_ratio(r, f, periods_per_year);
}

// ---------------------------------------------------------------------------
// The plan's formulas, worked whole (precise mode)

namespace {

// The amount of the plan at an annual rate, times (1 + i)^n, less A times
// it: E' t ((1 + i)^n - 1) / i + F - A (1 + i)^n, of the sign of the
// amount less A, and finite over the whole range of rates.
template <int N>
Ball<N> scaled_shortfall(const Ball<N>& rate, const ExactPlan& p) {
    const Ball<N> n = ball<N>(p.periods_per_year) * ball<N>(p.years);
    if (rate.exact() && rate.mid.is_zero())
        return ball<N>(p.signed_payment) * n + ball<N>(p.final_amount) - (ball<N>(p.amount) - ball<N>(p.less));
    const Ball<N> i = rate / ball<N>(100) / ball<N>(p.periods_per_year);
    const Ball<N> w = compound(i, n);
    const Ball<N> timing = p.advance ? ball<N>(1) + i : ball<N>(1);
    return ball<N>(p.signed_payment) * timing * ((w - ball<N>(1)) / i) + ball<N>(p.final_amount) -
           (ball<N>(p.amount) - ball<N>(p.less)) * w;
}

}  // namespace

ExactPlan exact_plan(const RateFactors& f, const Real40& amount, const Real40& signed_payment,
                     const Real40& final_amount, bool advance) {
    return {amount, f.rate, f.periods_per_year, f.years, signed_payment, final_amount, advance, k::zero};
}

Real40 exact_plan_amount(const ExactPlan& p) {
    return formula_value([&]<int N>() {
        const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
        return ball<N>(p.signed_payment) * q.annuity * q.timing + ball<N>(p.final_amount) * q.v;
    });
}

Real40 exact_plan_final(const ExactPlan& p) {
    return formula_value([&]<int N>() {
        const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
        return (ball<N>(p.amount) - ball<N>(p.less) - ball<N>(p.signed_payment) * q.timing * q.annuity) / q.v;
    });
}

Real40 exact_plan_payment(const ExactPlan& p) {
    return formula_value([&]<int N>() {
        const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
        return (ball<N>(p.amount) - ball<N>(p.less) - ball<N>(p.final_amount) * q.v) / (q.annuity * q.timing);
    });
}

Real40 exact_plan_years(const ExactPlan& p) {
    // r = top / bottom, top = E' t - A i, bottom = E' t - i F
    auto part = [&]<int N>(bool top) {
        const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
        const Ball<N> paid = ball<N>(p.signed_payment) * q.timing;
        return paid - q.i * (top ? ball<N>(p.amount) - ball<N>(p.less) : ball<N>(p.final_amount));
    };
    if (p.rate.is_zero()) {
        // n = (A - F) / E'
        return formula_value([&]<int N>() {
            return (ball<N>(p.amount) - ball<N>(p.less) - ball<N>(p.final_amount)) / ball<N>(p.signed_payment) /
                   ball<N>(p.periods_per_year);
        });
    }
    const int top = formula_sign([&]<int N>() { return part.template operator()<N>(true); });
    const int bottom = formula_sign([&]<int N>() { return part.template operator()<N>(false); });
    // No term: a payment that only pays the interest on F, a ratio zero or
    // negative, or above 1 (r - 1 = i (F - A) / bottom).
    if (bottom == 0 || top == 0 || top != bottom) return k::largest;
    const int above_one = formula_sign([&]<int N>() {
        return (ball<N>(p.final_amount) - ball<N>(p.amount) + ball<N>(p.less)) * ball<N>(p.rate) /
               ball<N>(p.periods_per_year);
    }) * bottom;
    if (above_one > 0) return k::largest;
    return formula_value([&]<int N>() {
        const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
        const Ball<N> r = part.template operator()<N>(true) / part.template operator()<N>(false);
        return -ln(r) / log1p(q.i) / ball<N>(p.periods_per_year);
    });
}

Real40 exact_plan_rate(const ExactPlan& p) {
    auto shortfall = [&]<int N>(const Ball<N>& rate) { return scaled_shortfall(rate, p); };
    // The rate exactly zero, when its amount is A exactly.
    const int at_zero = formula_sign([&]<int N>() { return scaled_shortfall(Ball<N>{}, p); });
    if (at_zero == 0) return k::zero;
    Root root = precise_root(shortfall, k::zero, k::largest);
    if (!root.found) {
        // Below zero, down to just above -100 % a period: rate > -100 C.
        Real40 low = formula_value([&]<int N>() { return -(ball<N>(100) * ball<N>(p.periods_per_year)); });
        const int side = formula_sign([&]<int N>() { return ball<N>(low) + ball<N>(100) * ball<N>(p.periods_per_year); });
        if (side <= 0) low = real40_of_order(real40_order(low) + 1);
        root = precise_root(shortfall, low, k::zero);
    }
    return root.found ? root.value : k::largest;
}

Real40 exact_period_interest(const Real40& amount, const Real40& rate, const Real40& periods_per_year) {
    return formula_value([&]<int N>() {
        return ball<N>(amount) * ball<N>(rate) / ball<N>(100) / ball<N>(periods_per_year);
    });
}

Real40 search_rate(AmountAtRate& amount_at, const Real40& target, const Real40& periods_per_year,
                   const Real40& years, int midpoints, PowerRegisters power, bool zero_rate_first) {
    RateFactors f;
    f.mode = power.mode;
    multiply(periods_per_year, years, f.n);
    if (zero_rate_first) {
        // The payments' sum (plus the final amount) is the amount at a rate
        // of exactly zero: when it fits, the rate is 0, before any midpoint.
        f.i = k::zero;
        f.one_plus_i = k::one;
        f.v = k::one;
        if (within_tolerance(amount_at.amount(f), target)) return k::zero;
    }
    const Real40 minus_n = with_sign_set(f.n);
    // The factors at the annual rate m (a fraction).
    auto at = [&](const Real40& m) -> Real40 {
        divide(m, periods_per_year, f.i);
        add(k::one, f.i, f.one_plus_i);
        f.v = power.compound(f.i, f.one_plus_i, minus_n);
        return amount_at.amount(f);
    };

    Real40 low = k::zero, high = k::one, m = k::zero;
    bool fits = false;
    for (int counter = midpoints + 1; --counter != 0;) {
        const Real40 previous = m;
        add(low, high, m);
        m = halved(m);
        // The bounds are neighbours: the midpoint repeats, and with it the
        // amount and the bound it moves, so the rounds left change nothing.
        if (m == previous) break;
        const Real40 p = at(m);
        if (within_tolerance(p, target)) {
            fits = true;
            break;
        }
        if (p.is_negative() != target.is_negative()) {
            high = m;
            continue;
        }
        const int order = compare_magnitudes(p, target);
        if (order < 0) {
            high = m;
        } else if (order > 0) {
            low = m;
        } else {
            fits = true;
            break;
        }
    }

    if (!fits && (low == k::zero || high == k::one)) {
        // No midpoint fitted and one bound never moved: the rate may lie at
        // that bound, or outside the range. The bound itself is tried with
        // the search's own tolerance and is the rate if it fits; otherwise
        // no rate from 0 % to 100 % gives the target. A midpoint that fitted
        // is the answer, whatever a bound would give.
        bool at_zero = false;
        if (low == k::zero) {
            f.i = k::zero;
            f.one_plus_i = k::one;
            f.v = k::one;
            at_zero = within_tolerance(amount_at.amount(f), target);
        }
        if (at_zero)
            m = k::zero;
        else if (high == k::one && within_tolerance(at(k::one), target))
            m = k::one;
        else
            return k::largest;
    }
    Real40 rate;
    multiply_by_100(m, rate);
    return rate;
}

// ---------------------------------------------------------------------------
// Loan, savings and leasing

RateFactors TvmSolver::factors() const {
    using namespace tvm_slot;
    RateFactors f;
    f.mode = power_.mode;
    f.i = v_[periodic_rate];
    f.one_plus_i = v_[one_plus_rate];
    f.n = v_[periods];
    f.v = v_[discount];
    return f;
}

ExactPlan TvmSolver::plan() const {
    using namespace tvm_slot;
    return {v_[amount], v_[rate], v_[periods_per_year], v_[years], v_[signed_payment], v_[final_amount],
            paid_in_advance()};
}

void TvmSolver::compute_rate_factors() {
    using namespace tvm_slot;
    const RateFactors f = rate_factors(v_[rate], v_[periods_per_year], v_[years], power_);
    v_[periodic_rate] = f.i;
    if (precise())
        v_[minimum_payment] = exact_period_interest(v_[amount], v_[rate], v_[periods_per_year]);
    else
        multiply(v_[amount], f.i, v_[minimum_payment]);
    v_.set_known(minimum_payment);
    v_[one_plus_rate] = f.one_plus_i;
    v_[periods] = f.n;
    v_[discount] = f.v;

    v_[signed_payment] = v_[payment];
    if (kind_ == TvmKind::savings) negate(v_[signed_payment]);
}

bool TvmSolver::consistent() const {
    using namespace tvm_slot;
    const int order = compare_magnitudes(v_[final_amount], v_[amount]);
    if (v_[signed_payment].is_negative()) return order > 0;
    return order <= 0;
}

void TvmSolver::amount_from_rate_factors(Real40& result) {
    using namespace tvm_slot;
    if (precise()) {
        result = exact_plan_amount(plan());
        return;
    }
    result = amount_from_factors(v_[signed_payment], paid_in_advance(), v_[final_amount], factors());
}

void TvmSolver::final_amount_from_rate_factors(Real40& result) {
    using namespace tvm_slot;
    if (precise()) {
        result = exact_plan_final(plan());
        return;
    }
    Real40 e2 = v_[signed_payment];
    if (paid_in_advance()) multiply(e2, v_[one_plus_rate], e2);
    result = final_from_factors(v_[amount], e2, factors());
}

void TvmSolver::solve_with_sign_tries(int slot, void (TvmSolver::*from_factors)(Real40&)) {
    if (kind_ != TvmKind::savings) {
        (this->*from_factors)(v_[slot]);
    } else {
        for (int tries = kSavingsTries;;) {
            (this->*from_factors)(v_[slot]);
            if (!v_[slot].is_negative() && consistent()) break;
            if (--tries == 0) break;
            negate(v_[tvm_slot::signed_payment]);
        }
    }
    v_.set_known(slot);
}

void TvmSolver::solve_amount() { solve_with_sign_tries(tvm_slot::amount, &TvmSolver::amount_from_rate_factors); }

void TvmSolver::solve_final_amount() {
    solve_with_sign_tries(tvm_slot::final_amount, &TvmSolver::final_amount_from_rate_factors);
}

namespace {

// The amount of the worksheets' own search: (1 - v) / i * E', times 1 + i
// when paid in advance, plus v * F; at a zero rate E' * n + F. It divides
// before it multiplies by the payment, unlike the solution of line A.
class TvmAmountAtRate final : public AmountAtRate {
public:
    TvmAmountAtRate(const Real40& signed_payment, bool paid_in_advance, const Real40& final_amount)
        : e_(signed_payment), advance_(paid_in_advance), f_(final_amount) {}

    Real40 amount(const RateFactors& f) override {
        // At a zero rate the same E' * n + F as the solution of line A.
        if (f.zero_rate()) return amount_from_factors(e_, advance_, f_, f);
        Real40 p;
        subtract(k::one, f.v, p);
        divide(p, f.i, p);
        multiply(p, e_, p);
        if (advance_) multiply(p, f.one_plus_i, p);
        if (!f_.is_zero()) {
            Real40 u;
            multiply(f.v, f_, u);
            add(p, u, p);
        }
        return p;
    }

private:
    const Real40& e_;
    bool advance_;
    const Real40& f_;
};

}  // namespace

void TvmSolver::solve_rate() {
    using namespace tvm_slot;
    if (precise()) {
        v_.set(rate, exact_plan_rate(plan()));
        return;
    }
    TvmAmountAtRate amount_at(v_[signed_payment], paid_in_advance(), v_[final_amount]);
    v_.set(rate, search_rate(amount_at, v_[amount], v_[periods_per_year], v_[years], rate_search_midpoints, power_,
                             true));
}

void TvmSolver::solve_years() {
    using namespace tvm_slot;
    if (precise()) {
        v_.set(years, exact_plan_years(plan()));
        return;
    }
    Real40 e2 = v_[signed_payment];
    if (paid_in_advance()) multiply(e2, v_[one_plus_rate], e2);
    v_.set(years, years_from_factors(v_[amount], e2, v_[final_amount], factors(), v_[periods_per_year]));
}

void TvmSolver::solve_payment() {
    using namespace tvm_slot;
    Real40& e = v_[payment];
    if (precise()) {
        e = exact_plan_payment(plan());
        if (v_[signed_payment].is_negative()) negate(e);
        v_.set_known(payment);
        return;
    }
    e = payment_from_factors(v_[amount], v_[final_amount], factors());
    // The payment keeps the direction of the line's previous value (savings:
    // a deposit, paid in, comes out positive).
    if (v_[signed_payment].is_negative()) negate(e);
    if (paid_in_advance()) divide(e, v_[one_plus_rate], e);
    v_.set_known(payment);
}

void TvmSolver::solve(int slot) {
    switch (slot) {
        case tvm_slot::amount: solve_amount(); break;
        case tvm_slot::rate: solve_rate(); break;
        case tvm_slot::years: solve_years(); break;
        case tvm_slot::payment: solve_payment(); break;
        case tvm_slot::final_amount: solve_final_amount(); break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Simple interest

void SimpleInterestSolver::compute_working_values() {
    divide_by_100(v_[simple_slot::rate], v_[simple_slot::fraction_rate]);
    compute_effective_rate();
}

bool SimpleInterestSolver::compute_effective_rate() {
    using namespace simple_slot;
    if (!v_.is_known(rate) || !v_.is_known(periods_per_year)) return v_.is_known(effective_rate);
    if (v_[periods_per_year].is_zero()) {
        // No compounding periods: no effective rate.
        v_.set_known(effective_rate, false);
        return false;
    }
    if (power_.mode == NumberMode::precise) {
        // ((1 + B / 100 / C)^C - 1) * 100, worked whole
        const Real40 b = v_[rate], c = v_[periods_per_year];
        v_[effective_rate] = formula_value([&]<int N>() {
            const Ball<N> i = ball<N>(b) / ball<N>(100) / ball<N>(c);
            return expm1(ball<N>(c) * log1p(i)) * ball<N>(100);
        });
        v_.set_known(effective_rate);
        return true;
    }
    Real40 i, t;
    divide_by_100(v_[rate], i);
    divide(i, v_[periods_per_year], i);
    add(k::one, i, t);
    t = power_.compound(i, t, v_[periods_per_year]);
    subtract(t, k::one, t);
    multiply_by_100(t, v_[effective_rate]);
    v_.set_known(effective_rate);
    return true;
}

void SimpleInterestSolver::solve_whole(int slot) {
    using namespace simple_slot;
    const Real40 a = v_[beginning], b = v_[rate], d = v_[years], f = v_[accrued];
    // r D = B D / 100
    auto growth = [&]<int N>() { return ball<N>(b) * ball<N>(d) / ball<N>(100); };
    switch (slot) {
        case beginning:  // A = F / (1 + r D)
            v_[beginning] = formula_value([&]<int N>() { return ball<N>(f) / (ball<N>(1) + growth.template operator()<N>()); });
            break;
        case rate:  // B = (F - A) / A / D * 100
            v_[rate] = formula_value([&]<int N>() {
                return (ball<N>(f) - ball<N>(a)) / ball<N>(a) / ball<N>(d) * ball<N>(100);
            });
            v_.set_known(rate);
            compute_effective_rate();
            break;
        case years:  // D = (F - A) / r / A
            v_[years] = formula_value([&]<int N>() {
                return (ball<N>(f) - ball<N>(a)) / (ball<N>(b) / ball<N>(100)) / ball<N>(a);
            });
            break;
        case accrued:  // F = A (1 + r D)
            v_[accrued] = formula_value([&]<int N>() { return ball<N>(a) * (ball<N>(1) + growth.template operator()<N>()); });
            break;
        default: return;
    }
    v_.set_known(slot);
}

void SimpleInterestSolver::solve(int slot) {
    using namespace simple_slot;
    if (power_.mode == NumberMode::precise) {
        solve_whole(slot);
        return;
    }
    const Real40& r = v_[fraction_rate];
    Real40 t;
    switch (slot) {
        case beginning:  // A = F / (1 + r * D)
            multiply(r, v_[years], t);
            add(k::one, t, t);
            divide(v_[accrued], t, v_[beginning]);
            break;
        case rate:  // B = (F - A) / A / D * 100
            subtract(v_[accrued], v_[beginning], t);
            divide(t, v_[beginning], t);
            divide(t, v_[years], t);
            multiply_by_100(t, v_[rate]);
            v_.set_known(rate);
            compute_effective_rate();
            break;
        case years:  // D = (F - A) / r / A
            subtract(v_[accrued], v_[beginning], t);
            divide(t, r, t);
            divide(t, v_[beginning], v_[years]);
            break;
        case accrued:  // F = A * (1 + r * D)
            multiply(r, v_[years], t);
            add(k::one, t, t);
            multiply(v_[beginning], t, v_[accrued]);
            break;
        default: return;
    }
    v_.set_known(slot);
}

}  // namespace fincalc
