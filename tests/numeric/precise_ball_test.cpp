// The balls of precise_formula.h hold what they claim: for random chains of
// operations on random Real40 values, the exact value (the tests' rationals)
// lies within the ball's bound of its working number, at 128 and 256 bits.
#include <gtest/gtest.h>

#include <random>

#include "numeric/precise_formula.h"
#include "numeric_test_util.h"
#include "rational_reference.h"

namespace fincalc {
namespace {

using exact::Big;
using exact::Rational;

template <int N>
Rational rational_of(const precise_detail::Wide<N>& w) {
    if (w.is_zero()) return exact::rational(0);
    Big m;
    for (int i = N - 1; i >= 0; --i) {
        m = exact::shifted_left(m, 64) + Big(static_cast<std::int64_t>(w.m[static_cast<std::size_t>(i)] >> 32)) * Big(std::int64_t{1} << 32) +
            Big(static_cast<std::int64_t>(w.m[static_cast<std::size_t>(i)] & 0xFFFFFFFFu));
    }
    m.negative = w.negative;
    const int e = w.exponent - 64 * N;
    if (e >= 0) return {exact::shifted_left(m, e), Big(1)};
    return {m, exact::power_of_two(-e)};
}

Rational rational_of(const precise_detail::ErrorBound& b) {
    if (b.m == 0) return exact::rational(0);
    const Big m(static_cast<std::int64_t>(b.m));
    if (b.e >= 0) return {exact::shifted_left(m, b.e), Big(1)};
    return {m, exact::power_of_two(-b.e)};
}

// |exact - mid| <= radius
template <int N>
bool holds(const Ball<N>& b, const Rational& exact_value) {
    const Rational d = exact_value - rational_of<N>(b.mid);
    Rational gap = rational_of(b.radius) - (exact::sign(d) < 0 ? -d : d);
    return exact::sign(gap) >= 0;
}

Real40 draw(std::mt19937_64& rng) {
    const std::uint32_t m = static_cast<std::uint32_t>(rng()) | 0x80000000u;
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>((m >> 16) & 0x7FFF));
    r.set_word1(static_cast<std::uint16_t>(m));
    r.set_exponent(static_cast<std::uint8_t>(128 + static_cast<int>(rng() % 81) - 40));
    if ((rng() & 1) != 0) negate(r);
    return r;
}

template <int N>
void check_chains(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    for (int chain = 0; chain < 300; ++chain) {
        Real40 x = draw(rng);
        Ball<N> b = ball<N>(x);
        Rational q = exact::rational(x);
        for (int step = 0; step < 6; ++step) {
            const Real40 y = draw(rng);
            const Rational r = exact::rational(y);
            switch (rng() % 4) {
            case 0: b = b + ball<N>(y); q = q + r; break;
            case 1: b = b - ball<N>(y); q = q - r; break;
            case 2: b = b * ball<N>(y); q = exact::reduced(q * r); break;
            default: b = b / ball<N>(y); q = exact::reduced(q / r); break;
            }
            ASSERT_FALSE(b.unsettled);
            ASSERT_TRUE(holds(b, q)) << "chain " << chain << " step " << step << " width " << N;
        }
    }
}

TEST(PreciseBall, EveryOperationsBallHoldsTheExactValue) {
    check_chains<2>(1);
    check_chains<4>(2);
}

// The model's fixed-point value (within 2^-300) as a rational.
Rational rational_of_fixed(const Big& v) { return {v, exact::power_of_two(exact::kPoint)}; }

// |model - mid| <= radius + 2^-290: the series hold what they claim.
template <int N>
bool holds_near(const Ball<N>& b, const Big& model) {
    const Rational d = rational_of_fixed(model) - rational_of<N>(b.mid);
    const Rational slack = rational_of(b.radius) + Rational{Big(1), exact::power_of_two(290)};
    return exact::sign(slack - (exact::sign(d) < 0 ? -d : d)) >= 0;
}

template <int N>
void check_functions(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 200; ++i) {
        // small arguments (the series of e^t - 1 and ln(1 + u)) and larger ones
        Real40 t = draw(rng);
        t.set_exponent(static_cast<std::uint8_t>(128 - static_cast<int>(rng() % 40) + (i % 4 == 0 ? 12 : 0)));
        if ((rng() & 1) != 0) negate(t);
        const Big ft = exact::from_real40(t);
        EXPECT_TRUE(holds_near(expm1(ball<N>(t)), exact::exp_fixed(ft) - exact::one())) << hex_bytes(t) << " " << N;
        EXPECT_TRUE(holds_near(exp(ball<N>(t)), exact::exp_fixed(ft))) << hex_bytes(t) << " " << N;
        if (!ft.negative || exact::compare_magnitudes(ft, exact::one()) < 0) {
            EXPECT_TRUE(holds_near(log1p(ball<N>(t)), exact::ln_fixed(exact::one() + ft))) << hex_bytes(t) << " " << N;
        }
        Real40 x = t.magnitude();
        EXPECT_TRUE(holds_near(ln(ball<N>(x)), exact::ln_fixed(exact::from_real40(x)))) << hex_bytes(x) << " " << N;
    }
}

TEST(PreciseBall, TheFunctionsBallsHoldTheirValues) {
    check_functions<2>(3);
    check_functions<4>(4);
}

TEST(PreciseBall, CancellationWidensTheBallNotTheError) {
    // 1/3 * 3 - 1: exactly zero, the ball a hair about zero, never claiming
    // a sign it does not have.
    const Ball<2> third = ball<2>(1) / ball<2>(3);
    const Ball<2> zero = third * ball<2>(3) - ball<2>(1);
    EXPECT_EQ(zero.sign(), 0);
    EXPECT_TRUE(holds(zero, exact::rational(0)));
    // Scaled up by 2^100 and back: the bound follows.
    const Ball<2> big = third * ball<2>(std::int64_t{1} << 50) * ball<2>(std::int64_t{1} << 50);
    EXPECT_TRUE(holds(big, Rational{exact::power_of_two(100), Big(3)}));
}

TEST(PreciseBall, ABallAcrossAHalfWayPointIsNeverSettled) {
    // mid a hair above the half-way point between two Real40 values
    // (the 33rd bit set, a bit far below it), the exact value within the
    // ball on either side: settled only when the ball stays above it.
    Ball<2> b;
    b.mid.m[1] = 0xC000000080000000ull;  // kept 0xC0000000, then exactly one half
    b.mid.m[0] = 0x0000000000000400ull;  // and 2^-118 of the value more
    b.mid.exponent = 1;
    Rounded r;
    b.radius = precise_detail::bound_power_of_two(b.mid.exponent - 100);  // reaches below the half
    EXPECT_FALSE(precise_detail::settle<2>(b, r));
    b.radius = precise_detail::bound_power_of_two(b.mid.exponent - 125);  // stays above it
    ASSERT_TRUE(precise_detail::settle<2>(b, r));
    EXPECT_EQ(r.value, Real40::from_bytes(0x00, 0x40, 0x01, 0x00, 0x81));  // rounded up: 0xC0000001
    // The same just below the half-way point.
    b.mid.m[1] = 0xC00000007FFFFFFFull;
    b.mid.m[0] = 0xFFFFFFFFFFFFFC00ull;
    b.radius = precise_detail::bound_power_of_two(b.mid.exponent - 100);
    EXPECT_FALSE(precise_detail::settle<2>(b, r));
}

}  // namespace
}  // namespace fincalc
