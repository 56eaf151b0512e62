// The calculators' arithmetic in the two number modes (number_mode.h): the
// four operations at the edges of the format, typed text to number and the
// rounding of shown decimals, against the exact rationals of
// rational_reference.h and the digit strings of reference.h.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "numeric/convert.h"
#include "numeric/number_mode.h"
#include "numeric_test_util.h"
#include "rational_reference.h"
#include "reference.h"

namespace fincalc {
namespace {

using exact::Rational;
using test::from_parts;
using test::neg;
using test::pow2;
using test::whole;

constexpr NumberMode kPrecise = NumberMode::precise;

enum class Op { add, subtract, multiply, divide };

struct Outcome {
    Real40 value;
    Status status = Status::ok;
};

Outcome apply(Op op, const Real40& a, const Real40& b, NumberMode mode) {
    Outcome o;
    switch (op) {
        case Op::add: add(a, b, o.value, mode); break;
        case Op::subtract: subtract(a, b, o.value, mode); break;
        case Op::multiply: o.status = multiply(a, b, o.value, mode); break;
        case Op::divide: o.status = divide(a, b, o.value, mode); break;
    }
    return o;
}

Rational exact_result(Op op, const Real40& a, const Real40& b) {
    const Rational x = exact::rational(a), y = exact::rational(b);
    switch (op) {
        case Op::add: return x + y;
        case Op::subtract: return x - y;
        case Op::multiply: return x * y;
        case Op::divide: return x / y;
    }
    return x;
}

const char* name(Op op) { return op == Op::add ? "+" : op == Op::subtract ? "-" : op == Op::multiply ? "x" : "/"; }

// ---- The four operations at the edges --------------------------------------

struct EdgeCase {
    const char* what;
    Op op;
    Real40 a, b;
    Real40 expected;
    Status status;
};

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr Real40 kSmallest = from_parts(false, 1, 0x80000000u);  // 2^-128

TEST(PreciseCalculatorOperations, EdgesOfTheFormat) {
    const EdgeCase cases[] = {
        // Ties: the sum lies exactly half-way between two Real40 values.
        {"2^32 + 1 ties to the even 2^32", Op::add, pow2(32), k::one, pow2(32), Status::ok},
        {"2^32 + 3 ties up to the even 2^32 + 4", Op::add, pow2(32), whole(3), from_parts(false, 161, 0x80000002u),
         Status::ok},
        {"3 x (2^31 - 1) ties to the even mantissa", Op::multiply, whole(3), from_parts(false, 159, 0xFFFFFFFEu),
         from_parts(false, 161, 0xBFFFFFFEu), Status::ok},
        // Carries into the exponent.
        {"(1 - 2^-32) + 2^-33 carries to 1", Op::add, from_parts(false, 128, kAllOnes), pow2(-33), k::one,
         Status::ok},
        {"(1 - 2^-32) + 2^-34 stays below", Op::add, from_parts(false, 128, kAllOnes), pow2(-34),
         from_parts(false, 128, kAllOnes), Status::ok},
        {"1 - 2^-34 rounds up to 1", Op::subtract, k::one, pow2(-34), k::one, Status::ok},
        {"1 - 2^-33 ties to the even 1", Op::subtract, k::one, pow2(-33), k::one, Status::ok},
        {"1 - 3 x 2^-34 goes below 1", Op::subtract, k::one, from_parts(false, 96, 0xC0000000u),
         from_parts(false, 128, kAllOnes), Status::ok},
        // A small addend beyond the classic alignment's 24 places is kept.
        {"2^25 + 1", Op::add, pow2(25), k::one, from_parts(false, 154, 0x80000040u), Status::ok},
        {"-(2^25) - 1", Op::subtract, neg(pow2(25)), k::one, from_parts(true, 154, 0x80000040u), Status::ok},
        // Overflow and underflow.
        {"largest + 2^95 stays the largest", Op::add, k::largest, pow2(94), k::largest, Status::ok},
        {"largest + 2^95 rounds beyond the range", Op::add, k::largest, pow2(95), k::largest, Status::ok},
        {"largest x 1.0000001 overflows", Op::multiply, k::largest, from_parts(false, 129, 0x80000100u), k::largest,
         Status::overflow},
        {"-largest x 2", Op::multiply, k::largest_negative, whole(2), k::largest_negative, Status::overflow},
        {"largest / 0.5", Op::divide, k::largest, pow2(-1), k::largest, Status::overflow},
        {"2^-128 x 0.5 underflows", Op::multiply, kSmallest, pow2(-1), k::zero, Status::underflow},
        {"-(2^-128) x 0.5: a negative zero", Op::multiply, neg(kSmallest), pow2(-1), neg(k::zero),
         Status::underflow},
        {"2^-128 x 0.75 rounds up to the smallest", Op::multiply, kSmallest, from_parts(false, 128, 0xC0000000u),
         kSmallest, Status::ok},
        {"2^-128 / 2", Op::divide, kSmallest, whole(2), k::zero, Status::underflow},
        // Zeros as classic gives them.
        {"5 - 5: a negative zero", Op::subtract, whole(5), whole(5), neg(k::zero), Status::ok},
        {"7 / 0", Op::divide, whole(7), k::zero, k::largest, Status::overflow},
        {"0 / 0", Op::divide, k::zero, k::zero, k::zero, Status::ok},
        {"0 x -3", Op::multiply, k::zero, neg(whole(3)), k::zero, Status::ok},
        // The classic division is a unit low here; the precise one is not.
        {"1 / 3", Op::divide, k::one, whole(3), test::B(0xAA, 0x2A, 0xAB, 0xAA, 0x7F), Status::ok},
    };
    for (const EdgeCase& c : cases) {
        const Outcome o = apply(c.op, c.a, c.b, kPrecise);
        EXPECT_EQ(o.value, c.expected) << c.what;
        EXPECT_EQ(o.status, c.status) << c.what;
        // Every non-zero result within the range is also the reference's.
        const Rational r = exact_result(c.op, c.a, c.b);
        if (c.status == Status::ok && !exact::is_zero(r) && !c.b.is_zero()) {
            if (const auto nearest = exact::nearest(r)) {
                EXPECT_EQ(o.value, *nearest) << c.what << " (reference)";
            }
        }
    }
}

TEST(PreciseCalculatorOperations, ClassicModeIsTheClassicArithmetic) {
    // The classic results of the edges above, where the two modes part.
    EXPECT_EQ(apply(Op::add, pow2(25), k::one, NumberMode::classic).value, pow2(25));
    EXPECT_EQ(apply(Op::divide, k::one, whole(3), NumberMode::classic).value, test::B(0xAA, 0x2A, 0xAA, 0xAA, 0x7F));
    EXPECT_EQ(apply(Op::add, pow2(32), k::one, NumberMode::classic).value, pow2(32));
}

Real40 random_real40(std::mt19937_64& rng, int low, int high) {
    std::uniform_int_distribution<int> e(low, high);
    // Mantissas of few bits as well as full ones, so that ties and exact
    // results come up.
    const int bits = std::uniform_int_distribution<int>(1, 32)(rng);
    std::uint32_t m = static_cast<std::uint32_t>(rng()) | 0x80000000u;
    if (bits < 32) m &= ~((1u << (32 - bits)) - 1);
    return from_parts((rng() & 1) != 0, static_cast<unsigned>(e(rng) + 128), m | 0x80000000u);
}

TEST(PreciseCalculatorOperations, RandomOperandsMatchTheExactReference) {
    std::mt19937_64 rng(2029);
    for (int i = 0; i < 6000; ++i) {
        // Near exponents, far ones, and ones at the ends of the range.
        const int spread = i % 3 == 0 ? 40 : i % 3 == 1 ? 4 : 126;
        const Real40 a = random_real40(rng, -spread, spread), b = random_real40(rng, -spread, spread);
        for (Op op : {Op::add, Op::subtract, Op::multiply, Op::divide}) {
            const Rational r = exact_result(op, a, b);
            if (exact::is_zero(r)) continue;
            const auto nearest = exact::nearest(r);
            if (!nearest) continue;  // below the smallest magnitude: the edge table covers it
            const Outcome o = apply(op, a, b, kPrecise);
            EXPECT_EQ(o.value, *nearest) << hex_bytes(a) << ' ' << name(op) << ' ' << hex_bytes(b);
            const bool beyond = *nearest == k::largest || *nearest == k::largest_negative;
            if ((op == Op::multiply || op == Op::divide) && !beyond) {
                EXPECT_EQ(o.status, Status::ok);
            }
        }
    }
}

// ---- Text to number ----------------------------------------------------------

// The exact value of a typed text, read by the rules of the entry: "-",
// digits (blanks and commas skipped), the first point, more digits.
Rational exact_text(const std::string& text, int base) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    exact::Big n(0), scale(1);
    bool fraction = false;
    int integer_digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == ',') continue;
        if (c == '.' && !fraction && integer_digits < 21) {
            fraction = true;
            continue;
        }
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        if (!fraction && integer_digits == 21) break;
        n = n * exact::Big(base) + exact::Big(d);
        if (fraction) scale = scale * exact::Big(base);
        if (!fraction) ++integer_digits;
    }
    if (negative) n = -n;
    return {n, scale};
}

struct TextCase {
    const char* text;
    int base;
    Real40 expected;
};

TEST(PreciseTextToNumber, Table) {
    const TextCase cases[] = {
        {"0.1", 10, test::B(0xCC, 0x4C, 0xCD, 0xCC, 0x7D)},
        {"100", 10, test::B(0x00, 0x48, 0x00, 0x00, 0x87)},
        {"-2", 10, test::B(0x00, 0x80, 0x00, 0x00, 0x82)},
        {"1,234.5", 10, test::B(0x50, 0x1A, 0x00, 0x00, 0x8B)},
        {"FF.8", 16, test::B(0x80, 0x7F, 0x00, 0x00, 0x88)},
        {"", 10, k::zero},
        {"-0", 10, neg(k::zero)},
        {"1.2.3", 10, exact::nearest(exact_text("1.2", 10)).value()},
        {"1 2,5", 10, whole(125)},
        // Exact halves between two Real40 values go to the even mantissa
        // (the classic reading rounds them up).
        {"4294967297", 10, pow2(32)},
        {"4294967299", 10, from_parts(false, 161, 0x80000002u)},
        {"0.50000000005820766091346740722656250", 10, pow2(-1)},  // 1/2 + 2^-34: a tie
        // Just past a half: the digits beyond the sixteenth decide.
        {"4294967297.00000000000000001", 10, from_parts(false, 161, 0x80000001u)},
        // 2^32 - 1/2 carries into the exponent.
        {"4294967295.5", 10, pow2(32)},
        {"4294967295.4999999999", 10, from_parts(false, 160, kAllOnes)},
        // After 21 integer digits the rest of the text is not read, a point included.
        {"000000000000000000001.5", 10, k::one},
    };
    for (const TextCase& c : cases) EXPECT_EQ(precise_text_to_number(c.text, c.base), c.expected) << c.text;
    // Where the two readings part.
    EXPECT_EQ(text_to_number("4294967297", 10), from_parts(false, 161, 0x80000001u));
}

TEST(PreciseTextToNumber, RandomTextsMatchTheExactReference) {
    std::mt19937_64 rng(1729);
    for (int i = 0; i < 20000; ++i) {
        const int base = i % 5 == 0 ? 16 : 10;
        // Up to 21 characters, as the calculator's entry holds: digits with a
        // point somewhere (or none), a sign now and then.
        const int length = std::uniform_int_distribution<int>(1, 21)(rng);
        std::string text;
        if (rng() % 4 == 0) text += '-';
        const int point = static_cast<int>(rng() % static_cast<unsigned>(length + 2)) - 1;
        for (int k = 0; static_cast<int>(text.size()) < length; ++k) {
            if (k == point) {
                text += '.';
                continue;
            }
            // Runs of zeros and of nines make values near powers of ten.
            const unsigned pick = static_cast<unsigned>(rng() % 8);
            const unsigned d = pick == 0 ? 0 : pick == 1 ? static_cast<unsigned>(base - 1) : static_cast<unsigned>(rng() % static_cast<unsigned>(base));
            text += "0123456789ABCDEF"[d];
        }
        const Rational exact = exact_text(text, base);
        const Real40 got = precise_text_to_number(text.c_str(), base);
        if (exact::is_zero(exact)) {
            EXPECT_TRUE(got.is_zero()) << text;
            continue;
        }
        EXPECT_EQ(got, *exact::nearest(exact)) << text << " in base " << base;
    }
}

// ---- Shown decimals ------------------------------------------------------------

struct LayoutCase {
    const char* what;
    Real40 value;
    int right_end, left_limit, places;
    bool worksheet;
    const char* classic_text;
    const char* precise_text;
    int start;  // the same in both modes
};

TEST(PreciseLayoutField, RoundsTheDecimalsThatDoNotFit) {
    const Real40 v1239 = exact::nearest(exact_text("1234.5678", 10)).value();
    const Real40 nines = exact::nearest(exact_text("999.996", 10)).value();
    const LayoutCase cases[] = {
        // A field of 8 columns for 1,234.5678 (P = 4): two decimals fit.
        {"cut 1,234.56|78", v1239, 10, 2, 4, false, "1,234.56", "1,234.57", 3},
        // The kept zeros stay, so the text ends where the cut one does.
        {"9.50 to one decimal", exact::nearest(exact_text("9.0496", 10)).value(), 10, 6, 4, false, "9.04",
         "9.05", 7},
        // A carry that adds a separator gives up one more decimal.
        {"999.996 in 6 columns", nines, 10, 4, 3, false, "999.99", "1,000.", 5},
        // A carry that needs no more room keeps its decimals.
        {"999.996 in 7 columns", nines, 10, 3, 3, false, "999.996", "999.996", 4},
        // Down to the whole number, rounded rather than cut.
        {"2.75 with no room for decimals", exact::nearest(exact_text("2.75", 10)).value(), 10, 8, 2, false, "2.",
         "3.", 9},
        {"worksheet alignment keeps the point's column", v1239, 10, 3, 2, true, "1,234.5", "1,234.6", 4},
        // No decimals asked: the classic text drops the fraction, precise rounds it.
        {"P = 0", exact::nearest(exact_text("2.5", 10)).value(), 10, 0, 0, false, "2.", "2.", 9},
        {"P = 0 up", exact::nearest(exact_text("3.5", 10)).value(), 10, 0, 0, false, "3.", "4.", 9},
    };
    for (const LayoutCase& c : cases) {
        FieldLayout classic, precise;
        layout_field(c.value, c.right_end, c.left_limit, c.places, 10, c.worksheet, classic, NumberMode::classic);
        layout_field(c.value, c.right_end, c.left_limit, c.places, 10, c.worksheet, precise, kPrecise);
        EXPECT_STREQ(classic.text.c_str(), c.classic_text) << c.what;
        EXPECT_STREQ(precise.text.c_str(), c.precise_text) << c.what;
        EXPECT_EQ(classic.start_column, c.start) << c.what;
        EXPECT_EQ(precise.start_column + precise.text.length, classic.start_column + classic.text.length)
            << c.what << ": both end in one column";
    }
}

TEST(PreciseLayoutField, RandomValuesShowTheirRoundedDigits) {
    // In every field width, the precise text is the exact value rounded to
    // the decimals the classic layout keeps (or one fewer after a carry).
    std::mt19937_64 rng(3141);
    for (int i = 0; i < 4000; ++i) {
        const Real40 value = random_real40(rng, -8, 32);
        const int places = std::uniform_int_distribution<int>(0, 4)(rng);
        const int width = std::uniform_int_distribution<int>(3, 20)(rng);
        FieldLayout classic, precise;
        layout_field(value, 40, 40 - width, places, 10, false, classic, NumberMode::classic);
        layout_field(value, 40, 40 - width, places, 10, false, precise, kPrecise);
        if (classic.overflow) continue;
        const std::string cut = classic.text.c_str();
        const auto point = cut.find('.');
        const int kept = point == std::string::npos ? 0 : static_cast<int>(cut.size() - point - 1);
        if (kept == 0) continue;  // the whole numbers are the table's
        // The rounded text with its zeros put back, unless a carry took a decimal.
        std::string got = precise.text.c_str();
        const auto got_point = got.find('.');
        ASSERT_NE(got_point, std::string::npos) << hex_bytes(value);
        const int got_kept = static_cast<int>(got.size() - got_point - 1);
        EXPECT_TRUE(got_kept == kept || got_kept == kept - 1) << hex_bytes(value) << ": " << cut << " / " << got;
        while (got.back() == '0') got.pop_back();
        EXPECT_EQ(got, ref::shown_text(value, got_kept, 10)) << hex_bytes(value) << " P=" << places << " width " << width;
        EXPECT_EQ(precise.start_column + precise.text.length, classic.start_column + classic.text.length);
    }
}

}  // namespace
}  // namespace fincalc
