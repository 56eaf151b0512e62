// Elementary and power functions: the worked results as bytes, each rule
// against a plain transcription of its steps (written here apart from the
// production code, without the continuations), and the accuracy the series
// and iterations allow against long double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/real40.h"

namespace fincalc {
namespace {

using Bytes = std::array<std::uint8_t, 5>;

constexpr Real40 kTwo = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x82);
constexpr long double kPi = 3.141592653589793238462643383279502884L;

Real40 of_bytes(const Bytes& b) { return Real40::from_bytes(b[0], b[1], b[2], b[3], b[4]); }

std::string hex(const Real40& r) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X", r.bytes[0], r.bytes[1], r.bytes[2],
                  r.bytes[3], r.bytes[4]);
    return buf;
}

// The exact value of a Real40 (a long double holds every 32-bit mantissa).
long double value(const Real40& r) {
    if (r.is_zero()) {
        return 0.0L;
    }
    const long double v = std::ldexp(static_cast<long double>(r.mantissa()), r.exponent() - 160);
    return r.is_negative() ? -v : v;
}

// The Real40 nearest to v (ties away from zero; test arguments only).
Real40 nearest(long double v) {
    if (v == 0.0L) {
        return k::zero;
    }
    const bool negative = v < 0;
    int e = 0;
    const long double m = std::frexp(std::fabs(v), &e);
    std::uint64_t mantissa = static_cast<std::uint64_t>(std::llround(std::ldexp(m, 32)));
    if (mantissa >> 32) {
        mantissa >>= 1;
        ++e;
    }
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (negative ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(e + 128));
    return r;
}

// v as a Real40, which it must be exactly.
Real40 exactly(long double v) {
    const Real40 r = nearest(v);
    EXPECT_EQ(value(r), v);
    return r;
}

Real40 typed(const char* text) { return text_to_number(text, 10); }

std::string shown(const Real40& r, int places = 4) {
    NumberText t;
    number_to_text(r, places, 10, t);
    return t.c_str();
}

// A random Real40 with the exponent byte in [low, high] and any sign.
Real40 random_real(std::mt19937_64& rng, int low, int high, bool allow_negative = true) {
    std::uniform_int_distribution<int> exponent(low, high);
    const std::uint64_t bits = rng();
    Real40 r;
    std::uint16_t w0 = static_cast<std::uint16_t>(bits & 0x7FFF);
    if (allow_negative && ((bits >> 15) & 1) != 0) {
        w0 = static_cast<std::uint16_t>(w0 | 0x8000);
    }
    r.set_word0(w0);
    r.set_word1(static_cast<std::uint16_t>(bits >> 16));
    r.set_exponent(static_cast<std::uint8_t>(exponent(rng)));
    return r;
}

// A random Real40 uniform in [lo, hi], rounded.
Real40 random_between(std::mt19937_64& rng, long double lo, long double hi) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    return nearest(lo + (hi - lo) * static_cast<long double>(u(rng)));
}

// ---------------------------------------------------------------------------
// The rules transcribed step by step, as references.

void lower_exponent(Real40& r) {
    if (!r.is_zero()) {
        r.set_exponent(static_cast<std::uint8_t>(r.exponent() - 1));
    }
}

// Square root: 32 Newton rounds from x / 2. stopped: the two estimates agreed.
Real40 newton_as_written(const Real40& x, bool& stopped) {
    Real40 g = x;
    lower_exponent(g);
    Real40 q;
    for (int i = 0; i < 32; ++i) {
        divide(x, g, q);
        add(q, g, q);
        lower_exponent(q);
        if (q.exponent() == g.exponent() && q.word0() == g.word0()) {
            stopped = true;
            return q;
        }
        g = q;
    }
    stopped = false;
    return q;
}

// Exponential series. own_rule: it ended on a term below 2^-16 (not on an
// overflow or underflow report). terms: the number of the last term added.
Real40 series_as_written(const Real40& x, bool& own_rule, int& terms) {
    own_rule = true;
    terms = 0;
    if (x.is_zero()) {
        return k::one;
    }
    const Real40 ax = x.magnitude();
    Real40 s;
    add(k::one, ax, s);
    Real40 t = ax;
    Real40 n = kTwo;
    Real40 counter = kTwo;
    Real40 q;
    terms = 1;
    own_rule = false;
    for (;;) {
        if (multiply(t, ax, t) != Status::ok || divide(t, n, q) != Status::ok) {
            break;
        }
        add(s, q, s);
        ++terms;
        if (q.exponent() <= 0x70) {
            own_rule = true;
            break;
        }
        add(counter, k::one, counter);
        if (multiply(n, counter, n) != Status::ok) {
            break;
        }
    }
    if (x.is_negative()) {
        Real40 r;
        divide(k::one, s, r);
        return r;
    }
    return s;
}

// Logarithm: bisection on the series above. own_rule: every exponential it
// took ended by its own rule.
Real40 bisection_as_written(const Real40& x, bool& own_rule) {
    own_rule = true;
    Real40 h;
    Real40 l;
    if (x.exponent() > 0x80) {
        const Real40 kk = exactly(x.exponent() - 128);
        multiply(kk, k::ln2_above, h);
        subtract(h, k::one, l);
    } else {
        h = k::one;
        l = k::minus_sixteen;
    }
    Real40 m;
    Real40 before;
    for (int round = 0; round < 511; ++round) {
        add(l, h, m);
        lower_exponent(m);
        if (round > 0 && m == before) {
            break;
        }
        before = m;
        bool ended = false;
        int terms = 0;
        const Real40 e = series_as_written(m, ended, terms);
        own_rule = own_rule && ended;
        const int c = compare(e, x);
        if (c > 0) {
            h = m;
        } else if (c < 0) {
            l = m;
        } else {
            break;
        }
    }
    return m;
}

// Sine or cosine with the reduction by repeated subtraction of 180.
Real40 trig_as_written(const Real40& degrees, bool cosine) {
    if (degrees.is_zero()) {
        return cosine ? k::one : k::zero;
    }
    bool negative = !cosine && degrees.is_negative();
    Real40 x = degrees.magnitude();
    while (compare(x, k::one_eighty) > 0) {
        subtract(x, k::one_eighty, x);
        negative = !negative;
    }
    multiply(x, k::pi, x);
    divide(x, k::one_eighty, x);
    Real40 s = cosine ? k::one : k::zero;
    Real40 t = x;
    Real40 n = k::one;
    Real40 counter = k::one;
    if (cosine) {
        multiply(x, x, t);
        n = kTwo;
        counter = kTwo;
    }
    bool negative_term = cosine;
    Real40 q;
    for (;;) {
        divide(t, n, q);
        if (negative_term) {
            negate(q);
        }
        add(s, q, s);
        negative_term = !negative_term;
        if (multiply(t, x, t) != Status::ok || multiply(t, x, t) != Status::ok) {
            break;
        }
        if (q.exponent() <= 0x70) {
            break;
        }
        add(counter, k::one, counter);
        if (multiply(n, counter, n) != Status::ok) {
            break;
        }
        add(counter, k::one, counter);
        if (multiply(n, counter, n) != Status::ok) {
            break;
        }
    }
    if (negative) {
        negate(s);
    }
    return s;
}

// ---------------------------------------------------------------------------

TEST(FunctionConstants, BytesHoldTheirValues) {
    struct Case {
        Real40 constant;
        long double expected;
        long double tolerance;
        const char* why;
    };
    const Case cases[] = {
        {k::pi, 3.14159270003438L, 1e-14L, "the Real40 nearest 3.1415927, not pi"},
        {k::one_eighty, 180.0L, 0.0L, "degrees of a half turn"},
        {k::ln2_above, 0.6931478960905224L, 1e-16L, "just above ln 2: upper bound per power of 2"},
        {k::ln2, 0.6931471806L, 1e-10L, "ln 2, for the arguments scaled by powers of 2"},
        {k::e_pow_minus_16, 1.1253518e-7L, 1e-14L, "the lowest the search below 1 reaches"},
        {k::minus_sixteen, -16.0L, 0.0L, "lower end of the logarithm's search below 1"},
        {k::two_pow_minus_17, 0.00000762939453125L, 0.0L, "start of the arctangent iteration"},
        {k::two_pow_minus_33, std::ldexp(1.0L, -33), 0.0L, "used by the term solution"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(value(c.constant), c.expected, c.tolerance) << c.why;
    }
    EXPECT_EQ(k::pi, nearest(3.1415927L));
    EXPECT_GT(value(k::ln2_above), std::log(2.0L));
}

// Whole numbers: the bytes that adding ones from 1 gives, and at the top of
// the range the bytes written out.
TEST(SmallWhole, IsTheSumOfOnes) {
    Real40 sum = k::one;
    for (int n = 1; n <= 70000; ++n) {
        ASSERT_EQ(small_whole(n), sum) << n;
        add(sum, k::one, sum);
    }
    EXPECT_EQ(small_whole(1 << 24), Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x99));
    EXPECT_EQ(small_whole((1 << 24) - 1), Real40::from_bytes(0xFF, 0x7F, 0x00, 0xFF, 0x98));
    EXPECT_EQ(small_whole(0x7FFFFFFF), Real40::from_bytes(0xFF, 0x7F, 0xFE, 0xFF, 0x9F));
    static_assert(small_whole(10) == Real40::from_bytes(0x00, 0x20, 0x00, 0x00, 0x84));
    static_assert(small_whole(0) == Real40{});  // zero, with no shift out of range
}

// ---------------------------------------------------------------------------
// Square root

TEST(SquareRoot, WorkedResults) {
    struct Case {
        Real40 x;
        Bytes expected;
        const char* text;  // with four decimals
        const char* why;
    };
    const Case cases[] = {
        {k::zero, {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "zero"},
        {exactly(4), {0x00, 0x00, 0x00, 0x00, 0x82}, "2.", "a perfect square is exact"},
        {k::one, {0x00, 0x00, 0x00, 0x00, 0x81}, "1.", "the first estimate 0.5 climbs back to 1"},
        {exactly(0.25L), {0x00, 0x00, 0x00, 0x00, 0x80}, "0.5", "below 1"},
        // Newton's steps with the Real40 division stop at 1.4142135614, a
        // little below 1.4142135619: the division lies a unit or two low.
        {exactly(2), {0x04, 0x35, 0x32, 0xF3, 0x81}, "1.4142", "sqrt 2"},
        {k::largest_negative, {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "a negative number gives zero"},
        {exactly(-4), {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "a negative number gives zero"},
        {Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x00), {0x00, 0x00, 0x00, 0x00, 0x00}, "0",
         "a negative zero is a zero"},
    };
    for (const Case& c : cases) {
        const Real40 r = square_root(c.x);
        EXPECT_EQ(hex(r), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(shown(r), c.text) << c.why;
    }
}

TEST(SquareRoot, NewtonStepsAsWrittenWheneverTheyStop) {
    std::mt19937_64 rng(11);
    int stopped_count = 0;
    for (int i = 0; i < 50000; ++i) {
        const Real40 x = random_real(rng, 1, 255, false);
        bool stopped = false;
        const Real40 expected = newton_as_written(x, stopped);
        if (stopped) {
            ++stopped_count;
            ASSERT_EQ(hex(square_root(x)), hex(expected)) << "x = " << hex(x);
        }
    }
    EXPECT_GT(stopped_count, 15000);
}

// From a start far above or below the root, Newton's steps at first only
// halve the distance, and 32 of them leave such an estimate far off; the
// steps are carried on until it settles.
TEST(SquareRoot, FarArgumentsAreCarriedOnToTheRoot) {
    struct Case {
        Real40 x;
        const char* why;
    };
    const Case cases[] = {
        {nearest(1e20L), "the 32 rounds would leave 5.5e9"},
        {nearest(1e-20L), "the 32 rounds would leave 2^-31"},
        {nearest(1e38L), "near the top of the range"},
        {k::largest, "the largest magnitude"},
        {Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x01), "the smallest: first estimate zero"},
        {Real40::from_bytes(0xFF, 0x7F, 0xFF, 0xFF, 0x01), "just below 2^-127"},
    };
    for (const Case& c : cases) {
        bool stopped = true;
        const Real40 as_written = newton_as_written(c.x, stopped);
        EXPECT_FALSE(stopped) << c.why;
        const long double root = std::sqrt(value(c.x));
        EXPECT_GT(std::fabs(value(as_written) / root - 1), 1e-3L) << c.why;
        EXPECT_NEAR(value(square_root(c.x)) / root, 1.0L, 1e-8L) << c.why;
    }
}

// At the edges of the range where the 32 rounds suffice, they can run out
// with the estimate already settled (one more step moves it by less than
// 2^-28 of itself): that estimate is the result, as the rounds leave it.
TEST(SquareRoot, SettledEstimatesAreKeptWhenTheRoundsRunOut) {
    const Real40 arguments[] = {Real40::from_bytes(0xE2, 0x57, 0xBC, 0xFE, 0x49),
                                Real40::from_bytes(0x81, 0x74, 0x02, 0xDB, 0xBB)};
    for (const Real40& x : arguments) {
        bool stopped = true;
        const Real40 as_written = newton_as_written(x, stopped);
        EXPECT_FALSE(stopped) << hex(x);
        EXPECT_EQ(hex(square_root(x)), hex(as_written)) << hex(x);
        EXPECT_NEAR(value(as_written) / std::sqrt(value(x)), 1.0L, 1e-8L) << hex(x);
    }
}

TEST(SquareRoot, AgreesWithLongDoubleOverTheWholeRange) {
    std::mt19937_64 rng(12);
    for (int i = 0; i < 50000; ++i) {
        const Real40 x = random_real(rng, 1, 255, false);
        const long double root = std::sqrt(value(x));
        ASSERT_NEAR(value(square_root(x)) / root, 1.0L, 1e-8L) << "x = " << hex(x);
    }
}

// ---------------------------------------------------------------------------
// Exponential

TEST(Exponential, WorkedResults) {
    struct Case {
        Real40 x;
        Bytes expected;
        int last_term;  // number of the last term the series adds (0: none)
        const char* why;
    };
    const Case cases[] = {
        {k::zero, {0x00, 0x00, 0x00, 0x00, 0x81}, 0, "e^0 = 1"},
        // 2.7182815: the series stops after the term 1/9!.
        {k::one, {0xF8, 0x2D, 0x15, 0x53, 0x82}, 9, "e^1"},
        // 1 / e^1 = 0.367879482.
        {exactly(-1), {0x5A, 0x3C, 0x0E, 0xB3, 0x7F}, 9, "e^-1"},
        // 1.0050125001: the series stops after x^2/2, and the three terms
        // summed in Real40 come to 1.0050125001 (not 1.0050125006).
        {typed("0.005"), {0xA4, 0x00, 0xE6, 0x3F, 0x81}, 2, "e^0.005"},
        // 22026.4652481 (2.20264652 x 10^4 to nine digits, not ...53): 34!
        // overflows after the term 10^33/33!, and carrying on adds nothing
        // the sum can hold.
        {exactly(10), {0x14, 0x2C, 0x35, 0xEE, 0x8F}, 33, "e^10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(exponential(c.x)), hex(of_bytes(c.expected))) << c.why;
        bool own_rule = false;
        int terms = 0;
        EXPECT_EQ(hex(series_as_written(c.x, own_rule, terms)), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(terms, c.last_term) << c.why;
    }
    EXPECT_EQ(shown(exponential(exactly(-1)), 9), "0.367879482");
}

TEST(Exponential, SeriesEndedByItsOwnRuleIsUnchanged) {
    std::mt19937_64 rng(21);
    for (int i = 0; i < 20000; ++i) {
        const Real40 x = random_between(rng, -9.4L, 9.4L);
        bool own_rule = false;
        int terms = 0;
        const Real40 expected = series_as_written(x, own_rule, terms);
        ASSERT_TRUE(own_rule) << hex(x);
        ASSERT_EQ(hex(exponential(x)), hex(expected)) << "x = " << hex(x);
    }
    // Tiny arguments: the square underflows, and the sum is 1 + |x|.
    for (int e = 1; e < 0x70; e += 7) {
        const Real40 x = random_real(rng, e, e);
        bool own_rule = true;
        int terms = 0;
        EXPECT_EQ(hex(exponential(x)), hex(series_as_written(x, own_rule, terms)));
    }
}

// Above about 10 the series is stopped by an overflow (34! or |x|^k) before
// its terms are small; the sum is carried on term by term, each the previous
// term × |x| ÷ k, until a term falls below 2^-16 or the sum overflows.
TEST(Exponential, SeriesStoppedByOverflowIsCarriedOn) {
    struct Case {
        Real40 x;
        long double series_alone;  // what the series gives when stopped
        const char* why;
    };
    const Case cases[] = {
        {exactly(13), 442412.99L, "34! overflows: 1e-6 short"},
        {exactly(20), 4.7458e8L, "20^30 overflows: 2 % short"},
        {exactly(-20), 1 / 4.7458e8L, "1 / e^20"},
        {typed("70.3"), 4.9559e18L, "the exponent of 3^64"},
        {typed("88"), 9.2053e19L, "near the top: the term x 88 alone would overflow"},
        {typed("-88"), 1 / 9.2053e19L, "1 / e^88"},
    };
    for (const Case& c : cases) {
        bool own_rule = true;
        int terms = 0;
        const Real40 alone = series_as_written(c.x, own_rule, terms);
        EXPECT_FALSE(own_rule) << c.why;
        EXPECT_NEAR(value(alone) / c.series_alone, 1.0L, 1e-4L) << c.why;
        const long double exact = std::exp(value(c.x));
        EXPECT_NEAR(value(exponential(c.x)) / exact, 1.0L, 1e-7L) << c.why;
    }
}

TEST(Exponential, SumOverflowGivesTheLargestMagnitude) {
    struct Case {
        Real40 x;
        Bytes expected;
        const char* why;
    };
    const Case cases[] = {
        {typed("88.8"), {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "e^88.8 is beyond the range"},
        {nearest(1e30L), {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "x^2 overflows at once"},
        {k::largest, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "the largest argument"},
        // 1 / largest magnitude, which the division puts just below 2^-127.
        {typed("-88.8"), {0xFF, 0x7F, 0xFF, 0xFF, 0x01}, "e^-88.8"},
        {k::largest_negative, {0xFF, 0x7F, 0xFF, 0xFF, 0x01}, "the largest negative argument"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(exponential(c.x)), hex(of_bytes(c.expected))) << c.why;
    }
}

// From |x| = 90 on (e^90 is seven times the largest magnitude) every
// argument gives the largest magnitude, or 1 divided by it: the depreciation
// worksheet's search relies on it to pass over the rounds whose power is
// that far out.
TEST(Exponential, BeyondNinetyItIsTheLargestMagnitudeOrItsReciprocal) {
    std::mt19937_64 rng(90);
    const std::string largest = hex(of_bytes({0xFF, 0x7F, 0xFF, 0xFF, 0xFF}));
    const std::string reciprocal = hex(of_bytes({0xFF, 0x7F, 0xFF, 0xFF, 0x01}));
    for (int i = 0; i < 3000; ++i) {
        const Real40 x = nearest(90.0L * std::pow(10.0L, std::uniform_real_distribution<long double>(0, 6)(rng)));
        Real40 minus = x;
        negate(minus);
        ASSERT_EQ(hex(exponential(x)), largest) << value(x);
        ASSERT_EQ(hex(exponential(minus)), reciprocal) << value(minus);
    }
}

TEST(Exponential, AgreesWithLongDouble) {
    std::mt19937_64 rng(22);
    for (int i = 0; i < 5000; ++i) {
        const Real40 x = random_between(rng, -88.0L, 88.0L);
        const long double exact = std::exp(value(x));
        // Near 1 the series' early stop leaves about seven digits.
        ASSERT_NEAR(value(exponential(x)) / exact, 1.0L, 1e-6L) << "x = " << value(x);
    }
}

// ---------------------------------------------------------------------------
// Natural logarithm

TEST(NaturalLog, ZeroAndNegativeNumbersHaveNoLogarithm) {
    const Real40 untouched = Real40::from_bytes(0x12, 0x34, 0x56, 0x78, 0x9A);
    const Real40 arguments[] = {k::zero, Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x00),
                                exactly(-2), k::largest_negative,
                                Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x01)};
    for (const Real40& x : arguments) {
        Real40 result = untouched;
        EXPECT_EQ(natural_log(x, result), Status::underflow) << hex(x);
        EXPECT_EQ(result, untouched) << hex(x);
    }
}

TEST(NaturalLog, WorkedResults) {
    struct Case {
        Real40 x;
        Bytes expected;
        const char* text;  // four decimals
        const char* why;
    };
    const Case cases[] = {
        // Exactly 0 (the search alone would end at -1.6e-9, shown "-0.").
        {k::one, {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "ln 1"},
        // 0.6931478961, the constant just above ln 2 itself.
        {exactly(2), {0x72, 0x31, 0xF9, 0x23, 0x80}, "0.6931", "ln 2"},
        // 2.3025852516: the bisection on the exponential ends there (one unit
        // of the exponential below 2.3025852526).
        {exactly(10), {0x5D, 0x13, 0x88, 0x8E, 0x82}, "2.3026", "ln 10"},
        // 0.0049875623 (exact 0.0049875415): the early stop of the series
        // near 1; the search ends there, not at 0.0049875618.
        {typed("1.005"), {0x6E, 0x23, 0x80, 0xB4, 0x79}, "0.005", "ln 1.005"},
        {exactly(0.5L), {0x72, 0xB1, 0xF6, 0x23, 0x80}, "-0.6931", "ln 0.5"},
        // Below e^-16 the argument is scaled by a power of two first (the
        // search alone would stay at its lower end, -16).
        {typed("0.0000001"), {0xF1, 0x80, 0x26, 0xDC, 0x85}, "-16.1181", "ln 10^-7 = -16.1180957"},
        {typed("0.00000001"), {0x5D, 0x93, 0xDA, 0x8D, 0x85}, "-18.4207", "ln 10^-8 = -18.4206807"},
        {Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x01), {0x72, 0xB1, 0xF8, 0x17, 0x87},
         "-88.7228", "ln 2^-128, the smallest value: -128 ln 2"},
        // e^-16 itself is still the search's: its lower end.
        {k::e_pow_minus_16, {0x00, 0x80, 0x00, 0x00, 0x85}, "-16.", "ln e^-16"},
    };
    for (const Case& c : cases) {
        Real40 r = k::zero;
        EXPECT_EQ(natural_log(c.x, r), Status::ok) << c.why;
        EXPECT_EQ(hex(r), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(shown(r), c.text) << c.why;
    }
}

TEST(NaturalLogConstants, ReDerived) {
    EXPECT_EQ(hex(k::ln2), hex(nearest(std::log(2.0L))));
    EXPECT_EQ(hex(k::e_pow_minus_16), hex(exponential(k::minus_sixteen)));
}

TEST(NaturalLog, BisectionAsWritten) {
    std::mt19937_64 rng(31);
    for (int i = 0; i < 500; ++i) {
        // e^-7 up to 2^13: every exponential of the search ends by its own rule.
        const Real40 x = nearest(std::exp(value(random_between(rng, -7.0L, 9.0L))));
        bool own_rule = false;
        const Real40 expected = bisection_as_written(x, own_rule);
        ASSERT_TRUE(own_rule) << hex(x);
        Real40 r;
        ASSERT_EQ(natural_log(x, r), Status::ok);
        ASSERT_EQ(hex(r), hex(expected)) << "x = " << value(x);
    }
    // Next to 1 and at the lowest end of the search below 1: still the
    // search's own (at e^-16 every round stays above x).
    Real40 above_one = k::one;
    above_one.set_word1(1);
    Real40 below_one = nearest(1.0L - std::ldexp(1.0L, -32));
    const Real40 edges[] = {k::e_pow_minus_16, above_one, below_one};
    for (const Real40& x : edges) {
        bool own_rule = false;
        Real40 r;
        natural_log(x, r);
        EXPECT_EQ(hex(r), hex(bisection_as_written(x, own_rule))) << hex(x);
    }
}

// Below e^-16: x scaled by 2^n into [0.75, 1.5), its logarithm searched there
// and n ln 2 taken off, with the Real40 operations.
TEST(NaturalLog, SmallArgumentsAreScaledByAPowerOfTwo) {
    std::mt19937_64 rng(33);
    for (int i = 0; i < 300; ++i) {
        const Real40 x = random_real(rng, 1, 0x69, false);
        if (compare(x, k::e_pow_minus_16) >= 0) {
            continue;
        }
        const int target = (x.mantissa() >> 30) == 3u ? 0x80 : 0x81;
        Real40 scaled = x;
        scaled.set_exponent(static_cast<std::uint8_t>(target));
        bool own_rule = false;
        const Real40 scaled_log = bisection_as_written(scaled, own_rule);
        Real40 shift;
        multiply(exactly(target - x.exponent()), k::ln2, shift);
        Real40 expected;
        subtract(scaled_log, shift, expected);
        Real40 r;
        ASSERT_EQ(natural_log(x, r), Status::ok);
        ASSERT_EQ(hex(r), hex(expected)) << hex(x);
    }
}

TEST(NaturalLog, AgreesWithLongDouble) {
    std::mt19937_64 rng(32);
    for (int i = 0; i < 500; ++i) {
        // From e^-16 to the top of the range; large numbers search with the
        // exponential carried on beyond 34!.
        const Real40 x = random_real(rng, 0x6A, 0xFF, false);
        Real40 r;
        ASSERT_EQ(natural_log(x, r), Status::ok);
        ASSERT_NEAR(value(r), std::log(value(x)), 1e-6L) << "x = " << value(x);
    }
    const Real40 large[] = {nearest(1e20L), nearest(1e30L), nearest(1e38L)};
    for (const Real40& x : large) {
        Real40 r;
        natural_log(x, r);
        EXPECT_NEAR(value(r) / std::log(value(x)), 1.0L, 1e-8L) << value(x);
    }
    // Below e^-16, down to the smallest value: right to eight digits.
    for (int i = 0; i < 2000; ++i) {
        const Real40 x = random_real(rng, 1, 0x6A, false);
        Real40 r;
        ASSERT_EQ(natural_log(x, r), Status::ok);
        ASSERT_NEAR(value(r) / std::log(value(x)), 1.0L, 5e-8L) << "x = " << value(x);
    }
    // At the very top the exponential of the midpoint reaches the largest
    // magnitude itself, equal to the argument, and the search stops there.
    Real40 top;
    natural_log(k::largest, top);
    EXPECT_NEAR(value(top), std::log(value(k::largest)), 1e-4L);
}

// ---------------------------------------------------------------------------
// Sine and cosine

TEST(SineCosine, WorkedResults) {
    struct Case {
        bool cosine;
        Real40 x;
        Bytes expected;
        const char* text;  // four decimals
        const char* why;
    };
    const Case cases[] = {
        {false, k::zero, {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "sin 0"},
        {false, exactly(30), {0xFF, 0x7F, 0xF1, 0xFF, 0x7F}, "0.5", "sin 30 = 0.4999999983"},
        {false, exactly(210), {0xFF, 0xFF, 0xF1, 0xFF, 0x7F}, "-0.5", "one subtraction: odd"},
        {false, exactly(-30), {0xFF, 0xFF, 0xF1, 0xFF, 0x7F}, "-0.5", "sin(-x) = -sin x"},
        {false, exactly(390), {0xFF, 0x7F, 0xF1, 0xFF, 0x7F}, "0.5", "two subtractions: even"},
        {false, exactly(180), {0xF8, 0xC7, 0x60, 0x05, 0x67}, "-0.", "about -2.3e-8: stored pi"},
        {false, exactly(360), {0xF8, 0x47, 0x60, 0x05, 0x67}, "0.", "reduced to 180, sign flipped"},
        {false, exactly(90), {0xFF, 0x7F, 0x0D, 0xFF, 0x80}, "1.", "sin 90 = 0.99999994"},
        {true, k::zero, {0x00, 0x00, 0x00, 0x00, 0x81}, "1.", "cos 0"},
        {true, exactly(180), {0xFF, 0xFF, 0xBC, 0xFD, 0x80}, "-1.", "about -0.99999987"},
        {true, exactly(90), {0x19, 0x89, 0x50, 0xA1, 0x67}, "-0.", "about -1.6e-8"},
        {true, exactly(60), {0xFF, 0x7F, 0x6E, 0xFF, 0x7F}, "0.5", "cos 60"},
        {true, exactly(-60), {0xFF, 0x7F, 0x6E, 0xFF, 0x7F}, "0.5", "cos(-x) = cos x"},
    };
    for (const Case& c : cases) {
        const Real40 r = c.cosine ? cosine(c.x) : sine(c.x);
        EXPECT_EQ(hex(r), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(shown(r), c.text) << c.why;
    }
    EXPECT_NEAR(value(sine(exactly(180))), -2.3e-8L, 0.05e-8L);
    EXPECT_NEAR(value(cosine(exactly(90))), -1.6e-8L, 0.05e-8L);
    // -0.999999865: the stored pi, a little above pi.
    EXPECT_NEAR(value(cosine(exactly(180))), -0.999999865L, 0.000000001L);
}

// Below 2^32 every subtraction of 180 is exact, so the reduction is the one
// repeated subtraction gives, bit for bit.
TEST(SineCosine, ReductionIsRepeatedSubtractionOf180) {
    std::mt19937_64 rng(41);
    for (int i = 0; i < 200000; ++i) {
        const Real40 x = random_real(rng, 0x88, 0xA0, false);
        Real40 r;
        subtract(x, k::one_eighty, r);
        ASSERT_EQ(value(r), value(x) - 180) << hex(x);
    }
    for (int i = 0; i < 1000; ++i) {
        const Real40 x = random_real(rng, 0x70, 0x90);  // up to 2^16
        ASSERT_EQ(hex(sine(x)), hex(trig_as_written(x, false))) << value(x);
        ASSERT_EQ(hex(cosine(x)), hex(trig_as_written(x, true))) << value(x);
    }
    struct Case {
        Real40 x;
        const char* why;
    };
    const Case edges[] = {
        {exactly(180), "not above 180: no subtraction"},
        {Real40::from_bytes(0x00, 0x34, 0x01, 0x00, 0x88), "just above 180"},
        {exactly(540), "reduced to exactly 180"},
        {exactly(-900), "negative, reduced to 180"},
        {exactly(65536.5L), "2^16 + 0.5: fraction bits kept"},
        {exactly(-65537), "2^16 + 1, negative"},
    };
    for (const Case& c : edges) {
        EXPECT_EQ(hex(sine(c.x)), hex(trig_as_written(c.x, false))) << c.why;
        EXPECT_EQ(hex(cosine(c.x)), hex(trig_as_written(c.x, true))) << c.why;
    }
}

// From 2^32 on, subtracting 180 no longer changes x. The reduction gives what
// exact repeated subtraction would: r = x - 180 n in (0, 180], the sign
// flipped for odd n. Reference: the exact remainder of x by 360, from 180 up
// (where the subtractions start) to the top of the range.
TEST(SineCosine, HugeArgumentsReduceExactly) {
    std::mt19937_64 rng(42);
    for (int i = 0; i < 20000; ++i) {
        const Real40 x = random_real(rng, 0x88, 0xFF);
        if (compare(x.magnitude(), k::one_eighty) <= 0) {
            continue;
        }
        const long double turn = std::fmod(std::fabs(value(x)), 360.0L);  // exact
        long double r = turn;
        bool odd = false;
        if (turn == 0) {
            r = 180;
            odd = true;
        } else if (turn > 180) {
            r = turn - 180;
            odd = true;
        }
        Real40 expected_sine = sine(exactly(r));
        Real40 expected_cosine = cosine(exactly(r));
        if (odd) {
            negate(expected_sine);
            negate(expected_cosine);
        }
        if (x.is_negative()) {
            negate(expected_sine);
        }
        ASSERT_EQ(hex(sine(x)), hex(expected_sine)) << hex(x);
        ASSERT_EQ(hex(cosine(x)), hex(expected_cosine)) << hex(x);
    }
    // 2^40 = 360 n + 16; 45 x 2^35 = 180 x 2^33 is reduced to 180 after
    // 2^33 - 1 subtractions, an odd count; 45 x 2^36 after 2^34 - 1.
    EXPECT_EQ(hex(sine(exactly(std::ldexp(1.0L, 40)))), hex(sine(exactly(16))));
    Real40 minus_sine_180 = sine(exactly(180));
    negate(minus_sine_180);
    EXPECT_EQ(hex(sine(exactly(45 * std::ldexp(1.0L, 35)))), hex(minus_sine_180));
    EXPECT_EQ(hex(sine(exactly(45 * std::ldexp(1.0L, 36)))), hex(minus_sine_180));
    EXPECT_EQ(hex(cosine(k::largest)), hex(cosine(k::largest_negative)));
}

TEST(SineCosine, AgreesWithLongDouble) {
    std::mt19937_64 rng(43);
    for (int i = 0; i < 20000; ++i) {
        const Real40 x = random_real(rng, 0x60, 0xFF);
        const long double turn = std::fmod(value(x), 360.0L);  // exact
        const long double radians = turn * kPi / 180;
        ASSERT_NEAR(value(sine(x)), std::sin(radians), 1e-6L) << value(x);
        ASSERT_NEAR(value(cosine(x)), std::cos(radians), 1e-6L) << value(x);
    }
}

// ---------------------------------------------------------------------------
// Arctangent

TEST(Arctangent, WorkedResults) {
    struct Case {
        Real40 x;
        Bytes expected;
        const char* text;  // four decimals
        const char* why;
    };
    // The start value 2^-17, the stored pi and the logarithm limit the
    // accuracy; the iteration with the Real40 operations gives these values
    // (45.0000250, 26.5650519, -45.0000249, 84.2894204), a few units of the
    // seventh decimal above 45.0000247, 26.5650515, -45.0000247, 84.2894198.
    const Case cases[] = {
        {k::zero, {0x00, 0x00, 0x00, 0x00, 0x00}, "0", "arctan 0"},
        {k::one, {0x00, 0x34, 0x8C, 0x06, 0x86}, "45.", "arctan 1 = 45.0000250"},
        {exactly(0.5L), {0x85, 0x54, 0xF3, 0x39, 0x85}, "26.5651", "arctan 0.5 = 26.5650519"},
        {exactly(-1), {0x00, 0xB4, 0x8A, 0x06, 0x86}, "-45.", "arctan(-1) = -45.0000249"},
        {exactly(10), {0x94, 0x28, 0xEA, 0x2E, 0x87}, "84.2894", "arctan 10 = 84.2894204"},
        // 5.7295778e-9 (exact 5.72957795e-9), by the series of the small
        // half-angle tangent: once -7.8e-7, shown "-0.".
        {typed("0.0000000001"), {0xDD, 0x44, 0x50, 0xE6, 0x65}, "0.", "arctan 10^-10"},
        {typed("-0.0000000001"), {0xDD, 0xC4, 0x50, 0xE6, 0x65}, "-0.", "arctan -10^-10"},
    };
    for (const Case& c : cases) {
        const Real40 r = arctangent(c.x);
        EXPECT_EQ(hex(r), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(shown(r), c.text) << c.why;
    }
}

// Where x^2 overflows, sqrt(1 + x^2) is |x|: the arctangent stays near 90
// instead of running on towards 180.
TEST(Arctangent, ArgumentsWhoseSquareOverflows) {
    const Real40 reference = arctangent(nearest(1e18L));  // square still in range
    EXPECT_NEAR(value(reference), 90.0L, 1e-4L);
    const Real40 huge[] = {nearest(1e20L), nearest(1e30L), k::largest};
    for (const Real40& x : huge) {
        EXPECT_EQ(hex(arctangent(x)), hex(reference)) << value(x);
        Real40 minus = x;
        negate(minus);
        EXPECT_NEAR(value(arctangent(minus)), -90.0L, 1e-4L) << value(x);
    }
}

TEST(Arctangent, AgreesWithLongDouble) {
    std::mt19937_64 rng(51);
    for (int i = 0; i < 2000; ++i) {
        const Real40 x = random_real(rng, 0x60, 0xFF);
        const long double degrees = std::atan(value(x)) * 180 / kPi;
        // About 2e-4 degrees at worst (steep arguments), 3e-5 near 45.
        ASSERT_NEAR(value(arctangent(x)), degrees, 3e-4L) << value(x);
    }
    // Small arguments, down to 10^-30 and below, where the half-angle
    // tangent's square underflows: the sign of x and eight digits.
    for (int i = 0; i < 5000; ++i) {
        const Real40 x = random_real(rng, 0x1D, 0x77);  // 2^-100 up to 2^-10
        const long double degrees = std::atan(value(x)) * 180 / kPi;
        const Real40 r = arctangent(x);
        ASSERT_EQ(r.is_negative(), x.is_negative()) << value(x);
        ASSERT_NEAR(value(r) / degrees, 1.0L, 5e-8L) << value(x);
    }
    // From about 0.004 up the iteration ends on the logarithm near 1, whose
    // early stop leaves six digits or more, and beyond 1 about seven.
    for (int i = 0; i < 2000; ++i) {
        const Real40 x = random_real(rng, 0x78, 0xE4);  // 2^-9 up to 2^100
        const long double degrees = std::atan(value(x)) * 180 / kPi;
        const Real40 r = arctangent(x);
        ASSERT_EQ(r.is_negative(), x.is_negative()) << value(x);
        ASSERT_NEAR(value(r) / degrees, 1.0L, 1e-5L) << value(x);
    }
}

// sqrt(1 + x^2) is 1 where x^2 underflows: arctan 10^-30 is still x in degrees.
TEST(Arctangent, ArgumentsWhoseSquareUnderflows) {
    const Real40 tiny = nearest(1e-30L);
    EXPECT_NEAR(value(arctangent(tiny)) / (1e-30L * 180 / kPi), 1.0L, 5e-8L);
}

// ---------------------------------------------------------------------------
// Power

struct PowerCase {
    Real40 a;
    Real40 b;
    Bytes expected;
    const char* why;
};

void check_powers(const PowerCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const PowerCase& c = cases[i];
        Real40 a = c.a;
        Real40 b = c.b;
        power(a, b);
        EXPECT_EQ(hex(a), hex(of_bytes(c.expected))) << c.why;
        EXPECT_EQ(hex(b), hex(k::zero)) << c.why << ": the exponent is cleared";
    }
}

TEST(Power, WorkedResults) {
    const PowerCase cases[] = {
        {exactly(2), exactly(10), {0x00, 0x00, 0x00, 0x00, 0x8B}, "2^10 = 1024 exactly"},
        {typed("1.01"), exactly(12), {0x3B, 0x10, 0x6F, 0xCD, 0x81}, "1.01^12 = 1.1268250267"},
        // 35.9496407 (exact 35.9496413): e^(360 x ln 1.01) with the
        // logarithm's and the exponential's early stops, not 35.9496377.
        {typed("1.01"), exactly(360), {0xCC, 0x0F, 0x9F, 0x6E, 0x86}, "1.01^360"},
        {exactly(10), exactly(0.5L), {0x62, 0x4A, 0x9D, 0xBD, 0x82}, "10^0.5 = 3.1622767"},
        {exactly(2), exactly(-2), {0x00, 0x00, 0x00, 0x00, 0x7F}, "2^-2 = 0.25"},
        {exactly(5), k::zero, {0x00, 0x00, 0x00, 0x00, 0x81}, "5^0 = 1"},
        {k::zero, k::zero, {0x00, 0x00, 0x00, 0x00, 0x81}, "0^0 = 1"},
        {k::zero, exactly(2), {0x00, 0x00, 0x00, 0x00, 0x00}, "0^2 = 0"},
        {exactly(-1.5L), exactly(3), {0x00, 0xD8, 0x00, 0x00, 0x82}, "(-1.5)^3 by products"},
        {typed("1.005"), exactly(-120), {0xB4, 0x0C, 0x4A, 0xA6, 0x80}, "savings discount factor"},
        // 3.4337409e30 (exact 3.4336838e30): the exponential of 64 ln 3 is
        // carried on beyond 34! and right to eight digits, but ln 3 comes out
        // 1.0986125497, 2.6e-7 high, and 64 times that leaves five digits.
        {exactly(3), exactly(64), {0x5C, 0x2D, 0x91, 0x0F, 0xE6}, "3^64"},
    };
    check_powers(cases, std::size(cases));
    // A base of exactly 1 gives exactly 1 on every path (ln 1 is 0).
    const PowerCase ones[] = {
        {k::one, exactly(100000), {0x00, 0x00, 0x00, 0x00, 0x81}, "1^100000, once 0.9998"},
        {k::one, exactly(64), {0x00, 0x00, 0x00, 0x00, 0x81}, "1^64"},
        {k::one, exactly(0.5L), {0x00, 0x00, 0x00, 0x00, 0x81}, "1^0.5"},
        {k::one, exactly(-1000), {0x00, 0x00, 0x00, 0x00, 0x81}, "1^-1000"},
        {k::one, k::largest, {0x00, 0x00, 0x00, 0x00, 0x81}, "1^largest"},
        {exactly(-1), exactly(100001), {0x00, 0x80, 0x00, 0x00, 0x81}, "(-1)^100001"},
    };
    check_powers(ones, std::size(ones));
    Real40 a = typed("1.01");
    Real40 b = exactly(360);
    power(a, b);
    EXPECT_EQ(shown(a), "35.9496");
}

TEST(Power, ZeroAndNegativeBases) {
    const PowerCase cases[] = {
        // A zero base: 0 for a positive exponent, the largest magnitude for a
        // negative one, whichever path the exponent takes.
        {k::zero, exactly(0.5L), {0x00, 0x00, 0x00, 0x00, 0x00}, "0^0.5"},
        {k::zero, exactly(70), {0x00, 0x00, 0x00, 0x00, 0x00}, "0^70"},
        {k::zero, exactly(-0.5L), {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "0^-0.5"},
        {k::zero, exactly(-70), {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "0^-70"},
        {k::zero, exactly(-2), {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "0^-2: 1 / 0"},
        {Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x00), exactly(-0.5L),
         {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "a negative zero is a zero base"},
        // A negative base with a fractional exponent has no real power: 0.
        {exactly(-8), typed("0.3333333333"), {0x00, 0x00, 0x00, 0x00, 0x00}, "(-8)^(1/3)"},
        {exactly(-8), exactly(64.5L), {0x00, 0x00, 0x00, 0x00, 0x00}, "(-8)^64.5"},
        // A negative base with a whole exponent of 64 or more: |a|^b by the
        // exponential path, negative when b is odd.
        {exactly(-2), exactly(64), {0x01, 0x00, 0x79, 0x7F, 0xC1}, "(-2)^64 = 1.84476e19"},
        {exactly(-2), exactly(65), {0x01, 0x80, 0x82, 0x85, 0xC2}, "(-2)^65 = -3.68952e19"},
        {exactly(-2), exactly(-65), {0xFC, 0xFF, 0x02, 0xF5, 0x3F}, "(-2)^-65 = -2.71038e-20"},
    };
    check_powers(cases, std::size(cases));
    // Odd and even from the units bit, up to 2^32 where every whole number is even.
    struct Parity {
        long double exponent;
        bool negative;
    };
    const Parity parities[] = {{64, false}, {65, true}, {127, true}, {1001, true},
                               {2147483647.0L, true}, {4294967295.0L, true},
                               {4294967296.0L, false}, {-99, true}, {-100, false}};
    for (const Parity& p : parities) {
        Real40 a = typed("-1.000001");
        Real40 b = exactly(p.exponent);
        Real40 magnitude = typed("1.000001");
        Real40 b2 = b;
        power(a, b);
        power(magnitude, b2);
        Real40 expected = magnitude;
        if (p.negative) {
            negate(expected);
        }
        EXPECT_EQ(hex(a), hex(expected)) << p.exponent;
    }
}

TEST(Power, WholeExponentsBelow64AreProducts) {
    std::mt19937_64 rng(61);
    std::uniform_int_distribution<int> exponent(-63, 63);
    for (int i = 0; i < 20000; ++i) {
        const Real40 base = random_real(rng, 0x70, 0x90);
        const int n = exponent(rng);
        if (n == 0) {
            continue;
        }
        Real40 expected = base;
        for (int j = 1; j < (n < 0 ? -n : n); ++j) {
            multiply(expected, base, expected);
        }
        if (n < 0) {
            divide(k::one, expected, expected);
        }
        Real40 a = base;
        Real40 b = exactly(n);
        power(a, b);
        ASSERT_EQ(hex(a), hex(expected)) << hex(base) << " ^ " << n;
    }
}

TEST(Power, OtherExponentsGoThroughTheLogarithm) {
    std::mt19937_64 rng(62);
    for (int i = 0; i < 300; ++i) {
        const Real40 base = random_between(rng, 0.01L, 100.0L);
        const Real40 b = random_between(rng, -200.0L, 200.0L);
        Real40 log;
        natural_log(base, log);
        Real40 product;
        multiply(b, log, product);
        Real40 a = base;
        Real40 exponent = b;
        power(a, exponent);
        Real40 whole;
        Real40 fraction;
        split(b, whole, fraction);
        if (fraction.is_zero() && b.exponent() < 0x87) {
            continue;  // a product of factors
        }
        ASSERT_EQ(hex(a), hex(exponential(product))) << value(base) << " ^ " << value(b);
        const long double exact = std::pow(value(base), value(b));
        if (exact < 1e37L && exact > 1e-37L) {
            // The logarithm's error, below 1e-6, is multiplied by |b|.
            const long double allowed = 1e-6L * (1 + std::fabs(value(b)));
            ASSERT_NEAR(value(a) / exact, 1.0L, allowed) << value(base) << " ^ " << value(b);
        }
    }
}

// Powers of one base: what power() gives, bit for bit, for every kind of
// exponent and base.
TEST(Power, PowersOfOneBaseAreThePowersOfIt) {
    std::mt19937_64 rng(63);
    for (int i = 0; i < 200; ++i) {
        const long double magnitude = std::pow(10.0L, std::uniform_real_distribution<long double>(-3, 3)(rng));
        Real40 base = nearest(magnitude);
        if (i % 3 == 0) negate(base);
        if (i % 50 == 0) base = k::zero;
        PowersOf powers(base);
        for (int j = 0; j < 20; ++j) {
            Real40 b = j < 10 ? nearest(static_cast<long double>(rng() % 1000))
                              : random_between(rng, -300.0L, 300.0L);
            if (j % 4 == 1) negate(b);
            Real40 a = base, exponent = b;
            power(a, exponent);
            ASSERT_EQ(hex(powers.raise(b)), hex(a)) << value(base) << " ^ " << value(b);
        }
    }
}

// ---------------------------------------------------------------------------
// Reciprocal and split

TEST(Reciprocal, IsTheRealDivision) {
    struct Case {
        Real40 x;
        Bytes expected;
        const char* why;
    };
    const Case cases[] = {
        {exactly(3), {0xAA, 0x2A, 0xAA, 0xAA, 0x7F}, "one unit below the nearest third"},
        {exactly(7), {0x49, 0x12, 0x92, 0x24, 0x7E}, "the nearest seventh"},
        {exactly(-4), {0x00, 0x80, 0x00, 0x00, 0x7F}, "-0.25"},
        {k::zero, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "1 / 0: the largest magnitude"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(reciprocal(c.x)), hex(of_bytes(c.expected))) << c.why;
    }
}

TEST(Split, WorkedResults) {
    struct Case {
        Real40 x;
        Bytes integer;
        Bytes fraction;
        const char* why;
    };
    const Case cases[] = {
        {exactly(-3.75L), {0x00, 0xC0, 0x00, 0x00, 0x82}, {0x00, 0xC0, 0x00, 0x00, 0x80},
         "-3, -0.75"},
        {exactly(5), {0x00, 0x20, 0x00, 0x00, 0x83}, {0x00, 0x00, 0x00, 0x00, 0x00},
         "5, a positive zero"},
        {exactly(-5), {0x00, 0xA0, 0x00, 0x00, 0x83}, {0x00, 0x80, 0x00, 0x00, 0x00},
         "-5, a negative zero"},
        {exactly(0.75L), {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x40, 0x00, 0x00, 0x80},
         "below 1: 0 and x"},
        {exactly(-0.75L), {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0xC0, 0x00, 0x00, 0x80},
         "below 1, negative"},
        {k::zero, {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00}, "zero"},
        {exactly(1.5L), {0x00, 0x00, 0x00, 0x00, 0x81}, {0x00, 0x00, 0x00, 0x00, 0x80}, "1, 0.5"},
        {exactly(2147483649.0L), {0x00, 0x00, 0x01, 0x00, 0xA0}, {0x00, 0x00, 0x00, 0x00, 0x00},
         "2^31 + 1: no fraction bits"},
        {exactly(1073741823.5L), {0xFF, 0x7F, 0xFC, 0xFF, 0x9E}, {0x00, 0x00, 0x00, 0x00, 0x80},
         "the last fraction bit"},
        {k::largest_negative, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00, 0x00, 0x00},
         "2^127 and more: all integer"},
    };
    for (const Case& c : cases) {
        Real40 integer;
        Real40 fraction;
        split(c.x, integer, fraction);
        EXPECT_EQ(hex(integer), hex(of_bytes(c.integer))) << c.why;
        EXPECT_EQ(hex(fraction), hex(of_bytes(c.fraction))) << c.why;
    }
    // The result places may be the value's own.
    Real40 x = exactly(-3.75L);
    Real40 fraction;
    split(x, x, fraction);
    EXPECT_EQ(value(x), -3.0L);
    EXPECT_EQ(value(fraction), -0.75L);
}

TEST(Split, PartsAddUpToTheValue) {
    std::mt19937_64 rng(71);
    for (int i = 0; i < 50000; ++i) {
        const Real40 x = random_real(rng, 0x60, 0xB0);
        Real40 integer;
        Real40 fraction;
        split(x, integer, fraction);
        const long double v = value(x);
        ASSERT_EQ(value(integer), std::trunc(v)) << hex(x);
        ASSERT_EQ(value(fraction), v - std::trunc(v)) << hex(x);
        if (!fraction.is_zero()) {
            ASSERT_EQ(fraction.is_negative(), x.is_negative()) << hex(x);
        }
    }
}

}  // namespace
}  // namespace fincalc
