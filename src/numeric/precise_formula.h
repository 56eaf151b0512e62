#pragma once
// Whole formulas over Real40 values, rounded once.
//
// A formula is written once as a generic callable over the width N of its
// working numbers and evaluated on balls: a working number (a Wide<N>, N
// limbs of 64 bits) and a bound on its distance from the exact value. Each
// operation on balls gives a ball that holds the exact result of the
// operation on every value of its operands' balls, so the ball of the whole
// formula holds the formula's exact value over the exact Real40 inputs. An
// operation whose result the working numbers hold exactly keeps a zero
// bound, so exact values (and exact half-way points) are known as such.
//
//     const Rounded r = round_formula([&]<int N>() {
//         const auto i = ball<N>(rate) / ball<N>(100) / ball<N>(periods);
//         return ball<N>(amount) * i / (ball<N>(1) - compound(i, -ball<N>(n)));
//     });
//
// round_formula() works the formula at 128 bits, then 256, then 512, until
// every value of the ball rounds to the same Real40 (nearest, an exact half
// to the even mantissa), and returns that Real40: the correctly rounded
// value of the formula. The powers, exponentials and logarithms are worked
// at 256 bits at most (their constants have 256 bits), within 2^-224 of
// their value, so a result that is a hair from a half-way point can stay in
// doubt: it is then the Real40 nearest the 512-bit value, within 1/2 unit of
// its last place plus the ball's bound (below 2^-190 of the value for any
// formula of the worksheets), and Rounded::settled is false.
//
// A value beyond every finite number (e^t for t of 2^24 or more, a division
// by an exact zero) is an overflow: the largest magnitude, status overflow.
// A ball that cannot be told at a width (a logarithm or a divisor whose
// ball reaches zero) is unsettled there and is worked again wider.
//
// formula_sign() tells the sign of a formula's exact value, and
// precise_root() finds the Real40 nearest a root of a formula by bisection
// over the Real40 values; both on the same balls.
//
// Cost: a few microseconds a formula at 128 bits for the worksheets'
// formulas (the long division, the series of e^t and ln x); nothing is
// allocated.
#include <bit>
#include <cstdint>

#include "numeric/precise_core.h"
#include "numeric/real40.h"
#include "numeric/wide.h"

namespace fincalc {

namespace precise_detail {

// An upper bound m * 2^e on a distance (m zero: none), m below 2^62.
struct ErrorBound {
    std::uint64_t m = 0;
    int e = 0;
};

constexpr ErrorBound bound_tidy(u128 m, int e) {
    constexpr u128 top = u128{1} << 62;
    while (m >= top) {
        m = (m >> 1) + (m & 1);  // halved, rounded up
        ++e;
    }
    return {static_cast<std::uint64_t>(m), e};
}

// m / 2^k rounded up.
constexpr std::uint64_t shifted_up(std::uint64_t m, int k) {
    if (k <= 0 || m == 0) return m;
    if (k >= 64) return 1;
    const std::uint64_t q = m >> k;
    return (q << k) == m ? q : q + 1;
}

constexpr ErrorBound bound_power_of_two(int k) { return {1, k}; }

constexpr ErrorBound operator+(const ErrorBound& a, const ErrorBound& b) {
    if (a.m == 0) return b;
    if (b.m == 0) return a;
    const int e = a.e > b.e ? a.e : b.e;
    return bound_tidy(u128{shifted_up(a.m, e - a.e)} + shifted_up(b.m, e - b.e), e);
}

constexpr ErrorBound operator*(const ErrorBound& a, const ErrorBound& b) {
    if (a.m == 0 || b.m == 0) return {};
    return bound_tidy(u128{a.m} * b.m, a.e + b.e);
}

constexpr ErrorBound scaled(ErrorBound a, int k) {
    if (a.m != 0) a.e += k;
    return a;
}

// The bound lies below 2^k.
constexpr bool bound_below(const ErrorBound& a, int k) {
    return a.m == 0 || static_cast<int>(std::bit_width(a.m)) + a.e <= k;
}

template <int N>
constexpr Wide<N> wide_of_bound(const ErrorBound& a) {
    return scaled(from_integer<N>(a.m), a.e);
}

// Every value of a Wide<N> lies below 2^exponent: the bound on its magnitude.
template <int N>
constexpr ErrorBound magnitude_bound(const Wide<N>& w) {
    return w.is_zero() ? ErrorBound{} : bound_power_of_two(w.exponent);
}

// One unit of the last place of w.
template <int N>
constexpr ErrorBound last_place(const Wide<N>& w) {
    return w.is_zero() ? ErrorBound{} : bound_power_of_two(w.exponent - 64 * N);
}

}  // namespace precise_detail

// The value of a formula at one width: the exact value lies within radius of
// mid. overflow: beyond every finite value (mid.negative is its sign);
// unsettled: this width cannot tell the value (mid means nothing).
template <int N>
struct Ball {
    precise_detail::Wide<N> mid{};
    precise_detail::ErrorBound radius{};
    bool overflow = false;
    bool unsettled = false;

    constexpr bool exact() const { return radius.m == 0 && !overflow && !unsettled; }
    // Every value of the ball is non-zero and of one sign (0: not so).
    constexpr int sign() const {
        if (unsettled) return 0;
        if (overflow) return mid.negative ? -1 : 1;
        if (mid.is_zero()) return 0;
        // |mid| >= 2^(exponent - 1) > radius
        if (!precise_detail::bound_below(radius, mid.exponent - 1)) return 0;
        return mid.negative ? -1 : 1;
    }
};

namespace precise_detail {

template <int N>
constexpr Ball<N> unsettled_ball() {
    Ball<N> b;
    b.unsettled = true;
    return b;
}

template <int N>
constexpr Ball<N> overflow_ball(bool negative) {
    Ball<N> b;
    b.overflow = true;
    b.mid.negative = negative;
    return b;
}

// The same ball at another width: a narrower one gains the truncation.
template <int To, int From>
constexpr Ball<To> rewidened(const Ball<From>& x) {
    Ball<To> r;
    r.overflow = x.overflow;
    r.unsettled = x.unsettled;
    r.radius = x.radius;
    r.mid.exponent = x.mid.exponent;
    r.mid.negative = x.mid.negative;
    for (int i = 0; i < To && i < From; ++i)
        r.mid.m[static_cast<std::size_t>(To - 1 - i)] = x.mid.m[static_cast<std::size_t>(From - 1 - i)];
    if constexpr (To < From) {
        if (low_bits_set<From>(x.mid.m, 64 * (From - To))) r.radius = r.radius + last_place(r.mid);
    }
    return r;
}

// The width of the series cores: at most 4 limbs.
template <int N>
inline constexpr int kCoreWidth = N < 4 ? N : 4;

// A core's result is within 2^kCoreError units of its last place.
inline constexpr int kCoreError = 32;

}  // namespace precise_detail

// A Real40 or a whole number, exactly.
template <int N>
constexpr Ball<N> ball(const Real40& x) {
    Ball<N> b;
    b.mid = precise_detail::from_real40<N>(x);
    return b;
}
template <int N>
constexpr Ball<N> ball(std::int64_t n) {
    Ball<N> b;
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    b.mid = precise_detail::from_integer<N>(magnitude, n < 0);
    return b;
}
// The exact midpoint of two Real40 values.
template <int N>
constexpr Ball<N> midpoint_ball(const Real40& a, const Real40& b);

template <int N>
constexpr Ball<N> operator-(Ball<N> x) {
    x.mid.negative = !x.mid.negative;
    return x;
}

template <int N>
constexpr Ball<N> operator+(const Ball<N>& x, const Ball<N>& y) {
    using namespace precise_detail;
    if (x.unsettled || y.unsettled) return unsettled_ball<N>();
    if (x.overflow && y.overflow) return x.mid.negative == y.mid.negative ? x : unsettled_ball<N>();
    if (x.overflow) return x;
    if (y.overflow) return y;
    bool inexact = false;
    Ball<N> r;
    r.mid = add(x.mid, y.mid, &inexact);
    r.radius = x.radius + y.radius;
    if (inexact) {
        // the dropped bits of the smaller operand, and a bit of a carry
        const int e = x.mid.exponent > y.mid.exponent ? x.mid.exponent : y.mid.exponent;
        r.radius = r.radius + bound_power_of_two(e - 64 * N + 2);
    }
    return r;
}

template <int N>
constexpr Ball<N> operator-(const Ball<N>& x, const Ball<N>& y) {
    return x + (-y);
}

template <int N>
constexpr Ball<N> operator*(const Ball<N>& x, const Ball<N>& y) {
    using namespace precise_detail;
    if (x.unsettled || y.unsettled) return unsettled_ball<N>();
    if (x.overflow || y.overflow) {
        const int sx = x.sign(), sy = y.sign();
        if (sx == 0 || sy == 0) return unsettled_ball<N>();
        return overflow_ball<N>((sx < 0) != (sy < 0));
    }
    bool inexact = false;
    Ball<N> r;
    r.mid = multiply(x.mid, y.mid, &inexact);
    // |x y - xm ym| <= |xm| ry + |ym| rx + rx ry
    r.radius = magnitude_bound(x.mid) * y.radius + magnitude_bound(y.mid) * x.radius + x.radius * y.radius;
    if (inexact) r.radius = r.radius + last_place(r.mid);
    return r;
}

template <int N>
constexpr Ball<N> operator/(const Ball<N>& x, const Ball<N>& y) {
    using namespace precise_detail;
    if (x.unsettled || y.unsettled) return unsettled_ball<N>();
    if (x.exact() && x.mid.is_zero()) return x;  // 0 / y is 0, as the four operations give it
    if (y.overflow) {
        if (x.overflow) return unsettled_ball<N>();
        Ball<N> r;  // below 2^-300 of x
        r.radius = scaled(magnitude_bound(x.mid) + x.radius, -300);
        return r;
    }
    if (y.exact() && y.mid.is_zero()) return overflow_ball<N>(false);  // as the four operations divide by zero
    if (y.mid.is_zero() || !bound_below(y.radius, y.mid.exponent - 2)) return unsettled_ball<N>();
    if (x.overflow) return overflow_ball<N>(x.mid.negative != y.mid.negative);
    bool inexact = false;
    Ball<N> r;
    r.mid = divide_truncated(x.mid, y.mid, &inexact);
    // |x/y - xm/ym| <= (rx + |xm/ym| ry) / (|ym| - ry), |ym| - ry >= 2^(ey - 2)
    const ErrorBound q = r.mid.is_zero() ? ErrorBound{} : bound_power_of_two(r.mid.exponent);
    r.radius = scaled(x.radius + q * y.radius, 2 - y.mid.exponent);
    if (inexact) r.radius = r.radius + last_place(r.mid);
    return r;
}

// e^t. A t of 2^24 or more is an overflow; one of -2^24 or less gives a
// ball about zero.
template <int N>
Ball<N> exp(const Ball<N>& t) {
    using namespace precise_detail;
    if (t.unsettled) return t;
    if (t.overflow) {
        if (!t.mid.negative) return t;
        Ball<N> r;
        r.radius = bound_power_of_two(-360);
        return r;
    }
    if (t.exact() && t.mid.is_zero()) return ball<N>(1);
    if (!bound_below(t.radius, -2)) return unsettled_ball<N>();
    if (!t.mid.is_zero() && t.mid.exponent > 8) {
        // |t| of 2^8 or more: e^t = (e^(t / 2^k))^(2^k), each squaring
        // doubling the bound; beyond 2^24 the value leaves every width.
        if (t.mid.exponent > 24) {
            if (!t.mid.negative) return overflow_ball<N>(false);
            Ball<N> r;
            r.radius = bound_power_of_two(-(1 << 24));
            return r;
        }
        const int k = t.mid.exponent - 7;
        Ball<N> part = t;
        part.mid = scaled(part.mid, -k);
        part.radius = scaled(part.radius, -k);
        Ball<N> y = exp(part);
        for (int i = 0; i < k; ++i) y = y * y;
        return y;
    }
    constexpr int M = kCoreWidth<N>;
    const Ball<M> narrow = rewidened<M>(t);
    Ball<M> y;
    y.mid = exp_core<M>(narrow.mid);
    // e^(t +- r) - e^t within e^t 2r for r <= 1/4
    y.radius = bound_power_of_two(y.mid.exponent + kCoreError - 64 * M) + scaled(narrow.radius, y.mid.exponent + 2);
    return rewidened<N>(y);
}

// e^t - 1, worked from t by its series where t is small.
template <int N>
Ball<N> expm1(const Ball<N>& t) {
    using namespace precise_detail;
    if (t.unsettled || t.overflow || t.mid.is_zero() || t.mid.exponent > -8 || !bound_below(t.radius, -10))
        return exp(t) - ball<N>(1);
    constexpr int M = kCoreWidth<N>;
    constexpr int terms = M == 2 ? 12 : 23;
    const Ball<M> narrow = rewidened<M>(t);
    Wide<M> p = constant<M>(kInverseFactorials[terms + 1]);
    for (int k = terms - 1; k >= 0; --k) p = add(multiply(p, narrow.mid), constant<M>(kInverseFactorials[k + 1]));
    Ball<M> y;
    y.mid = multiply(p, narrow.mid);
    // the derivative e^t stays below 2 near t
    y.radius = bound_power_of_two(y.mid.exponent + kCoreError - 64 * M) + scaled(narrow.radius, 1);
    return rewidened<N>(y);
}

// ln x for a positive x (a ball that reaches zero or below is unsettled).
template <int N>
Ball<N> ln(const Ball<N>& x) {
    using namespace precise_detail;
    if (x.unsettled) return x;
    if (x.overflow) return x.mid.negative ? unsettled_ball<N>() : x;
    if (x.mid.is_zero() || x.mid.negative || !bound_below(x.radius, x.mid.exponent - 2)) return unsettled_ball<N>();
    if (x.exact() && x.mid.exponent == 1 && x.mid.m[N - 1] == std::uint64_t{1} << 63 && !low_bits_set<N>(x.mid.m, 64 * N - 1))
        return Ball<N>{};  // ln 1 = 0
    constexpr int M = kCoreWidth<N>;
    const Ball<M> narrow = rewidened<M>(x);
    Ball<M> y;
    y.mid = ln_core<M>(narrow.mid);
    const int scale = y.mid.is_zero() || y.mid.exponent < 1 ? 1 : y.mid.exponent;
    // ln(x +- r) - ln x within r / (x - r) <= r 2^(2 - ex)
    y.radius = bound_power_of_two(scale + kCoreError - 64 * M) + scaled(narrow.radius, 2 - narrow.mid.exponent);
    return rewidened<N>(y);
}

// ln(1 + u) for u above -1, worked from u by its series where u is small.
template <int N>
Ball<N> log1p(const Ball<N>& u) {
    using namespace precise_detail;
    if (u.unsettled) return u;
    if (u.exact() && u.mid.is_zero()) return u;
    if (u.overflow || u.mid.is_zero() || u.mid.exponent > -6 || !bound_below(u.radius, -8)) return ln(ball<N>(1) + u);
    constexpr int M = kCoreWidth<N>;
    const Ball<M> narrow = rewidened<M>(u);
    Ball<M> y;
    y.mid = log1p_series<M>(narrow.mid);
    // the derivative 1 / (1 + u) stays below 2 near u
    y.radius = bound_power_of_two(y.mid.exponent + kCoreError - 64 * M) + scaled(narrow.radius, 1);
    return rewidened<N>(y);
}

// base^n for a whole n, by squaring: any base, a negative one too (exact
// where the working numbers hold the power; each product at most doubles
// the ball's relative radius, so 2^16 loses about 32 bits).
template <int N>
Ball<N> whole_power(Ball<N> base, std::uint64_t n) {
    Ball<N> result = ball<N>(1);
    for (;;) {
        if ((n & 1) != 0) result = result * base;
        n >>= 1;
        if (n == 0) return result;
        base = base * base;
    }
}

// (1 + rate)^exponent: a whole exponent of at most 2^12 by multiplications
// (exact where the working numbers hold the power), any other as
// e^(exponent ln(1 + rate)), which needs a rate above -1.
template <int N>
Ball<N> compound(const Ball<N>& rate, const Ball<N>& exponent) {
    using namespace precise_detail;
    if (rate.unsettled || exponent.unsettled) return unsettled_ball<N>();
    if (exponent.exact() && exponent.mid.is_zero()) return ball<N>(1);
    if (exponent.exact() && exponent.mid.exponent >= 1 && exponent.mid.exponent <= 13 &&
        !low_bits_set<N>(exponent.mid.m, 64 * N - exponent.mid.exponent)) {
        const std::uint64_t n = exponent.mid.m[N - 1] >> (64 - exponent.mid.exponent);
        const Ball<N> result = whole_power(ball<N>(1) + rate, n);
        return exponent.mid.negative ? ball<N>(1) / result : result;
    }
    return exp(exponent * log1p(rate));
}

template <int N>
constexpr Ball<N> midpoint_ball(const Real40& a, const Real40& b) {
    Ball<N> r = ball<N>(a) + ball<N>(b);
    r.mid = precise_detail::scaled(r.mid, -1);
    r.radius = precise_detail::scaled(r.radius, -1);
    return r;
}

// A formula's value, correctly rounded (see the top of this header).
// status: overflow for the largest magnitude given for a value beyond the
// range, underflow for a zero given for a non-zero value, else ok.
struct Rounded {
    Real40 value{};
    Status status = Status::ok;
    bool settled = true;
};

namespace precise_detail {

// The Real40 that every value of the ball rounds to; false when they do not
// all round to one.
template <int N>
bool settle(const Ball<N>& b, Rounded& out) {
    if (b.unsettled) return false;
    if (b.overflow) {
        out = {b.mid.negative ? k::largest_negative : k::largest, Status::overflow, true};
        return true;
    }
    Real40 value;
    const std::uint32_t rest_top = static_cast<std::uint32_t>(b.mid.m[N - 1]);
    if (b.radius.m == 0) {
        value = round_exact<N>(b.mid);
    } else if (!b.mid.is_zero() && b.mid.exponent > -126 && b.mid.exponent < 126 &&
               bound_below(b.radius, b.mid.exponent - 68) && rest_top != 0x7FFFFFFFu && rest_top != 0x80000000u) {
        // The ball lies within a quarter of a unit of the 32 bits below the
        // mantissa, and mid at least one unit from a half-way point: every
        // value of it rounds as mid does.
        value = round_exact<N>(b.mid);
    } else {
        // The ends of the ball, each widened by the truncation of its sum
        // (below one unit of the last place of the larger of mid and radius).
        const Wide<N> r = wide_of_bound<N>(b.radius + scaled(b.radius, -60) + scaled(last_place(b.mid), 2));
        const Real40 low = round_exact<N>(subtract(b.mid, r));
        const Real40 high = round_exact<N>(add(b.mid, r));
        if (low.is_zero() && high.is_zero()) {
            value = low.is_negative() && high.is_negative() ? low : k::zero;
        } else if (low == high) {
            value = low;
        } else {
            return false;
        }
    }
    out.value = value;
    out.settled = true;
    out.status = Status::ok;
    if (value.is_zero() && !b.mid.is_zero()) out.status = Status::underflow;
    if ((value == k::largest || value == k::largest_negative) && b.mid.exponent > 127) out.status = Status::overflow;
    return true;
}

}  // namespace precise_detail

template <class Formula>
Rounded round_formula(Formula&& f) {
    Rounded out;
    if (precise_detail::settle<2>(f.template operator()<2>(), out)) return out;
    if (precise_detail::settle<4>(f.template operator()<4>(), out)) return out;
    const Ball<8> wide = f.template operator()<8>();
    if (precise_detail::settle<8>(wide, out)) return out;
    // Still in doubt: the Real40 nearest the 512-bit value.
    out.value = wide.unsettled ? k::largest : precise_detail::round_exact<8>(wide.mid);
    out.status = wide.unsettled ? Status::overflow : Status::ok;
    out.settled = false;
    return out;
}

template <class Formula>
Real40 formula_value(Formula&& f) {
    return round_formula(f).value;
}

// The sign of a formula's exact value: -1, +1, or 0 when it is exactly zero
// or when 512 bits cannot tell (then *decided, if given, is false).
template <class Formula>
int formula_sign(Formula&& f, bool* decided = nullptr) {
    if (decided != nullptr) *decided = true;
    const Ball<2> narrow = f.template operator()<2>();
    if (narrow.sign() != 0) return narrow.sign();
    if (narrow.exact()) return 0;
    const Ball<4> middle = f.template operator()<4>();
    if (middle.sign() != 0) return middle.sign();
    if (middle.exact()) return 0;
    const Ball<8> wide = f.template operator()<8>();
    if (wide.sign() != 0) return wide.sign();
    if (!wide.exact() && decided != nullptr) *decided = false;
    return 0;
}

// The Real40 values in their order as whole numbers: zero is 0, the
// smallest positive value 1, each next value one more, negatives mirrored.
std::int64_t real40_order(const Real40& x);
Real40 real40_of_order(std::int64_t key);

// A root of g (a callable template <int N> Ball<N> operator()(const Ball<N>&))
// between low and high, where g has opposite signs or is zero: the Real40
// nearest the exact root, by bisection over the Real40 values between them
// and, between the last two, the sign at their exact midpoint (a root there
// goes to the even one). found is false when g has the same sign at both
// ends; settled is false when a sign could not be told at 512 bits (the
// search then ends at the value where it could not).
struct Root {
    Real40 value{};
    bool found = false;
    bool settled = true;
};

template <class G>
Root precise_root(G&& g, Real40 low, Real40 high) {
    Root root;
    bool decided = true;
    auto sign_at = [&](const Real40& x) {
        return formula_sign([&]<int N>() { return g.template operator()<N>(ball<N>(x)); }, &decided);
    };
    const int low_sign = sign_at(low);
    if (low_sign == 0) return {low, true, decided};
    const int high_sign = sign_at(high);
    if (high_sign == 0) return {high, true, decided};
    if (low_sign == high_sign) return root;
    root.found = true;
    std::int64_t a = real40_order(low), b = real40_order(high);
    while (b - a > 1) {
        const std::int64_t m = a + (b - a) / 2;
        const Real40 x = real40_of_order(m);
        const int s = sign_at(x);
        if (s == 0) return {x, true, decided};
        (s == low_sign ? a : b) = m;
    }
    low = real40_of_order(a);
    high = real40_of_order(b);
    const int s = formula_sign([&]<int N>() { return g.template operator()<N>(midpoint_ball<N>(low, high)); }, &decided);
    root.settled = decided;
    if (s == 0 && decided) {
        // exactly half-way: the even mantissa (a zero is even)
        root.value = low.is_zero() || (!high.is_zero() && (low.mantissa() & 1u) == 0) ? low : high;
    } else {
        root.value = s == low_sign ? high : low;
    }
    return root;
}

// The four operations, correctly rounded (nearest, an exact half to the even
// mantissa), with the status the classic ones report: overflow (the largest
// magnitude; a division by zero gives the positive one) or underflow (a zero
// for a non-zero result). A zero result, and a zero operand, are as the
// classic operations give them (x - x is a negative zero for a positive x).
// The result place may be one of the operand places.
void precise_add(const Real40& first, const Real40& second, Real40& result);
void precise_subtract(const Real40& first, const Real40& second, Real40& result);
Status precise_multiply(const Real40& first, const Real40& second, Real40& result);
Status precise_divide(const Real40& dividend, const Real40& divisor, Real40& result);

}  // namespace fincalc
