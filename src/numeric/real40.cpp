// Real40 arithmetic: add, subtract, multiply, divide, compare and the
// operations with 100. Integer arithmetic only; every result is packed by
// pack(), and the two rounding rules (ties to even over the whole exact sum
// for addition, the 23-bit window for products and quotients) each live in
// one routine.
#include "numeric/real40.h"

#include <bit>

namespace fincalc {

namespace {

constexpr std::uint32_t kLeadingBit = 0x80000000u;
constexpr int kMaxExponent = 255;
// Addition gives up aligning the smaller operand beyond this many places.
constexpr int kAlignLimit = 24;

Real40 pack(bool negative, int exponent, std::uint32_t mantissa) {
    // exponent in 1..255, mantissa with its leading bit set.
    Real40 r;
    std::uint16_t w0 = static_cast<std::uint16_t>((mantissa >> 16) & 0x7FFF);
    if (negative) {
        w0 = static_cast<std::uint16_t>(w0 | 0x8000);
    }
    r.set_word0(w0);
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(exponent));
    return r;
}

Real40 signed_zero(bool negative) {
    Real40 r = k::zero;
    if (negative) {
        negate(r);
    }
    return r;
}

Real40 signed_largest(bool negative) { return negative ? k::largest_negative : k::largest; }

// Rounds a 64-bit product or quotient whose top bit is set to a 32-bit
// mantissa: bit 31 is the rounding bit; when it is set, the result rounds up
// if the kept mantissa is odd or any of bits 30..8 is set, otherwise it stays
// (bits 7..0 are never looked at). A carry out raises the exponent and may
// overflow to the largest magnitude (status overflow).
Status round_product(bool negative, int exponent, std::uint64_t product, Real40& result) {
    std::uint32_t mantissa = static_cast<std::uint32_t>(product >> 32);
    const std::uint32_t low = static_cast<std::uint32_t>(product);
    if ((low & 0x80000000u) != 0) {
        const bool sticky = (low & 0x7FFFFF00u) != 0;
        if (sticky || (mantissa & 1u) != 0) {
            ++mantissa;
            if (mantissa == 0) {
                mantissa = kLeadingBit;
                ++exponent;
                if (exponent > kMaxExponent) {
                    result = signed_largest(negative);
                    return Status::overflow;
                }
            }
        }
    }
    result = pack(negative, exponent, mantissa);
    return Status::ok;
}

// first + second, where second already carries the sign it is added with.
void add_signed(const Real40& first, const Real40& second, Real40& result) {
    if (first.is_zero()) {
        result = second;
        return;
    }
    if (second.is_zero()) {
        result = first;
        return;
    }
    const std::uint32_t m1 = first.mantissa();
    const std::uint32_t m2 = second.mantissa();
    const int e1 = first.exponent();
    const int e2 = second.exponent();
    const bool first_larger = e1 > e2 || (e1 == e2 && m1 > m2);
    const bool equal_magnitude = e1 == e2 && m1 == m2;
    const bool same_sign = first.is_negative() == second.is_negative();

    if (equal_magnitude && !same_sign) {
        // x - x: a zero carrying the sign of the second operand.
        result = signed_zero(second.is_negative());
        return;
    }
    const Real40& larger = first_larger ? first : second;
    const bool negative = larger.is_negative();
    const int big_exponent = first_larger ? e1 : e2;
    const std::uint32_t big = first_larger ? m1 : m2;
    const std::uint32_t small = first_larger ? m2 : m1;
    const int d = first_larger ? e1 - e2 : e2 - e1;
    if (d > kAlignLimit) {
        result = larger;
        return;
    }

    // The larger mantissa in the top half of 64 bits, the smaller one shifted
    // right by d below it: d <= 24 keeps every shifted-out bit, and the low
    // 8 bits of both stay zero.
    const std::uint64_t a = static_cast<std::uint64_t>(big) << 32;
    const std::uint64_t b = static_cast<std::uint64_t>(small) << (32 - d);
    int exponent = big_exponent;
    std::uint64_t exact;
    if (same_sign) {
        exact = a + b;
        if (exact < a) {  // carry out of the top
            exact = (exact >> 1) | (std::uint64_t{1} << 63);
            ++exponent;
        }
    } else {
        exact = a - b;  // non-zero: the magnitudes differ
        const int places = std::countl_zero(exact);
        exponent -= places;
        if (exponent <= 0) {
            result = k::zero;
            return;
        }
        exact <<= places;
    }

    // Round to nearest, ties to the even mantissa.
    std::uint32_t mantissa = static_cast<std::uint32_t>(exact >> 32);
    const std::uint32_t rest = static_cast<std::uint32_t>(exact);
    if (rest > 0x80000000u || (rest == 0x80000000u && (mantissa & 1u) != 0)) {
        ++mantissa;
        if (mantissa == 0) {
            mantissa = kLeadingBit;
            ++exponent;
        }
    }
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return;
    }
    result = pack(negative, exponent, mantissa);
}

}  // namespace

void add(const Real40& first, const Real40& second, Real40& result) {
    add_signed(first, second, result);
}

void subtract(const Real40& first, const Real40& second, Real40& result) {
    Real40 flipped = second;
    negate(flipped);
    add_signed(first, flipped, result);
}

Status multiply(const Real40& first, const Real40& second, Real40& result) {
    if (first.is_zero() || second.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    const bool negative = first.is_negative() != second.is_negative();
    int exponent = first.exponent() + second.exponent() - 128;
    std::uint64_t product = static_cast<std::uint64_t>(first.mantissa()) * second.mantissa();
    if ((product >> 63) == 0) {
        product <<= 1;
        --exponent;
    }
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return Status::overflow;
    }
    if (exponent < 1) {
        result = signed_zero(negative);
        return Status::underflow;
    }
    return round_product(negative, exponent, product, result);
}

// The quotient comes from the top 16 bits H of the divisor's mantissa and a
// first-order correction for its low 16 bits L: q = A*2^16/H / 2 times
// c = 2^32 - ceil(L*2^32/H / 2^16), which stands for 1 - L/(H*2^16). It is
// not always the correctly rounded quotient and may lie a few units of the
// last place below it.
Status divide(const Real40& dividend, const Real40& divisor, Real40& result) {
    if (dividend.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    if (divisor.is_zero()) {
        result = k::largest;
        return Status::overflow;
    }
    const bool negative = dividend.is_negative() != divisor.is_negative();
    int exponent = dividend.exponent() - divisor.exponent() + 129;
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return Status::overflow;
    }
    if (exponent < 0) {
        result = k::zero;
        return Status::underflow;
    }
    const std::uint64_t a = dividend.mantissa();
    const std::uint32_t m = divisor.mantissa();
    const std::uint32_t h = m >> 16;
    const std::uint32_t l = m & 0xFFFFu;

    const std::uint64_t q = ((a << 16) / h) >> 1;  // A*2^16/H needs up to 33 bits
    std::uint64_t p;
    if (l == 0) {
        p = q << 32;
    } else {
        const std::uint64_t t = (static_cast<std::uint64_t>(l) << 32) / h;
        const std::uint64_t c = (std::uint64_t{1} << 32) - ((t + 0xFFFFu) >> 16);
        p = q * c;
    }
    const int places = std::countl_zero(p);  // p is never zero
    exponent -= places;
    if (exponent < 1) {
        result = k::zero;
        return Status::underflow;
    }
    p <<= places;
    return round_product(negative, exponent, p, result);
}

int compare(const Real40& first, const Real40& second) {
    const bool n1 = first.is_negative();
    const bool n2 = second.is_negative();
    if (n1 != n2) {
        return n1 ? -1 : 1;
    }
    int order = 0;
    if (first.exponent() != second.exponent()) {
        order = first.exponent() > second.exponent() ? 1 : -1;
    } else if (first.word0() != second.word0()) {
        order = first.word0() > second.word0() ? 1 : -1;
    } else if (first.word1() != second.word1()) {
        order = first.word1() > second.word1() ? 1 : -1;
    }
    return n1 ? -order : order;
}

// The operations with 100 write the constant into a scratch value of their
// own each time, so the result place may be the value's own place.
Status divide_by_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    return divide(value, hundred, result);
}

Status multiply_by_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    return multiply(value, hundred, result);
}

void add_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    add(value, hundred, result);
}

void hundred_minus(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    subtract(hundred, value, result);
}

}  // namespace fincalc
