// Precise mode of the loan, savings and leasing solutions against an
// independent exact model: the tests' own big integers as fixed-point
// numbers of 320 fraction bits (numeric/exact_reference.h), each formula
// worked over the exact Real40 lines and rounded to the nearest Real40 (the
// model skips the rare plan it cannot decide). Random plans: typical ones,
// cancelling ones (one period, tiny rates), long daily plans, large amounts,
// and negative rates for the rate search.
//
// The default run draws a few hundred plans; FINCALC_LONG_PLANS=1 (the
// ctest label long) draws thousands per worksheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "numeric/exact_reference.h"
#include "numeric/precise_formula.h"
#include "numeric/real40.h"
#include "worksheets/framework/solver.h"
#include "worksheets/real40_values.h"

namespace fincalc {
namespace {

using exact::Big;
using namespace tvm_slot;
using test::shown;

// --- the model -----------------------------------------------------------

Big fixed(const Real40& x) { return exact::from_real40(x); }
Big fixed(std::int64_t n) { return exact::shifted_left(Big(n), exact::kPoint); }

struct ModelPlan {
    Big a, b, c, d, e, f;  // the lines; e is E' (savings: -E)
    bool advance;
    bool paid_in;  // E' carries a sign bit (the payment's sign rule reads it, a -0 too)
    Big i() const { return exact::div(exact::div(b, fixed(100)), c); }
    Big n() const { return exact::mul(c, d); }
    // (1 + i)^x = e^(x ln(1 + i))
    Big growth(const Big& x) const { return exact::exp_fixed(exact::mul(x, exact::ln_fixed(exact::one() + i()))); }
    Big v() const { return growth(-n()); }
    Big annuity() const { return exact::div(exact::one() - v(), i()); }
    Big timing() const { return advance ? exact::one() + i() : exact::one(); }
};

std::optional<Real40> model_line(const ModelPlan& p, int slot) {
    using exact::mul;
    using exact::div;
    switch (slot) {
    case amount: return exact::round_to_real40(mul(mul(p.e, p.annuity()), p.timing()) + mul(p.f, p.v()));
    case final_amount: return exact::round_to_real40(div(p.a - mul(mul(p.e, p.timing()), p.annuity()), p.v()));
    case payment: {
        Big e = div(p.a - mul(p.f, p.v()), mul(p.annuity(), p.timing()));
        if (p.paid_in) e = -e;
        return exact::round_to_real40(e);
    }
    case years: {
        const Big paid = mul(p.e, p.timing());
        const Big r = div(paid - mul(p.a, p.i()), paid - mul(p.i(), p.f));
        if (r.negative || r.is_zero() || exact::compare_magnitudes(r, exact::one()) > 0) return k::largest;
        return exact::round_to_real40(div(div(-exact::ln_fixed(r), exact::ln_fixed(exact::one() + p.i())), p.c));
    }
    default: return std::nullopt;
    }
}

// The amount less A at an annual rate x (fixed point), as the search sees it.
Big shortfall_at(ModelPlan p, const Big& x) {
    p.b = x;
    return exact::mul(exact::mul(p.e, p.annuity()), p.timing()) + exact::mul(p.f, p.v()) - p.a;
}

// --- plans -----------------------------------------------------------------

// The Real40 nearest to a plain number (for drawing lines only).
Real40 real40_near(double x) {
    return formula_value([&]<int N>() {
        // x = m 2^e with m a 53-bit whole number
        int e = 0;
        const double m = std::frexp(x, &e);
        const auto whole = static_cast<std::int64_t>(std::ldexp(m, 53));
        Ball<N> b = ball<N>(whole);
        b.mid = precise_detail::scaled(b.mid, e - 53);
        return b;
    });
}

struct Draw {
    std::mt19937_64 rng;
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); }
    double log_uniform(double low, double high) { return std::exp(uniform(std::log(low), std::log(high))); }
    int pick(std::initializer_list<int> values) {
        return *(values.begin() + static_cast<std::ptrdiff_t>(rng() % values.size()));
    }
    // Cents, as a user types them.
    Real40 money(double low, double high) {
        const double x = std::round(log_uniform(low, high) * 100) / 100;
        return real40_near(x);
    }
};

struct Sheet {
    WorksheetVariables v;
    Real40 base{}, exponent{};
    TvmKind kind;
    TvmSolver solver() { return TvmSolver(v, kind, PowerRegisters{base, exponent, NumberMode::precise}); }
    const Real40& solve(int slot) {
        v.set_known(slot, false);
        solver().compute_rate_factors();
        solver().solve(slot);
        return v[slot];
    }
};

ModelPlan model_of(const WorksheetVariables& v, TvmKind kind) {
    Real40 e = v[payment];
    if (kind == TvmKind::savings) negate(e);
    return {fixed(v[amount]), fixed(v[rate]), fixed(v[periods_per_year]), fixed(v[years]), fixed(e),
            fixed(v[final_amount]), kind != TvmKind::loan, e.is_negative()};
}

// One plan of a family: its lines, every one of them filled.
void draw_plan(Draw& d, int family, WorksheetVariables& v, TvmKind kind) {
    const int c = family == 1 ? d.pick({1, 2, 4}) : family == 2 ? 365 : d.pick({1, 2, 4, 12, 26, 52, 365});
    double term = family == 1 ? 1.0 / c : family == 2 ? d.pick({5, 10, 20, 30}) : d.pick({1, 2, 3, 5, 10, 15, 20, 25, 30});
    if (family == 0 && d.rng() % 4 == 0) term += 0.5;
    const double annual = family == 1 ? d.log_uniform(1e-6, 1e-2) : d.uniform(0.25, 24);
    const double high = family == 3 ? 1e9 : 1e6;
    v.set(amount, kind == TvmKind::savings ? d.money(1, high / 10) : d.money(100, high));
    v.set(rate, real40_near(std::round(annual * 1e6) / 1e6));
    v.set(periods_per_year, real40_near(c));
    v.set(years, real40_near(term));
    v.set(final_amount, kind == TvmKind::savings ? k::zero : (d.rng() % 3 == 0 ? d.money(1, high / 4) : k::zero));
    // A payment near the one that repays the plan, so that every line has a
    // meaningful value.
    const double i = annual / 100 / c, n = c * term;
    const double a = std::ldexp(static_cast<double>(v[amount].mantissa()), v[amount].exponent() - 160);
    const double fair = a * i / (1 - std::pow(1 + i, -n));
    v.set(payment, real40_near(std::fmax(0.01, std::round(fair * d.uniform(kind == TvmKind::savings ? 0.5 : 0.9, 1.3) * 100) / 100)));
    if (kind == TvmKind::savings) {
        // F from the plan, then the other lines are solved back from it
        Sheet s{v, {}, {}, kind};
        s.solve(final_amount);
        v.set(final_amount, s.v[final_amount]);
    }
}

int plan_count(int default_count, int long_count) {
    const char* long_run = std::getenv("FINCALC_LONG_PLANS");
    return long_run != nullptr && std::string(long_run) == "1" ? long_count : default_count;
}

struct Tally {
    int compared = 0, skipped = 0;
};

void check_lines(TvmKind kind, std::uint64_t seed, int plans, Tally& tally) {
    Draw d{std::mt19937_64(seed)};
    for (int p = 0; p < plans; ++p) {
        const int family = p % 4;
        WorksheetVariables lines;
        draw_plan(d, family, lines, kind);
        for (const int slot : {amount, final_amount, payment, years}) {
            Sheet s{lines, {}, {}, kind};
            const Real40 got = s.solve(slot);
            // the model over the same lines, the solved one aside
            const std::optional<Real40> want = model_line(model_of(lines, kind), slot);
            if (!want) {
                ++tally.skipped;
                continue;
            }
            ++tally.compared;
            EXPECT_EQ(got, *want) << shown(lines[amount]) << " " << shown(lines[rate]) << " " << shown(lines[periods_per_year])
                                  << " " << shown(lines[years]) << " " << shown(lines[payment]) << " "
                                  << shown(lines[final_amount]) << " kind " << static_cast<int>(kind) << " family " << family << " plan " << p
                                  << " slot " << slot;
        }
        // The rate, with the payment the plan's rate gives (so that there is
        // one): the model's amount less A changes sign between the midpoints
        // to the found rate's two neighbours.
        Sheet s{lines, {}, {}, kind};
        s.solve(payment);
        lines = s.v;
        const Real40 b = s.solve(rate);
        if (b == k::largest) {
            ADD_FAILURE() << "no rate for kind " << static_cast<int>(kind) << " plan " << p;
            continue;
        }
        const ModelPlan m = model_of(lines, kind);
        if (b.is_zero() && (exact::mul(m.e, m.n()) + m.f - m.a).is_zero()) {
            ++tally.compared;  // the amount at a rate of exactly zero is A: 0
            continue;
        }
        const Real40 below = real40_of_order(real40_order(b) - 1), above = real40_of_order(real40_order(b) + 1);
        const Big g_low = shortfall_at(m, exact::shifted_right(fixed(below) + fixed(b), 1));
        const Big g_high = shortfall_at(m, exact::shifted_right(fixed(above) + fixed(b), 1));
        ++tally.compared;
        EXPECT_TRUE(g_low.is_zero() || g_high.is_zero() || g_low.negative != g_high.negative)
            << "rate of kind " << static_cast<int>(kind) << " plan " << p;
    }
}

TEST(PreciseTvmModel, EveryLineOfRandomPlansIsTheNearestValue) {
    for (const TvmKind kind : {TvmKind::loan, TvmKind::savings, TvmKind::leasing}) {
        Tally tally;
        check_lines(kind, 29 + static_cast<std::uint64_t>(kind), plan_count(40, 3000), tally);
        EXPECT_LT(tally.skipped * 50, tally.compared + 50) << "the model decided too few";
    }
}

TEST(PreciseTvmModel, NegativeRatesAndRatesOfZero) {
    // 164.45 repaid by 365 daily payments of 0.45: -0.24 % a year.
    Sheet loan{{}, {}, {}, TvmKind::loan};
    loan.v.set(amount, real40_near(164.45));
    loan.v.set(periods_per_year, real40_near(365));
    loan.v.set(years, real40_near(1));
    loan.v.set(payment, real40_near(0.45));
    loan.v.set(final_amount, k::zero);
    const Real40 b = loan.solve(rate);
    const ModelPlan m = model_of(loan.v, TvmKind::loan);
    const Big g_low = shortfall_at(m, exact::shifted_right(fixed(real40_of_order(real40_order(b) - 1)) + fixed(b), 1));
    const Big g_high = shortfall_at(m, exact::shifted_right(fixed(real40_of_order(real40_order(b) + 1)) + fixed(b), 1));
    EXPECT_NE(g_low.negative, g_high.negative);
    EXPECT_TRUE(b.is_negative());
    // Payments adding up to the loan exactly (365 x 0.5): 0. (365 x 0.45
    // is not 164.25 exactly: 0.45 is not a Real40.)
    loan.v.set(payment, real40_near(0.5));
    loan.v.set(amount, real40_near(182.5));
    EXPECT_EQ(loan.solve(rate), k::zero);
    // Payments that never repay it at any rate above -100 %: no rate.
    loan.v.set(amount, real40_near(-5));
    EXPECT_EQ(loan.solve(rate), k::largest);
}

}  // namespace
}  // namespace fincalc
