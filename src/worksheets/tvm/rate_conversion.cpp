// Nominal, effective, continuous and per-period rates from one another.
#include "worksheets/tvm/rate_conversion.h"

#include "numeric/precise_formula.h"
#include "worksheets/framework/power_registers.h"

namespace fincalc {

namespace {

// Works in Real40 steps, each building on the last, so rounding carries from one step to the next.
// With a nominal rate of 12 and m = 12, i is 0.01, the effective rate about 12.6825, the rate per
// period 1 and the continuous rate about 11.9404.
ConvertedRate classic(RateForm form, const Real40& rate, bool with_periods, const Real40& m) {
    ConvertedRate out;
    out.with_periods = with_periods;
    Real40 base, exponent;
    PowerRegisters power{base, exponent, NumberMode::classic};
    Real40 i, t;
    switch (form) {
    case RateForm::nominal:
        out.nominal = rate;
        divide_by_100(rate, i);
        divide(i, m, i);
        add(k::one, i, t);
        t = power.compound(i, t, m);
        subtract(t, k::one, t);
        multiply_by_100(t, out.effective);
        divide(rate, m, out.per_period);
        // The power has overwritten t, so 1 + i is formed again for the logarithm.
        add(k::one, i, t);
        natural_log(t, t);
        multiply(t, m, t);
        multiply_by_100(t, out.continuous);
        break;
    case RateForm::effective: {
        out.effective = rate;
        Real40 e;
        divide_by_100(rate, e);
        add(k::one, e, t);
        // The logarithm goes to its own variable because t must still hold 1 + e for the power
        // below.
        Real40 lnt = t;
        natural_log(t, lnt);
        multiply_by_100(lnt, out.continuous);
        // From here on m is a divisor. Without periods it is not read, and the nominal and
        // per-period rates keep their initial values.
        if (!with_periods) break;
        Real40 x;
        divide(k::one, m, x);
        t = power.compound(e, t, x);
        subtract(t, k::one, i);
        multiply_by_100(i, out.per_period);
        multiply(i, m, t);
        multiply_by_100(t, out.nominal);
        break;
    }
    case RateForm::continuous: {
        out.continuous = rate;
        Real40 r;
        divide_by_100(rate, r);
        t = exponential(r);
        subtract(t, k::one, t);
        multiply_by_100(t, out.effective);
        if (!with_periods) break;
        divide(r, m, t);
        t = exponential(t);
        subtract(t, k::one, i);
        multiply_by_100(i, out.per_period);
        multiply(i, m, t);
        multiply_by_100(t, out.nominal);
        break;
    }
    }
    return out;
}

// Each converted rate is a single formula over the inputs, rounded once, and none is worked from
// another rounded result.
ConvertedRate precise(RateForm form, const Real40& rate, bool with_periods, const Real40& m) {
    ConvertedRate out;
    out.with_periods = with_periods;
    // The rate of a period as a fraction, exactly or as a ball, by form.
    auto period = [&]<int N>() -> Ball<N> {
        const Ball<N> x = ball<N>(rate) / ball<N>(100);
        switch (form) {
        case RateForm::nominal: return x / ball<N>(m);
        // This equals (1 + x)^(1 / m) - 1, but expm1 and log1p avoid the digits lost when 1 is
        // added to a small rate and taken off again.
        case RateForm::effective: return expm1(log1p(x) / ball<N>(m));
        case RateForm::continuous: return expm1(x / ball<N>(m));
        }
        return x;
    };
    // ln(1 + the effective rate): the continuous rate as a fraction.
    auto continuous = [&]<int N>() -> Ball<N> {
        const Ball<N> x = ball<N>(rate) / ball<N>(100);
        switch (form) {
        case RateForm::nominal: return ball<N>(m) * log1p(x / ball<N>(m));
        case RateForm::effective: return log1p(x);
        case RateForm::continuous: return x;
        }
        return x;
    };
    // The form that was given is handed back unchanged, with no trip through the formulas.
    out.continuous = form == RateForm::continuous
                         ? rate
                         : formula_value([&]<int N>() { return continuous.template operator()<N>() * ball<N>(100); });
    // One formula serves both other forms: for a nominal rate, e^(m ln(1 + i)) - 1 is (1 + i)^m -
    // 1.
    out.effective = form == RateForm::effective ? rate : formula_value([&]<int N>() {
        return expm1(continuous.template operator()<N>()) * ball<N>(100);
    });
    if (with_periods) {
        out.per_period = formula_value([&]<int N>() { return period.template operator()<N>() * ball<N>(100); });
        out.nominal = form == RateForm::nominal ? rate : formula_value([&]<int N>() {
            return period.template operator()<N>() * ball<N>(m) * ball<N>(100);
        });
    }
    return out;
}

}  // namespace

ConvertedRate convert_rate(RateForm form, const Real40& rate, bool with_periods, const Real40& periods,
                           NumberMode mode) {
    return mode == NumberMode::precise ? precise(form, rate, with_periods, periods)
                                       : classic(form, rate, with_periods, periods);
}

}  // namespace fincalc
