// Real40 layout and arithmetic: commented boundary tables, then the
// operations against the independent model in reference.h over random and
// edge operands.
#include <gtest/gtest.h>

#include <random>

#include "numeric/real40.h"
#include "numeric_test_util.h"
#include "reference.h"

namespace fincalc {
namespace {

using test::B;
using test::from_parts;
using test::neg;
using test::pow2;
using test::whole;

// ---- Layout ----------------------------------------------------------------

struct LayoutCase {
    Real40 value;     // built independently of the stored bytes
    Real40 bytes;     // the bytes in storage order
    const char* why;
};

// A value is mantissa / 2^32 * 2^(exponent - 128), with the mantissa's top bit set. For 100 =
// 0.78125 * 2^7 the mantissa is C8000000h and the exponent 128 + 7 = 87h. The top bit is not
// stored: its place holds the sign, so word 0 becomes 4800h, written low byte first as 00 48.
TEST(Real40Layout, ValuesHaveTheirBytes) {
    const LayoutCase cases[] = {
        {whole(1), B(0x00, 0x00, 0x00, 0x00, 0x81), "one: only the exponent byte is set"},
        {pow2(-1), B(0x00, 0x00, 0x00, 0x00, 0x80), "one half: mantissa 0.5 at exponent 0"},
        {neg(whole(2)), B(0x00, 0x80, 0x00, 0x00, 0x82), "the sign stands where the hidden bit would"},
        {whole(10), B(0x00, 0x20, 0x00, 0x00, 0x84), "ten"},
        {whole(100), B(0x00, 0x48, 0x00, 0x00, 0x87), "hundred: word 0 = 4800h"},
        {whole(180), B(0x00, 0x34, 0x00, 0x00, 0x88), "hundred and eighty"},
        {ref::nearest(1, 10), B(0xCC, 0x4C, 0xCD, 0xCC, 0x7D), "0.1 is stored as its nearest value"},
        {ref::nearest(1, 100), B(0xD7, 0x23, 0x3D, 0x0A, 0x7A), "0.01 is stored as its nearest value"},
        {neg(whole(16)), B(0x00, 0x80, 0x00, 0x00, 0x85), "minus sixteen"},
        {pow2(-17), B(0x00, 0x00, 0x00, 0x00, 0x70), "2^-17"},
        {from_parts(false, 255, 0xFFFFFFFF), B(0xFF, 0x7F, 0xFF, 0xFF, 0xFF), "the largest magnitude"},
        {from_parts(true, 255, 0xFFFFFFFF), B(0xFF, 0xFF, 0xFF, 0xFF, 0xFF), "the negative largest magnitude"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, c.bytes) << c.why;
    }
}

// Ties the constants to values built another way, since the tables below use k::zero and
// k::largest as expected results. A wrong constant would otherwise show up as many unrelated
// failures.
TEST(Real40Layout, ReadyMadeConstantsAreTheirBytes) {
    EXPECT_EQ(k::zero, B(0, 0, 0, 0, 0));
    EXPECT_EQ(k::one, whole(1));
    EXPECT_EQ(k::hundred, whole(100));
    EXPECT_EQ(k::largest, from_parts(false, 255, 0xFFFFFFFF));
    EXPECT_EQ(k::largest_negative, from_parts(true, 255, 0xFFFFFFFF));
}

TEST(Real40Layout, StoredValuesInDecimal) {
    struct Case {
        Real40 value;
        const char* integer;   // exact integer digits
        const char* fraction;  // leading digits of the exact fraction
        const char* why;
    };
    const Case cases[] = {
        {B(0xCC, 0x4C, 0xCD, 0xCC, 0x7D), "0", "10000000000582076", "0.1 as stored: 0.10000000000582077 rounded"},
        {B(0xD7, 0x23, 0x3D, 0x0A, 0x7A), "0", "0099999999983992", "0.01 as stored: 0.0099999999983993 rounded"},
        {pow2(-17), "0", "00000762939453125", "2^-17, exactly"},
        {B(0x00, 0x00, 0x00, 0x00, 0x01), "0", "00000000000000000000000000000000000000293873587705571",
         "the smallest positive value, 2^-128, about 2.9387358770557e-39"},
        {k::largest, "170141183420855150474555134919112130560", "",
         "the largest magnitude, (1 - 2^-32) * 2^127, about 1.7014118342e38"},
    };
    for (const auto& c : cases) {
        const auto [i, f] = ref::exact_digits(c.value, 10, false);
        EXPECT_EQ(i, c.integer) << c.why;
        // Only as many fraction digits are compared as the case lists, so a longer exact expansion
        // still passes. An expansion shorter than the listed digits fails, because substr then
        // returns fewer characters.
        EXPECT_EQ(f.substr(0, std::string(c.fraction).size()), c.fraction) << c.why;
    }
}

// A zero is recognised by its exponent, yet its sign bit survives and is seen by the sign test.
// Code that asks for the sign first must therefore expect zeros that call themselves negative.
TEST(Real40Layout, ZeroAndSignTests) {
    Real40 z = k::zero;
    negate(z);
    EXPECT_EQ(z, B(0x00, 0x80, 0x00, 0x00, 0x00)) << "negate of zero makes a negative zero";
    EXPECT_TRUE(z.is_zero()) << "the zero test reads the exponent byte alone";
    EXPECT_TRUE(z.is_negative()) << "the sign test sees a negative zero as negative";
    negate(z);
    EXPECT_EQ(z, k::zero) << "negating again gives back the positive zero";
    EXPECT_TRUE(B(0x12, 0x34, 0x56, 0x78, 0x00).is_zero()) << "any mantissa bytes with exponent 0 are zero";
    EXPECT_EQ(neg(whole(5)).magnitude(), whole(5));
}

// ---- Addition and subtraction ---------------------------------------------

struct SumCase {
    Real40 a;
    Real40 b;
    // True for a - b, false for a + b. Subtraction behaves as addition of b with its sign flipped,
    // which is what decides the sign of the zero results in the table.
    bool subtracting;
    Real40 expected;
    const char* why;
};

// Places apart means the difference of the exponent bytes. 2^24 has exponent 153 and 1 has 129, so
// 24 places, and the 1 is added. At 25 places the smaller operand is dropped whole, even where the
// 32-bit mantissa could hold the exact sum, as in 2^25 + 1. A more exact addition would break
// these rows.
TEST(Real40Add, Table) {
    const Real40 five = whole(5);
    const Real40 million = whole(1000000);
    const Real40 hundred_thousand = whole(100000);
    // The stored exponent is 7Ah = 122. 100000 has exponent 145 and lies 23 places above it, so
    // the cent is added; 10^6 has exponent 148, 26 places above, and the cent is lost.
    const Real40 cent = B(0xD7, 0x23, 0x3D, 0x0A, 0x7A);
    // 2^126 is mantissa one half at exponent 255, so doubling it would need exponent 256, which
    // the exponent byte cannot hold.
    const Real40 top = from_parts(false, 255, 0x80000000);  // 2^126
    // A tie traced: 2^32 has exponent 161 and 80000001h has 160, so the second moves one place
    // right to 40000000h and a half. The sum C0000000h and a half stays on the even mantissa. With
    // 80000003h it is C0000001h and a half, which goes up to C0000002h. Exact cancellation takes
    // the sign of the second operand after any flip, while a difference too small to store becomes
    // a positive zero.
    const SumCase cases[] = {
        {k::zero, k::zero, false, k::zero, "0 + 0 is zero"},
        {five, k::zero, false, five, "5 + 0: the second operand is zero"},
        {k::zero, five, false, five, "0 + 5: the first operand is zero"},
        {k::zero, five, true, neg(five), "0 - 5 is the second operand with its sign flipped"},
        {k::zero, k::zero, true, B(0, 0x80, 0, 0, 0), "0 - 0 is the flipped second operand: a negative zero"},
        {B(0x12, 0x34, 0x56, 0x78, 0x00), five, false, five, "a zero with mantissa bytes is still zero"},
        {five, B(0x12, 0x34, 0x56, 0x78, 0x00), false, five, "the same zero as second operand"},
        {five, five, true, B(0x00, 0x80, 0x00, 0x00, 0x00), "5 - 5: zero with the sign bit set"},
        {neg(five), neg(five), true, B(0, 0, 0, 0, 0), "(-5) - (-5): five zero bytes"},
        {five, neg(five), false, B(0x00, 0x80, 0x00, 0x00, 0x00), "5 + (-5): the zero takes the second sign"},
        {neg(five), five, false, B(0, 0, 0, 0, 0), "(-5) + 5: a positive zero"},
        {five, five, false, whole(10), "equal magnitudes, equal signs: the sum carries"},
        {whole(3), five, true, neg(whole(2)), "3 - 5 takes the sign of the larger operand"},
        {pow2(25), whole(1), false, pow2(25), "2^25 + 1: 25 places apart, the 1 is dropped"},
        {pow2(24), whole(1), false, whole(16777217), "2^24 + 1: 24 places apart, still added"},
        {pow2(24), pow2(-1), false, pow2(24), "2^24 + 0.5: 25 places apart, dropped unrounded"},
        {million, cent, false, million, "10^6 + 0.01: 26 places apart, dropped"},
        {hundred_thousand, cent, false, B(0x50, 0x43, 0x48, 0x01, 0x91),
         "100000 + 0.01 = 100000.010009765625, the nearest value of the exact sum"},
        {pow2(32), whole(1), false, pow2(32), "2^32 + 1: 32 places apart, dropped"},
        {pow2(32), whole(0x80000001), false, from_parts(false, 161, 0xC0000000),
         "2^32 + 2^31 + 1: one place apart, an exact half, the even mantissa stays"},
        {pow2(32), whole(0x80000003), false, from_parts(false, 161, 0xC0000002),
         "2^32 + 2^31 + 3: an exact half, the odd mantissa rounds up"},
        {neg(pow2(32)), whole(0x80000001), false, from_parts(true, 159, 0xFFFFFFFE),
         "-2^32 + 2^31 + 1 = -(2^31 - 1): the difference moves two places left, exact"},
        {pow2(55), from_parts(false, 160, 0x80800000), false, from_parts(false, 184, 0x80000080),
         "24 places apart with an exact half: stays on the even mantissa"},
        {pow2(55), from_parts(false, 160, 0x81800000), false, from_parts(false, 184, 0x80000082),
         "24 places apart with an exact half: an odd mantissa rounds up"},
        {whole(1), from_parts(false, 128, 0xFFFFFFFF), true, pow2(-32),
         "1 - (1 - 2^-32): the difference moves left 32 places"},
        {from_parts(false, 2, 0x80000001), from_parts(false, 2, 0x80000000), true, k::zero,
         "a difference below the smallest value is a positive zero"},
        {from_parts(true, 2, 0x80000001), from_parts(true, 2, 0x80000000), true, k::zero,
         "also for negative operands"},
        {top, top, false, k::largest, "2^126 + 2^126 overflows to the largest magnitude"},
        {neg(top), neg(top), false, k::largest_negative, "with the sign of the sum"},
        {k::largest, pow2(104), false, k::largest, "rounding up past the top also overflows"},
        {k::largest, pow2(94), false, k::largest, "half a unit 33 places down is dropped"},
    };
    for (const auto& c : cases) {
        Real40 r;
        if (c.subtracting) {
            subtract(c.a, c.b, r);
        } else {
            add(c.a, c.b, r);
        }
        EXPECT_EQ(r, c.expected) << c.why;
        // The model is held against the same row, so a mistake in the written bytes and a mistake
        // in the model cannot hide each other. The random tests rely on the model alone.
        EXPECT_EQ(r, ref::add(c.a, c.b, c.subtracting)) << "model: " << c.why;
    }
}

// The result reference may name either operand or both. The operations must therefore have read
// what they need from a and b before they write to the result; storing part of it early would
// break these calls.
TEST(Real40Add, ResultMayBeAnOperandPlace) {
    Real40 x = whole(7);
    const Real40 y = whole(5);
    add(x, y, x);
    EXPECT_EQ(x, whole(12));
    Real40 z = whole(7);
    subtract(y, z, z);
    EXPECT_EQ(z, neg(whole(2)));
    Real40 w = whole(3);
    subtract(w, w, w);
    EXPECT_EQ(w, B(0, 0x80, 0, 0, 0)) << "x - x in place";
}

// ---- Multiplication -------------------------------------------------------

struct ProductCase {
    Real40 a;
    Real40 b;
    Real40 expected;
    // An out-of-range product or quotient still leaves a defined value in the result, so the
    // tables check value and status together.
    Status status;
    const char* why;
};

// Rounding traced: 80000001h * C0000000h = 60000000C0000000h. The top bit is clear, so the product
// moves one place left to C000000180000000h and the exponent 129 + 129 - 128 = 130 drops to 129.
// The low half is an exact tie and the odd upper half goes up to C0000002h. Only bits 30..8 below
// the half bit decide between a tie and more than a half.
TEST(Real40Multiply, Table) {
    // Range cases follow the same exponent sum. 2^100 has exponent 229, and 229 + 229 - 128 = 330
    // is over 255; kept in one byte it would wrap to a plausible 74. At the low end 2^-64 has
    // exponent 65, giving 65 + 65 - 128 - 1 = 1, the smallest exponent of a nonzero value.
    const ProductCase cases[] = {
        {whole(3), whole(4), whole(12), Status::ok, "an exact product"},
        {neg(whole(3)), whole(4), neg(whole(12)), Status::ok, "the sign is the XOR of the signs"},
        {neg(whole(3)), neg(whole(4)), whole(12), Status::ok, "minus times minus"},
        {k::zero, whole(5), k::zero, Status::ok, "zero times anything: five zero bytes"},
        {whole(5), B(0, 0x80, 0, 0, 0), k::zero, Status::ok, "times a negative zero: five zero bytes"},
        {neg(whole(5)), B(0x11, 0x22, 0x33, 0x44, 0x00), k::zero, Status::ok, "a zero with mantissa bytes"},
        {pow2(100), pow2(100), k::largest, Status::overflow, "2^100 * 2^100 (E5h, E5h) overflows, no wrap"},
        {neg(pow2(100)), pow2(100), k::largest_negative, Status::overflow, "overflow keeps the product's sign"},
        {pow2(-100), pow2(-100), k::zero, Status::underflow, "2^-100 * 2^-100 underflows, no wrap"},
        {neg(pow2(-100)), pow2(-100), B(0, 0x80, 0, 0, 0), Status::underflow,
         "underflow keeps the product's sign bit"},
        {pow2(-64), pow2(-64), pow2(-128), Status::ok, "the smallest value is still reached"},
        {pow2(-64), pow2(-65), k::zero, Status::underflow, "one place further underflows"},
        {pow2(63), pow2(63), pow2(126), Status::ok, "the largest power of two"},
        {k::largest, whole(1), k::largest, Status::ok, "times one exactly, at the top exponent"},
        {from_parts(false, 129, 0x80000001), from_parts(false, 129, 0xC0000000), from_parts(false, 129, 0xC0000002),
         Status::ok, "an exact half with an odd mantissa rounds up"},
        {from_parts(false, 129, 0x80000003), from_parts(false, 129, 0xC0000000), from_parts(false, 129, 0xC0000004),
         Status::ok, "an exact half with an even mantissa stays"},
        {from_parts(false, 129, 0x80000001), from_parts(false, 129, 0xC0000001), from_parts(false, 129, 0xC0000002),
         Status::ok, "above the half only in bits 7..0, which are not looked at: stays even"},
        {from_parts(false, 129, 0x80000002), from_parts(false, 129, 0xA0000040), from_parts(false, 129, 0xA0000043),
         Status::ok, "bit 8 is inside the 23-bit window: rounds up"},
        {from_parts(false, 200, 0xFFFFFFFE), from_parts(false, 129, 0x80000001), from_parts(false, 201, 0x80000000),
         Status::ok, "rounding carries out of the top: 0.1000... and one more in the exponent"},
        {from_parts(false, 255, 0xFFFFFFFE), from_parts(false, 129, 0x80000001), k::largest, Status::overflow,
         "the carry takes the exponent past 255: overflow"},
    };
    for (const auto& c : cases) {
        Real40 r;
        const Status s = multiply(c.a, c.b, r);
        EXPECT_EQ(r, c.expected) << c.why;
        EXPECT_EQ(s, c.status) << c.why;
        const auto [mr, ms] = ref::multiply(c.a, c.b);
        EXPECT_EQ(r, mr) << "model: " << c.why;
        EXPECT_EQ(s, ms) << "model: " << c.why;
    }
}

// ---- Division -------------------------------------------------------------

TEST(Real40Divide, Table) {
    const Real40 tenth = B(0xCC, 0x4C, 0xCD, 0xCC, 0x7D);
    // The zero rows fix the order of the tests: a zero dividend wins over a zero divisor, so 0 / 0
    // is zero with status ok while 7 / 0 overflows. Signs also differ from multiplication:
    // division by zero ignores the dividend's sign, and underflow drops the quotient's sign where
    // a product keeps it.
    const ProductCase cases[] = {
        {whole(1), whole(3), B(0xAA, 0x2A, 0xAA, 0xAA, 0x7F), Status::ok,
         "1 / 3: one unit below the nearest value AA 2A AB AA 7F"},
        {whole(10), whole(3), B(0x55, 0x55, 0x54, 0x55, 0x82), Status::ok, "10 / 3"},
        {whole(1), whole(7), B(0x49, 0x12, 0x92, 0x24, 0x7E), Status::ok, "1 / 7: the nearest value"},
        {tenth, tenth, B(0xFF, 0x7F, 0xFD, 0xFF, 0x80), Status::ok,
         "0.1 / 0.1 is three units below 1: the quotient is not true division"},
        {whole(6), whole(2), whole(3), Status::ok, "a divisor with zero low bits divides exactly"},
        {neg(whole(6)), whole(2), neg(whole(3)), Status::ok, "the sign is the XOR of the signs"},
        {whole(7), k::zero, k::largest, Status::overflow, "7 / 0: the positive largest magnitude"},
        {neg(whole(7)), k::zero, k::largest, Status::overflow, "-7 / 0: also positive"},
        {whole(7), B(0, 0x80, 0, 0, 0), k::largest, Status::overflow, "divided by a negative zero"},
        {k::zero, k::zero, k::zero, Status::ok, "0 / 0: zero, status 0"},
        {B(0, 0x80, 0, 0, 0), whole(5), k::zero, Status::ok, "a negative zero divided: five zero bytes"},
        {pow2(126), pow2(-100), k::largest, Status::overflow, "the exponent passes 255"},
        {neg(pow2(126)), pow2(-100), k::largest_negative, Status::overflow, "with the quotient's sign"},
        {pow2(-100), pow2(100), k::zero, Status::underflow, "the exponent falls below 0"},
        {neg(pow2(-100)), pow2(100), k::zero, Status::underflow, "underflow gives a positive zero"},
        {pow2(-128), whole(2), k::zero, Status::underflow, "exponent 0 passes the first test, fails the second"},
        {pow2(-127), whole(2), pow2(-128), Status::ok, "the smallest value is still reached"},
    };
    for (const auto& c : cases) {
        Real40 r;
        const Status s = divide(c.a, c.b, r);
        EXPECT_EQ(r, c.expected) << c.why;
        EXPECT_EQ(s, c.status) << c.why;
        const auto [mr, ms] = ref::divide(c.a, c.b);
        EXPECT_EQ(r, mr) << "model: " << c.why;
        EXPECT_EQ(s, ms) << "model: " << c.why;
    }
}

// Backs the remarks in the table above with independent nearest values. At the exponent of 1/3 one
// unit of the last place is 2^-33, about 1.16e-10, which is the gap between the quotient
// 0.33333333325572 and the nearest stored value 0.33333333337214.
TEST(Real40Divide, WorkedResultsAgainstTheNearestValues) {
    Real40 third;
    divide(whole(1), whole(3), third);
    EXPECT_EQ(ref::shown_text(third, 17, 10), "0.33333333325572312") << "what 1 / 3 gives";
    EXPECT_EQ(ref::nearest(1, 3), B(0xAA, 0x2A, 0xAB, 0xAA, 0x7F)) << "the nearest value of 1/3, one unit above";
    EXPECT_EQ(ref::nearest(1, 7), B(0x49, 0x12, 0x92, 0x24, 0x7E)) << "1 / 7 gives the nearest value";
    EXPECT_EQ(ref::nearest(10, 3), B(0x55, 0x55, 0x55, 0x55, 0x82)) << "10 / 3 gives one unit below it";
}

// ---- Comparison and the operations with 100 -------------------------------

TEST(Real40Compare, Table) {
    struct Case {
        Real40 a;
        Real40 b;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {neg(pow2(-1)), pow2(-2), -1, "-0.5 < 0.25: the signs differ"},
        {B(0, 0x80, 0, 0, 0), k::zero, -1, "a negative zero is less than a positive zero"},
        {k::zero, B(0, 0x80, 0, 0, 0), 1, "and the other way round"},
        {whole(5), whole(5), 0, "equal values compare equal"},
        {whole(1), whole(2), -1, "the larger exponent byte is greater"},
        {whole(3), whole(2), 1, "equal exponents: the larger word 0"},
        {from_parts(false, 129, 0x80000002), from_parts(false, 129, 0x80000001), 1, "then the larger word 1"},
        {neg(whole(1)), neg(whole(2)), 1, "both negative: the comparisons turn round"},
        {neg(from_parts(false, 129, 0x80000002)), neg(from_parts(false, 129, 0x80000001)), -1,
         "both negative, word 1"},
        {k::largest_negative, k::largest, -1, "the two largest magnitudes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare(c.a, c.b), c.expected) << c.why;
    }
}

TEST(Real40Hundred, OperationsWithTheConstant100) {
    Real40 r;
    EXPECT_EQ(divide_by_100(whole(5), r), Status::ok);
    Real40 d;
    // The general division supplies the expected bytes, because a shortcut that rounded the
    // quotient correctly could differ from it in the last units.
    divide(whole(5), whole(100), d);
    EXPECT_EQ(r, d) << "divide by 100 is the division by 00 48 00 00 87";
    EXPECT_EQ(divide_by_100(k::zero, r), Status::ok);
    EXPECT_EQ(r, k::zero);
    // 2^-127 has exponent 2 and 100 has 135. The dividend's mantissa is the smaller one, so the
    // quotient's exponent would be 2 - 135 + 128 = -5.
    EXPECT_EQ(divide_by_100(pow2(-127), r), Status::underflow) << "the status of the division is returned";

    EXPECT_EQ(multiply_by_100(whole(3), r), Status::ok);
    EXPECT_EQ(r, whole(300));
    EXPECT_EQ(multiply_by_100(pow2(126), r), Status::overflow);
    EXPECT_EQ(r, k::largest);

    add_100(whole(5), r);
    EXPECT_EQ(r, whole(105));
    add_100(neg(whole(100)), r);
    EXPECT_EQ(r, k::zero) << "-100 + 100: the zero takes the sign of the second operand, 100";

    // Here the value is the subtracted second operand, so its sign is flipped before the zero
    // takes it. That is why 100 - 100 is a negative zero while add_100 turned -100 into a positive
    // one.
    hundred_minus(whole(30), r);
    EXPECT_EQ(r, whole(70));
    hundred_minus(whole(100), r);
    EXPECT_EQ(r, B(0, 0x80, 0, 0, 0)) << "100 - 100 is a negative zero";
    hundred_minus(whole(130), r);
    EXPECT_EQ(r, neg(whole(30)));

    Real40 x = whole(250);
    divide_by_100(x, x);
    Real40 expected;
    divide(whole(250), whole(100), expected);
    EXPECT_EQ(x, expected) << "the result place may be the value's own";
}

// ---- Random operands against the model ------------------------------------

class Operands {
public:
    // A fixed seed makes the engine repeat its numbers, so a failing pair comes back on the next
    // run. Adding or removing a draw changes the operands that follow.
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t next() { return rng_(); }
    bool coin() { return (rng_() & 1) != 0; }

    // Each branch returns a value with bit 31 set, as a nonzero mantissa needs. Five of the eight
    // choices aim at patterns that uniform bits would rarely give; the other three are uniform
    // below the top bit.
    std::uint32_t mantissa() {
        const auto r = static_cast<std::uint32_t>(rng_());
        switch (rng_() % 8) {
        case 0: {  // few significant bits: exact sums, ties
            // Between 1 and 12 leading bits survive. With bits = 12 the mask FFFFFFFFh >> 12 is
            // 000FFFFFh, so the low 20 bits are cleared.
            const unsigned bits = 1 + static_cast<unsigned>(rng_() % 12);
            return 0x80000000u | (r & ~(0xFFFFFFFFu >> bits));
        }
        case 1: return 0x80000000u + (r & 0xFF);         // just above one half
        case 2: return 0xFFFFFFFFu - (r & 0xFF);         // just below one
        case 3: return 0xC0000000u + (r & 0xFF);         // three quarters and a little
        // The shift count stays within 0..31, so the shift is defined for a 32-bit value. At 31
        // the bits 30..0 are cleared and 80000000h is left.
        case 4: return (0x80000000u | r) & ~((1u << (rng_() % 32)) - 1);  // low bits clear
        default: return 0x80000000u | r;
        }
    }

    // Returns 1..255 and leaves out 0, which would make the value a zero. One draw in six comes
    // from the list, which covers both ends of the range and the exponents around 129, where
    // values lie near 1.
    int exponent() {
        static constexpr int extremes[] = {1, 2, 3, 4, 5, 125, 126, 127, 128, 129, 130, 131, 251, 252, 253, 254, 255};
        if (rng_() % 6 == 0) {
            return extremes[rng_() % std::size(extremes)];
        }
        return 1 + static_cast<int>(rng_() % 255);
    }

    // Partner exponents are computed by adding offsets and can leave the byte range. Clamping
    // keeps them storable and nonzero, at the price that some pairs land away from the boundary
    // aimed at.
    static int clamp_exponent(int e) { return e < 1 ? 1 : (e > 255 ? 255 : e); }

    Real40 value(int e) {
        return from_parts(coin(), static_cast<unsigned>(e), mantissa());
    }
    Real40 any() {
        if (rng_() % 40 == 0) {  // zeros, some with mantissa bytes or a sign
            // Only the first four bytes may be overwritten below. The value stays a zero because
            // the exponent byte keeps what the default constructor gave it; bit 7 of byte 1 can
            // set the sign.
            Real40 z;
            if (coin()) {
                const auto r = rng_();
                for (int i = 0; i < 4; ++i) {
                    z.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
                }
            }
            return z;
        }
        return value(exponent());
    }

    // Pairs for addition: near in exponent, equal magnitudes, cancellation.
    std::pair<Real40, Real40> sum_pair() {
        const Real40 a = any();
        // Three draws in ten pair independent operands, one each makes equal or nearly equal
        // magnitudes, and five keep the exponents close. Independent exponents are mostly too far
        // apart, so the smaller operand would just be dropped.
        switch (rng_() % 10) {
        case 0:
        case 1:
        case 2: return {a, any()};
        case 3: {  // equal magnitudes, any signs
            // Only the sign bit is drawn again. As the test both adds and subtracts each pair, one
            // of the two operations cancels exactly whichever sign comes out.
            Real40 b = a;
            b.bytes[1] = static_cast<std::uint8_t>((b.bytes[1] & 0x7F) | (coin() ? 0x80 : 0));
            return {a, b};
        }
        case 4: {  // same exponent, mantissas a few units apart
            // The mantissas differ in the low 12 bits at most, so with opposing signs the
            // difference must move at least 20 places left, and near the bottom exponents that
            // underflows. If a is a zero, the exponent becomes 1 and the OR makes sure of the top
            // bit.
            const std::uint32_t m = a.mantissa() ^ static_cast<std::uint32_t>(rng_() & 0xFFF);
            return {a, from_parts(coin(), a.exponent() == 0 ? 1 : a.exponent(), m | 0x80000000u)};
        }
        default: {  // up to 27 places apart
            // Gives -27..27, which puts pairs on both sides of the limit between 24 places, still
            // added, and 25 places, dropped.
            const int d = static_cast<int>(rng_() % 55) - 27;
            return {a, value(clamp_exponent(a.exponent() + d))};
        }
        }
    }

    // Pairs for multiplication and division: exponents near the ends of the
    // range of the result.
    std::pair<Real40, Real40> product_pair(bool dividing) {
        if (!dividing && rng_() % 8 == 0) {
            // (2^31 + a) * (2^31 + b) with a * b just above 2^30: the low
            // product bits land just above one half.
            const std::uint32_t small = 1 + static_cast<std::uint32_t>(rng_() % 8);
            // Example with small = 3 and the random factor 1: other = 357913942 and the product of
            // the two is 2^30 + 2. Moving the full product one place left doubles this to
            // 80000004h in the low half, above a tie only in bits 7..0. Larger factors add up to
            // about 2032 and reach bit 8 and beyond, so both sides of the rounding window occur.
            const std::uint32_t other = ((1u << 30) + static_cast<std::uint32_t>(rng_() % 128) * small) / small;
            return {from_parts(coin(), static_cast<unsigned>(exponent()), 0x80000000u + small),
                    from_parts(coin(), static_cast<unsigned>(exponent()), 0x80000000u + other)};
        }
        const Real40 a = any();
        // A zero has no exponent to aim from. For other values one pair in three gets a partner
        // that puts the result within a few places of an end of the range.
        if (rng_() % 3 == 0 && !a.is_zero()) {
            const int delta = static_cast<int>(rng_() % 7) - 3;
            int e;
            if (dividing) {
                // The quotient's exponent is a's minus b's plus 129, or one less when a's mantissa
                // is smaller. The first choice makes that sum 255 - delta, around overflow, and
                // the second makes it -delta, around underflow.
                e = coin() ? a.exponent() + 129 - 255 + delta : a.exponent() + 129 + delta;
            } else {
                // The product's exponent is the sum less 128, or one less again. The first choice
                // makes it 1 + delta, at the smallest values, and the second 255 + delta, at the
                // largest.
                e = coin() ? 128 - a.exponent() + 1 + delta : 383 - a.exponent() + delta;
            }
            return {a, value(clamp_exponent(e))};
        }
        return {a, any()};
    }

private:
    std::mt19937_64 rng_;
};

// Totals of the rules that the model reports as used. A random test passes just as well when its
// operands miss a rule, so the minimum counts after the loops fail if a change to the generator
// stops reaching one.
struct Seen {
    long cut_off = 0, tie = 0, cancel = 0, underflow = 0, overflow = 0, window_tie = 0;
    void count(const ref::Trace& t) {
        cut_off += t.cut_off;
        tie += t.tie;
        cancel += t.cancel;
        underflow += t.underflow;
        overflow += t.overflow;
        window_tie += t.window_tie;
    }
};

// Pairs per random test. The minimum counts are absolute numbers, so lowering this can make them
// fail although the arithmetic is right.
constexpr int kRandomCases = 1'000'000;

TEST(Real40Random, AddAndSubtractMatchTheModel) {
    Operands gen(0x5EED0001);
    Seen seen;
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = gen.sum_pair();
        for (const bool subtracting : {false, true}) {
            ref::Trace trace;
            const Real40 expected = ref::add(a, b, subtracting, &trace);
            seen.count(trace);
            Real40 r;
            if (subtracting) {
                subtract(a, b, r);
            } else {
                add(a, b, r);
            }
            // ASSERT ends the test at the first mismatch, so a broken operation gives one pair of
            // operands in stored bytes instead of up to two million messages.
            ASSERT_EQ(r, expected) << (subtracting ? "subtract " : "add ") << hex_bytes(a) << " , " << hex_bytes(b);
        }
    }
    // The operands reached every rule of the addition.
    EXPECT_GT(seen.cut_off, 10000);
    EXPECT_GT(seen.tie, 10000);
    EXPECT_GT(seen.cancel, 10000);
    EXPECT_GT(seen.underflow, 100);
    EXPECT_GT(seen.overflow, 100);
}

TEST(Real40Random, MultiplyMatchesTheModel) {
    Operands gen(0x5EED0002);
    Seen seen;
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = gen.product_pair(false);
        ref::Trace trace;
        const auto [expected, expected_status] = ref::multiply(a, b, &trace);
        seen.count(trace);
        Real40 r;
        const Status s = multiply(a, b, r);
        ASSERT_EQ(r, expected) << hex_bytes(a) << " * " << hex_bytes(b);
        ASSERT_EQ(s, expected_status) << hex_bytes(a) << " * " << hex_bytes(b);
    }
    EXPECT_GT(seen.tie, 10000);
    EXPECT_GT(seen.window_tie, 1000);
    EXPECT_GT(seen.underflow, 10000);
    EXPECT_GT(seen.overflow, 10000);
}

// Exact equality is asked for, not closeness: the model has to follow the cut quotient digits. How
// far such quotients may lie from the true ones is tested separately at the end.
TEST(Real40Random, DivideMatchesTheModelOfItsQuotient) {
    Operands gen(0x5EED0003);
    Seen seen;
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = gen.product_pair(true);
        ref::Trace trace;
        const auto [expected, expected_status] = ref::divide(a, b, &trace);
        seen.count(trace);
        Real40 r;
        const Status s = divide(a, b, r);
        ASSERT_EQ(r, expected) << hex_bytes(a) << " / " << hex_bytes(b);
        ASSERT_EQ(s, expected_status) << hex_bytes(a) << " / " << hex_bytes(b);
    }
    EXPECT_GT(seen.underflow, 10000);
    EXPECT_GT(seen.overflow, 10000);
}

// A divisor made ready once gives the division's own result and status, for
// every dividend: random pairs near the ends of the range, and every divisor
// top H (its quotient digit comes from one product instead of a division).
TEST(Real40Random, PreparedDivisorMatchesTheModel) {
    Operands gen(0x5EED0005);
    for (int i = 0; i < kRandomCases; ++i) {
        const auto [a, b] = gen.product_pair(true);
        if (b.is_zero()) {
            continue;  // a zero divisor is never prepared
        }
        const auto [expected, expected_status] = ref::divide(a, b);
        Real40 r;
        // This overload takes the prepared form of b and must agree with the model in value and
        // status, including overflow and underflow, which do not depend on the divisor's top word
        // alone.
        const Status s = divide(a, real40_detail::prepare_divisor(b), r);
        ASSERT_EQ(r, expected) << hex_bytes(a) << " / " << hex_bytes(b);
        ASSERT_EQ(s, expected_status) << hex_bytes(a) << " / " << hex_bytes(b);
    }
    std::mt19937_64 rng(0x5EED0006);
    // Runs through the 32768 possible upper words of a mantissa with its top bit set. The lower
    // word is random, so the correction for it is exercised as well.
    for (std::uint32_t h = 0x8000; h < 0x10000; ++h) {
        const Real40 b = from_parts(false, 129, h << 16 | static_cast<std::uint32_t>(rng() & 0xFFFF));
        const real40_detail::PreparedDivisor prepared = real40_detail::prepare_divisor(b);
        // The largest and smallest dividend mantissas, and a random one.
        for (const std::uint32_t m : {0xFFFFFFFFu, 0x80000000u, static_cast<std::uint32_t>(rng()) | 0x80000000u}) {
            // The negative dividend with a positive divisor also checks that the sign passes
            // through the prepared form. Equal exponents keep the quotient between 1/2 and 2 in
            // magnitude, far from either end of the range.
            const Real40 a = from_parts(true, 129, m);
            Real40 r;
            divide(a, prepared, r);
            ASSERT_EQ(r, ref::divide(a, b).first) << hex_bytes(a) << " / " << hex_bytes(b);
        }
    }
}

// The quotient never lies above the correctly rounded one, and at most a few
// units of the last place below it.
constexpr int kBoundCases = 200000;
// The first-order factor 1 - L/(H*2^16) is short of 1/(1 + L/(H*2^16)) by at
// most 2^-30 of the quotient; with the cut quotient digits that is up to 8
// units of the last place (7 was the worst seen over 20 million pairs).
constexpr int kBoundUnits = 8;

TEST(Real40Random, DivideStaysJustBelowTheTrueQuotient) {
    Operands gen(0x5EED0004);
    int worst = 0;
    for (int i = 0; i < kBoundCases; ++i) {
        // The OR keeps the top bit that mantissa() sets, so the operand stays normalized. With
        // both exponents at 129 the quotient lies between 1/2 and 2, and the status has to be ok.
        const Real40 a = from_parts(false, 129, gen.mantissa() | static_cast<std::uint32_t>(gen.next()));
        const Real40 b = from_parts(false, 129, gen.mantissa() | static_cast<std::uint32_t>(gen.next()));
        Real40 r;
        ASSERT_EQ(divide(a, b, r), Status::ok);
        // The correctly rounded quotient of the mantissas.
        const ref::u128 am = a.mantissa();
        const ref::u128 bm = b.mantissa();
        const bool big = am >= bm;
        // The shift is chosen so that the integer quotient has exactly 32 bits. With am >= bm the
        // ratio is in [1, 2) and 31 places suffice; below that it is in (1/2, 1) and needs 32. The
        // 128-bit type holds the shifted mantissa without loss.
        const ref::u128 num = am << (big ? 31 : 32);
        ref::u128 q = num / bm;
        const ref::u128 rem = num - q * bm;
        // Rounds to nearest by comparing twice the remainder with the divisor; an exact half goes
        // to the even quotient.
        if (2 * rem > bm || (2 * rem == bm && (q & 1) != 0)) {
            ++q;
        }
        int e = big ? 129 : 128;
        // Rounding up can reach 2^32, which no longer fits the mantissa, so it is halved and the
        // exponent raised by one.
        if (q == (ref::u128(1) << 32)) {
            q >>= 1;
            ++e;
        }
        // Both as multiples of the last place of the lower exponent.
        const int low = e < r.exponent() ? e : r.exponent();
        const auto near = static_cast<long long>(q << (e - low));
        const auto got = static_cast<long long>(ref::u128(r.mantissa()) << (r.exponent() - low));
        const long long below = near - got;
        // A negative distance would mean a quotient above the correctly rounded one. The two
        // limits are checked separately so that a failure tells which side was left.
        ASSERT_GE(below, 0) << hex_bytes(a) << " / " << hex_bytes(b);
        ASSERT_LE(below, kBoundUnits) << hex_bytes(a) << " / " << hex_bytes(b);
        worst = below > worst ? static_cast<int>(below) : worst;
    }
    // Guards the other direction: a division that became correctly rounded would satisfy both
    // limits above, yet no longer give the expected bytes.
    EXPECT_GE(worst, 3) << "the quotient is not always the nearest";
}

}  // namespace
}  // namespace fincalc
