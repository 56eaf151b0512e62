// The whole-formula evaluation of precise_formula.h against the exact
// rationals of rational_reference.h: the four operations, formulas that
// cancel, exact half-way points, whole powers, signs and roots.
#include <gtest/gtest.h>

#include <random>

#include "numeric/precise.h"
#include "numeric/precise_formula.h"
#include "numeric_test_util.h"
#include "rational_reference.h"

namespace fincalc {
namespace {

using exact::Rational;

// Draws a Real40 with 32 random mantissa bits and a magnitude in [2^(e-1), 2^e), where e is
// uniform between the two bounds. The exponent is stored in one byte with 128 added, so the bounds
// must stay within -127 to 127.
Real40 random_real40(std::mt19937_64& rng, int low_exponent, int high_exponent, bool signed_values = true) {
    std::uniform_int_distribution<int> e(low_exponent, high_exponent);
    Real40 r;
    const std::uint32_t m = static_cast<std::uint32_t>(rng()) | 0x80000000u;
    // The mantissa's leading bit is a one and is not stored. The mask clears it because that place
    // in word 0 holds the sign, which negate() sets later.
    r.set_word0(static_cast<std::uint16_t>((m >> 16) & 0x7FFF));
    r.set_word1(static_cast<std::uint16_t>(m));
    r.set_exponent(static_cast<std::uint8_t>(e(rng) + 128));
    if (signed_values && (rng() & 1) != 0) negate(r);
    return r;
}

// Real40 values of few significant bits, whose sums and products meet
// half-way points.
Real40 short_real40(std::mt19937_64& rng, int bits, int low_exponent, int high_exponent) {
    std::uniform_int_distribution<int> e(low_exponent, high_exponent);
    // Keeps the top random bits and forces the leading one, so bits must be 1 to 32. With 20 bits,
    // if two exponents are 13 apart, the smaller value's last bit falls at place 33 of the sum: an
    // exact half if it is set and nothing carries.
    const std::uint32_t top = static_cast<std::uint32_t>(rng() >> (64 - bits)) | (1u << (bits - 1));
    const std::uint32_t m = top << (32 - bits);
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>((m >> 16) & 0x7FFF));
    r.set_word1(static_cast<std::uint16_t>(m));
    r.set_exponent(static_cast<std::uint8_t>(e(rng) + 128));
    if ((rng() & 1) != 0) negate(r);
    return r;
}

TEST(PreciseFormula, FourOperationsAreCorrectlyRounded) {
    std::mt19937_64 rng(29);
    for (int i = 0; i < 4000; ++i) {
        const bool short_ones = i % 2 == 0;
        // Exponents within 60 of zero keep products below 2^120 and at least 2^-122, and quotients
        // inside similar bounds, so both operations must report ok and the reference has a value
        // to dereference.
        const Real40 a = short_ones ? short_real40(rng, 20, -30, 30) : random_real40(rng, -60, 60);
        const Real40 b = short_ones ? short_real40(rng, 20, -30, 30) : random_real40(rng, -60, 60);
        const Rational ra = exact::rational(a), rb = exact::rational(b);
        Real40 r;
        precise_add(a, b, r);
        // An exact zero is left out because a rational carries no sign for it, while Real40 has a
        // negative zero; the next test pins that case.
        if (!exact::is_zero(ra + rb)) {
            EXPECT_EQ(r, *exact::nearest(ra + rb)) << hex_bytes(a) << " + " << hex_bytes(b);
        }
        precise_subtract(a, b, r);
        if (!exact::is_zero(ra - rb)) {
            EXPECT_EQ(r, *exact::nearest(ra - rb)) << hex_bytes(a) << " - " << hex_bytes(b);
        }
        EXPECT_EQ(precise_multiply(a, b, r), Status::ok);
        EXPECT_EQ(r, *exact::nearest(ra * rb)) << hex_bytes(a) << " * " << hex_bytes(b);
        EXPECT_EQ(precise_divide(a, b, r), Status::ok);
        EXPECT_EQ(r, *exact::nearest(ra / rb)) << hex_bytes(a) << " / " << hex_bytes(b);
    }
}

TEST(PreciseFormula, ZerosAndTheEdgesOfTheRangeAreTheClassicOnes) {
    const Real40 five = test::whole(5);
    Real40 r;
    precise_subtract(five, five, r);
    EXPECT_EQ(r, Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x00));  // a negative zero, as classic
    EXPECT_EQ(precise_divide(five, k::zero, r), Status::overflow);
    EXPECT_EQ(r, k::largest);
    EXPECT_EQ(precise_multiply(k::largest, k::largest, r), Status::overflow);
    EXPECT_EQ(r, k::largest);
    // Exponent byte 2 with a bare leading bit is 2^-127. Its square, 2^-254, is far below the
    // smallest magnitude 2^-128.
    const Real40 tiny = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x02);
    EXPECT_EQ(precise_multiply(tiny, tiny, r), Status::underflow);
    EXPECT_TRUE(r.is_zero());
    // 1 / 3 is the nearest value, one unit above the classic quotient.
    EXPECT_EQ(precise_divide(k::one, test::whole(3), r), Status::ok);
    // The bytes hold the mantissa 0xAAAAAAAB: 2^33 / 3 = 2863311530.67 rounds up to 2863311531.
    EXPECT_EQ(r, Real40::from_bytes(0xAA, 0x2A, 0xAB, 0xAA, 0x7F));
}

// A tie can be settled only when the result is known exactly, since an error bound of any size
// around it reaches both neighbours. Here the product is 6442450947, between 2 x 3221225473 and 2
// x 3221225474, and the even mantissa 3221225474 wins.
TEST(PreciseFormula, ExactHalfWayPointsGoToTheEvenMantissa) {
    // (2^31 + 1) * 3 needs 33 bits and ends in a half: to the even neighbour.
    const Real40 a = test::whole(2147483649u);
    const Real40 three = test::whole(3);
    // The lambda takes N as a template argument, so the formula is written once and
    // formula_value() supplies the N it is evaluated at.
    const Real40 r = formula_value([&]<int N>() { return ball<N>(a) * ball<N>(three); });
    EXPECT_EQ(r, *exact::nearest(exact::rational(a) * exact::rational(three)));
    // A whole formula: (a + a + a) * 7 / 7, exactly the same half-way point.
    const Real40 seven = test::whole(7);
    // The product before the division, 45097156629, needs 36 bits. Rounding it to a Real40 on the
    // way could move the final result off the tie, so only the end value may be rounded.
    const Real40 q = formula_value(
        [&]<int N>() { return (ball<N>(a) + ball<N>(a) + ball<N>(a)) * ball<N>(seven) / ball<N>(seven); });
    EXPECT_EQ(q, r);
}

TEST(PreciseFormula, CancellingFormulasKeepTheirDigits) {
    // 1 - (1 + i)^-1 for tiny i, over i: 1 / (1 + i) exactly, where the
    // four classic operations lose nearly every bit.
    std::mt19937_64 rng(34);
    for (int i = 0; i < 300; ++i) {
        // Positive rates from 2^-101 to 2^-10. At the low end 1 + i has about a hundred zero bits
        // before the rate begins, so the formula needs far more than 32 bits to keep any of it.
        const Real40 rate = random_real40(rng, -100, -10, false);
        const Rational one = exact::rational(1), ri = exact::rational(rate);
        const Real40 r = formula_value([&]<int N>() {
            return (ball<N>(1) - compound(ball<N>(rate), ball<N>(-1))) / ball<N>(rate);
        });
        EXPECT_EQ(r, *exact::nearest(one / (one + ri))) << hex_bytes(rate);
        // And (1 + i)^12 - 1 over i, a whole power by multiplications.
        const Real40 s = formula_value([&]<int N>() {
            return (compound(ball<N>(rate), ball<N>(12)) - ball<N>(1)) / ball<N>(rate);
        });
        // For small i the exact value is close to 12 + 66i, so an error in the subtraction would
        // be magnified by the division by i.
        EXPECT_EQ(s, *exact::nearest((exact::power(one + ri, 12) - one) / ri)) << hex_bytes(rate);
    }
}

TEST(PreciseFormula, WholePowersAndTheirReciprocals) {
    std::mt19937_64 rng(360);
    for (int i = 0; i < 120; ++i) {
        const Real40 rate = random_real40(rng, -12, -4);
        // The first 100 rounds use exponents 1 to 200, the last 20 up to 1000. With rates below
        // 1/16 in magnitude the result stays between about 2^-88 and 2^94, so the reference always
        // has a value.
        const std::int64_t n = static_cast<std::int64_t>(rng() % (i < 100 ? 200 : 1000)) + 1;
        const Rational base = exact::rational(1) + exact::rational(rate);
        const Real40 r = formula_value([&]<int N>() { return compound(ball<N>(rate), ball<N>(-n)); });
        EXPECT_EQ(r, exact::nearest(exact::power(base, -n)).value()) << hex_bytes(rate) << "^-" << n;
    }
}

TEST(PreciseFormula, WholePowersOfAnyBase) {
    // Negative bases, bases far from 1 and exponents past compound()'s 2^12,
    // against the rationals' own powers.
    const struct {
        // The cases stay inside the range: (-3)^75 is about -2^118.9. Odd exponents must keep a
        // negative base's sign, bases one unit from 1 need long powers to move away from it, and
        // 7^0 must give 1.
        Real40 base;
        std::uint64_t n;
    } cases[] = {{test::neg(test::whole(3)), 75},
                 {test::from_parts(true, 0x81, 0x80000001u), 5001},
                 {test::from_parts(false, 0x81, 0x80000001u), 5000},
                 {test::from_parts(false, 0x80, 0xFFFFFFFFu), 4099},
                 {test::from_parts(true, 0xA0, 0xFFFFFFFFu), 3},
                 {test::whole(7), 0},
                 {test::from_parts(false, 0x78, 0xC0000001u), 5}};
    for (const auto& c : cases) {
        const auto expected = exact::nearest(exact::power(exact::rational(c.base), static_cast<std::int64_t>(c.n)));
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(formula_value([&]<int N>() { return whole_power(ball<N>(c.base), c.n); }), *expected)
            << hex_bytes(c.base) << "^" << c.n;
    }
}

TEST(PreciseFormula, PowersOfAnyExponentAndLogarithms) {
    // (1 + i)^x and ln(1 + i) / x against the model's series at 320 bits.
    std::mt19937_64 rng(1264);
    int decided = 0;
    for (int i = 0; i < 300; ++i) {
        const Real40 rate = random_real40(rng, -14, -1);
        const Real40 x = random_real40(rng, -4, 10);
        // 1 + rate is summed exactly in fixed point before the logarithm, so small rates lose no
        // digits. Rates below 1/2 in magnitude keep the sum positive.
        const exact::Big l = exact::ln_fixed(exact::one() + exact::from_real40(rate));
        const auto power = exact::round_to_real40(exact::exp_fixed(exact::mul(exact::from_real40(x), l)));
        const auto ratio = exact::round_to_real40(exact::div(l, exact::from_real40(x)));
        if (power) {
            ++decided;
            EXPECT_EQ(formula_value([&]<int N>() { return compound(ball<N>(rate), ball<N>(x)); }), *power)
                << hex_bytes(rate) << " " << hex_bytes(x);
        }
        if (ratio) {
            EXPECT_EQ(formula_value([&]<int N>() { return log1p(ball<N>(rate)) / ball<N>(x); }), *ratio)
                << hex_bytes(rate) << " " << hex_bytes(x);
            // The same ratio by a second route, through ln of the sum instead of log1p of the
            // rate; both must round to the same Real40.
            EXPECT_EQ(formula_value([&]<int N>() { return ln(ball<N>(1) + ball<N>(rate)) / ball<N>(x); }), *ratio)
                << hex_bytes(rate) << " " << hex_bytes(x);
        }
    }
    // Rounds without a model value compare nothing, so this keeps the test from passing on too few
    // powers: at most nine of the 300 may be skipped.
    EXPECT_GT(decided, 290);
}

TEST(PreciseFormula, SignsAndRoots) {
    // x^2 - 2 at the Real40 values: its root is the Real40 nearest sqrt 2.
    auto g = []<int N>(const Ball<N>& x) { return x * x - ball<N>(2); };
    // The bracket has g(0) = -2 and g(2) = 2. No Real40 squares to exactly 2, so the root returned
    // has to be the nearest one, matched against the separate square root function.
    const Root root = precise_root(g, k::zero, test::whole(2));
    ASSERT_TRUE(root.found);
    EXPECT_TRUE(root.settled);
    EXPECT_EQ(root.value, precise_square_root(test::whole(2)));
    // No sign change: no root.
    auto h = []<int N>(const Ball<N>& x) { return x * x + ball<N>(1); };
    EXPECT_FALSE(precise_root(h, test::neg(test::whole(3)), test::whole(2)).found);
    // A root exactly at a Real40 value.
    auto l = []<int N>(const Ball<N>& x) { return x - ball<N>(3); };
    EXPECT_EQ(precise_root(l, k::zero, test::whole(1000)).value, test::whole(3));
    // Exactly zero, and a sign across the whole range.
    EXPECT_EQ(formula_sign([]<int N>() { return ball<N>(3) - ball<N>(3); }), 0);
    // Unlike 3 - 3, this goes through 1/3, which no finite binary width holds exactly, yet the
    // sign must still come out as 0.
    EXPECT_EQ(formula_sign([]<int N>() { return ball<N>(1) / ball<N>(3) - ball<N>(1) / ball<N>(3) - ball<N>(1) / ball<N>(3) * ball<N>(0); }), 0);
    const Real40 big = k::largest;
    // The power is near 2^-45720, far below any Real40, but must not disturb the sign of the
    // difference from 1.
    EXPECT_EQ(formula_sign([&]<int N>() { return ball<N>(1) - compound(ball<N>(big), ball<N>(-360)); }), 1);
}

// real40_order() maps values to integers that rise with them, and real40_of_order() goes back.
// Comparing neighbours in an ascending list is enough to prove the order of the whole list.
TEST(PreciseFormula, OrderOfRealValues) {
    const Real40 values[] = {k::largest_negative, test::neg(test::whole(1)), k::zero, Real40::from_bytes(0, 0, 0, 0, 1),
                             test::whole(1), k::largest};
    for (std::size_t i = 0; i + 1 < std::size(values); ++i)
        EXPECT_LT(real40_order(values[i]), real40_order(values[i + 1]));
    // The smallest positive value, 2^-128, has order 1, the first step above zero.
    EXPECT_EQ(real40_order(Real40::from_bytes(0, 0, 0, 0, 1)), 1);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
        // These bounds give exponent bytes 1 to 255, so the round trip covers both signs over the
        // full non-zero range; zeros are not drawn.
        const Real40 x = random_real40(rng, -127, 127);
        EXPECT_EQ(real40_of_order(real40_order(x)), x);
    }
}

}  // namespace
}  // namespace fincalc
