#pragma once
// Inline definitions of the four Real40 operations declared in real40.h.
// They sit in a header so that a caller's loop does not pay a call for each
// operation; everything else stays in real40.cpp.
//
// Working form: the first four bytes are read as one 32-bit number (word 0
// in the low half, word 1 in the high half). Rotated left by 16 it is the
// mantissa with the sign standing in the place of the hidden leading bit.
// Every result with a non-zero exponent goes through round_and_pack(), whose
// one rounding rule (to nearest, an exact half to the even mantissa) serves
// both the sums and the products and quotients: for the latter the caller
// clears bits 7..0 first, since those bits are never looked at.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numeric/real40.h"

namespace fincalc {
namespace real40_detail {

inline constexpr std::uint32_t kLeadingBit = 0x80000000u;
inline constexpr std::uint32_t kSignBit = 0x8000u;  // in the first four bytes
inline constexpr int kMaxExponent = 255;
// Addition gives up aligning the smaller operand beyond this many places.
inline constexpr int kAlignLimit = 24;
// Products and quotients round as if their lowest 8 bits were zero.
inline constexpr int kIgnoredProductBits = 8;

// The first four bytes of a value as one number, word 0 in the low half.
inline std::uint32_t low_bytes(const Real40& x) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t low;
        std::memcpy(&low, x.bytes.data(), sizeof low);
        return low;
    } else {
        return static_cast<std::uint32_t>(x.bytes[0]) | static_cast<std::uint32_t>(x.bytes[1]) << 8 |
               static_cast<std::uint32_t>(x.bytes[2]) << 16 | static_cast<std::uint32_t>(x.bytes[3]) << 24;
    }
}

// Writes the first four bytes and the exponent byte.
inline void store(Real40& result, std::uint32_t low, int exponent) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(result.bytes.data(), &low, sizeof low);
    } else {
        result.bytes[0] = static_cast<std::uint8_t>(low);
        result.bytes[1] = static_cast<std::uint8_t>(low >> 8);
        result.bytes[2] = static_cast<std::uint8_t>(low >> 16);
        result.bytes[3] = static_cast<std::uint8_t>(low >> 24);
    }
    result.bytes[4] = static_cast<std::uint8_t>(exponent);
}

// A zero whose sign bit is set when negative is true.
inline void store_zero(Real40& result, bool negative) { store(result, negative ? kSignBit : 0u, 0); }

inline void store_largest(Real40& result, bool negative) {
    result = negative ? k::largest_negative : k::largest;
}

// Rounds sig to its top 32 bits and stores the value.
// Takes: sig with bit 63 set (the leading mantissa bit), exponent >= 1, and
// the number of low bits of sig that the rounding does not look at (0 for
// sums; 8 for products and quotients, whose bits 7..0 count as zero).
// Rounding: up when the bits below the mantissa are above one half, or
// exactly one half and the mantissa odd. A carry out of the top makes the
// mantissa 0.1000... and raises the exponent. Beyond 255 the result is the
// largest magnitude with the given sign, and the return value is false.
template <int kIgnoredBits>
inline bool round_and_pack(bool negative, int exponent, std::uint64_t sig, Real40& result) {
    // The 32 bits below the mantissa, their lowest kIgnoredBits taken as
    // zero, plus 2^31 - 2^k, plus 2^k for an odd mantissa, reach 2^32 exactly
    // when they are above one half, or one half and the mantissa odd.
    constexpr std::uint64_t kUnit = std::uint64_t{1} << kIgnoredBits;
    const std::uint64_t odd = (sig >> (32 - kIgnoredBits)) & kUnit;
    const std::uint64_t sum = sig + odd + (0x80000000u - kUnit);
    // The leading bit gives its place to the sign.
    std::uint32_t field = static_cast<std::uint32_t>(sum >> 32) ^ (negative ? 0u : kLeadingBit);
    if (sum < sig) [[unlikely]] {
        // A carry out of the top: the mantissa bits are all zero.
        field = negative ? kLeadingBit : 0u;
        ++exponent;
    }
    if (exponent > kMaxExponent) [[unlikely]] {
        store_largest(result, negative);
        return false;
    }
    store(result, std::rotr(field, 16), exponent);
    return true;
}

// first + second, where low2 already carries the sign second is added with.
// Exponents are the exponent bytes (0 = zero).
inline void add_signed(std::uint32_t low1, int e1, std::uint32_t low2, int e2, Real40& result) {
    if (e1 == 0) [[unlikely]] {
        store(result, low2, e2);
        return;
    }
    if (e2 == 0) [[unlikely]] {
        store(result, low1, e1);
        return;
    }
    const std::uint32_t s1 = std::rotl(low1, 16);  // sign in bit 31
    const std::uint32_t s2 = std::rotl(low2, 16);
    const std::uint32_t m1 = s1 | kLeadingBit;
    const std::uint32_t m2 = s2 | kLeadingBit;
    // Magnitude order: exponent, then mantissa. At equal magnitudes the
    // second counts as the larger; that only matters for x - x below.
    const bool first_larger = (static_cast<std::uint64_t>(e1) << 32 | m1) > (static_cast<std::uint64_t>(e2) << 32 | m2);
    const bool negative = ((first_larger ? s1 : s2) & kLeadingBit) != 0;
    const int big_exponent = e1 > e2 ? e1 : e2;
    const int d = e1 > e2 ? e1 - e2 : e2 - e1;

    // Each mantissa from bit 62 down, and each shifted right by d as the
    // smaller one would be: d <= 24 keeps every shifted-out bit, and the sum
    // or difference fits in 64 bits. Beyond 24 places the smaller operand is
    // dropped: a shift by 63 leaves nothing of it, and the larger operand
    // then comes back through the rounding unchanged. Both shifts are made
    // before the order is known, which keeps the order off the critical path.
    const int shift = d > kAlignLimit ? 63 : d;
    const std::uint64_t a1 = static_cast<std::uint64_t>(m1) << 31;
    const std::uint64_t a2 = static_cast<std::uint64_t>(m2) << 31;
    const std::uint64_t a = first_larger ? a1 : a2;
    const std::uint64_t b = first_larger ? a2 >> shift : a1 >> shift;
    const std::uint64_t exact = ((s1 ^ s2) & kLeadingBit) != 0 ? a - b : a + b;

    // The top bit is 63 after a carry, 62 with none, and lower after a
    // difference; it is below 61 only when nearly equal operands cancel.
    int places;
    if (exact >= std::uint64_t{1} << 61) [[likely]] {
        places = static_cast<int>(exact < std::uint64_t{1} << 63) + static_cast<int>(exact < std::uint64_t{1} << 62);
    } else {
        if (exact == 0) {
            // x - x: a zero carrying the sign of the second operand.
            store_zero(result, (s2 & kLeadingBit) != 0);
            return;
        }
        places = std::countl_zero(exact);
    }
    const int exponent = big_exponent + 1 - places;
    if (exponent <= 0) [[unlikely]] {
        store_zero(result, false);  // the difference passed below the smallest value
        return;
    }
    round_and_pack<0>(negative, exponent, exact << places, result);
}

// A line through (2^15 + 128 i, ...) lying just below 2^46 / H over the
// 128 divisor tops H of its interval: recip = base - slope * (H mod 128).
struct ReciprocalLine {
    std::uint32_t base;
    std::uint32_t slope;
};

inline constexpr std::uint64_t kReciprocalScale = std::uint64_t{1} << 46;

// Each line has the slope of 2^46 / H at the middle of its interval and the
// largest base that keeps it at or below 2^46 / H on every H of it.
constexpr std::array<ReciprocalLine, 256> make_reciprocal_lines() {
    std::array<ReciprocalLine, 256> lines{};
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        const std::uint64_t first = 0x8000 + 128 * i;
        const std::uint64_t middle = first + 64;
        const std::uint64_t slope = (kReciprocalScale + middle * middle - 1) / (middle * middle);
        std::uint64_t base = ~std::uint64_t{0};
        for (std::uint64_t x = 0; x < 128; ++x) {
            const std::uint64_t fits = kReciprocalScale / (first + x) + slope * x;
            base = fits < base ? fits : base;
        }
        lines[i] = {static_cast<std::uint32_t>(base), static_cast<std::uint32_t>(slope)};
    }
    return lines;
}

inline constexpr std::array<ReciprocalLine, 256> kReciprocalLines = make_reciprocal_lines();

// recip(H) <= 2^46 / H for 2^15 <= H < 2^16, and 2^46 - H * recip(H) <= 2^29,
// that is recip(H) lies within 2^-17 of 2^46 / H (checked for every H in
// real40.cpp). At most 2^31, so products with 32-bit numbers fit 64 bits.
constexpr const ReciprocalLine& reciprocal_line(std::uint32_t h) { return kReciprocalLines[(h >> 7) & 0xFF]; }

constexpr std::uint64_t reciprocal(std::uint32_t h) {
    return reciprocal_line(h).base - static_cast<std::uint64_t>(reciprocal_line(h).slope) * (h & 0x7F);
}

// The exact 64-bit product q * c of the division, without a divide
// instruction, where
//   q = floor(a * 2^15 / h), below 2^32, is floor(Q / 2) for
//       Q = floor(a * 2^16 / h), and
//   c = 2^32 - ceil(l * 2^16 / h), which is 2^32 - ceil(floor(l * 2^32 / h) / 2^16)
//       since both ceilings agree (c = 2^32 for l = 0).
// Takes: a, the dividend's mantissa (top bit set), and h and l, the top and
// bottom 16 bits of the divisor's mantissa (h >= 2^15).
// Each product with the reciprocal r = base - slope * x is formed as
// n * base - (n * x) * slope, so that it waits only for the table.
constexpr std::uint64_t quotient_product(std::uint32_t a, std::uint32_t h, std::uint32_t l) {
    const ReciprocalLine& line = reciprocal_line(h);
    const std::uint64_t x = h & 0x7F;
    const auto times_r = [&](std::uint64_t n) { return n * line.base - (n * x) * line.slope; };

    // r = (1 - eps) * 2^46 / h with 0 <= eps = e / 2^46 <= 2^-17. a * r / 2^31
    // is the quotient times (1 - eps); one correction step multiplies it by
    // (1 + eps). What is left lies in [q - 2, q]: at most one for each
    // truncation and a quarter for the eps^2 term.
    const std::uint64_t e = kReciprocalScale - times_r(h);
    const std::uint64_t q0 = times_r(a) >> 31;
    const std::uint64_t q1 = q0 + ((q0 * e) >> 46);

    // l * 2^16 / h is below 2^17, so the reciprocal's error costs less than
    // one: f0 is the floor or one below it, and rest lies in [0, 2h).
    const std::uint64_t f0 = times_r(l) >> 30;
    const std::uint64_t rest = (static_cast<std::uint64_t>(l) << 16) - f0 * h;
    const std::uint64_t c = (std::uint64_t{1} << 32) - (f0 + (rest > 0) + (rest > h));

    // q = q1 + 0, 1 or 2, told by what q1 leaves of a * 2^15 (in [0, 3h));
    // its product with c is q1 * c plus as many c.
    const std::uint64_t left = (static_cast<std::uint64_t>(a) << 15) - q1 * h;
    return q1 * c + (left >= h ? c : 0) + (left >= 2 * h ? c : 0);
}

}  // namespace real40_detail

inline void add(const Real40& first, const Real40& second, Real40& result) {
    using namespace real40_detail;
    add_signed(low_bytes(first), first.exponent(), low_bytes(second), second.exponent(), result);
}

inline void subtract(const Real40& first, const Real40& second, Real40& result) {
    using namespace real40_detail;
    add_signed(low_bytes(first), first.exponent(), low_bytes(second) ^ kSignBit, second.exponent(), result);
}

inline Status multiply(const Real40& first, const Real40& second, Real40& result) {
    using namespace real40_detail;
    const int e1 = first.exponent();
    const int e2 = second.exponent();
    if (e1 == 0 || e2 == 0) [[unlikely]] {
        result = k::zero;
        return Status::ok;
    }
    const std::uint32_t s1 = std::rotl(low_bytes(first), 16);  // sign in bit 31
    const std::uint32_t s2 = std::rotl(low_bytes(second), 16);
    const bool negative = ((s1 ^ s2) & kLeadingBit) != 0;
    const std::uint64_t product = static_cast<std::uint64_t>(s1 | kLeadingBit) * (s2 | kLeadingBit);
    // The product of two mantissas of [0.5, 1) lies in [0.25, 1).
    const int shift = static_cast<int>(product < std::uint64_t{1} << 63);
    const int exponent = e1 + e2 - 128 - shift;
    if (exponent < 1) [[unlikely]] {
        store_zero(result, negative);
        return Status::underflow;
    }
    // An exponent above 255 here stays above it through the rounding.
    return round_and_pack<kIgnoredProductBits>(negative, exponent, product << shift, result) ? Status::ok
                                                                                            : Status::overflow;
}

// The quotient comes from the top 16 bits H of the divisor's mantissa and a
// first-order correction for its low 16 bits L: q = A*2^16/H / 2 times
// c = 2^32 - ceil(L*2^32/H / 2^16), which stands for 1 - L/(H*2^16). It is
// not always the correctly rounded quotient: it never lies above it, and
// may lie a few units of the last place below it.
inline Status divide(const Real40& dividend, const Real40& divisor, Real40& result) {
    using namespace real40_detail;
    const int e1 = dividend.exponent();
    const int e2 = divisor.exponent();
    if (e1 == 0) [[unlikely]] {
        result = k::zero;
        return Status::ok;
    }
    if (e2 == 0) [[unlikely]] {
        result = k::largest;
        return Status::overflow;
    }
    const std::uint32_t low1 = low_bytes(dividend);
    const std::uint32_t low2 = low_bytes(divisor);
    const bool negative = ((low1 ^ low2) & kSignBit) != 0;
    int exponent = e1 - e2 + 129;
    if (exponent > kMaxExponent) [[unlikely]] {
        store_largest(result, negative);
        return Status::overflow;
    }
    if (exponent < 0) [[unlikely]] {
        store_zero(result, false);
        return Status::underflow;
    }
    // With the leading bit in the sign's place, word 0 is the top half of
    // the divisor's mantissa and word 1 its bottom half.
    const std::uint32_t h = (low2 & 0xFFFFu) | kSignBit;
    const std::uint32_t l = low2 >> 16;
    const std::uint64_t p = quotient_product(std::rotl(low1, 16) | kLeadingBit, h, l);
    // q lies in [2^30, 2^32) and c in (2^31, 2^32], so p lies in (2^61, 2^64).
    const int places = static_cast<int>(p < std::uint64_t{1} << 63) + static_cast<int>(p < std::uint64_t{1} << 62);
    exponent -= places;
    if (exponent < 1) [[unlikely]] {
        store_zero(result, false);
        return Status::underflow;
    }
    return round_and_pack<kIgnoredProductBits>(negative, exponent, p << places, result) ? Status::ok
                                                                                        : Status::overflow;
}

}  // namespace fincalc
