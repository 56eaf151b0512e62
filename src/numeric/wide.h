#pragma once
// Wide<N>: a working number of the precise functions, a sign, a binary
// exponent and an N-limb mantissa of 64-bit limbs (least significant limb
// first) whose top bit is set, value = M / 2^(64N) * 2^exponent, or zero (a
// mantissa of zeros). Every operation truncates to the N limbs. A product,
// a quotient and a sum of like signs are then wrong by less than one unit of
// their result's last bit; a difference truncates its smaller operand before
// it subtracts, so it is wrong by less than one unit of its larger operand's
// last bit, which under cancellation is many units of the result's (with two
// limbs, 1 - (1 - 2^-128) gives 2^-127). The functions count those units,
// at the scale of the larger operand for a difference, to know how near
// their result lies.
// Plain integer arithmetic on fixed arrays: the same bits on every machine.
#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "numeric/precise_tables.h"
#include "numeric/real40.h"

namespace fincalc::precise_detail {

__extension__ typedef unsigned __int128 u128;

template <int N>
using Limbs = std::array<std::uint64_t, static_cast<std::size_t>(N)>;

template <int N>
struct Wide {
    Limbs<N> m{};
    int exponent = 0;
    bool negative = false;

    constexpr bool is_zero() const { return m[N - 1] == 0; }
};

// The fuzz build counts this arithmetic with the Real40 operations, each
// step weighted by its cost against one of them (measured on the keys that
// take longest: a sum or a product by a small number about 3N of them, a
// product of N limbs by N limbs about 3N^2, a quotient bit by bit 100N^2),
// so that one bound holds the work of a key in both number modes.
constexpr void count_wide(std::uint64_t weight) {
#ifdef FINCALC_COUNT_OPERATIONS
    if (!std::is_constant_evaluated()) ::fincalc::real40_operation_count += weight;
#else
    static_cast<void>(weight);
#endif
}

// The top N limbs of a constant, truncated.
template <int N>
constexpr Wide<N> constant(const Constant& c) {
    Wide<N> w;
    for (int i = 0; i < N; ++i) w.m[static_cast<std::size_t>(i)] = c.limbs[4 - N + i];
    w.exponent = c.exponent;
    w.negative = c.negative;
    return w;
}

// A Real40, exactly.
template <int N>
constexpr Wide<N> from_real40(const Real40& x) {
    Wide<N> w;
    if (x.is_zero()) return w;
    w.m[N - 1] = static_cast<std::uint64_t>(x.mantissa()) << 32;
    w.exponent = x.exponent() - 128;
    w.negative = x.is_negative();
    return w;
}

// A whole number, exactly.
template <int N>
constexpr Wide<N> from_integer(std::uint64_t n, bool negative = false) {
    Wide<N> w;
    if (n == 0) return w;
    const int width = static_cast<int>(std::bit_width(n));
    w.m[N - 1] = n << (64 - width);
    w.exponent = width;
    w.negative = negative;
    return w;
}

template <int N>
constexpr void shift_right(Limbs<N>& m, int places) {
    if (places <= 0) return;
    if (places >= 64 * N) {
        m = {};
        return;
    }
    const int limbs = places / 64, bits = places % 64;
    for (int i = 0; i < N; ++i) {
        const int from = i + limbs;
        std::uint64_t v = 0;
        if (from < N) {
            v = m[static_cast<std::size_t>(from)] >> bits;
            if (bits != 0 && from + 1 < N) v |= m[static_cast<std::size_t>(from + 1)] << (64 - bits);
        }
        m[static_cast<std::size_t>(i)] = v;
    }
}

template <int N>
constexpr void shift_left(Limbs<N>& m, int places) {
    if (places <= 0) return;
    const int limbs = places / 64, bits = places % 64;
    for (int i = N - 1; i >= 0; --i) {
        const int from = i - limbs;
        std::uint64_t v = 0;
        if (from >= 0) {
            v = m[static_cast<std::size_t>(from)] << bits;
            if (bits != 0 && from >= 1) v |= m[static_cast<std::size_t>(from - 1)] >> (64 - bits);
        }
        m[static_cast<std::size_t>(i)] = v;
    }
}

template <int N>
constexpr int leading_zeros(const Limbs<N>& m) {
    for (int i = N - 1; i >= 0; --i)
        if (m[static_cast<std::size_t>(i)] != 0)
            return (N - 1 - i) * 64 + std::countl_zero(m[static_cast<std::size_t>(i)]);
    return 64 * N;
}

template <int N>
constexpr void normalise(Wide<N>& w) {
    const int z = leading_zeros<N>(w.m);
    if (z == 64 * N) {
        w = Wide<N>{};
        return;
    }
    shift_left<N>(w.m, z);
    w.exponent -= z;
}

// |a| >= |b|, by exponent and then mantissa (both normalised or zero).
template <int N>
constexpr bool magnitude_not_less(const Wide<N>& a, const Wide<N>& b) {
    if (b.is_zero()) return true;
    if (a.is_zero()) return false;
    if (a.exponent != b.exponent) return a.exponent > b.exponent;
    for (int i = N - 1; i >= 0; --i)
        if (a.m[static_cast<std::size_t>(i)] != b.m[static_cast<std::size_t>(i)])
            return a.m[static_cast<std::size_t>(i)] > b.m[static_cast<std::size_t>(i)];
    return true;
}

// Whether any of the lowest `places` bits of m is set.
template <int N>
constexpr bool low_bits_set(const Limbs<N>& m, int places) {
    if (places <= 0) return false;
    for (int i = 0; i < N; ++i) {
        const int below = places - 64 * i;  // bits of limb i that are among them
        if (below <= 0) break;
        const std::uint64_t limb = m[static_cast<std::size_t>(i)];
        if (below >= 64 ? limb != 0 : (limb & ((std::uint64_t{1} << below) - 1)) != 0) return true;
    }
    return false;
}

// The sum, truncated to N limbs; *inexact (when given) tells whether any
// bit of the exact sum was dropped. Of unlike signs, the smaller operand is
// truncated to the larger one's last bit before the difference is taken.
template <int N>
constexpr Wide<N> add(const Wide<N>& x, const Wide<N>& y, bool* inexact = nullptr) {
    count_wide(3 * N);
    if (inexact != nullptr) *inexact = false;
    if (y.is_zero()) return x;
    if (x.is_zero()) return y;
    const bool x_big = magnitude_not_less(x, y);
    const Wide<N>& big = x_big ? x : y;
    if constexpr (N == 2) {
        // The same steps on 128-bit numbers.
        const Wide<N>& other = x_big ? y : x;
        const int d = big.exponent - other.exponent;
        const u128 a = u128{big.m[1]} << 64 | big.m[0];
        u128 b = u128{other.m[1]} << 64 | other.m[0];
        bool lost = false;
        if (d >= 128) {
            lost = b != 0;
            b = 0;
        } else if (d > 0) {
            lost = (b & ((u128{1} << d) - 1)) != 0;
            b >>= d;
        }
        Wide<N> r = big;
        u128 s = 0;
        if (big.negative == other.negative) {
            s = a + b;
            if (s < a) {  // a carry out of the top
                lost = lost || (s & 1) != 0;
                s = s >> 1 | u128{1} << 127;
                ++r.exponent;
            }
        } else {
            s = a - b;
            if (s == 0) {
                if (inexact != nullptr) *inexact = lost;
                return Wide<N>{};
            }
            const int top = static_cast<int>(s >> 64 != 0 ? std::countl_zero(static_cast<std::uint64_t>(s >> 64))
                                                           : 64 + std::countl_zero(static_cast<std::uint64_t>(s)));
            s <<= top;
            r.exponent -= top;
        }
        r.m[1] = static_cast<std::uint64_t>(s >> 64);
        r.m[0] = static_cast<std::uint64_t>(s);
        if (inexact != nullptr) *inexact = lost;
        return r;
    }
    Wide<N> small = x_big ? y : x;
    if (inexact != nullptr) *inexact = low_bits_set<N>(small.m, big.exponent - small.exponent);
    shift_right<N>(small.m, big.exponent - small.exponent);
    Wide<N> r = big;
    if (big.negative == small.negative) {
        std::uint64_t carry = 0;
        for (int i = 0; i < N; ++i) {
            const u128 s = u128{big.m[static_cast<std::size_t>(i)]} + small.m[static_cast<std::size_t>(i)] + carry;
            r.m[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(s);
            carry = static_cast<std::uint64_t>(s >> 64);
        }
        if (carry != 0) {
            if (inexact != nullptr && (r.m[0] & 1) != 0) *inexact = true;
            shift_right<N>(r.m, 1);
            r.m[N - 1] |= std::uint64_t{1} << 63;
            ++r.exponent;
        }
    } else {
        std::uint64_t borrow = 0;
        for (int i = 0; i < N; ++i) {
            const std::uint64_t a = big.m[static_cast<std::size_t>(i)], b = small.m[static_cast<std::size_t>(i)];
            const std::uint64_t d = a - b - borrow;
            borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
            r.m[static_cast<std::size_t>(i)] = d;
        }
        normalise(r);
    }
    return r;
}

template <int N>
constexpr Wide<N> negated(Wide<N> x) {
    x.negative = !x.negative;
    return x;
}

template <int N>
constexpr Wide<N> subtract(const Wide<N>& x, const Wide<N>& y) {
    return add(x, negated(y));
}

// The product, truncated to N limbs; *inexact (when given) tells whether
// any bit of the exact product was dropped.
template <int N>
constexpr Wide<N> multiply(const Wide<N>& x, const Wide<N>& y, bool* inexact = nullptr) {
    count_wide(3 * N * N);
    if (inexact != nullptr) *inexact = false;
    if (x.is_zero() || y.is_zero()) return Wide<N>{};
    Limbs<2 * N> p{};
    for (int i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
        const u128 a = x.m[static_cast<std::size_t>(i)];
        for (int j = 0; j < N; ++j) {
            const std::size_t k = static_cast<std::size_t>(i + j);
            const u128 t = a * y.m[static_cast<std::size_t>(j)] + p[k] + carry;
            p[k] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
        p[static_cast<std::size_t>(i + N)] = carry;
    }
    Wide<N> r;
    r.negative = x.negative != y.negative;
    r.exponent = x.exponent + y.exponent;
    if (inexact != nullptr) {
        const bool shifted = (p[2 * N - 1] >> 63) == 0;
        for (int i = 0; i < N - 1; ++i) *inexact = *inexact || p[static_cast<std::size_t>(i)] != 0;
        *inexact = *inexact || (shifted ? p[N - 1] << 1 : p[N - 1]) != 0;
    }
    if ((p[2 * N - 1] >> 63) == 0) {
        // One place up, taking the next bit from below.
        for (int i = 0; i < N; ++i)
            r.m[static_cast<std::size_t>(i)] =
                p[static_cast<std::size_t>(N + i)] << 1 | p[static_cast<std::size_t>(N + i - 1)] >> 63;
        --r.exponent;
    } else {
        for (int i = 0; i < N; ++i) r.m[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(N + i)];
    }
    return r;
}

// x times a whole number below 2^32, truncated.
template <int N>
constexpr Wide<N> multiply_small(const Wide<N>& x, std::uint32_t n) {
    count_wide(3 * N);
    if (x.is_zero() || n == 0) return Wide<N>{};
    Wide<N> r = x;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const u128 t = u128{x.m[static_cast<std::size_t>(i)]} * n + carry;
        r.m[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(t);
        carry = static_cast<std::uint64_t>(t >> 64);
    }
    // carry holds the bits above the top limb (at most 32 of them).
    const int width = static_cast<int>(std::bit_width(carry));
    shift_right<N>(r.m, width);
    if (width != 0) r.m[N - 1] |= carry << (64 - width);
    r.exponent += width;
    normalise(r);
    return r;
}

// x times 2^k, exactly.
template <int N>
constexpr Wide<N> scaled(Wide<N> x, int k) {
    if (!x.is_zero()) x.exponent += k;
    return x;
}

// 1 / x for a non-zero x: a first estimate from the top 64 bits, then Newton
// steps r = r + r (1 - x r), each doubling the bits that are right.
template <int N>
constexpr Wide<N> reciprocal(const Wide<N>& x) {
    const std::uint64_t top = x.m[N - 1];
    // 2^127 / top is in (2^63, 2^64]; one below keeps it in 64 bits.
    const u128 q = (u128{1} << 127) / top;
    Wide<N> r;
    r.m[N - 1] = q > ~std::uint64_t{0} ? ~std::uint64_t{0} : static_cast<std::uint64_t>(q);
    r.exponent = 1 - x.exponent;  // x = 0.1.. * 2^e, 1/x = 2^(1-e) * (0.5 / 0.1..)
    r.negative = x.negative;
    normalise(r);
    const Wide<N> one = from_integer<N>(1);
    for (int bits = 60; bits < 64 * N + 8; bits *= 2) {
        const Wide<N> e = subtract(one, multiply(x, r));
        r = add(r, multiply(r, e));
    }
    return r;
}

template <int N>
constexpr Wide<N> divide(const Wide<N>& x, const Wide<N>& y) {
    return multiply(x, reciprocal(y));
}

// x / y for a non-zero y by long division, truncated to N limbs: wrong by
// less than one unit of its last place, and *inexact (when given) tells
// whether the quotient was cut short (a remainder was left).
template <int N>
constexpr Wide<N> divide_truncated(const Wide<N>& x, const Wide<N>& y, bool* inexact = nullptr) {
    count_wide(100 * N * N);
    if (inexact != nullptr) *inexact = false;
    if (x.is_zero()) return Wide<N>{};
    // The mantissas X and Y as integers, X / Y in (1/2, 2): the quotient's
    // 64N bits are floor(X 2^(64N - 1) / Y) when X >= Y, else floor(X 2^64N / Y).
    auto not_less = [](const Limbs<N>& a, const Limbs<N>& b) {
        for (int i = N - 1; i >= 0; --i)
            if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)])
                return a[static_cast<std::size_t>(i)] > b[static_cast<std::size_t>(i)];
        return true;
    };
    auto take = [](Limbs<N>& a, const Limbs<N>& b) {  // a -= b, modulo 2^64N
        std::uint64_t borrow = 0;
        for (int i = 0; i < N; ++i) {
            const std::uint64_t av = a[static_cast<std::size_t>(i)], bv = b[static_cast<std::size_t>(i)];
            a[static_cast<std::size_t>(i)] = av - bv - borrow;
            borrow = (av < bv || (av == bv && borrow != 0)) ? 1 : 0;
        }
    };
    Wide<N> q;
    q.negative = x.negative != y.negative;
    Limbs<N> rest = x.m;
    int bits = 64 * N;
    q.exponent = x.exponent - y.exponent;
    if (not_less(rest, y.m)) {
        take(rest, y.m);
        q.m[N - 1] = std::uint64_t{1} << 63;
        --bits;
        ++q.exponent;
    }
    for (int b = bits - 1; b >= 0; --b) {
        const bool top = (rest[N - 1] >> 63) != 0;
        shift_left<N>(rest, 1);
        if (top || not_less(rest, y.m)) {
            take(rest, y.m);
            q.m[static_cast<std::size_t>(b / 64)] |= std::uint64_t{1} << (b % 64);
        }
    }
    if (inexact != nullptr)
        for (int i = 0; i < N; ++i) *inexact = *inexact || rest[static_cast<std::size_t>(i)] != 0;
    return q;
}

}  // namespace fincalc::precise_detail
