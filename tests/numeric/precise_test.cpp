// The precise functions against the exact model of exact_reference.h: random
// arguments over each function's whole range, every result the Real40
// nearest to the exact value (the model skips the rare argument it cannot
// decide, and the tests check that it skips almost none).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "exact_reference.h"
#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/number_mode.h"
#include "numeric/precise.h"
#include "numeric_test_util.h"

namespace fincalc {
namespace {

using exact::Big;

namespace test {
// The value of a Real40, for messages and rough checks.
long double value(const Real40& x) {
    if (x.is_zero()) return 0;
    const long double v = std::ldexp(static_cast<long double>(x.mantissa()), x.exponent() - 160);
    return x.is_negative() ? -v : v;
}
// The Real40 nearest to v (v is a plain number well inside the range).
Real40 nearest(long double v) {
    if (v == 0) return k::zero;
    const bool negative = v < 0;
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
    long double scaled = std::ldexp(m, 32);
    long double whole = std::floor(scaled);
    const long double rest = scaled - whole;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    if (whole >= 4294967296.0L) {
        whole /= 2;
        ++e;
    }
    return fincalc::test::from_parts(negative, static_cast<unsigned>(e + 128), static_cast<std::uint32_t>(whole));
}
}  // namespace test

Real40 make(bool negative, int exponent_byte, std::uint32_t mantissa) {
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (negative ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(exponent_byte));
    return r;
}

// A random Real40 with an exponent byte in [low, high] and either sign.
Real40 random_real(std::mt19937_64& rng, int low, int high, bool any_sign = true) {
    const std::uint64_t bits = rng();
    const int e = low + static_cast<int>(bits % static_cast<std::uint64_t>(high - low + 1));
    const bool negative = any_sign && ((bits >> 20) & 1) != 0;
    return make(negative, e, static_cast<std::uint32_t>(bits >> 32) | 0x80000000u);
}

std::string bytes(const Real40& x) { return hex_bytes(x); }

// Runs function on count arguments against the model, which may leave a
// few undecided; and, on every tenth, the 256-bit form alone (wide), which
// the 128-bit attempt leaves nearly unused.
template <class Make, class Model, class Function, class Wide>
void against_model(int count, std::uint64_t seed, Make make_argument, Model model, Function function, Wide wide) {
    std::mt19937_64 rng(seed);
    int undecided = 0;
    for (int i = 0; i < count; ++i) {
        const Real40 x = make_argument(rng);
        const std::optional<Real40> want = model(x);
        if (!want) {
            ++undecided;
            continue;
        }
        ASSERT_EQ(bytes(function(x)), bytes(*want)) << "argument " << bytes(x) << " = " << test::value(x);
        if (i % 10 == 0) {
            ASSERT_EQ(bytes(wide(x)), bytes(*want)) << "256 bits: " << bytes(x) << " = " << test::value(x);
        }
    }
    EXPECT_LE(undecided, count / 100);
}

std::optional<Real40> model_exp(const Real40& x) {
    const Big ax = exact::from_real40(x.magnitude());
    const Big e = exact::exp_fixed(ax);
    return exact::round_to_real40(x.is_negative() ? exact::div(exact::one(), e) : e);
}

TEST(PreciseFunctions, ExponentialIsCorrectlyRoundedOverItsRange) {
    // Every exponent from 2^-40 up, to just below the overflow at 88.7.
    against_model(
        1500, 1,
        [](std::mt19937_64& rng) {
            Real40 x = random_real(rng, 128 - 40, 128 + 7);
            if (compare(x.magnitude(), test::nearest(88.0L)) > 0) x = random_real(rng, 128 - 40, 128 + 6);
            return x;
        },
        model_exp, [](const Real40& x) { return precise_exponential(x); }, precise_detail::exponential_wide);
}

TEST(PreciseFunctions, LogarithmIsCorrectlyRoundedOverEveryExponent) {
    against_model(
        1500, 2, [](std::mt19937_64& rng) { return random_real(rng, 1, 255, false); },
        [](const Real40& x) { return exact::round_to_real40(exact::ln_fixed(exact::from_real40(x))); },
        [](const Real40& x) {
            Real40 r = k::zero;
            EXPECT_EQ(precise_natural_log(x, r), Status::ok);
            return r;
        },
        precise_detail::natural_log_wide);
}

TEST(PreciseFunctions, LogarithmNearOneKeepsEveryDigit) {
    // 1 + small and 1 - small, where the classic search is worst.
    against_model(
        600, 3,
        [](std::mt19937_64& rng) {
            const std::uint32_t low = static_cast<std::uint32_t>(rng()) >> (rng() % 31);
            return (rng() & 1) != 0 ? make(false, 0x81, 0x80000000u | (low >> 1))
                                    : make(false, 0x80, 0x80000000u | ~(low >> 1));
        },
        [](const Real40& x) { return exact::round_to_real40(exact::ln_fixed(exact::from_real40(x))); },
        [](const Real40& x) {
            Real40 r = k::zero;
            precise_natural_log(x, r);
            return r;
        },
        precise_detail::natural_log_wide);
    // The Real40 nearest 1.0001 is 1.0001 - 1.7e-10; its logarithm, 9.99948e-5
    // to every shown digit (the classic search gives 1.000001e-4).
    Real40 r;
    precise_natural_log(test::nearest(1.0001L), r);
    EXPECT_NEAR(test::value(r), 9.99948304639e-5L, 1e-15L);
}

TEST(PreciseFunctions, SquareRootIsCorrectlyRoundedOverEveryExponent) {
    against_model(
        1000, 4, [](std::mt19937_64& rng) { return random_real(rng, 1, 255, false); },
        [](const Real40& x) {
            const Big scaled = exact::shifted_left(exact::from_real40(x), exact::kPoint);
            const Big root = exact::isqrt(scaled);
            return exact::round_to_real40(root, compare_magnitudes(root * root, scaled) == 0);
        },
        [](const Real40& x) { return precise_square_root(x); }, [](const Real40& x) { return precise_square_root(x); });
    EXPECT_EQ(bytes(precise_square_root(test::nearest(4.0L))), bytes(test::nearest(2.0L)));
    EXPECT_EQ(bytes(precise_square_root(test::nearest(1e6L))), bytes(test::nearest(1000.0L)));
}

// sin or cos of x degrees: x reduced exactly modulo 360, zero where it is.
std::optional<Real40> model_sin_cos(const Real40& x, bool cosine) {
    const Big one = exact::one();
    Big theta;
    exact::divide(exact::from_real40(x), one * Big(360), &theta);  // remainder of |x|
    if (x.is_negative()) theta = one * Big(360) - theta;
    Big rest;
    exact::divide(theta + (cosine ? one * Big(90) : Big{}), one * Big(180), &rest);
    if (rest.is_zero()) return k::zero;
    const Big t = exact::div_small(exact::mul(theta, exact::pi_fixed()), 180);
    return exact::round_to_real40(exact::sin_cos_fixed(t, cosine));
}

Real40 random_angle(std::mt19937_64& rng) {
    switch (rng() % 4) {
        case 0: return random_real(rng, 128 - 60, 128 + 8);  // up to 256 degrees
        case 1: return random_real(rng, 128 + 8, 128 + 40);   // many turns
        case 2: return random_real(rng, 128 + 40, 255);        // whole numbers of degrees, huge
        default: {
            // Near a multiple of 90 degrees, where one of them is near zero.
            const Real40 base = test::nearest(static_cast<long double>(90 * (1 + rng() % 8)));
            Real40 x = base;
            x.set_word1(static_cast<std::uint16_t>(x.word1() ^ (rng() & 0xFF)));
            return x;
        }
    }
}

TEST(PreciseFunctions, SineAndCosineAreCorrectlyRoundedForEveryAngle) {
    against_model(
        700, 5, random_angle, [](const Real40& x) { return model_sin_cos(x, false); },
        [](const Real40& x) { return precise_sine(x); }, precise_detail::sine_wide);
    against_model(
        700, 6, random_angle, [](const Real40& x) { return model_sin_cos(x, true); },
        [](const Real40& x) { return precise_cosine(x); }, precise_detail::cosine_wide);
}

TEST(PreciseFunctions, SineAndCosineAtWholeAngles) {
    struct Case {
        long double degrees, sine, cosine;
    };
    for (const Case c : {Case{30, 0.5L, 0.8660254037844386L}, Case{90, 1, 0}, Case{180, 0, -1}, Case{210, -0.5L, -0.8660254037844386L},
                         Case{-30, -0.5L, 0.8660254037844386L}, Case{390, 0.5L, 0.8660254037844386L}, Case{360, 0, 1}}) {
        const Real40 x = test::nearest(c.degrees);
        EXPECT_EQ(bytes(precise_sine(x)), bytes(test::nearest(c.sine))) << c.degrees;
        EXPECT_EQ(bytes(precise_cosine(x)), bytes(test::nearest(c.cosine))) << c.degrees;
    }
}

std::optional<Real40> model_atan(const Real40& x) {
    const Big pi = exact::pi_fixed();
    const Big ax = exact::from_real40(x.magnitude());
    Big radians;
    if (compare(x.magnitude(), k::one) <= 0) {
        radians = exact::atan_fixed(ax);
    } else {
        radians = exact::shifted_right(pi, 1) - exact::atan_fixed(exact::div(exact::one(), ax));
    }
    Big degrees = exact::div(radians * Big(180), pi);
    if (x.is_negative()) degrees = -degrees;
    return exact::round_to_real40(degrees);
}

TEST(PreciseFunctions, ArctangentIsCorrectlyRoundedOverEveryExponent) {
    against_model(
        400, 7, [](std::mt19937_64& rng) { return random_real(rng, 128 - 100, 128 + 100); }, model_atan,
        [](const Real40& x) { return precise_arctangent(x); }, precise_detail::arctangent_wide);
    EXPECT_EQ(bytes(precise_arctangent(k::one)), bytes(test::nearest(45.0L)));
}

// e^t in the model, rounded to a Real40.
std::optional<Real40> model_exp_of(const Big& t) {
    Big at = t;
    at.negative = false;
    const Big e = exact::exp_fixed(at);
    return exact::round_to_real40(t.negative ? exact::div(exact::one(), e) : e);
}

// e^(b ln a) in the model.
std::optional<Real40> model_power(const Real40& a, const Real40& b) {
    return model_exp_of(exact::mul(exact::from_real40(b), exact::ln_fixed(exact::from_real40(a))));
}

TEST(PreciseFunctions, PowerIsCorrectlyRounded) {
    std::mt19937_64 rng(8);
    int undecided = 0, checked = 0;
    while (checked < 800) {
        const Real40 a = random_real(rng, 128 - 20, 128 + 20, false);
        const Real40 b = random_real(rng, 128 - 10, 128 + 12);
        // Only powers well inside the range: |b ln a| below 80.
        Real40 l;
        natural_log(a, l);
        Real40 t;
        multiply(l, b, t);
        if (compare(t.magnitude(), test::nearest(80.0L)) > 0) continue;
        ++checked;
        const std::optional<Real40> want = model_power(a, b);
        if (!want) {
            ++undecided;
            continue;
        }
        Real40 x = a, y = b;
        precise_power(x, y);
        ASSERT_EQ(bytes(x), bytes(*want)) << test::value(a) << " ^ " << test::value(b);
        EXPECT_TRUE(y.is_zero());
        if (checked % 10 == 0) {
            ASSERT_EQ(bytes(precise_detail::power_wide(a, b)), bytes(*want)) << "256 bits";
        }
    }
    EXPECT_LE(undecided, 8);
}

TEST(PreciseFunctions, ExactPowersAreRoundedAsExactValues) {
    struct Case {
        long double a, b, want;
    };
    // 625^3.5 = 5^14 = 6103515625 lies half-way between two Real40 values
    // and goes to the even one; (1 + 2^-16)^2 = 1 + 2^-15 + 2^-32 likewise.
    for (const Case c : {Case{2, 10, 1024}, Case{2, -2, 0.25L}, Case{4, 0.5L, 2}, Case{2.25L, 1.5L, 3.375L},
                         Case{625, 3.5L, 6103515624.0L}, Case{1 + 1.0L / 65536, 2, 1 + 1.0L / 32768},
                         Case{8, 1.0L / 3, 2}, Case{10, 3, 1000}, Case{0.5L, -3, 8}}) {
        Real40 a = test::nearest(c.a), b = test::nearest(c.b);
        if (c.b == 1.0L / 3) continue;  // 1/3 is no Real40; below
        precise_power(a, b);
        EXPECT_EQ(bytes(a), bytes(test::nearest(c.want))) << c.a << " ^ " << c.b;
    }
}

TEST(PreciseFunctions, RefusedArgumentsKeepTheirClassicResults) {
    Real40 r = test::nearest(7.0L);
    EXPECT_EQ(precise_natural_log(k::zero, r), Status::underflow);
    EXPECT_EQ(precise_natural_log(test::nearest(-2.0L), r), Status::underflow);
    EXPECT_EQ(bytes(r), bytes(test::nearest(7.0L)));
    EXPECT_TRUE(precise_square_root(test::nearest(-4.0L)).is_zero());
    struct Case {
        long double a, b;
    };
    for (const Case c : {Case{0, 2}, Case{0, -2}, Case{-8, 1.0L / 3}, Case{-2, 3}, Case{-2, 64.5L}, Case{5, 0}, Case{0, 0.5L}}) {
        Real40 a1 = test::nearest(c.a), b1 = test::nearest(c.b), a2 = a1, b2 = b1;
        power(a1, b1);
        precise_power(a2, b2);
        if (c.a < 0 && c.b == 3) {
            EXPECT_EQ(bytes(a2), bytes(test::nearest(-8.0L)));
        } else {
            EXPECT_EQ(bytes(a2), bytes(a1)) << c.a << " ^ " << c.b;
        }
    }
}

TEST(PreciseFunctions, OverflowAndUnderflow) {
    EXPECT_EQ(bytes(precise_exponential(test::nearest(89.0L))), bytes(k::largest));
    // e^-89 = 2.2e-39 is nearer the smallest magnitude 2^-128 than zero;
    // e^-90 = 8.2e-40 is below half of it.
    EXPECT_EQ(bytes(precise_exponential(test::nearest(-89.0L))), bytes(fincalc::test::pow2(-128)));
    EXPECT_TRUE(precise_exponential(test::nearest(-90.0L)).is_zero());
    EXPECT_EQ(bytes(precise_exponential(test::nearest(1e30L))), bytes(k::largest));
    // Just inside the 128 where the series' range reduction ends, on both
    // sides, directly and through a power.
    for (const long double t : {127.9L, 127.6L, 100.0L}) {
        EXPECT_EQ(bytes(precise_exponential(test::nearest(t))), bytes(k::largest)) << t;
        EXPECT_TRUE(precise_exponential(test::nearest(-t)).is_zero()) << -t;
    }
    Real40 tenth = test::nearest(0.1L), power_of_tenth = test::nearest(55.5L);  // e^(55.5 ln 0.1) = e^-127.79
    precise_power(tenth, power_of_tenth);
    EXPECT_TRUE(tenth.is_zero());
    EXPECT_TRUE(precise_compound(test::nearest(-0.9L), test::nearest(55.5L)).is_zero());
    Real40 a = test::nearest(10.0L), b = test::nearest(40.0L);
    precise_power(a, b);
    EXPECT_EQ(bytes(a), bytes(k::largest));
    // Whole exponents near 2^62, the largest the exact powers take as whole,
    // where the power of two's count or the bound on the bits is far beyond
    // what a 64-bit product of them could hold.
    struct Case {
        long double a, b;
        bool large;
    };
    for (const Case c : {Case{0x1p100L, 0x1p61L, true}, Case{0x1p-100L, 0x1p61L, false},
                         Case{0x1p-100L, -0x1p61L, true}, Case{4, -0x1.8p61L, false}, Case{-2, 0x1p61L, true},
                         Case{4294967295.0L, 0x1p61L, true}, Case{4294967295.0L, -0x1.8p61L, false},
                         Case{0.75L, 0x1.8p61L, false}, Case{6, -0x1p59L, false}}) {
        Real40 x = test::nearest(c.a), y = test::nearest(c.b);
        precise_power(x, y);
        EXPECT_EQ(bytes(x), bytes(c.large ? k::largest : k::zero)) << c.a << " ^ " << c.b;
    }
    // Rate factors to such powers, 1 + rate of many bits.
    EXPECT_EQ(bytes(precise_compound(test::nearest(0.001L), test::nearest(0x1.8p61L))), bytes(k::largest));
    EXPECT_TRUE(precise_compound(test::nearest(-0.001L), test::nearest(0x1.8p61L)).is_zero());
    EXPECT_TRUE(precise_compound(test::nearest(0.001L), test::nearest(-0x1p61L)).is_zero());
}

// (1 + r)^n in the model, 1 + r exact.
std::optional<Real40> model_compound(const Real40& r, const Real40& n) {
    return model_exp_of(exact::mul(exact::from_real40(n), exact::ln_fixed(exact::one() + exact::from_real40(r))));
}

TEST(PreciseFunctions, RateFactorPowersAreFormedFromTheRate) {
    std::mt19937_64 rng(9);
    int undecided = 0;
    for (int i = 0; i < 800; ++i) {
        // Rates from 2^-60 to about 1, either sign (above -1/2), and
        // periods up to about 4000, whole or not, either sign.
        Real40 r = random_real(rng, 128 - 60, 128 - 1);
        if (r.is_negative() && r.exponent() == 128) r.set_exponent(127);
        Real40 n = random_real(rng, 128 - 4, 128 + 12);
        if ((rng() & 1) != 0) {
            Real40 whole, fraction;
            split(n, whole, fraction);
            n = whole.is_zero() ? k::one : whole;
        }
        Real40 l, t;
        Real40 one_plus;
        add(k::one, r, one_plus);
        natural_log(one_plus, l);
        multiply(l, n, t);
        if (compare(t.magnitude(), test::nearest(80.0L)) > 0) continue;
        const std::optional<Real40> want = model_compound(r, n);
        if (!want) {
            ++undecided;
            continue;
        }
        ASSERT_EQ(bytes(precise_compound(r, n)), bytes(*want)) << test::value(r) << " " << test::value(n);
        if (i % 10 == 0) {
            ASSERT_EQ(bytes(precise_detail::compound_wide(r, n)), bytes(*want)) << "256 bits";
        }
        Real40 log = k::zero;
        precise_log1p(r, log);
        const std::optional<Real40> want_log =
            exact::round_to_real40(exact::ln_fixed(exact::one() + exact::from_real40(r)));
        if (want_log) {
            ASSERT_EQ(bytes(log), bytes(*want_log)) << test::value(r);
        }
    }
    EXPECT_LE(undecided, 8);
}

// The edges of the format and of the functions' domains, one case each.
TEST(PreciseFunctions, EdgesOfTheFormat) {
    // Results in the top binade [2^126, 2^127), below the largest magnitude:
    // e^88 = 1.65e38, and 2^126.5 through a power and through a rate factor
    // of 100 %.
    const Real40 t88 = test::nearest(88.0L);
    const std::optional<Real40> e88 = model_exp(t88);
    ASSERT_TRUE(e88.has_value());
    EXPECT_EQ(e88->exponent(), 128 + 127);
    EXPECT_EQ(bytes(precise_exponential(t88)), bytes(*e88));
    Real40 two = test::nearest(2.0L), e = test::nearest(126.5L);
    const std::optional<Real40> top = model_power(two, e);
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(top->exponent(), 128 + 127);
    EXPECT_EQ(bytes(precise_compound(k::one, e)), bytes(*top));
    precise_power(two, e);
    EXPECT_EQ(bytes(two), bytes(*top));
    // A square root whose exact value lies just above a half-way point between
    // two Real40s: the dropped bits are exactly one half and the remainder is
    // not zero, so it rounds up (sqrt 36827 = 191.903...).
    const Real40 n = test::nearest(36827.0L);
    const Big scaled = exact::shifted_left(exact::from_real40(n), exact::kPoint);
    const Big root = exact::isqrt(scaled);
    const std::optional<Real40> want = exact::round_to_real40(root, compare_magnitudes(root * root, scaled) == 0);
    ASSERT_TRUE(want.has_value());
    EXPECT_EQ(bytes(precise_square_root(n)), bytes(*want));
    EXPECT_NE(bytes(*want), bytes(test::nearest(std::floor(std::sqrt(36827.0L) * 0x1p24L) / 0x1p24L)));
    // ln(1 + r) at r = -1 exactly has no value: refused, the result kept; just
    // above -1 it is a large negative logarithm.
    Real40 log = test::nearest(7.0L);
    EXPECT_EQ(precise_log1p(test::nearest(-1.0L), log), Status::underflow);
    EXPECT_EQ(bytes(log), bytes(test::nearest(7.0L)));
    EXPECT_EQ(precise_log1p(test::nearest(-0.75L), log), Status::ok);
    EXPECT_EQ(bytes(log), bytes(*exact::round_to_real40(exact::ln_fixed(exact::from_real40(test::nearest(0.25L))))));
}

TEST(PreciseFunctions, TheModesChooseTheFunctions) {
    const Real40 x = test::nearest(1.005L);
    Real40 classic, precise;
    natural_log(x, classic, NumberMode::classic);
    natural_log(x, precise, NumberMode::precise);
    Real40 plain;
    natural_log(x, plain);
    EXPECT_EQ(bytes(classic), bytes(plain));
    Real40 want;
    precise_natural_log(x, want);
    EXPECT_EQ(bytes(precise), bytes(want));
    EXPECT_NE(bytes(classic), bytes(precise));
}

// One rate raised to many exponents with its logarithm kept gives the bits
// of precise_compound() for each: rates near zero and far from it, -1 and
// below (the power of the rounded 1 + rate), whole exponents (some worked
// exactly) and fractional ones of both signs, each rate's exponents in an
// order that goes up and down.
TEST(PreciseFunctions, CompoundOfOneRateKeepsTheBitsOfEachPower) {
    std::mt19937_64 rng(33);
    const Real40 fixed_rates[] = {test::nearest(1e-15L), test::nearest(-0.02L), test::nearest(3.5L), k::zero,
                                  test::nearest(-1.0L), test::nearest(-2.5e27L), test::nearest(2e27L)};
    std::vector<Real40> rates(std::begin(fixed_rates), std::end(fixed_rates));
    for (int i = 0; i < 40; ++i) rates.push_back(random_real(rng, 128 - 50, 128 + 3));
    for (const Real40& rate : rates) {
        PreciseCompound kept(rate);
        for (int i = 0; i < 60; ++i) {
            const Real40 e = i % 3 == 0 ? test::nearest(static_cast<long double>(i * 37 % 500))
                                        : random_real(rng, 128 - 4, 128 + 16);
            ASSERT_EQ(bytes(kept.raise(e)), bytes(precise_compound(rate, e))) << bytes(rate) << " ^ " << bytes(e);
        }
    }
}

}  // namespace
}  // namespace fincalc
