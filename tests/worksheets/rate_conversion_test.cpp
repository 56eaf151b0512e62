// Rate conversion against the simple interest worksheet's own effective rate
// (classic, bit for bit) and against an exact model (precise, bit for bit):
// rationals where the answer is rational, the exact model's 320-bit e^x
// and ln x where it is not.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numeric/convert.h"
#include "numeric/exact_reference.h"
#include "worksheets/framework/solver.h"
#include "worksheets/rational.h"
#include "worksheets/tvm/rate_conversion.h"

namespace fincalc::test {
namespace {

Real40 value(const char* text) { return text_to_number(text, 10); }

std::string shown(const Real40& x, int places) {
    NumberText t;
    number_to_text(x, places, 10, t);
    return t.c_str();
}

TEST(RateConversion, ClassicEffectiveRateIsTheSimpleInterestWorksheets) {
    const char* cases[][2] = {{"6.5", "12"}, {"5", "4"}, {"10", "365"}, {"0.01", "12"}, {"24", "52"}, {"8", "1"}};
    for (const auto& c : cases) {
        WorksheetVariables v;
        Real40 base, exponent;
        v.set(simple_slot::rate, value(c[0]));
        v.set(simple_slot::periods_per_year, value(c[1]));
        SimpleInterestSolver(v, PowerRegisters{base, exponent}).compute_effective_rate();
        const ConvertedRate r = convert_rate(RateForm::nominal, value(c[0]), true, value(c[1]), NumberMode::classic);
        EXPECT_EQ(r.effective, v[simple_slot::effective_rate]) << c[0] << " % " << c[1] << " times a year";
        // The other forms near the precise ones (themselves checked against
        // the exact model): the classic logarithm of 1 + i, near 1 for a
        // daily rate, is off by up to a few parts in 10,000 there.
        const ConvertedRate p = convert_rate(RateForm::nominal, value(c[0]), true, value(c[1]), NumberMode::precise);
        for (auto [got, want] : {std::pair{r.continuous, p.continuous}, std::pair{r.per_period, p.per_period},
                                 std::pair{r.nominal, p.nominal}}) {
            const Rational d = exact_value(got) - exact_value(want);
            const Rational bound = exact_value(want) * Rational(1, 1000);
            EXPECT_TRUE(compare(d, bound) <= 0 && compare(-d, bound) <= 0) << c[0] << " % " << c[1] << " times a year";
        }
    }
}

// The exact model's fixed-point numbers.
exact::Big fixed(const Real40& x) { return exact::from_real40(x); }
exact::Big fixed(std::int64_t n) { return exact::shifted_left(exact::Big(n), exact::kPoint); }

std::optional<Real40> nearest(const exact::Big& v) { return exact::round_to_real40(v); }

struct Expected {
    std::optional<Real40> nominal, per_period, effective, continuous;
};

// Every form from the rate of a period i (fixed point) and m.
Expected from_period(const exact::Big& i, const exact::Big& m) {
    const exact::Big l = exact::ln_fixed(fixed(1) + i);  // ln(1 + i)
    Expected e;
    e.per_period = nearest(i * exact::Big(100));
    e.nominal = nearest(exact::mul(i, m) * exact::Big(100));
    e.continuous = nearest(exact::mul(l, m) * exact::Big(100));
    e.effective = nearest((exact::exp_fixed(exact::mul(l, m)) - fixed(1)) * exact::Big(100));
    return e;
}

TEST(RateConversion, PreciseFormsAreTheNearestToTheirExactValues) {
    struct Case {
        RateForm form;
        const char* rate;
        const char* periods;
    } cases[] = {
        {RateForm::nominal, "6.5", "12"},    {RateForm::nominal, "5", "4"},       {RateForm::nominal, "10", "365"},
        {RateForm::nominal, "0.01", "12"},   {RateForm::nominal, "-2", "12"},     {RateForm::effective, "6.697", "12"},
        {RateForm::effective, "10", "1"},    {RateForm::effective, "3.5", "52"},  {RateForm::continuous, "5", "12"},
        {RateForm::continuous, "0.5", "2"},
    };
    for (const Case& c : cases) {
        const Real40 rate = value(c.rate), m = value(c.periods);
        const exact::Big x = exact::div(fixed(rate), fixed(100)), mf = fixed(m);
        exact::Big i;  // the rate of a period, exactly
        switch (c.form) {
        case RateForm::nominal: i = exact::div(x, mf); break;
        case RateForm::effective: i = exact::exp_fixed(exact::div(exact::ln_fixed(fixed(1) + x), mf)) - fixed(1); break;
        case RateForm::continuous: i = exact::exp_fixed(exact::div(x, mf)) - fixed(1); break;
        }
        Expected want = from_period(i, mf);
        const ConvertedRate got = convert_rate(c.form, rate, true, m, NumberMode::precise);
        const std::string what = std::string(c.rate) + " % " + c.periods;
        if (c.form == RateForm::nominal) want.nominal = rate;
        if (c.form == RateForm::effective) want.effective = rate;
        if (c.form == RateForm::continuous) want.continuous = rate;
        ASSERT_TRUE(want.nominal && want.per_period && want.effective && want.continuous) << what;
        EXPECT_EQ(got.nominal, *want.nominal) << what;
        EXPECT_EQ(got.per_period, *want.per_period) << what;
        EXPECT_EQ(got.effective, *want.effective) << what;
        EXPECT_EQ(got.continuous, *want.continuous) << what;
    }
}

TEST(RateConversion, SixAndAHalfCompoundedMonthly) {
    // (1 + 0.065 / 12)^12 - 1, exactly: 6.6972 %.
    const Rational i = Rational(65, 1000) / Rational(12);
    const Rational effective = (power(Rational(1) + i, 12) - Rational(1)) * Rational(100);
    for (NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
        const ConvertedRate r = convert_rate(RateForm::nominal, value("6.5"), true, value("12"), mode);
        EXPECT_EQ(shown(r.effective, 3), "6.697");
        EXPECT_EQ(shown(r.per_period, 4), "0.5417");
        // And back: 6.697 % effective is 6.5 % compounded monthly (the
        // classic logarithm of the twelfth root is good to a few millionths).
        const ConvertedRate back = convert_rate(RateForm::effective, r.effective, true, value("12"), mode);
        EXPECT_EQ(shown(back.nominal, mode == NumberMode::precise ? 7 : 4), "6.5");
    }
    const ConvertedRate precise = convert_rate(RateForm::nominal, value("6.5"), true, value("12"), NumberMode::precise);
    // 6.5 is a Real40 exactly, 12 too: the precise rate is the nearest to the rational.
    EXPECT_EQ(precise.effective, *nearest_real40(effective));
    // Continuous compounding without periods: e^0.05 - 1.
    const ConvertedRate c = convert_rate(RateForm::continuous, value("5"), false, k::zero, NumberMode::precise);
    EXPECT_EQ(shown(c.effective, 4), "5.1271");
}

}  // namespace
}  // namespace fincalc::test
