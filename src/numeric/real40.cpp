// Real40 arithmetic: add, subtract, multiply, divide, compare and the
// operations with 100. Integer arithmetic only. Every result is packed by
// pack(), and each of the two rounding rules lives in one routine: ties to
// even over the whole exact sum for addition (round_sum), the 23-bit window
// for products and quotients (round_product). The roundings are written
// without branches on the data, since their outcome is a coin toss.
#include "numeric/real40.h"

#include <bit>

namespace fincalc {

namespace {

constexpr std::uint32_t kLeadingBit = 0x80000000u;
constexpr int kMaxExponent = 255;
// Addition gives up aligning the smaller operand beyond this many places.
constexpr int kAlignLimit = 24;

// The first four bytes as one 32-bit number: word 0 in the low half, word 1
// in the high half. Rotated by 16 it is the mantissa with the sign standing
// in the place of the hidden leading bit.
constexpr std::uint32_t low_bytes(const Real40& x) {
    return static_cast<std::uint32_t>(x.bytes[0]) | static_cast<std::uint32_t>(x.bytes[1]) << 8 |
           static_cast<std::uint32_t>(x.bytes[2]) << 16 | static_cast<std::uint32_t>(x.bytes[3]) << 24;
}

constexpr std::uint32_t mantissa_of(std::uint32_t low) { return std::rotl(low, 16) | kLeadingBit; }

constexpr bool negative_of(std::uint32_t low) { return (low & 0x8000u) != 0; }

// exponent in 1..255, mantissa with its leading bit set.
constexpr Real40 pack(bool negative, int exponent, std::uint32_t mantissa) {
    const std::uint32_t low = std::rotr((mantissa & ~kLeadingBit) | (negative ? kLeadingBit : 0u), 16);
    Real40 r;
    r.bytes[0] = static_cast<std::uint8_t>(low);
    r.bytes[1] = static_cast<std::uint8_t>(low >> 8);
    r.bytes[2] = static_cast<std::uint8_t>(low >> 16);
    r.bytes[3] = static_cast<std::uint8_t>(low >> 24);
    r.bytes[4] = static_cast<std::uint8_t>(exponent);
    return r;
}

constexpr Real40 signed_zero(bool negative) {
    Real40 r = k::zero;
    if (negative) {
        negate(r);
    }
    return r;
}

constexpr Real40 signed_largest(bool negative) { return negative ? k::largest_negative : k::largest; }

// Takes a rounded mantissa of up to 33 bits: a carry out of the top makes it
// 0.1000... and raises the exponent; beyond 255 it is the largest magnitude.
// Returns false on that overflow.
bool pack_rounded(bool negative, int exponent, std::uint64_t rounded, Real40& result) {
    if ((rounded >> 32) != 0) {
        rounded = kLeadingBit;
        ++exponent;
    }
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return false;
    }
    result = pack(negative, exponent, static_cast<std::uint32_t>(rounded));
    return true;
}

// Rounds 64 exact bits, top bit set, to their top 32 bits: to nearest, and
// an exact half (bit 31 alone below them) to the even mantissa.
constexpr std::uint64_t round_sum(std::uint64_t exact) {
    const std::uint64_t kept = exact >> 32;
    const std::uint64_t rest = exact & 0xFFFFFFFFu;
    // rest + 2^31 - 1, plus one for an odd mantissa, passes 2^32 exactly
    // when rest is above one half, or is one half and the mantissa odd.
    return kept + ((rest + 0x7FFFFFFFu + (kept & 1)) >> 32);
}

// Rounds a 64-bit product or quotient, top bit set, to its top 32 bits.
// Bit 31 is the rounding bit: when it is set the mantissa goes up if it is
// odd or if any of bits 30..8 is set, and otherwise stays even. Bits 7..0
// are never looked at, so a product above one half by them alone is a tie.
constexpr std::uint64_t round_product(std::uint64_t bits) {
    const std::uint64_t kept = bits >> 32;
    const std::uint64_t round_bit = (bits >> 31) & 1;
    const std::uint64_t sticky = (bits & 0x7FFFFF00u) != 0 ? 1 : 0;
    return kept + (round_bit & (sticky | (kept & 1)));
}

// first + second, where second already carries the sign it is added with.
void add_signed(const Real40& first, const Real40& second, Real40& result) {
    const int e1 = first.exponent();
    const int e2 = second.exponent();
    if (e1 == 0) {
        result = second;
        return;
    }
    if (e2 == 0) {
        result = first;
        return;
    }
    const std::uint32_t low1 = low_bytes(first);
    const std::uint32_t low2 = low_bytes(second);
    const std::uint32_t m1 = mantissa_of(low1);
    const std::uint32_t m2 = mantissa_of(low2);
    const bool n1 = negative_of(low1);
    const bool n2 = negative_of(low2);
    // Order by magnitude: exponent, then mantissa.
    const std::uint64_t size1 = static_cast<std::uint64_t>(e1) << 32 | m1;
    const std::uint64_t size2 = static_cast<std::uint64_t>(e2) << 32 | m2;
    if (size1 == size2 && n1 != n2) {
        // x - x: a zero carrying the sign of the second operand.
        result = signed_zero(n2);
        return;
    }
    const bool first_larger = size1 > size2;
    const std::uint64_t big_size = first_larger ? size1 : size2;
    const std::uint64_t small_size = first_larger ? size2 : size1;
    const int big_exponent = static_cast<int>(big_size >> 32);
    const int d = big_exponent - static_cast<int>(small_size >> 32);
    if (d > kAlignLimit) {
        result = first_larger ? first : second;
        return;
    }
    const bool negative = first_larger ? n1 : n2;
    const auto big = static_cast<std::uint32_t>(big_size);
    const auto small = static_cast<std::uint32_t>(small_size);

    // The larger mantissa from bit 62 down, the smaller one shifted right by
    // d below it: d <= 24 keeps every shifted-out bit, and the sum or
    // difference fits in 64 bits. For unlike signs the smaller is subtracted
    // (added as its two's complement); the difference is non-zero because
    // the magnitudes differ.
    const std::uint64_t a = static_cast<std::uint64_t>(big) << 31;
    const std::uint64_t b = static_cast<std::uint64_t>(small) << (31 - d);
    const std::uint64_t unlike = n1 != n2 ? ~std::uint64_t{0} : 0;
    std::uint64_t exact = a + ((b ^ unlike) - unlike);
    // Top bit 63 (a carry), 62 (none) or lower (a difference moved left).
    const int places = std::countl_zero(exact);
    const int exponent = big_exponent + 1 - places;
    if (exponent <= 0) {
        result = k::zero;  // the difference passed below the smallest value
        return;
    }
    exact <<= places;
    pack_rounded(negative, exponent, round_sum(exact), result);
}

// floor(n * 2^16 / h) for n < 2^32 and 2^15 <= h < 2^16, as a 32-by-16 long
// division: the first digit is 0 or 1 since the top half of n is below 2^16.
std::uint64_t divide_shifted(std::uint32_t n, std::uint32_t h) {
    std::uint32_t top = n >> 16;
    const std::uint32_t first = top >= h ? 1u : 0u;
    top -= first * h;
    const std::uint32_t middle_dividend = top << 16 | (n & 0xFFFFu);
    const std::uint32_t middle = middle_dividend / h;
    const std::uint32_t last = ((middle_dividend % h) << 16) / h;
    return static_cast<std::uint64_t>(first) << 32 | static_cast<std::uint64_t>(middle) << 16 | last;
}

}  // namespace

void add(const Real40& first, const Real40& second, Real40& result) { add_signed(first, second, result); }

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
    const std::uint32_t low1 = low_bytes(first);
    const std::uint32_t low2 = low_bytes(second);
    const bool negative = negative_of(low1) != negative_of(low2);
    std::uint64_t product = static_cast<std::uint64_t>(mantissa_of(low1)) * mantissa_of(low2);
    // The product of two mantissas of [0.5, 1) lies in [0.25, 1).
    const int shift = 1 - static_cast<int>(product >> 63);
    product <<= shift;
    const int exponent = first.exponent() + second.exponent() - 128 - shift;
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return Status::overflow;
    }
    if (exponent < 1) {
        result = signed_zero(negative);
        return Status::underflow;
    }
    return pack_rounded(negative, exponent, round_product(product), result) ? Status::ok : Status::overflow;
}

// The quotient comes from the top 16 bits H of the divisor's mantissa and a
// first-order correction for its low 16 bits L: q = A*2^16/H / 2 times
// c = 2^32 - ceil(L*2^32/H / 2^16), which stands for 1 - L/(H*2^16). It is
// not always the correctly rounded quotient: it never lies above it, and
// may lie a few units of the last place below it.
Status divide(const Real40& dividend, const Real40& divisor, Real40& result) {
    if (dividend.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    if (divisor.is_zero()) {
        result = k::largest;
        return Status::overflow;
    }
    const std::uint32_t low1 = low_bytes(dividend);
    const std::uint32_t low2 = low_bytes(divisor);
    const bool negative = negative_of(low1) != negative_of(low2);
    int exponent = dividend.exponent() - divisor.exponent() + 129;
    if (exponent > kMaxExponent) {
        result = signed_largest(negative);
        return Status::overflow;
    }
    if (exponent < 0) {
        result = k::zero;
        return Status::underflow;
    }
    const std::uint32_t m = mantissa_of(low2);
    const std::uint32_t h = m >> 16;
    const std::uint32_t l = m & 0xFFFFu;

    const std::uint64_t q = divide_shifted(mantissa_of(low1), h) >> 1;  // A*2^16/H takes up to 33 bits
    std::uint64_t p = q << 32;
    if (l != 0) {
        const std::uint64_t t = divide_shifted(l << 16, h);  // floor(L * 2^32 / H)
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
    return pack_rounded(negative, exponent, round_product(p), result) ? Status::ok : Status::overflow;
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
