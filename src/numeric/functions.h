#pragma once
// Elementary and power functions built from the Real40 operations.
#include <bit>
#include <cstdint>

#include "numeric/real40.h"

namespace fincalc {

// Constants of the functions, as their bytes.
namespace k {
inline constexpr Real40 pi = Real40::from_bytes(0x0F, 0x49, 0xD4, 0xDA, 0x82);
inline constexpr Real40 one_eighty = Real40::from_bytes(0x00, 0x34, 0x00, 0x00, 0x88);
inline constexpr Real40 ln2_above = Real40::from_bytes(0x72, 0x31, 0xF9, 0x23, 0x80);
inline constexpr Real40 ln2 = Real40::from_bytes(0x72, 0x31, 0xF8, 0x17, 0x80);
// e^-16 as the exponential gives it: the lowest argument the logarithm's
// search below 1 reaches.
inline constexpr Real40 e_pow_minus_16 = Real40::from_bytes(0xAA, 0x71, 0x98, 0xDE, 0x69);
inline constexpr Real40 minus_sixteen = Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x85);
inline constexpr Real40 two_pow_minus_17 = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x70);
inline constexpr Real40 two_pow_minus_33 = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x60);
}  // namespace k

// A whole number n >= 1 as a Real40, exactly: the bytes that adding ones
// from 1 gives. Zero gives zero (the shift below would be out of range).
constexpr Real40 small_whole(int n) {
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    if (u == 0) return Real40{};
    const int width = static_cast<int>(std::bit_width(u));
    const std::uint32_t mantissa = u << (32 - width);
    return Real40::from_bytes(static_cast<std::uint8_t>(mantissa >> 16),
                              static_cast<std::uint8_t>((mantissa >> 24) & 0x7F),
                              static_cast<std::uint8_t>(mantissa), static_cast<std::uint8_t>(mantissa >> 8),
                              static_cast<std::uint8_t>(128 + width));
}

// Newton from x / 2, 32 rounds, carried on only where they leave the
// estimate far from the root. A negative x gives zero.
Real40 square_root(const Real40& x);
// Taylor series; where 34! or |x|^k overflows first, carried on term by term.
Real40 exponential(const Real40& x);
// Bisection on the exponential; ln 1 = 0, and arguments below e^-16 scaled
// by a power of two first. Zero or negative x: Status::underflow and result
// left unchanged.
Status natural_log(const Real40& x, Real40& result);
// Arguments above 180 are reduced as exact repeated subtraction of 180 would
// reduce them, in bounded time for every argument.
Real40 sine(const Real40& degrees);
Real40 cosine(const Real40& degrees);
Real40 arctangent(const Real40& x);    // result in degrees
// a := a^b, then b := 0. The caller marks b not valid.
void power(Real40& a, Real40& b);

// Powers of one base to many exponents: raise(b) gives what power(a, b)
// leaves in a, bit for bit. The logarithm that exponents other than small
// whole numbers go through is the same for every exponent; it is taken at
// the first such exponent and kept.
class PowersOf {
public:
    explicit PowersOf(const Real40& base) : base_(base) {}
    const Real40& base() const { return base_; }
    Real40 raise(const Real40& exponent);
    // ln |base| as raise() takes it (base not zero): an exponent b that is
    // not a whole number below 64 gives e^(b × logarithm()).
    const Real40& logarithm();

private:
    Real40 base_;
    Real40 log_{};  // ln |base|, once have_log_
    bool have_log_ = false;
};
Real40 reciprocal(const Real40& x);    // 1 / x by the Real40 division
// Integer and fraction parts, both with the sign of x. The zero integer part
// of |x| < 1 and the zero fraction part of |x| >= 2^31 are plain zeros; the
// zero fraction part of a smaller whole number keeps x's sign bit.
void split(const Real40& x, Real40& integer_part, Real40& fraction_part);

}  // namespace fincalc
