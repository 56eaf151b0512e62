#pragma once
// Exact rational numbers on the tests' own big integers (exact_reference.h),
// and the Real40 nearest to one: the model of the formulas that precise mode
// rounds once. Shares no code with src/numeric.
#include <optional>

#include "exact_reference.h"
#include "numeric/real40.h"

namespace fincalc::exact {

struct Rational {
    Big num;
    Big den = Big(1);  // positive
};

inline Big power_of_two(int k) { return shifted_left(Big(1), k); }

inline Rational rational(std::int64_t n) { return {Big(n), Big(1)}; }

// A Real40 exactly: (-1)^s M 2^(e - 160).
inline Rational rational(const Real40& x) {
    if (x.is_zero()) return rational(0);
    Big m(static_cast<std::int64_t>(x.mantissa()));
    m.negative = x.is_negative();
    const int e = x.exponent() - 160;
    if (e >= 0) return {shifted_left(m, e), Big(1)};
    return {m, power_of_two(-e)};
}

inline Rational operator+(const Rational& a, const Rational& b) { return {a.num * b.den + b.num * a.den, a.den * b.den}; }
inline Rational operator-(const Rational& a) { return {-a.num, a.den}; }
inline Rational operator-(const Rational& a, const Rational& b) { return a + (-b); }
inline Rational operator*(const Rational& a, const Rational& b) { return {a.num * b.num, a.den * b.den}; }
// b must not be zero.
inline Rational operator/(const Rational& a, const Rational& b) {
    Rational r{a.num * b.den, a.num.is_zero() ? Big(1) : b.num * a.den};
    if (r.den.negative) {
        r.den.negative = false;
        r.num = -r.num;
    }
    return r;
}
inline int sign(const Rational& a) { return a.num.is_zero() ? 0 : (a.num.negative ? -1 : 1); }
inline bool is_zero(const Rational& a) { return a.num.is_zero(); }

// Numerator and denominator cut down by a common power of two, so that long
// plans stay quick.
inline Rational reduced(Rational a) {
    int k = 0;
    while (!a.num.is_zero() && !a.num.bit(k) && !a.den.bit(k)) ++k;
    if (k > 0) {
        a.num = shifted_right(a.num, k);
        a.den = shifted_right(a.den, k);
    }
    return a;
}

inline Rational power(const Rational& base, std::int64_t n) {
    Rational r = rational(1), s = base;
    for (std::int64_t e = n < 0 ? -n : n; e != 0; e >>= 1) {
        if (e & 1) r = reduced(r * s);
        if (e > 1) s = reduced(s * s);
    }
    return n < 0 ? rational(1) / r : r;
}

// The Real40 nearest to a, an exact half to the even mantissa; nothing for a
// value outside the normal range (beyond the largest magnitude: the largest).
inline std::optional<Real40> nearest(const Rational& a) {
    if (a.num.is_zero()) return k::zero;
    Big n = a.num;
    n.negative = false;
    // q = floor(n 2^s / den) with 33 or 34 bits
    const int s = 34 - (n.bits() - a.den.bits());
    const Big scaled_n = s >= 0 ? shifted_left(n, s) : n;
    const Big scaled_d = s >= 0 ? a.den : shifted_left(a.den, -s);
    Big rest;
    Big q = divide(scaled_n, scaled_d, &rest);
    int shift = s;  // value = q / 2^shift (plus the rest)
    bool sticky = !rest.is_zero();
    while (q.bits() > 33) {
        sticky = sticky || q.bit(0);
        q = shifted_right(q, 1);
        --shift;
    }
    // q has 33 bits: 32 kept, one rounding bit
    std::uint64_t bits = q.limbs.size() > 1 ? (std::uint64_t{q.limbs[1]} << 32 | q.limbs[0]) : q.limbs[0];
    std::uint64_t kept = bits >> 1;
    const bool half = (bits & 1) != 0;
    if (half && (sticky || (kept & 1) != 0)) ++kept;
    int e = 33 - shift;  // value = kept / 2^32 * 2^e
    if (kept == (std::uint64_t{1} << 32)) {
        kept >>= 1;
        ++e;
    }
    const int eb = e + 128;
    if (eb > 255) return a.num.negative ? k::largest_negative : k::largest;
    if (eb <= 0) return std::nullopt;
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>((kept >> 16) & 0x7FFF));
    r.set_word1(static_cast<std::uint16_t>(kept));
    r.set_exponent(static_cast<std::uint8_t>(eb));
    if (a.num.negative) negate(r);
    return r;
}

}  // namespace fincalc::exact
