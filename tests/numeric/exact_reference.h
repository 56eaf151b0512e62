#pragma once
// An independent model of the correctly rounded functions for the tests:
// plain big integers (vectors of 32-bit limbs) as fixed-point numbers of 320
// fraction bits, each function by its textbook series with its own argument
// reduction (halving and squaring for e^x, ln 2 summed as sum 1/(k 2^k),
// pi by Machin's formula, the arctangent by halving its angle), and a
// rounding to the nearest Real40 that says when it cannot decide. It is slow,
// and shares no code, table or shortcut with src/numeric.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "numeric/real40.h"

namespace fincalc::exact {

// A signed integer of any size.
struct Big {
    std::vector<std::uint32_t> limbs;  // magnitude, least significant first, no leading zeros
    bool negative = false;

    Big() = default;
    Big(std::int64_t v) {  // NOLINT: numbers read as Bigs
        negative = v < 0;
        std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        while (u != 0) {
            limbs.push_back(static_cast<std::uint32_t>(u));
            u >>= 32;
        }
    }
    bool is_zero() const { return limbs.empty(); }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
        if (limbs.empty()) negative = false;
    }
    int bits() const {
        if (limbs.empty()) return 0;
        int b = 32 * static_cast<int>(limbs.size() - 1);
        for (std::uint32_t top = limbs.back(); top != 0; top >>= 1) ++b;
        return b;
    }
    bool bit(int i) const {
        const std::size_t limb = static_cast<std::size_t>(i / 32);
        return limb < limbs.size() && ((limbs[limb] >> (i % 32)) & 1u) != 0;
    }
};

inline int compare_magnitudes(const Big& a, const Big& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

inline Big add_magnitudes(const Big& a, const Big& b) {
    Big r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs.size(), b.limbs.size()); ++i) {
        const std::uint64_t s = carry + (i < a.limbs.size() ? a.limbs[i] : 0) + (i < b.limbs.size() ? b.limbs[i] : 0);
        r.limbs.push_back(static_cast<std::uint32_t>(s));
        carry = s >> 32;
    }
    if (carry != 0) r.limbs.push_back(static_cast<std::uint32_t>(carry));
    r.trim();
    return r;
}

// |a| - |b| for |a| >= |b|.
inline Big subtract_magnitudes(const Big& a, const Big& b) {
    Big r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::int64_t d = static_cast<std::int64_t>(a.limbs[i]) - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
        borrow = d < 0 ? 1 : 0;
        if (d < 0) d += std::int64_t{1} << 32;
        r.limbs.push_back(static_cast<std::uint32_t>(d));
    }
    r.trim();
    return r;
}

inline Big operator-(Big a) {
    if (!a.is_zero()) a.negative = !a.negative;
    return a;
}

inline Big operator+(const Big& a, const Big& b) {
    if (a.negative == b.negative) {
        Big r = add_magnitudes(a, b);
        r.negative = a.negative && !r.is_zero();
        return r;
    }
    const int c = compare_magnitudes(a, b);
    if (c == 0) return Big{};
    Big r = c > 0 ? subtract_magnitudes(a, b) : subtract_magnitudes(b, a);
    r.negative = (c > 0 ? a.negative : b.negative) && !r.is_zero();
    return r;
}

inline Big operator-(const Big& a, const Big& b) { return a + (-b); }

inline Big operator*(const Big& a, const Big& b) {
    Big r;
    if (a.is_zero() || b.is_zero()) return r;
    r.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs.size(); ++j) {
            const std::uint64_t t = std::uint64_t{a.limbs[i]} * b.limbs[j] + r.limbs[i + j] + carry;
            r.limbs[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    r.negative = a.negative != b.negative;
    r.trim();
    return r;
}

inline Big shifted_left(const Big& a, int n) {
    if (a.is_zero()) return a;
    Big r;
    r.negative = a.negative;
    r.limbs.assign(static_cast<std::size_t>(n / 32), 0);
    std::uint32_t carry = 0;
    const int s = n % 32;
    for (std::uint32_t limb : a.limbs) {
        r.limbs.push_back(s == 0 ? limb : (limb << s) | carry);
        carry = s == 0 ? 0 : limb >> (32 - s);
    }
    if (carry != 0) r.limbs.push_back(carry);
    r.trim();
    return r;
}

// The magnitude shifted right (toward zero), the sign kept.
inline Big shifted_right(const Big& a, int n) {
    Big r;
    r.negative = a.negative;
    const std::size_t skip = static_cast<std::size_t>(n / 32);
    const int s = n % 32;
    for (std::size_t i = skip; i < a.limbs.size(); ++i) {
        std::uint64_t v = a.limbs[i] >> s;
        if (s != 0 && i + 1 < a.limbs.size()) v |= std::uint64_t{a.limbs[i + 1]} << (32 - s);
        r.limbs.push_back(static_cast<std::uint32_t>(v));
    }
    r.trim();
    return r;
}

// Quotient toward zero and remainder of the magnitudes, bit by bit.
inline Big divide(const Big& a, const Big& b, Big* remainder = nullptr) {
    Big q, r;
    for (int i = a.bits() - 1; i >= 0; --i) {
        r = shifted_left(r, 1);
        if (a.bit(i)) r = r + Big(1);
        if (compare_magnitudes(r, b) >= 0) {
            r = subtract_magnitudes(r, b);
            q = q + shifted_left(Big(1), i);
        }
    }
    q.negative = (a.negative != b.negative) && !q.is_zero();
    if (remainder != nullptr) *remainder = r;
    return q;
}

inline Big isqrt(const Big& n) {  // floor of the square root of n >= 0, by Newton's steps from above
    if (n.is_zero()) return n;
    // The first estimate from the top 62 bits, just above the root.
    const int s = std::max(0, (n.bits() - 61) / 2 * 2);
    const Big top = shifted_right(n, s);
    std::uint64_t t = 0;
    for (std::size_t i = top.limbs.size(); i-- > 0;) t = t << 32 | top.limbs[i];
    std::uint64_t r = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 31; bit != 0; bit >>= 1)
        if ((r + bit) * (r + bit) <= t) r += bit;
    Big x = shifted_left(Big(static_cast<std::int64_t>(r + 1)), s / 2);
    for (;;) {
        const Big y = shifted_right(x + divide(n, x), 1);
        if (compare_magnitudes(y, x) >= 0) return x;
        x = y;
    }
}

// --- Fixed point: value = n / 2^kPoint -----------------------------------

inline constexpr int kPoint = 320;

inline Big one() { return shifted_left(Big(1), kPoint); }
inline Big mul(const Big& a, const Big& b) { return shifted_right(a * b, kPoint); }
inline Big div(const Big& a, const Big& b) { return divide(shifted_left(a, kPoint), b); }
// a / k toward zero, for 0 < k < 2^32, limb by limb.
inline Big div_small(const Big& a, std::int64_t k) {
    Big q = a;
    std::uint64_t rest = 0;
    for (std::size_t i = q.limbs.size(); i-- > 0;) {
        const std::uint64_t cur = rest << 32 | q.limbs[i];
        q.limbs[i] = static_cast<std::uint32_t>(cur / static_cast<std::uint64_t>(k));
        rest = cur % static_cast<std::uint64_t>(k);
    }
    q.trim();
    return q;
}

// A Real40 as a fixed-point number, exactly (every Real40 above 2^-160 is).
inline Big from_real40(const Real40& x) {
    if (x.is_zero()) return Big{};
    const Big m(static_cast<std::int64_t>(x.mantissa()));
    const int e = x.exponent() - 160 + kPoint;  // x = M 2^(e - 160)
    Big r = e >= 0 ? shifted_left(m, e) : shifted_right(m, -e);
    if (x.is_negative()) r = -r;
    return r;
}

inline Big exp_fixed(const Big& x) {
    // e^x = (e^(x / 2^s))^(2^s), the series where x / 2^s is below 2^-8.
    int s = 0;
    while (shifted_right(x, s).bits() > kPoint - 8) ++s;
    const Big y = shifted_right(x, s);
    Big sum = one(), term = one();
    for (int k = 1; !term.is_zero(); ++k) {
        term = div_small(mul(term, y), k);
        sum = sum + term;
    }
    for (int i = 0; i < s; ++i) sum = mul(sum, sum);
    return sum;
}

inline Big ln2_fixed() {  // sum of 1 / (k 2^k)
    Big sum;
    for (int k = 1; k < kPoint + 8; ++k) sum = sum + div_small(shifted_right(one(), k), k);
    return sum;
}

// ln x for x > 0: x = 2^k m with m in [0.7, 1.4), ln m = 2 atanh((m-1)/(m+1)).
inline Big ln_fixed(const Big& x) {
    int k = x.bits() - 1 - kPoint;
    Big m = k >= 0 ? shifted_right(x, k) : shifted_left(x, -k);  // [1, 2)
    if (compare_magnitudes(m, div_small(one() * Big(14), 10)) > 0) {  // above 1.4
        m = shifted_right(m, 1);
        ++k;
    }
    const Big u = div(m - one(), m + one());
    const Big u2 = mul(u, u);
    Big sum, power = u;
    for (int j = 1; !power.is_zero(); j += 2) {
        sum = sum + div_small(power, j);
        power = mul(power, u2);
    }
    return shifted_left(sum, 1) + ln2_fixed() * Big(k);
}

inline Big atan_series(const Big& x) {  // |x| small
    const Big x2 = mul(x, x);
    Big sum, power = x;
    for (int j = 1; !power.is_zero(); j += 2) {
        sum = (j / 2) % 2 == 0 ? sum + div_small(power, j) : sum - div_small(power, j);
        power = mul(power, x2);
    }
    return sum;
}

inline Big pi_fixed() {  // 16 atan(1/5) - 4 atan(1/239)
    return atan_series(div_small(one(), 5)) * Big(16) - atan_series(div_small(one(), 239)) * Big(4);
}

// atan x for |x| <= 1: the angle halved twice, then the series.
inline Big atan_fixed(const Big& x) {
    Big y = x;
    for (int i = 0; i < 2; ++i) {
        const Big root = isqrt(shifted_left(one() + mul(y, y), kPoint));  // sqrt(1 + y^2), fixed point
        y = div(y, one() + root);
    }
    return shifted_left(atan_series(y), 2);
}

// sin (cosine false) or cos of t radians, by the series.
inline Big sin_cos_fixed(const Big& t, bool cosine) {
    const Big t2 = mul(t, t);
    Big sum, term = cosine ? one() : t;
    for (int k = cosine ? 0 : 1; !term.is_zero(); k += 2) {
        sum = sum + term;
        term = -div_small(mul(term, t2), static_cast<std::int64_t>(k + 1) * (k + 2));
    }
    return sum;
}

// --- Rounding -----------------------------------------------------------

// The Real40 nearest to v / 2^kPoint, where v is within 2^-(kPoint - 40)
// of the exact value, or within 2^-250 of it relatively; nothing when the
// exact value may lie on the other side of a half-way point. exact: v is
// the exact value (a half-way point then rounds to the even mantissa).
inline std::optional<Real40> round_to_real40(const Big& v, bool exact = false) {
    if (v.is_zero()) return k::zero;
    const int bits = v.bits();
    const int e = bits - kPoint;  // |v| = 0.1... 2^e
    const int drop = bits - 32;
    if (drop <= 1) return std::nullopt;  // below 2^-288: not met here
    const Big kept_big = shifted_right(v, drop);
    std::uint64_t kept = kept_big.limbs.empty() ? 0 : kept_big.limbs[0];
    Big absolute = v;
    absolute.negative = false;
    const Big rest = absolute - shifted_left(shifted_right(absolute, drop), drop);
    const Big half = shifted_left(Big(1), drop - 1);
    const Big distance = rest - half;
    const int margin_bits = std::max(40, bits - 250 + 1);  // in units of 2^-kPoint
    if (!exact && (distance.is_zero() || distance.bits() <= margin_bits)) return std::nullopt;
    const bool up = !distance.negative && (!distance.is_zero() || (kept & 1u) != 0);
    int eb = e + 128;
    if (up) ++kept;
    if (kept == (std::uint64_t{1} << 32)) {
        kept >>= 1;
        ++eb;
    }
    Real40 r;
    if (eb > 255) {
        r = k::largest;
    } else if (eb <= 0) {
        return std::nullopt;  // the tests stay above the smallest magnitude
    } else {
        r.set_word0(static_cast<std::uint16_t>((kept >> 16) & 0x7FFF));
        r.set_word1(static_cast<std::uint16_t>(kept));
        r.set_exponent(static_cast<std::uint8_t>(eb));
    }
    if (v.negative) negate(r);
    return r;
}

}  // namespace fincalc::exact
