// The precise functions (see precise.h). Each is a template on the width of
// its working numbers (2 limbs, 128 bits; or 4 limbs, 256 bits) and returns
// its approximation; round_checked() turns it into a Real40 when its error
// bound leaves no doubt about the rounding.
//
// Error bounds. Every Wide operation truncates, so is wrong by less than one
// unit of its result's last place (an ulp); the constants are truncated to
// the width used, under one ulp each. Each function below uses at most about
// a hundred operations, on terms that never cancel by more than a factor of
// four, and each argument reduction is exact or wrong by a few ulps times a
// factor below 2^8 (the multiple of ln 2 taken off an exponent, the exponent
// that multiplies a logarithm: at most 2^7 before the result overflows).
// 2^24 ulps is a bound with wide room for all of that.
#include "numeric/precise.h"

#include <array>
#include <bit>

#include "numeric/functions.h"
#include "numeric/precise_core.h"
#include "numeric/wide.h"

namespace fincalc {

namespace precise_detail {
namespace {

constexpr int kErrorBits = 24;  // every approximation is within 2^24 ulps

// The series lengths: the first term left out is below 2^-132 (128 bits)
// or 2^-262 (256 bits) of the sum.
template <int N>
constexpr int exp_terms = N == 2 ? 12 : 23;     // e^s, 0 <= s < 2^-8
template <int N>
constexpr int log_terms = N == 2 ? 22 : 44;     // ln(1 + u), |u| < 2^-6
template <int N>
constexpr int trig_terms = N == 2 ? 16 : 27;    // sin, cos of t <= pi/4, in t^2
template <int N>
constexpr int atan_terms = N == 2 ? 13 : 26;    // atan w, |w| <= 2^-5, in w^2

Real40 pack(bool negative, int exponent_byte, std::uint32_t mantissa) {
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (negative ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(exponent_byte));
    return r;
}

}  // namespace

Real40 signed_zero(bool negative) {
    Real40 z = k::zero;
    if (negative) negate(z);
    return z;
}

// A Real40 from a 32-bit mantissa (top bit set) and its exponent (value =
// M / 2^32 * 2^exponent), rounded up by one unit when round_up is set: the
// largest magnitude above the range, below it the smallest value where the
// value is at least half of it, else zero.
Real40 finish(bool negative, int exponent, std::uint32_t mantissa, bool round_up) {
    int e = exponent + 128;
    std::uint64_t kept = mantissa;
    if (round_up) ++kept;
    if (kept >> 32 != 0) {
        kept >>= 1;
        ++e;
    }
    if (e > 255) return negative ? k::largest_negative : k::largest;
    if (e == 0) return pack(negative, 1, 0x80000000u);  // [2^-129, 2^-128): nearer 2^-128
    if (e < 0) return signed_zero(negative);
    return pack(negative, e, static_cast<std::uint32_t>(kept));
}

namespace {

// The Real40 nearest to a value within 2^kErrorBits ulps of y; false when
// the exact value may lie on the other side of a half-way point.
template <int N>
bool round_checked(const Wide<N>& y, Real40& out) {
    if (y.is_zero()) return false;  // no function here is exactly zero where it gets this far
    const std::uint64_t top = y.m[N - 1];
    const std::uint32_t rest_top = static_cast<std::uint32_t>(top);
    constexpr std::uint64_t margin = std::uint64_t{2} << kErrorBits;
    bool middle_limbs_zero = true, middle_limbs_ones = true;
    for (int i = 1; i < N - 1; ++i) {
        middle_limbs_zero = middle_limbs_zero && y.m[static_cast<std::size_t>(i)] == 0;
        middle_limbs_ones = middle_limbs_ones && y.m[static_cast<std::size_t>(i)] == ~std::uint64_t{0};
    }
    if (rest_top == 0x80000000u && middle_limbs_zero && y.m[0] <= margin) return false;
    if (rest_top == 0x7FFFFFFFu && middle_limbs_ones && y.m[0] >= ~std::uint64_t{0} - margin) return false;
    out = finish(y.negative, y.exponent, static_cast<std::uint32_t>(top >> 32), (rest_top & 0x80000000u) != 0);
    return true;
}

// The 128-bit attempt, then the 256-bit one, then the 256-bit value as it is.
// wide_only: the 256-bit attempt alone (the tests' way to reach it).
template <class Approximation>
Real40 correctly_rounded(Approximation f, bool wide_only) {
    Real40 out;
    if (!wide_only && round_checked<2>(f.template operator()<2>(), out)) return out;
    const Wide<4> wide = f.template operator()<4>();
    if (round_checked<4>(wide, out)) return out;
    return round_exact<4>(wide);
}

// x as a whole number when it is one below 2^63; false otherwise.
bool whole_number(const Real40& x, std::int64_t& n) {
    if (x.is_zero()) {
        n = 0;
        return true;
    }
    const int e = x.exponent() - 128;  // |x| = M / 2^32 * 2^e
    if (e < 1 || e > 62) return false;
    const std::uint64_t m = x.mantissa();
    if (e < 32 && (m & ((std::uint64_t{1} << (32 - e)) - 1)) != 0) return false;
    const std::uint64_t v = e <= 32 ? m >> (32 - e) : m << (e - 32);
    n = x.is_negative() ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    return true;
}

// --- 128-bit fixed point ------------------------------------------------
// The first attempt's series run on unsigned 128-bit fixed-point numbers of
// 127 fraction bits (values below 2), which cost a few multiplications a
// step where Wide<2> would normalise every result.

// (a b) / 2^127, truncated; the product must lie below 2.
constexpr u128 multiply_fixed(u128 a, u128 b) {
    const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    const u128 p00 = u128{a0} * b0, p01 = u128{a0} * b1, p10 = u128{a1} * b0, p11 = u128{a1} * b1;
    const u128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64);
    return high << 1 | static_cast<std::uint64_t>(middle) >> 63;
}

// A constant below 2 in that form, truncated.
constexpr u128 fixed_of(const Constant& c) {
    if (c.limbs[3] == 0 || c.exponent < -126) return 0;
    const u128 top = u128{c.limbs[3]} << 64 | c.limbs[2];
    return top >> (1 - c.exponent);
}

// A Wide<2> below 2 in that form (its sign dropped), truncated.
constexpr u128 fixed_of(const Wide<2>& w) {
    if (w.is_zero() || w.exponent < -126) return 0;
    return (u128{w.m[1]} << 64 | w.m[0]) >> (1 - w.exponent);
}

// A non-zero fixed-point value as a Wide<2>.
constexpr Wide<2> wide_of_fixed(u128 v) {
    Wide<2> w;
    w.m[1] = static_cast<std::uint64_t>(v >> 64);
    w.m[0] = static_cast<std::uint64_t>(v);
    w.exponent = 1;
    normalise(w);
    return w;
}

template <std::size_t Count>
constexpr std::array<u128, Count> fixed_table(const Constant (&table)[Count]) {
    std::array<u128, Count> t{};
    for (std::size_t i = 0; i < Count; ++i) t[i] = fixed_of(table[i]);
    return t;
}

constexpr auto kFixedInverseFactorials = fixed_table(kInverseFactorials);
constexpr auto kFixedInverses = fixed_table(kInverses);

// e^t for a Wide<2> t, as exp_core: t in fixed point with 120 fraction bits
// (its bits below 2^-120 dropped: an error below 2^-120 of the result), the
// reduction by k ln 2 with ln 2 to 120 bits (an error below 2^-112), the
// series of e^s to the term s^10/10! (the rest below 2^-113), each step
// truncated (below 2^-126 each): within 2^-104 of e^t, 2^24 ulps.
Wide<2> exp_fast(const Wide<2>& t) {
    if (t.is_zero()) return from_integer<2>(1);
    if (t.exponent > 7) return scaled(from_integer<2>(1), t.negative ? -400 : 400);  // |t| >= 128
    __extension__ typedef __int128 i128;
    const int shift = 8 - t.exponent;
    const u128 magnitude = shift >= 128 ? 0 : (u128{t.m[1]} << 64 | t.m[0]) >> shift;
    i128 r = t.negative ? -static_cast<i128>(magnitude) : static_cast<i128>(magnitude);
    // k = floor(t / ln 2), then put right.
    constexpr std::int64_t kInverseLn2 = 6653256548920380555;  // round(2^62 / ln 2)
    const std::int64_t units = static_cast<std::int64_t>(r >> 88);  // t in units of 2^-32
    std::int64_t k = static_cast<std::int64_t>((static_cast<i128>(units) * kInverseLn2) >> 94);
    const i128 ln2 = static_cast<i128>((u128{kLn2.limbs[3]} << 64 | kLn2.limbs[2]) >> 8);
    // k ln 2 passes 2^127 for t near -128 (k = -185): worked modulo 2^128,
    // the difference, within a few ln 2 of zero, comes out exact.
    r = static_cast<i128>(static_cast<u128>(r) - static_cast<u128>(ln2) * static_cast<u128>(static_cast<i128>(k)));
    while (r < 0) {
        r += ln2;
        --k;
    }
    while (r >= ln2) {
        r -= ln2;
        ++k;
    }
    const u128 reduced = static_cast<u128>(r) << 7;  // below ln 2, 127 fraction bits
    const std::size_t j = static_cast<std::size_t>(reduced >> 119);
    const u128 step = reduced - (static_cast<u128>(j) << 119);
    constexpr int terms = 10;
    u128 p = kFixedInverseFactorials[terms];
    for (int i = terms - 1; i >= 0; --i) p = multiply_fixed(p, step) + kFixedInverseFactorials[static_cast<std::size_t>(i)];
    Wide<2> series = wide_of_fixed(p);
    return scaled(multiply(series, constant<2>(kExpSteps[j])), static_cast<int>(k));
}

// ln(1 + u) for |u| < 2^-6 as u times the series sum 1/(i+1) (-u)^i worked in
// fixed point to the term u^17/18 (the rest below 2^-114 of it), each step
// truncated: within 2^-120 of the sum, so the product with the exact u is
// within 2^-118 of ln(1 + u), relatively.
Wide<2> log1p_fast(const Wide<2>& u) {
    if (u.is_zero()) return u;
    const u128 magnitude = fixed_of(u);
    constexpr int terms = 18;
    u128 p = kFixedInverses[terms];
    for (int i = terms - 1; i >= 1; --i) {
        const u128 t = multiply_fixed(magnitude, p);
        p = u.negative ? kFixedInverses[static_cast<std::size_t>(i)] + t : kFixedInverses[static_cast<std::size_t>(i)] - t;
    }
    return multiply(u, wide_of_fixed(p));
}

}  // namespace

// --- e^t ---------------------------------------------------------------

// e^t for |t| < 2^8: t = k ln 2 + j/256 + s with 0 <= s < 1/256, and
// e^t = 2^k e^(j/256) e^s, e^s by its series.
template <int N>
Wide<N> exp_core(const Wide<N>& t) {
    if constexpr (N == 2) return exp_fast(t);
    if (t.is_zero()) return from_integer<N>(1);
    // t in units of 2^-32, rounded toward minus infinity; |t| < 2^8.
    std::int64_t units = 0;
    if (t.exponent > -32) {
        const std::uint64_t u = t.m[N - 1] >> (32 - t.exponent);
        units = t.negative ? -static_cast<std::int64_t>(u) - 1 : static_cast<std::int64_t>(u);
    } else if (t.negative) {
        units = -1;
    }
    // k = floor(t / ln 2), from 2^62 / ln 2; it may be one off, which the
    // checks below put right.
    constexpr std::int64_t kInverseLn2 = 6653256548920380555;  // round(2^62 / ln 2)
    __extension__ typedef __int128 i128;
    std::int64_t kk = static_cast<std::int64_t>((static_cast<i128>(units) * kInverseLn2) >> 94);
    const Wide<N> ln2 = constant<N>(kLn2);
    auto reduced = [&](std::int64_t k) {
        const std::uint32_t magnitude = static_cast<std::uint32_t>(k < 0 ? -k : k);
        Wide<N> multiple = multiply_small(ln2, magnitude);
        multiple.negative = k > 0;
        return add(t, multiple);
    };
    Wide<N> r = reduced(kk);
    if (r.negative && !r.is_zero()) r = reduced(--kk);
    auto steps = [](const Wide<N>& v) -> int {
        if (v.is_zero() || v.exponent <= -8) return 0;
        return static_cast<int>(v.m[N - 1] >> (64 - (v.exponent + 8)));
    };
    int j = steps(r);
    if (j >= 178) {
        r = reduced(++kk);
        j = steps(r);
    }
    const Wide<N> s = subtract(r, scaled(from_integer<N>(static_cast<std::uint64_t>(j)), -8));
    Wide<N> p = constant<N>(kInverseFactorials[exp_terms<N>]);
    for (int i = exp_terms<N> - 1; i >= 0; --i) p = add(multiply(p, s), constant<N>(kInverseFactorials[i]));
    return scaled(multiply(p, constant<N>(kExpSteps[j])), static_cast<int>(kk));
}

// --- ln x --------------------------------------------------------------

// ln(1 + u) for |u| < 2^-6, by its series.
template <int N>
Wide<N> log1p_series(const Wide<N>& u) {
    if constexpr (N == 2) return log1p_fast(u);
    if (u.is_zero()) return u;
    auto coefficient = [](int i) {
        Wide<N> c = constant<N>(kInverses[i]);
        c.negative = i % 2 == 0;
        return c;
    };
    Wide<N> p = coefficient(log_terms<N>);
    for (int i = log_terms<N> - 1; i >= 1; --i) p = add(multiply(p, u), coefficient(i));
    return multiply(p, u);
}

// ln x for an exact positive x of at most 64 significant bits: x = 2^k m with
// m in [0.75, 1.5); m a_j / 512 = 1 + u exactly, |u| < 2^-6, and
// ln x = k ln 2 + ln(1 + u) - ln(a_j / 512).
template <int N>
Wide<N> ln_core(const Wide<N>& x) {
    const bool low_quarter = (x.m[N - 1] >> 62) == 2;  // mantissa below 0.75
    Wide<N> m = x;
    m.exponent = low_quarter ? 1 : 0;
    const int k = x.exponent - m.exponent;
    // j = round(64 m), 48..96.
    const int shift = 64 - (7 + m.exponent);
    const int j = static_cast<int>(((m.m[N - 1] >> shift) + 1) >> 1);
    const std::size_t row = static_cast<std::size_t>(j - 48);
    const Wide<N> u = subtract(scaled(multiply_small(m, kLogFactors[row]), -9), from_integer<N>(1));
    Wide<N> result = subtract(log1p_series(u), constant<N>(kLogOfFactors[row]));
    if (k != 0) {
        Wide<N> multiple = multiply_small(constant<N>(kLn2), static_cast<std::uint32_t>(k < 0 ? -k : k));
        multiple.negative = k < 0;
        result = add(multiple, result);
    }
    return result;
}

template Wide<2> exp_core<2>(const Wide<2>&);
template Wide<4> exp_core<4>(const Wide<4>&);
template Wide<2> log1p_series<2>(const Wide<2>&);
template Wide<4> log1p_series<4>(const Wide<4>&);
template Wide<2> ln_core<2>(const Wide<2>&);
template Wide<4> ln_core<4>(const Wide<4>&);

namespace {

// ln(1 + r) for a Real40 r above -1, 1 + r never rounded.
template <int N>
Wide<N> log1p_core(const Real40& r) {
    const Wide<N> w = from_real40<N>(r);
    if (r.exponent() <= 128 - 6) return log1p_series(w);
    return ln_core(add(from_integer<N>(1), w));  // exact: at most 39 bits
}

// --- powers --------------------------------------------------------------

// e^t for an approximate t: the largest magnitude or zero beyond 2^8.
template <int N>
Wide<N> exp_of(const Wide<N>& t, bool& beyond) {
    beyond = !t.is_zero() && t.exponent > 8;
    if (beyond) return Wide<N>{};
    return exp_core(t);
}

// The significant bits of an exact value.
template <int N>
int significant_bits(const Wide<N>& w) {
    for (int i = 0; i < N; ++i)
        if (w.m[static_cast<std::size_t>(i)] != 0)
            return 64 * (N - i) - std::countr_zero(w.m[static_cast<std::size_t>(i)]);
    return 0;
}

// base^n for a whole n >= 1 whose exact power fits in 256 bits, exactly.
Wide<4> exact_power(const Wide<4>& base, std::int64_t n) {
    Wide<4> result = from_integer<4>(1);
    Wide<4> square = base;
    for (std::uint64_t e = static_cast<std::uint64_t>(n);;) {
        if ((e & 1) != 0) result = multiply(result, square);
        e >>= 1;
        if (e == 0) break;
        square = multiply(square, square);
    }
    return result;
}

// a * n, held within +-2^40 (far beyond any exponent of a Real40).
std::int64_t saturated_product(std::int64_t a, std::int64_t n) {
    constexpr std::int64_t limit = std::int64_t{1} << 40;
    if (a == 0) return 0;
    if (n > limit / 128 || n < -limit / 128 || a > 128 || a < -128) return (a < 0) != (n < 0) ? -limit : limit;
    return a * n;
}

// 2^k as a Real40, rounded as round_exact() rounds.
Real40 power_of_two(std::int64_t k) {
    if (k > 200) return k::largest;
    if (k < -200) return k::zero;
    return round_exact<2>(scaled(from_integer<2>(1), static_cast<int>(k)));
}

// The exact value of base^exponent where it is a Real40 or a value of at
// most 256 bits, which must be rounded as it is (it may be a half-way
// point); false where the power is not known to be such a value.
bool exact_power_of(const Real40& base, const Real40& exponent, Real40& out) {
    // base = M 2^E with M odd.
    const std::uint32_t mantissa = base.mantissa();
    const int tz = std::countr_zero(mantissa);
    std::uint64_t odd = mantissa >> tz;
    const std::int64_t e = base.exponent() - 160 + tz;
    // exponent = p / 2^q with p odd, q >= 0, or a whole number.
    std::int64_t p = 0;
    int q = 0;
    if (!whole_number(exponent, p)) {
        const std::uint32_t em = exponent.mantissa();
        const int etz = std::countr_zero(em);
        q = 160 - exponent.exponent() - etz;
        // A whole exponent of 2^63 or more, or a fraction too fine to leave
        // anything but a power of two whole.
        if (q <= 0 || q > 62 || (q > 5 && odd != 1)) return false;
        p = static_cast<std::int64_t>(em >> etz);
        if (exponent.is_negative()) p = -p;
        // M^(1/2^q) must be whole, and E divisible by 2^q.
        if ((e % (std::int64_t{1} << q)) != 0) return false;
        for (int i = 0; i < q && odd != 1; ++i) {
            std::uint64_t s = 0;
            for (std::uint64_t bit = std::uint64_t{1} << 16; bit != 0; bit >>= 1)
                if ((s + bit) * (s + bit) <= odd) s += bit;
            if (s * s != odd) return false;
            odd = s;
        }
    }
    // A whole p may be up to 2^62: its products are taken only where they
    // cannot overflow (|e| <= 128 for odd = 1, the largest base's count).
    if (odd == 1) {
        out = power_of_two(q == 0 ? saturated_product(e, p) : e * p / (std::int64_t{1} << q));  // 2^q divides e
        return true;
    }
    if (p < 0) return false;
    if (p > 250 / static_cast<std::int64_t>(std::bit_width(odd))) return false;
    const std::int64_t shift = e * p / (std::int64_t{1} << q);
    const Wide<4> exact = exact_power(from_integer<4>(odd), p);
    if (significant_bits(exact) > 250) return false;
    if (shift + exact.exponent > 300 || shift + exact.exponent < -300) {
        out = shift > 0 ? k::largest : k::zero;
        return true;
    }
    out = round_exact<4>(scaled(exact, static_cast<int>(shift)));
    return true;
}

// base^exponent for a positive base and a non-zero exponent.
Real40 positive_power(const Real40& base, const Real40& exponent, bool wide_only) {
    if (base == k::one) return k::one;
    Real40 out;
    if (exact_power_of(base, exponent, out)) return out;
    bool beyond = false;
    bool beyond_negative = false;
    out = correctly_rounded([&]<int N>() {
        const Wide<N> t = multiply(ln_core(from_real40<N>(base)), from_real40<N>(exponent));
        beyond_negative = t.negative;
        return exp_of(t, beyond);
    }, wide_only);
    if (beyond) return beyond_negative ? k::zero : k::largest;
    return out;
}

// --- sine and cosine -----------------------------------------------------

// sin or cos of an exact angle of at most 45 degrees.
template <int N>
Wide<N> sine_or_cosine_core(const Wide<N>& degrees, bool cosine) {
    const Wide<N> t = multiply(degrees, constant<N>(kPiOver180));
    const Wide<N> t2 = multiply(t, t);
    auto coefficient = [&](int i) {
        Wide<N> c = constant<N>(kInverseFactorials[2 * i + (cosine ? 0 : 1)]);
        c.negative = i % 2 == 1;
        return c;
    };
    Wide<N> p = coefficient(trig_terms<N>);
    for (int i = trig_terms<N> - 1; i >= 0; --i) p = add(multiply(p, t2), coefficient(i));
    return cosine ? p : multiply(p, t);
}

// sin (cosine false) or cos of x degrees: x reduced exactly to an angle of
// at most 45 degrees and the function and sign that give the result there.
Real40 sine_or_cosine(const Real40& x, bool cosine, bool wide_only) {
    if (x.is_zero()) return cosine ? k::one : k::zero;
    bool negative = !cosine && x.is_negative();
    // The angle, in units of 2^-26 degree where it is 45 degrees or more.
    constexpr std::uint64_t quarter = std::uint64_t{90} << 26;
    constexpr std::uint64_t full_turn = 4 * quarter;
    const Real40 ax = x.magnitude();
    std::uint64_t units = 0;
    bool use_cosine = cosine;
    const bool small = compare(ax, Real40::from_bytes(0x00, 0x34, 0x00, 0x00, 0x86)) < 0;  // 45
    if (!small) {
        units = ax.mantissa();
        for (int i = 0; i < ax.exponent() - 134; ++i) {
            units <<= 1;
            if (units >= full_turn) units -= full_turn;
        }
        if (units >= full_turn) units -= full_turn;
        const std::uint64_t quadrant = units / quarter;
        units %= quarter;
        // sin: +sin, +cos, -sin, -cos; cos: +cos, -sin, -cos, +sin.
        if (cosine) {
            if (quadrant == 1 || quadrant == 2) negative = !negative;
            if (quadrant % 2 == 1) use_cosine = false;
        } else {
            if (quadrant >= 2) negative = !negative;
            if (quadrant % 2 == 1) use_cosine = true;
        }
        if (units > quarter / 2) {
            units = quarter - units;
            use_cosine = !use_cosine;
        }
        if (units == 0) return use_cosine ? (negative ? Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x81) : k::one)
                                          : k::zero;
    }
    Real40 r = correctly_rounded([&]<int N>() {
        const Wide<N> angle = small ? from_real40<N>(ax) : scaled(from_integer<N>(units), -26);
        return sine_or_cosine_core(angle, use_cosine);
    }, wide_only);
    if (negative) negate(r);
    return r;
}

// --- arctangent -----------------------------------------------------------

// atan y in degrees for an approximate 0 <= y <= 1: y = j/16 + ..., and
// atan y = atan(j/16) + atan w, w = (y - j/16) / (1 + y j/16).
template <int N>
Wide<N> arctangent_core(const Wide<N>& y) {
    const int j = y.is_zero() || y.exponent < -4
                      ? 0
                      : static_cast<int>(((y.m[N - 1] >> (64 - (y.exponent + 5))) + 1) >> 1);
    Wide<N> w = y;
    if (j != 0) {
        const Wide<N> c = scaled(from_integer<N>(static_cast<std::uint64_t>(j)), -4);
        const Wide<N> top = subtract(y, c);
        const Wide<N> bottom = add(from_integer<N>(1), scaled(multiply_small(y, static_cast<std::uint32_t>(j)), -4));
        w = divide(top, bottom);
    }
    Wide<N> radians = w;
    if (!w.is_zero()) {
        const Wide<N> w2 = multiply(w, w);
        auto coefficient = [](int i) {
            Wide<N> c = constant<N>(kInverses[2 * i + 1]);
            c.negative = i % 2 == 1;
            return c;
        };
        Wide<N> p = coefficient(atan_terms<N>);
        for (int i = atan_terms<N> - 1; i >= 0; --i) p = add(multiply(p, w2), coefficient(i));
        radians = multiply(p, w);
    }
    if (j != 0) radians = add(constant<N>(kArctangentSteps[j]), radians);
    return multiply(radians, constant<N>(k180OverPi));
}

Real40 exponential_impl(const Real40& x, bool wide_only) {
    if (x.is_zero()) return k::one;
    if (x.exponent() >= 128 + 8) return x.is_negative() ? k::zero : k::largest;
    return correctly_rounded([&]<int N>() { return exp_core(from_real40<N>(x)); }, wide_only);
}

Status natural_log_impl(const Real40& x, Real40& result, bool wide_only) {
    if (x.is_zero() || x.is_negative()) return Status::underflow;
    if (x == k::one) {
        result = k::zero;
        return Status::ok;
    }
    result = correctly_rounded([&]<int N>() { return ln_core(from_real40<N>(x)); }, wide_only);
    return Status::ok;
}

Real40 arctangent_impl(const Real40& x, bool wide_only) {
    if (x.is_zero()) return k::zero;
    const bool above_one = compare(x.magnitude(), k::one) > 0;
    Real40 r = correctly_rounded([&]<int N>() {
        Wide<N> y = from_real40<N>(x.magnitude());
        if (!above_one) return arctangent_core(y);
        // atan y = 90 - atan(1 / y) degrees.
        return subtract(from_integer<N>(90), arctangent_core(reciprocal(y)));
    }, wide_only);
    if (x.is_negative()) negate(r);
    return r;
}

void power_impl(Real40& a, Real40& b, bool wide_only) {
    if (b.is_zero()) {
        a = k::one;
    } else if (a.is_zero()) {
        a = b.is_negative() ? k::largest : k::zero;
    } else if (a.is_negative()) {
        std::int64_t whole = 0;
        Real40 integer_part, fraction_part;
        split(b, integer_part, fraction_part);
        if (fraction_part.is_zero()) {
            // |a|^b, negative when b is odd (a whole b of 2^63 or more is even).
            const bool odd = whole_number(b, whole) && (whole % 2 != 0);
            a = positive_power(a.magnitude(), b, wide_only);
            if (odd) negate(a);
        } else {
            a = k::zero;
        }
    } else {
        a = positive_power(a, b, wide_only);
    }
    b = k::zero;
}

Status log1p_impl(const Real40& rate, Real40& result, bool wide_only) {
    if (rate.is_negative() && compare(rate.magnitude(), k::one) >= 0) return Status::underflow;
    if (rate.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    result = correctly_rounded([&]<int N>() { return log1p_core<N>(rate); }, wide_only);
    return Status::ok;
}

// log_of<N>() gives ln(1 + rate) at N limbs, as log1p_core<N>(rate) does.
template <class LogOf>
Real40 compound_impl(const Real40& rate, const Real40& exponent, bool wide_only, LogOf&& log_of) {
    if (exponent.is_zero() || rate.is_zero()) return k::one;
    if (rate.is_negative() && compare(rate.magnitude(), k::one) >= 0) {
        Real40 base;
        add(k::one, rate, base);
        Real40 e = exponent;
        power_impl(base, e, wide_only);
        return base;
    }
    // 1 + rate exactly (at most 160 bits) when the power is a whole power
    // small enough to be worked exactly, or a power of two.
    std::int64_t n = 0;
    if (whole_number(exponent, n)) {
        const Wide<4> base = add(from_integer<4>(1), from_real40<4>(rate));
        const int bits = significant_bits(base);
        if (rate.exponent() >= 128 - 120) {
            if (bits == 1) return power_of_two(saturated_product(base.exponent - 1, n));
            if (n > 0 && n <= 250 / bits) return round_exact<4>(exact_power(base, n));  // n may be up to 2^62
        }
    }
    bool beyond = false;
    bool beyond_negative = false;
    const Real40 out = correctly_rounded([&]<int N>() {
        const Wide<N> t = multiply(log_of.template operator()<N>(), from_real40<N>(exponent));
        beyond_negative = t.negative;
        return exp_of(t, beyond);
    }, wide_only);
    if (beyond) return beyond_negative ? k::zero : k::largest;
    return out;
}

Real40 compound_impl(const Real40& rate, const Real40& exponent, bool wide_only) {
    return compound_impl(rate, exponent, wide_only, [&]<int N>() { return log1p_core<N>(rate); });
}

}  // namespace

Real40 exponential_wide(const Real40& x) { return exponential_impl(x, true); }
Real40 natural_log_wide(const Real40& x) {
    Real40 r = k::zero;
    natural_log_impl(x, r, true);
    return r;
}
Real40 sine_wide(const Real40& degrees) { return sine_or_cosine(degrees, false, true); }
Real40 cosine_wide(const Real40& degrees) { return sine_or_cosine(degrees, true, true); }
Real40 arctangent_wide(const Real40& x) { return arctangent_impl(x, true); }
Real40 power_wide(Real40 a, Real40 b) {
    power_impl(a, b, true);
    return a;
}
Real40 compound_wide(const Real40& rate, const Real40& exponent) { return compound_impl(rate, exponent, true); }

}  // namespace precise_detail

using namespace precise_detail;

Real40 precise_square_root(const Real40& x) {
    if (x.is_zero() || x.is_negative()) return k::zero;
    // x = M 2^(ex); sqrt x = sqrt(M 2^s) 2^((ex - s) / 2) with s 64 or 65,
    // whichever makes ex - s even. The root of the integer M 2^s (96 or 97
    // bits) is taken bit by bit, its remainder telling whether it is exact.
    const int ex = x.exponent() - 160;
    const int s = (ex % 2 == 0) ? 64 : 65;
    const u128 n = u128{x.mantissa()} << s;
    u128 root = 0;
    u128 rest = n;
    for (u128 bit = u128{1} << 96; bit != 0; bit >>= 2) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    // root is floor(sqrt n), 48 or 49 bits; n was exact iff rest is zero.
    const std::uint64_t r64 = static_cast<std::uint64_t>(root);
    const int bits = static_cast<int>(std::bit_width(r64));
    const int drop = bits - 32;
    const std::uint32_t kept = static_cast<std::uint32_t>(r64 >> drop);
    const std::uint64_t dropped = r64 & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // The square root is never a half-way point (its square would have more
    // bits than M), so a remainder or dropped bits at or above one half round
    // up.
    const bool up = dropped > half || (dropped == half && rest != 0) || (dropped == half && rest == 0 && (kept & 1u));
    // value = root 2^((ex - s) / 2) = kept / 2^32 * 2^(bits + (ex - s) / 2)
    return finish(false, bits + (ex - s) / 2, kept, up);
}

Real40 precise_exponential(const Real40& x) { return exponential_impl(x, false); }

Status precise_natural_log(const Real40& x, Real40& result) { return natural_log_impl(x, result, false); }

Real40 precise_sine(const Real40& degrees) { return sine_or_cosine(degrees, false, false); }

Real40 precise_cosine(const Real40& degrees) { return sine_or_cosine(degrees, true, false); }

Real40 precise_arctangent(const Real40& x) { return arctangent_impl(x, false); }

void precise_power(Real40& a, Real40& b) { power_impl(a, b, false); }

Status precise_log1p(const Real40& rate, Real40& result) { return log1p_impl(rate, result, false); }

Real40 precise_compound(const Real40& rate, const Real40& exponent) { return compound_impl(rate, exponent, false); }

Real40 PreciseCompound::raise(const Real40& exponent) {
    return compound_impl(rate_, exponent, false, [this]<int N>() {
        static_assert(N == 2 || N == 4);
        Logarithm& kept = logs_[N == 2 ? 0 : 1];
        Wide<N> log;
        if (!kept.known) {
            log = log1p_core<N>(rate_);
            for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) kept.limbs[i] = log.m[i];
            kept.exponent = log.exponent;
            kept.negative = log.negative;
            kept.known = true;
            return log;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) log.m[i] = kept.limbs[i];
        log.exponent = kept.exponent;
        log.negative = kept.negative;
        return log;
    });
}

}  // namespace fincalc
