#pragma once
// Exact rational numbers for the tests' models of schedules, rate
// conversions and cash flows: a numerator and a positive denominator of the
// exact model's big integers, never reduced (the models are short enough),
// with the exact value of a Real40 and the roundings the answers are
// checked against. No project arithmetic enters them.
#include <optional>
#include <string>

#include "numeric/exact_reference.h"

namespace fincalc::test {

struct Rational {
    exact::Big num{0}, den{1};

    Rational() = default;
    Rational(std::int64_t n, std::int64_t d = 1) : num(d < 0 ? -n : n), den(d < 0 ? -d : d) {}  // NOLINT
    Rational(exact::Big n, exact::Big d) : num(std::move(n)), den(std::move(d)) {
        if (den.negative) {
            den.negative = false;
            num = -num;
        }
        // The powers of two both share go (cheap, and enough to keep sums of
        // Real40 values small); other common factors stay.
        int shared = 0;
        while (shared < num.bits() && !num.bit(shared) && !den.bit(shared)) ++shared;
        if (num.is_zero()) {
            den = exact::Big(1);
        } else if (shared > 0) {
            num = exact::shifted_right(num, shared);
            den = exact::shifted_right(den, shared);
        }
    }
};

inline Rational operator+(const Rational& a, const Rational& b) {
    if (exact::compare_magnitudes(a.den, b.den) == 0) return {a.num + b.num, a.den};
    // Denominators that are powers of two: the larger one is common.
    if (a.den.bits() > 0 && b.den.bits() > 0) {
        const bool a_two = exact::compare_magnitudes(a.den, exact::shifted_left(exact::Big(1), a.den.bits() - 1)) == 0;
        const bool b_two = exact::compare_magnitudes(b.den, exact::shifted_left(exact::Big(1), b.den.bits() - 1)) == 0;
        if (a_two && b_two) {
            const int shift = a.den.bits() - b.den.bits();
            if (shift >= 0) return {a.num + exact::shifted_left(b.num, shift), a.den};
            return {exact::shifted_left(a.num, -shift) + b.num, b.den};
        }
    }
    return {a.num * b.den + b.num * a.den, a.den * b.den};
}
inline Rational operator-(const Rational& a) { return {-a.num, a.den}; }
inline Rational operator-(const Rational& a, const Rational& b) { return a + (-b); }
inline Rational operator*(const Rational& a, const Rational& b) { return {a.num * b.num, a.den * b.den}; }
inline Rational operator/(const Rational& a, const Rational& b) { return {a.num * b.den, a.den * b.num}; }

// -1, 0 or 1 as a is below, equal to or above b.
inline int compare(const Rational& a, const Rational& b) {
    const exact::Big d = a.num * b.den - b.num * a.den;
    return d.is_zero() ? 0 : d.negative ? -1 : 1;
}
inline bool operator<(const Rational& a, const Rational& b) { return compare(a, b) < 0; }
inline bool operator<=(const Rational& a, const Rational& b) { return compare(a, b) <= 0; }
inline bool operator==(const Rational& a, const Rational& b) { return compare(a, b) == 0; }

inline Rational power(Rational base, int n) {
    Rational r(1);
    if (n < 0) {
        base = Rational(1) / base;
        n = -n;
    }
    for (int k = 0; k < n; ++k) r = r * base;
    return r;
}

// A Real40's exact value.
inline Rational exact_value(const Real40& x) {
    if (x.is_zero()) return {};
    const int e = x.exponent() - 160;  // x = M * 2^e
    exact::Big m(static_cast<std::int64_t>(x.mantissa()));
    if (x.is_negative()) m = -m;
    if (e >= 0) return {exact::shifted_left(m, e), exact::Big(1)};
    return {m, exact::shifted_left(exact::Big(1), -e)};
}

// Whole cents, to the nearest, an exact half away from zero.
inline std::int64_t cents(const Rational& x) {
    exact::Big twice = x.num * exact::Big(200);
    const bool negative = twice.negative;
    twice.negative = false;
    // floor((200 |x| + 1) / 2) as a whole number of cents.
    const exact::Big q = exact::divide(twice + x.den, x.den * exact::Big(2));
    std::int64_t c = 0;
    for (std::size_t i = q.limbs.size(); i-- > 0;) c = c << 32 | q.limbs[i];
    return negative ? -c : c;
}

// The Real40 nearest x (ties to even).
inline std::optional<Real40> nearest_real40(const Rational& x) {
    exact::Big scaled = exact::shifted_left(x.num, exact::kPoint);
    exact::Big rest;
    exact::Big q = exact::divide(scaled, x.den, &rest);
    // Exact when nothing is left over; otherwise the model's margin decides.
    return exact::round_to_real40(q, rest.is_zero());
}

// Cents as the schedules show them: "12,934.18".
inline std::string cents_text(std::int64_t c) {
    const bool negative = c < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    std::string whole = std::to_string(u / 100);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    const std::uint64_t fraction = u % 100;
    return (negative ? "-" : "") + whole + "." + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

}  // namespace fincalc::test
