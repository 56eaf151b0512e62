#include "worksheets/tvm/solver.h"

#include "numeric/functions.h"

namespace fincalc {

namespace {

// The rate search stops once the amount is this close to line A: a
// difference whose exponent byte is 74h or less is below 2^-12.
constexpr std::uint8_t kSearchTolerance = 0x74;

// The search runs at most 31 rounds (a counter of 32 counted down to 0).
constexpr int kSearchCounter = 32;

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
// Loan, savings and leasing

void TvmSolver::compute_rate_factors() {
    using namespace tvm_slot;
    Real40& i = v_[periodic_rate];
    divide_by_100(v_[rate], i);
    divide(i, v_[periods_per_year], i);

    multiply(v_[amount], i, v_[minimum_payment]);
    v_.set_known(minimum_payment);

    add(k::one, i, v_[one_plus_rate]);
    multiply(v_[periods_per_year], v_[years], v_[periods]);
    if (i.is_zero()) {
        // (1 + 0)^-n is 1; the power's logarithm of 1 would make it only
        // nearly so.
        v_[discount] = k::one;
    } else {
        v_[discount] = power_.raise(v_[one_plus_rate], with_sign_set(v_[periods]));
    }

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
    Real40 t;
    if (zero_rate()) {
        // (1 - v) / i is n at a zero rate; the timing factor is 1.
        multiply(v_[signed_payment], v_[periods], t);
        if (!v_[final_amount].is_zero()) add(t, v_[final_amount], t);
        result = t;
        return;
    }
    subtract(k::one, v_[discount], t);
    multiply(v_[signed_payment], t, t);
    divide(t, v_[periodic_rate], t);
    if (paid_in_advance()) multiply(t, v_[one_plus_rate], t);
    if (!v_[final_amount].is_zero()) {
        Real40 u;
        multiply(v_[final_amount], v_[discount], u);
        add(t, u, t);
    }
    result = t;
}

void TvmSolver::final_amount_from_rate_factors(Real40& result) {
    using namespace tvm_slot;
    Real40 e2 = v_[signed_payment];
    if (paid_in_advance()) multiply(e2, v_[one_plus_rate], e2);
    Real40 t;
    if (zero_rate()) {
        multiply(e2, v_[periods], t);
        subtract(v_[amount], t, result);
        return;
    }
    subtract(k::one, v_[discount], t);
    multiply(e2, t, t);
    divide(t, v_[periodic_rate], t);
    subtract(v_[amount], t, t);
    divide(t, v_[discount], result);
}

void TvmSolver::solve_amount() {
    using namespace tvm_slot;
    if (kind_ != TvmKind::savings) {
        amount_from_rate_factors(v_[amount]);
    } else {
        for (int tries = kSavingsTries;;) {
            amount_from_rate_factors(v_[amount]);
            if (!v_[amount].is_negative() && consistent()) break;
            if (--tries == 0) break;
            negate(v_[signed_payment]);
        }
    }
    v_.set_known(amount);
}

void TvmSolver::solve_final_amount() {
    using namespace tvm_slot;
    if (kind_ != TvmKind::savings) {
        final_amount_from_rate_factors(v_[final_amount]);
    } else {
        for (int tries = kSavingsTries;;) {
            final_amount_from_rate_factors(v_[final_amount]);
            if (!v_[final_amount].is_negative() && consistent()) break;
            if (--tries == 0) break;
            negate(v_[signed_payment]);
        }
    }
    v_.set_known(final_amount);
}

Real40 TvmSolver::amount_at_rate(const Real40& m, const Real40& minus_n) {
    using namespace tvm_slot;
    Real40 i, one_plus_i, v, p;
    divide(m, v_[periods_per_year], i);
    add(k::one, i, one_plus_i);
    v = power_.raise(one_plus_i, minus_n);
    subtract(k::one, v, p);
    divide(p, i, p);
    multiply(p, v_[signed_payment], p);
    if (paid_in_advance()) multiply(p, one_plus_i, p);
    if (!v_[final_amount].is_zero()) {
        Real40 u;
        multiply(v, v_[final_amount], u);
        add(p, u, p);
    }
    return p;
}

Real40 TvmSolver::amount_at_zero_rate() {
    using namespace tvm_slot;
    Real40 n, p;
    multiply(v_[periods_per_year], v_[years], n);
    multiply(v_[signed_payment], n, p);
    if (!v_[final_amount].is_zero()) add(p, v_[final_amount], p);
    return p;
}

void TvmSolver::solve_rate() {
    using namespace tvm_slot;
    const Real40& a = v_[amount];
    Real40 minus_n;
    multiply(v_[periods_per_year], v_[years], minus_n);
    minus_n = with_sign_set(minus_n);

    Real40 low = k::zero, high = k::one, m = k::zero;
    bool fits = false;
    for (int counter = kSearchCounter; --counter != 0;) {
        add(low, high, m);
        m = halved(m);
        const Real40 p = amount_at_rate(m, minus_n);
        if (within_tolerance(p, a)) {
            fits = true;
            break;
        }
        if (p.is_negative() != a.is_negative()) {
            high = m;
            continue;
        }
        const int order = compare_magnitudes(p, a);
        if (order < 0) {
            high = m;
        } else if (order > 0) {
            low = m;
        } else {
            fits = true;
            break;
        }
    }

    if (low == k::zero || high == k::one) {
        // One bound never moved: the rate may lie at that bound, or outside
        // the range. The bound itself is tried with the search's own
        // tolerance and is the rate if it fits. Otherwise the last midpoint
        // stands if it fitted; if it did not, no rate from 0 % to 100 %
        // gives line A.
        if (low == k::zero && within_tolerance(amount_at_zero_rate(), a)) {
            m = k::zero;
        } else if (high == k::one && within_tolerance(amount_at_rate(k::one, minus_n), a)) {
            m = k::one;
        } else if (!fits) {
            v_.set(rate, k::largest);
            return;
        }
    }
    multiply_by_100(m, v_[rate]);
    v_.set_known(rate);
}

void TvmSolver::solve_years() {
    using namespace tvm_slot;
    Real40& d = v_[years];
    Real40 e2 = v_[signed_payment];
    if (paid_in_advance()) multiply(e2, v_[one_plus_rate], e2);

    if (zero_rate()) {
        // n = (A - F) / E''.
        Real40 n;
        subtract(v_[amount], v_[final_amount], n);
        divide(n, e2, n);
        divide(n, v_[periods_per_year], d);
        v_.set_known(years);
        return;
    }

    Real40 l = k::zero;
    natural_log(v_[one_plus_rate], l);

    // r = (E'' - M) / (E'' - i * F)
    Real40 top, bottom, r;
    subtract(e2, v_[minimum_payment], top);
    multiply(v_[periodic_rate], v_[final_amount], bottom);
    subtract(e2, bottom, bottom);
    divide(top, bottom, r);

    if (r.is_zero() || r.is_negative() || bottom.is_zero()) {
        // The payment does not exceed one period's interest (or only pays
        // the interest on the balloon): it never repays the amount, and no
        // number of years does.
        v_.set(years, k::largest);
        return;
    }
    Real40 n = k::zero;
    natural_log(r, n);
    negate(n);
    divide(n, l, n);
    divide(n, v_[periods_per_year], d);
    v_.set_known(years);
}

void TvmSolver::solve_payment() {
    using namespace tvm_slot;
    Real40& e = v_[payment];
    Real40 t = v_[amount];
    const bool has_final = !v_[final_amount].is_zero();
    if (zero_rate()) {
        // E = (A - F) / n
        if (has_final) subtract(t, v_[final_amount], t);
        divide(t, v_[periods], e);
    } else {
        if (has_final) {
            Real40 u;
            multiply(v_[final_amount], v_[discount], u);
            subtract(t, u, t);
        }
        multiply(t, v_[periodic_rate], t);
        Real40 w;
        subtract(k::one, v_[discount], w);
        divide(t, w, e);
    }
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
    Real40 t;
    divide_by_100(v_[rate], t);
    divide(t, v_[periods_per_year], t);
    add(k::one, t, t);
    t = power_.raise(t, v_[periods_per_year]);
    subtract(t, k::one, t);
    multiply_by_100(t, v_[effective_rate]);
    v_.set_known(effective_rate);
    return true;
}

void SimpleInterestSolver::solve(int slot) {
    using namespace simple_slot;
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
