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
// both the sums and the products and quotients, for which it takes the
// lowest 8 bits as zero since those bits are never looked at.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numeric/real40.h"

// The steps of each operation are always inlined into it, and the operations
// into their callers, whatever the optimisation level: no caller's speed
// depends on the optimiser's inlining choices, and a result stays in
// registers. (Out of line, the operations cost a call each and made -O2
// much slower than -O3; inlined everywhere, the program's code is about
// half as large again.)
#if defined(__GNUC__)
#define FINCALC_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define FINCALC_ALWAYS_INLINE
#endif

namespace fincalc {
namespace real40_detail {

inline constexpr std::uint32_t kLeadingBit = 0x80000000u;
inline constexpr std::uint32_t kSignBit = 0x8000u;  // in the first four bytes
inline constexpr int kMaxExponent = 255;
// Addition gives up aligning the smaller operand beyond this many places.
inline constexpr int kAlignLimit = 24;
// Products and quotients round as if the lowest 8 bits of their 64-bit form
// were zero; in the form round_and_pack() takes that is 7 bits and one below.
inline constexpr int kIgnoredProductBits = 7;

// The first four bytes of a value as one number, word 0 in the low half.
FINCALC_ALWAYS_INLINE inline std::uint32_t low_bytes(const Real40& x) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t low;
        std::memcpy(&low, x.bytes.data(), sizeof low);
        return low;
    } else {
        return static_cast<std::uint32_t>(x.bytes[0]) | static_cast<std::uint32_t>(x.bytes[1]) << 8 |
               static_cast<std::uint32_t>(x.bytes[2]) << 16 | static_cast<std::uint32_t>(x.bytes[3]) << 24;
    }
}

// A result as it is stored, in one 64-bit word so that it travels in a
// register wherever an operation is not inlined: bits 31..0 are the first
// four bytes (word 0 in the low half), bits 39..32 the exponent byte and
// bits 47..40 the status that multiply and divide report. Every path of an
// operation yields one, and the operation stores it once.
using Packed = std::uint64_t;

// Takes: exponent at most 255.
constexpr Packed make_packed(std::uint32_t low, std::uint32_t exponent, Status status = Status::ok) {
    return low | static_cast<std::uint64_t>(exponent) << 32 |
           static_cast<std::uint64_t>(status) << 40;
}

constexpr Status status_of(Packed packed) { return static_cast<Status>(packed >> 40); }

FINCALC_ALWAYS_INLINE inline void store(Real40& result, Packed packed) {
    const std::uint32_t low = static_cast<std::uint32_t>(packed);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(result.bytes.data(), &low, sizeof low);
    } else {
        result.bytes[0] = static_cast<std::uint8_t>(low);
        result.bytes[1] = static_cast<std::uint8_t>(low >> 8);
        result.bytes[2] = static_cast<std::uint8_t>(low >> 16);
        result.bytes[3] = static_cast<std::uint8_t>(low >> 24);
    }
    result.bytes[4] = static_cast<std::uint8_t>(packed >> 32);
}

// Signs are passed as a 32-bit word whose bit 31 is the sign (the place it
// has in the rotated form); its other bits are not looked at.
constexpr std::uint32_t sign_bytes(std::uint32_t sign) { return (sign >> 16) & kSignBit; }

// A zero carrying the given sign bit.
constexpr Packed packed_zero(std::uint32_t sign, Status status = Status::ok) {
    return make_packed(sign_bytes(sign), 0, status);
}

// The largest magnitude with the given sign.
constexpr Packed packed_largest(std::uint32_t sign, Status status) {
    return make_packed(0xFFFF7FFFu | sign_bytes(sign), 0xFF, status);
}

// Rounds sig to its top 32 significant bits and packs the value.
// Takes: the sign (bit 31); sig with its leading mantissa bit in bit 62, so
// that the mantissa is bits 62..31 and nothing carries out of 64 bits;
// exponent >= 1; and the number of low bits of sig that the rounding does
// not look at (0 for sums; 7 for products and quotients, which round as if
// the lowest 8 bits of their 64-bit form were zero: bits 6..0 here and the
// bit below them).
// Rounding: up when the bits below the mantissa are above one half, or
// exactly one half and the mantissa odd. A carry out of the top makes the
// mantissa 0.1000... and raises the exponent. Beyond 255 the result is the
// largest magnitude with the sign, status overflow.
template <int kIgnoredBits>
FINCALC_ALWAYS_INLINE constexpr Packed round_and_pack(std::uint32_t sign, int exponent, std::uint64_t sig) {
    // The 31 bits below the mantissa, their lowest kIgnoredBits taken as
    // zero, plus 2^30 - 2^k, plus 2^k for an odd mantissa, reach 2^31 exactly
    // when they are above one half, or one half and the mantissa odd.
    constexpr std::uint64_t kUnit = std::uint64_t{1} << kIgnoredBits;
    constexpr std::uint64_t kIncrement = 0x40000000u - kUnit;
    constexpr std::uint64_t kCarried = std::uint64_t{1} << 63;
    const std::uint64_t odd = (sig >> (31 - kIgnoredBits)) & kUnit;
    const std::uint64_t rounded = sig + kIncrement + odd;
    if (rounded >= kCarried) [[unlikely]] {
        // A carry out of the top: the mantissa bits are all zero.
        if (exponent >= kMaxExponent) {
            return packed_largest(sign, Status::overflow);
        }
        return make_packed(sign_bytes(sign), static_cast<std::uint32_t>(exponent + 1));
    }
    if (exponent > kMaxExponent) [[unlikely]] {
        return packed_largest(sign, Status::overflow);
    }
    // The leading bit (bit 31 of the mantissa kept) gives its place to the sign.
    const std::uint32_t mantissa = static_cast<std::uint32_t>(rounded >> 31);
    return make_packed(std::rotr(mantissa & (sign | ~kLeadingBit), 16), static_cast<std::uint32_t>(exponent));
}

// |big| + |small| for operands of the same sign, given by their first four
// bytes rotated (sign in bit 31), the larger exponent and the difference d
// of the exponents (the sum is the same whichever operand is shifted).
FINCALC_ALWAYS_INLINE constexpr Packed add_magnitudes(std::uint32_t big, std::uint32_t small, int big_exponent, int d) {
    // The larger mantissa from bit 62 down, the smaller one d places below
    // it: d <= 24 keeps every bit of it, and the sum fits in 64 bits. Beyond
    // 24 places the smaller operand is dropped, and the larger one then comes
    // back through the rounding unchanged.
    const std::uint64_t aligned =
        d > kAlignLimit ? 0 : static_cast<std::uint64_t>(small | kLeadingBit) << (31 - d);
    const std::uint64_t sum = (static_cast<std::uint64_t>(big | kLeadingBit) << 31) + aligned;
    // The sum lies in [2^62, 2^64): bit 63 is a carry out of the top. Its
    // bit 0 is zero (the smaller mantissa reaches down to bit 7 at most), so
    // nothing is lost by moving it right.
    const int carry = static_cast<int>(sum >> 63);
    return round_and_pack<0>(big, big_exponent + carry, sum >> carry);
}

// |big| - |small| for operands of unlike signs, in the terms of
// add_magnitudes(), where big has the strictly larger magnitude; the result
// takes its sign.
FINCALC_ALWAYS_INLINE constexpr Packed subtract_magnitudes(std::uint32_t big, std::uint32_t small, int big_exponent, int d) {
    // Aligned as in add_magnitudes(); the difference is positive.
    const std::uint64_t aligned =
        d > kAlignLimit ? 0 : static_cast<std::uint64_t>(small | kLeadingBit) << (31 - d);
    const std::uint64_t difference = (static_cast<std::uint64_t>(big | kLeadingBit) << 31) - aligned;
    // The difference lies below 2^63: moved left until its top bit is in
    // bit 62, the exponent is lowered by one per place.
    const int places = std::countl_zero(difference) - 1;
    const int exponent = big_exponent - places;
    if (exponent <= 0) [[unlikely]] {
        return packed_zero(0);  // the difference passed below the smallest value
    }
    return round_and_pack<0>(big, exponent, difference << places);
}

// first + second, where low2 already carries the sign second is added with.
// Exponents are the exponent bytes (0 = zero).
FINCALC_ALWAYS_INLINE constexpr Packed add_signed(std::uint32_t low1, int e1, std::uint32_t low2, int e2) {
    if (e1 == 0) [[unlikely]] {
        return make_packed(low2, static_cast<std::uint32_t>(e2));
    }
    if (e2 == 0) [[unlikely]] {
        return make_packed(low1, static_cast<std::uint32_t>(e1));
    }
    const std::uint32_t r1 = std::rotl(low1, 16);  // sign in bit 31
    const std::uint32_t r2 = std::rotl(low2, 16);
    if (((r1 ^ r2) & kLeadingBit) == 0) {
        return e1 >= e2 ? add_magnitudes(r1, r2, e1, e1 - e2) : add_magnitudes(r2, r1, e2, e2 - e1);
    }
    // Magnitude order: exponent, then mantissa.
    const std::uint64_t size1 = static_cast<std::uint64_t>(e1) << 32 | (r1 | kLeadingBit);
    const std::uint64_t size2 = static_cast<std::uint64_t>(e2) << 32 | (r2 | kLeadingBit);
    if (size1 == size2) [[unlikely]] {
        return packed_zero(r2);  // x - x: a zero carrying the sign of the second operand
    }
    return size1 > size2 ? subtract_magnitudes(r1, r2, e1, e1 - e2)
                         : subtract_magnitudes(r2, r1, e2, e2 - e1);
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

// recip(H) <= 2^46 / H for 2^15 <= H < 2^16, and 2^46 - H * recip(H) <= 2^28,
// that is recip(H) lies within 2^-18 of 2^46 / H (checked for every H in
// real40.cpp). At most 2^31, so products with 32-bit numbers fit 64 bits.
FINCALC_ALWAYS_INLINE constexpr std::uint64_t reciprocal(std::uint32_t h) {
    const ReciprocalLine& line = kReciprocalLines[(h >> 7) & 0xFF];
    return line.base - static_cast<std::uint64_t>(line.slope) * (h & 0x7F);
}

// The exact 64-bit product q * c of the division, without a divide
// instruction, where
//   q = floor(a * 2^15 / h), below 2^32, is floor(Q / 2) for
//       Q = floor(a * 2^16 / h), and
//   c = 2^32 - ceil(l * 2^16 / h), which is 2^32 - ceil(floor(l * 2^32 / h) / 2^16)
//       since both ceilings agree (c = 2^32 for l = 0).
// Takes: a, the dividend's mantissa (top bit set), and h and l, the top and
// bottom 16 bits of the divisor's mantissa (h >= 2^15).
FINCALC_ALWAYS_INLINE constexpr std::uint64_t quotient_product(std::uint32_t a, std::uint32_t h, std::uint32_t l) {
    // r = (1 - eps) * 2^46 / h with 0 <= eps = e / 2^46 <= 2^-18, so a * r
    // is the quotient times (1 - eps) * 2^31. One correction step multiplies
    // it by (1 + eps), truncating less than 2^-20 of a unit. z / 2^31 then
    // falls short of the quotient by q * eps^2 and that, less than 1/8 in
    // all, and never exceeds it: q1 is q or q - 1.
    const std::uint64_t r = reciprocal(h);
    const std::uint64_t e = kReciprocalScale - h * r;
    const std::uint64_t y = a * r;  // below 2^63
    const std::uint64_t z = y + (((y >> 28) * e) >> 18);
    const std::uint64_t q1 = z >> 31;

    // The same step gives v / 2^30 at most 2^-18 below x = l * 2^16 / h, as
    // x is below 2^17, and never above it. A fraction of x is at least 1/h,
    // more than 2^-16, so the ceiling of v / 2^30 is the ceiling of x.
    const std::uint64_t u = l * r;  // below 2^47
    const std::uint64_t v = u + (((u >> 18) * e) >> 28);
    const std::uint64_t c = (std::uint64_t{1} << 32) - ((v + 0x3FFFFFFFu) >> 30);

    // q = q1 + 1 when what q1 leaves of a * 2^15 (in [0, 2h)) is h or more.
    const std::uint64_t left = (static_cast<std::uint64_t>(a) << 15) - q1 * h;
    return (q1 + (left >= h ? 1 : 0)) * c;
}

// first * second from their first four bytes and exponent bytes. A zero
// operand gives five zero bytes; an underflow a zero with the product's sign.
FINCALC_ALWAYS_INLINE constexpr Packed multiply_packed(std::uint32_t low1, int e1, std::uint32_t low2, int e2) {
    if (e1 == 0 || e2 == 0) [[unlikely]] {
        return packed_zero(0);
    }
    const std::uint32_t r1 = std::rotl(low1, 16);  // sign in bit 31
    const std::uint32_t r2 = std::rotl(low2, 16);
    const std::uint32_t sign = r1 ^ r2;
    const std::uint64_t product = static_cast<std::uint64_t>(r1 | kLeadingBit) * (r2 | kLeadingBit);
    // The product of two mantissas of [0.5, 1) lies in [0.25, 1): its top
    // bit is bit 63 or bit 62. Moving it right drops a bit the rounding does
    // not look at.
    const int top = static_cast<int>(product >> 63);
    const int exponent = e1 + e2 - 129 + top;
    if (exponent < 1) [[unlikely]] {
        return packed_zero(sign, Status::underflow);
    }
    // An exponent above 255 here stays above it through the rounding.
    return round_and_pack<kIgnoredProductBits>(sign, exponent, product >> top);
}

// The division's last steps, from the quotient product p = q * c of its
// mantissas: the sign (bit 31), the exponent e(dividend) - e(divisor) + 129
// and p's normalisation and rounding. An exponent beyond 255 gives the
// largest magnitude with the sign, one below 0 (or below 1 after the
// normalisation) a positive zero; both report their status.
FINCALC_ALWAYS_INLINE constexpr Packed quotient_packed(std::uint32_t sign, int exponent, std::uint64_t p) {
    if (exponent > kMaxExponent) [[unlikely]] {
        return packed_largest(sign, Status::overflow);
    }
    if (exponent < 0) [[unlikely]] {
        return packed_zero(0, Status::underflow);
    }
    // q lies in [2^30, 2^32) and c in (2^31, 2^32], so p lies in (2^61, 2^64):
    // 0, 1 or 2 places move its top bit to bit 63, lowering the exponent by
    // one each. Its bit 0 is one the rounding does not look at.
    const int places =
        static_cast<int>(p < std::uint64_t{1} << 63) + static_cast<int>(p < std::uint64_t{1} << 62);
    exponent -= places;
    if (exponent < 1) [[unlikely]] {
        return packed_zero(0, Status::underflow);
    }
    return round_and_pack<kIgnoredProductBits>(sign, exponent, (p >> 1) << places);
}

// dividend / divisor from their first four bytes and exponent bytes.
// The quotient comes from the top 16 bits H of the divisor's mantissa and a
// first-order correction for its low 16 bits L: q = A*2^16/H / 2 times
// c = 2^32 - ceil(L*2^32/H / 2^16), which stands for 1 - L/(H*2^16). It is
// not always the correctly rounded quotient: it never lies above it, and
// may lie a few units of the last place below it. A zero dividend gives
// five zero bytes, a zero divisor the positive largest magnitude; an
// underflow gives a positive zero.
FINCALC_ALWAYS_INLINE constexpr Packed divide_packed(std::uint32_t low1, int e1, std::uint32_t low2, int e2) {
    if (e1 == 0) [[unlikely]] {
        return packed_zero(0);
    }
    if (e2 == 0) [[unlikely]] {
        return packed_largest(0, Status::overflow);
    }
    // With the leading bit in the sign's place, word 0 is the top half of
    // the divisor's mantissa and word 1 its bottom half.
    const std::uint32_t h = (low2 & 0xFFFFu) | kSignBit;
    const std::uint32_t l = low2 >> 16;
    const std::uint64_t p = quotient_product(std::rotl(low1, 16) | kLeadingBit, h, l);
    return quotient_packed((low1 ^ low2) << 16, e1 - e2 + 129, p);
}

// A divisor made ready for many divisions by it: the division's correction
// factor c, and a multiplier that gives q = floor(A * 2^15 / H) for every
// dividend mantissa A with one product.
struct PreparedDivisor {
    std::uint64_t magic;   // ceil(2^63 / H)
    std::uint64_t factor;  // c, in (2^31, 2^32]
    std::uint32_t low;     // the divisor's first four bytes (its sign)
    int exponent;          // its exponent byte, not 0
};

// Takes a divisor that is not zero.
constexpr PreparedDivisor prepare_divisor(const Real40& divisor) {
    const std::uint32_t low = static_cast<std::uint32_t>(divisor.word0()) |
                              static_cast<std::uint32_t>(divisor.word1()) << 16;
    const std::uint64_t h = (low & 0xFFFFu) | kSignBit;
    const std::uint64_t l = low >> 16;
    // t = floor(L * 2^32 / H); c = 2^32 - ceil(t / 2^16).
    const std::uint64_t t = (l << 32) / h;
    const std::uint64_t factor = (std::uint64_t{1} << 32) - ((t + 0xFFFF) >> 16);
    const std::uint64_t magic = ((std::uint64_t{1} << 63) + h - 1) / h;
    return {magic, factor, low, divisor.exponent()};
}

// dividend / divisor as divide_packed() gives it, for a prepared divisor.
// The multiplier exceeds 2^63 / H by less than 1, so n * magic / 2^63
// exceeds n / H by less than n / 2^63, below 2^-16 for n = A * 2^15 < 2^47:
// less than 1 / H, the least distance from a fraction n / H up to the next
// whole number. Its floor is therefore floor(n / H) = q.
FINCALC_ALWAYS_INLINE constexpr Packed divide_prepared(std::uint32_t low1, int e1, const PreparedDivisor& divisor) {
    if (e1 == 0) [[unlikely]] {
        return packed_zero(0);
    }
    __extension__ typedef unsigned __int128 Wide;
    const std::uint64_t a = std::rotl(low1, 16) | kLeadingBit;
    const std::uint64_t q = static_cast<std::uint64_t>((static_cast<Wide>(a << 15) * divisor.magic) >> 63);
    return quotient_packed((low1 ^ divisor.low) << 16, e1 - divisor.exponent + 129, q * divisor.factor);
}

// A value as a packed word with status ok, and the parts of a packed word,
// for loops that keep their working values in registers.
FINCALC_ALWAYS_INLINE inline Packed packed_of(const Real40& x) { return make_packed(low_bytes(x), x.exponent()); }
constexpr std::uint32_t low_of(Packed packed) { return static_cast<std::uint32_t>(packed); }
constexpr int exponent_of(Packed packed) { return static_cast<std::uint8_t>(packed >> 32); }

// A packed result as a value, where store() cannot be used (constant
// expressions).
constexpr Real40 unpacked(Packed packed) {
    return Real40::from_bytes(static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                              static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24),
                              static_cast<std::uint8_t>(packed >> 32));
}

}  // namespace real40_detail

// dividend / divisor for a divisor made ready by prepare_divisor(): the
// same result and status as divide().
FINCALC_ALWAYS_INLINE inline Status divide(const Real40& dividend, const real40_detail::PreparedDivisor& divisor, Real40& result) {
    FINCALC_COUNT_OPERATION();
    using namespace real40_detail;
    const Packed packed = divide_prepared(low_bytes(dividend), dividend.exponent(), divisor);
    store(result, packed);
    return status_of(packed);
}

FINCALC_ALWAYS_INLINE inline void add(const Real40& first, const Real40& second, Real40& result) {
    FINCALC_COUNT_OPERATION();
    using namespace real40_detail;
    store(result, add_signed(low_bytes(first), first.exponent(), low_bytes(second), second.exponent()));
}

FINCALC_ALWAYS_INLINE inline void subtract(const Real40& first, const Real40& second, Real40& result) {
    FINCALC_COUNT_OPERATION();
    using namespace real40_detail;
    const std::uint32_t flipped = low_bytes(second) ^ kSignBit;
    store(result, add_signed(low_bytes(first), first.exponent(), flipped, second.exponent()));
}

FINCALC_ALWAYS_INLINE inline Status multiply(const Real40& first, const Real40& second, Real40& result) {
    FINCALC_COUNT_OPERATION();
    using namespace real40_detail;
    const Packed packed =
        multiply_packed(low_bytes(first), first.exponent(), low_bytes(second), second.exponent());
    store(result, packed);
    return status_of(packed);
}

FINCALC_ALWAYS_INLINE inline Status divide(const Real40& dividend, const Real40& divisor, Real40& result) {
    FINCALC_COUNT_OPERATION();
    using namespace real40_detail;
    const Packed packed =
        divide_packed(low_bytes(dividend), dividend.exponent(), low_bytes(divisor), divisor.exponent());
    store(result, packed);
    return status_of(packed);
}

}  // namespace fincalc
