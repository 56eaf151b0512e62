// Elementary and power functions, built from the four Real40 operations with
// short series, a bisection and Newton steps. Their results are only as exact
// as these rules make them, and the rest of the system shows and compares
// exactly these results: every constant, stopping rule and cap below is part
// of the result.
#include "numeric/functions.h"

#include <array>
#include <bit>

#include "numeric/accumulator.h"

namespace fincalc {

namespace {

constexpr Real40 kTwo = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x82);
constexpr Real40 kThree = Real40::from_bytes(0x00, 0x40, 0x00, 0x00, 0x82);

// Exponent bytes that the rules test directly.
constexpr std::uint8_t kExponentOne = 0x81;          // 1 <= |x| < 2
constexpr std::uint8_t kExponentHalf = 0x80;         // 0.5 <= |x| < 1
constexpr std::uint8_t kExponentSixtyFour = 0x87;    // 64 <= |x| < 128
constexpr std::uint8_t kExponentTwoPow31 = 0xA0;     // 2^31 <= |x| < 2^32: no fraction bits left
constexpr std::uint8_t kExponentBelowTerm = 0x70;    // |q| < 2^-16: a term too small to go on
constexpr std::uint8_t kExponentSmallTangent = 0x75; // |T| < 2^-12: arctangent by its series

constexpr int kSquareRootRounds = 32;
constexpr int kLogRounds = 511;
constexpr int kArctangentRounds = 10;

Real40 pack(bool negative, int exponent, std::uint32_t mantissa) {
    // exponent in 1..255, mantissa with its leading bit set.
    Real40 r;
    std::uint16_t w0 = static_cast<std::uint16_t>((mantissa >> 16) & 0x7FFF);
    if (negative) {
        w0 = static_cast<std::uint16_t>(w0 | 0x8000);
    }
    r.set_word0(w0);
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(exponent));
    return r;
}

// Halving by lowering the exponent byte: halving the smallest value gives a
// zero; a zero stays zero.
void halve(Real40& value) {
    if (!value.is_zero()) {
        value.set_exponent(static_cast<std::uint8_t>(value.exponent() - 1));
    }
}

// Doubling by raising the exponent byte. The functions double only values
// far below the top of the range; the top exponent byte saturates at the
// largest magnitude rather than wrap round to zero.
void twice(Real40& value) {
    if (value.is_zero()) {
        return;
    }
    if (value.exponent() == 0xFF) {
        value = value.is_negative() ? k::largest_negative : k::largest;
        return;
    }
    value.set_exponent(static_cast<std::uint8_t>(value.exponent() + 1));
}

// A small whole number (0..255) turned into a Real40 through the accumulator.
Real40 small_integer(int n) {
    Accumulator acc;
    acc.words[3] = static_cast<std::uint16_t>(n);
    acc.exponent = 128;
    acc.normalise();
    Real40 r = acc.real40_view();
    r.clear_sign();
    return r;
}

// Newton's method from x / 2. Stops when two estimates agree in their
// exponent byte and word 0, or after `rounds` rounds with the last estimate.
// x is positive; returns true when the estimates agreed.
bool newton_root(const Real40& x, int rounds, Real40& g) {
    Real40 q;
    for (int i = 0; i < rounds; ++i) {
        divide(x, g, q);
        add(q, g, q);
        halve(q);
        const bool agreed = q.exponent() == g.exponent() && q.word0() == g.word0();
        g = q;
        if (agreed) {
            return true;
        }
    }
    return false;
}

// The first four bytes of a value as one number, word 0 in the low half,
// in a constant expression.
constexpr std::uint32_t first_bytes(const Real40& x) {
    return static_cast<std::uint32_t>(x.word0()) | static_cast<std::uint32_t>(x.word1()) << 16;
}

// The factorials N of the exponential's series, the same for every
// argument: N = 2 for the term |x|^2, then N = N × k for the term |x|^k
// as the Real40 products form them, each made ready for the division of
// its term, up to the first product that overflows (34!).
struct SeriesFactorials {
    static constexpr int kCapacity = 40;
    std::array<real40_detail::PreparedDivisor, kCapacity> divisor{};
    int count = 0;  // factorials formed; the next product overflows
};

constexpr SeriesFactorials make_series_factorials() {
    using namespace real40_detail;
    SeriesFactorials f;
    Real40 factorial = kTwo;
    for (int k = 3;; ++k) {
        f.divisor[static_cast<std::size_t>(f.count)] = prepare_divisor(factorial);
        ++f.count;
        const Real40 counter = small_whole(k);
        const Packed next = multiply_packed(first_bytes(factorial), factorial.exponent(),
                                            first_bytes(counter), counter.exponent());
        if (status_of(next) != Status::ok || f.count == SeriesFactorials::kCapacity) {
            return f;
        }
        factorial = unpacked(next);
    }
}

constexpr SeriesFactorials kSeriesFactorials = make_series_factorials();
static_assert(kSeriesFactorials.count == 32, "34! is the first factorial that overflows");

// The exponential's series carried on from the sum of a series cut short:
// each next term is the last one × |x| ÷ k, from k = next, until a term
// falls below 2^-16 or the sum overflows.
real40_detail::Packed carry_on_series(const Real40& ax, Real40 sum, Real40 last, int next) {
    Real40 counter = small_whole(next);
    Real40 term;
    while (last.exponent() > kExponentBelowTerm) {
        if (multiply(last, ax, term) == Status::ok) {
            divide(term, counter, term);
        } else {
            // Near the top of the range (|x| about 88) the product alone
            // overflows while the term does not: divide first.
            divide(last, counter, term);
            if (multiply(term, ax, term) != Status::ok) {
                return real40_detail::packed_of(k::largest);
            }
        }
        add(sum, term, sum);
        if (sum == k::largest) {
            break;
        }
        last = term;
        add(counter, k::one, counter);
    }
    return real40_detail::packed_of(sum);
}

// The series of e^|x|. When the series is stopped by an overflow or
// underflow report rather than by its own rule (|x| above about 10, where
// 34! overflows or |x|^k does), the sum is carried on with each next term
// formed as the previous term × |x| ÷ k, until a term falls below 2^-16 or
// the sum overflows. Sums whose series ended by its own rule are untouched.
// Takes |x| packed, not zero; the working values stay packed in registers.
real40_detail::Packed exponential_series(real40_detail::Packed ax) {
    using namespace real40_detail;
    // The packed steps count as the operations they are, for the fuzz build.
    FINCALC_COUNT_OPERATION();
    Packed sum = add_signed(low_of(packed_of(k::one)), kExponentOne, low_of(ax), exponent_of(ax));
    Packed power = ax;  // |x|^k
    Packed last = ax;   // the last term added
    int next = 2;       // the number of the next term
    for (int j = 0;; ++j, ++next) {
        FINCALC_COUNT_OPERATION();
        const Packed product = multiply_packed(low_of(power), exponent_of(power), low_of(ax), exponent_of(ax));
        if (status_of(product) != Status::ok) {
            break;
        }
        power = product;
        FINCALC_COUNT_OPERATION();
        const Packed term =
            divide_prepared(low_of(power), exponent_of(power), kSeriesFactorials.divisor[static_cast<std::size_t>(j)]);
        if (status_of(term) != Status::ok) {
            break;
        }
        FINCALC_COUNT_OPERATION();
        sum = add_signed(low_of(sum), exponent_of(sum), low_of(term), exponent_of(term));
        last = term;
        if (exponent_of(term) <= kExponentBelowTerm) {
            return sum;
        }
        if (j + 1 == kSeriesFactorials.count) {
            ++next;  // the factorial of the next term overflows
            break;
        }
    }
    return carry_on_series(unpacked(ax), unpacked(sum), unpacked(last), next);
}

// e^x for a packed x: 1 for a zero, 1 / e^|x| for a negative x.
real40_detail::Packed exponential_packed(real40_detail::Packed x) {
    using namespace real40_detail;
    if (exponent_of(x) == 0) {
        return packed_of(k::one);
    }
    const Packed sum = exponential_series(x & ~static_cast<Packed>(kSignBit));
    if ((x & kSignBit) == 0) {
        return sum;
    }
    FINCALC_COUNT_OPERATION();
    return divide_packed(low_of(packed_of(k::one)), kExponentOne, low_of(sum), exponent_of(sum));
}

// The order of two values that are not negative: exponent byte, then word 0,
// then word 1, as compare() takes them.
constexpr std::uint64_t order_key(real40_detail::Packed value) {
    using namespace real40_detail;
    return static_cast<std::uint64_t>(exponent_of(value)) << 32 | std::rotl(low_of(value), 16);
}

// Halving by lowering the exponent byte, on a packed value.
constexpr real40_detail::Packed halved(real40_detail::Packed value) {
    using namespace real40_detail;
    return exponent_of(value) == 0 ? value : value - (std::uint64_t{1} << 32);
}

// The logarithm's bisection between low and high for a positive x: the
// last midpoint, when it stops changing, when its exponential equals x, or
// after 511 rounds. Bounds and midpoints stay packed in registers.
real40_detail::Packed log_bisection(real40_detail::Packed x, real40_detail::Packed low, real40_detail::Packed high) {
    using namespace real40_detail;
    const std::uint64_t target = order_key(x);
    Packed middle = 0;
    Packed previous = 0;
    for (int round = 0; round < kLogRounds; ++round) {
        FINCALC_COUNT_OPERATION();
        middle = halved(add_signed(low_of(low), exponent_of(low), low_of(high), exponent_of(high)));
        if (round > 0 && middle == previous) {
            break;
        }
        previous = middle;
        const std::uint64_t key = order_key(exponential_packed(middle));
        if (key > target) {
            high = middle;
        } else if (key < target) {
            low = middle;
        } else {
            break;
        }
    }
    return middle;
}

// Range reduction of sine and cosine: x > 180 becomes x - 180 n in (0, 180],
// and the count n flips the sign of the result when odd. Worked in integers
// on units of 2^-24 (every x above 180 is a whole number of them), so the
// result is the one exact repeated subtraction of 180 gives, for every x and
// in bounded time; below 2^32 each Real40 subtraction of 180 is exact, so
// this is also the result of subtracting 180 until x is at most 180.
// Returns true when the count is odd.
bool reduce_degrees(Real40& x) {
    if (compare(x, k::one_eighty) <= 0) {
        return false;
    }
    constexpr std::uint64_t unit_shift = 24;
    constexpr std::uint64_t half_turn = std::uint64_t{180} << unit_shift;
    constexpr std::uint64_t full_turn = std::uint64_t{360} << unit_shift;  // below 2^33
    // x = M * 2^(e - 160) = M * 2^places units, places = e - 136 >= 0.
    const int places = x.exponent() - 136;
    std::uint64_t rest = x.mantissa();  // below 2^32, so below a full turn
    for (int i = 0; i < places; ++i) {
        rest <<= 1;  // below 2^34: no overflow
        if (rest >= full_turn) {
            rest -= full_turn;
        }
    }
    bool odd;
    if (rest == 0) {
        rest = half_turn;
        odd = true;
    } else if (rest <= half_turn) {
        odd = false;
    } else {
        rest -= half_turn;
        odd = true;
    }
    // rest in 1..180 * 2^24, below 2^32.
    const std::uint32_t r = static_cast<std::uint32_t>(rest);
    const int shift = std::countl_zero(r);
    x = pack(false, 128 + 32 - static_cast<int>(unit_shift) - shift, r << shift);
    return odd;
}

// The series of sine (s = 0, first term x) or cosine (s = 1, first term
// -x^2/2) of x radians, 0 <= x <= pi.
Real40 trig_series(const Real40& x, bool cosine) {
    Real40 sum = cosine ? k::one : k::zero;
    Real40 power = x;
    Real40 factorial = k::one;
    Real40 counter = k::one;
    if (cosine) {
        multiply(x, x, power);
        factorial = kTwo;
        counter = kTwo;
    }
    bool negative_term = cosine;
    Real40 term;
    for (;;) {
        divide(power, factorial, term);
        if (negative_term) {
            negate(term);
        }
        add(sum, term, sum);
        negative_term = !negative_term;
        if (multiply(power, x, power) != Status::ok || multiply(power, x, power) != Status::ok) {
            break;
        }
        if (term.exponent() <= kExponentBelowTerm) {
            break;
        }
        add(counter, k::one, counter);
        if (multiply(factorial, counter, factorial) != Status::ok) {
            break;
        }
        add(counter, k::one, counter);
        if (multiply(factorial, counter, factorial) != Status::ok) {
            break;
        }
    }
    return sum;
}

Real40 sine_or_cosine(const Real40& degrees, bool cosine) {
    if (degrees.is_zero()) {
        return cosine ? k::one : k::zero;
    }
    // sin(-x) = -sin x; cos(-x) = cos x.
    bool negative = !cosine && degrees.is_negative();
    Real40 x = degrees.magnitude();
    if (reduce_degrees(x)) {
        negative = !negative;
    }
    multiply(x, k::pi, x);
    divide(x, k::one_eighty, x);
    Real40 result = trig_series(x, cosine);
    if (negative) {
        negate(result);
    }
    return result;
}

// value / (1 + sqrt(1 + value^2)): the tangent of half the angle whose
// tangent is value. When value^2 overflows (|value| above about 1.3e19)
// sqrt(1 + value^2) is taken as |value|, which it equals to every bit there;
// the overflowed square would make the half angle's tangent greater than 1
// and the arctangent of such an argument come out near 180 instead of 90.
// When value^2 underflows (|value| below about 5e-20) sqrt(1 + value^2) is 1.
Real40 half_angle(const Real40& value) {
    Real40 w;
    const Status square = multiply(value, value, w);
    if (square == Status::ok) {
        add(k::one, w, w);
        w = square_root(w);
    } else if (square == Status::underflow) {
        w = k::one;
    } else {
        w = value.magnitude();
    }
    add(k::one, w, w);
    Real40 r;
    divide(value, w, r);
    return r;
}

// A whole number (|x| >= 64, so at least 7 bits above the point) is odd when
// its units bit is set; from 2^32 up the units bit is below the mantissa.
bool whole_is_odd(const Real40& x) {
    const int places = 160 - x.exponent();  // position of the units bit
    if (places < 0) {
        return false;
    }
    return ((x.mantissa() >> places) & 1u) != 0;
}

// ln a for a positive a, as the power function takes it.
Real40 log_of_base(const Real40& a) {
    Real40 log = a;
    natural_log(a, log);
    return log;
}

// e^(b × log), log being ln a for a positive a.
Real40 exponential_path(const Real40& log, const Real40& b) {
    Real40 product;
    multiply(b, log, product);
    return exponential(product);
}

// a^b by the rules of power(), with ln |a| from log_of(|a|) where needed.
template <typename LogOf>
Real40 power_of(const Real40& a, const Real40& b, LogOf&& log_of) {
    if (b.is_zero()) {
        return k::one;
    }
    Real40 whole;
    Real40 fraction;
    split(b, whole, fraction);
    const bool is_whole = fraction.is_zero();
    if (is_whole && b.exponent() < kExponentSixtyFour) {
        const bool negative_exponent = b.is_negative();
        Real40 count = b.magnitude();
        Real40 result = a;
        while (count.exponent() != kExponentOne) {
            multiply(result, a, result);
            subtract(count, k::one, count);
        }
        return negative_exponent ? reciprocal(result) : result;
    }
    if (a.is_zero()) {
        // 0^b is 0 for b > 0 and the largest magnitude for b < 0 (there is no
        // logarithm of zero to take).
        return b.is_negative() ? k::largest : k::zero;
    }
    if (a.is_negative()) {
        // A negative base has a real power only for a whole exponent:
        // |a|^b, negative when b is odd. A fractional exponent gives 0.
        if (!is_whole) {
            return k::zero;
        }
        Real40 result = exponential_path(log_of(a.magnitude()), b);
        if (whole_is_odd(b)) {
            negate(result);
        }
        return result;
    }
    return exponential_path(log_of(a), b);
}

}  // namespace

// Newton's method from x / 2, at most 32 rounds. A negative x (no caller
// asks for one) gives zero.
//
// From so far a start, Newton's steps at first only halve the distance to
// the root, so for arguments beyond about 2^56 or below 2^-56 the 32 rounds
// run out with an estimate that is still far off (the square root of 10^20
// would come out 5.4e9 and that of 10^-20 as 2^-31). When the rounds run out
// and one more step still moves the estimate by more than 2^-28 of itself,
// the steps go on until two estimates agree. Every result reached within the
// 32 rounds, or left settled by them, stays as it is.
Real40 square_root(const Real40& x) {
    if (x.is_zero() || x.is_negative()) {
        return k::zero;
    }
    Real40 g = x;
    halve(g);
    if (newton_root(x, kSquareRootRounds, g)) {
        return g;
    }
    Real40 next = g;
    const bool agreed = newton_root(x, 1, next);
    Real40 change;
    subtract(next, g, change);
    if (change.is_zero() || change.exponent() + 28 <= g.exponent()) {
        return g;
    }
    if (!agreed) {
        // From the largest argument about 64 halvings are needed, from the
        // smallest (whose first estimate is zero) about 190.
        newton_root(x, 256, next);
    }
    return next;
}

Real40 exponential(const Real40& x) { return real40_detail::unpacked(exponential_packed(real40_detail::packed_of(x))); }

// Bisection on the exponential between bounds from the exponent byte (x >= 1)
// or between -16 and 1 (x < 1).
// The search alone would end just below zero for ln 1 (about -1.6e-9) and
// stay at its lower end -16 for every argument below e^-16: ln 1 is 0, and an
// argument below e^-16 is first scaled by a power of two, exactly, into
// [0.75, 1.5), where the search is at its best, and ln x = ln(x 2^n) - n ln 2.
// Every other argument gives what the search gives.
// The logarithm of zero or of a negative number has no value: it reports
// underflow and leaves result unchanged.
Status natural_log(const Real40& x, Real40& result) {
    if (x.is_zero() || x.is_negative()) {
        return Status::underflow;
    }
    if (x == k::one) {
        result = k::zero;
        return Status::ok;
    }
    if (compare(x, k::e_pow_minus_16) < 0) {
        // x = 0.1m x 2^(e-128): 2^n x has the exponent byte of [0.5, 1) when
        // its mantissa is at least 0.75, else that of [1, 2).
        const bool upper_quarter = (x.mantissa() >> 30) == 3u;
        const std::uint8_t target = upper_quarter ? kExponentHalf : kExponentOne;
        Real40 scaled = x;
        scaled.set_exponent(target);
        Real40 scaled_log;
        natural_log(scaled, scaled_log);
        Real40 shift;
        multiply(small_integer(target - x.exponent()), k::ln2, shift);
        subtract(scaled_log, shift, result);
        return Status::ok;
    }
    Real40 high;
    Real40 low;
    if (x.exponent() > kExponentHalf) {
        // 2^(k-1) <= x < 2^k: ln x lies between k ln 2 - 1 and k ln 2.
        multiply(small_integer(x.exponent() - 128), k::ln2_above, high);
        subtract(high, k::one, low);
    } else {
        high = k::one;
        low = k::minus_sixteen;
    }
    result = real40_detail::unpacked(
        log_bisection(real40_detail::packed_of(x), real40_detail::packed_of(low), real40_detail::packed_of(high)));
    return Status::ok;
}

Real40 sine(const Real40& degrees) { return sine_or_cosine(degrees, false); }

Real40 cosine(const Real40& degrees) { return sine_or_cosine(degrees, true); }

// Half-angle and Landen-type iteration from 2^-17, at most 10 rounds, then
// ln((1 + T) / (1 - T)) × K × 180 / pi with the stored pi. arctan 1 comes out
// about 45.0000247, not 45: the start value, the stored pi and the logarithm
// limit the accuracy.
Real40 arctangent(const Real40& x) {
    if (x.is_zero()) {
        return k::zero;
    }
    Real40 t = half_angle(x);
    Real40 factor = k::one;
    Real40 s = k::two_pow_minus_17;
    Real40 u;
    Real40 v;
    Real40 w;
    for (int round = 0; round < kArctangentRounds; ++round) {
        // K = 2K / (1 + S)
        twice(factor);
        add(k::one, s, w);
        divide(factor, w, factor);
        // U = 2S × T / (1 + T^2)
        u = s;
        twice(u);
        multiply(u, t, u);
        multiply(t, t, w);
        add(k::one, w, w);
        divide(u, w, u);
        // U = U / (1 + sqrt(1 - U^2))
        multiply(u, u, w);
        subtract(k::one, w, w);
        w = square_root(w);
        add(k::one, w, w);
        divide(u, w, u);
        // U = (U + T) / (1 - U × T)
        add(u, t, w);
        multiply(u, t, v);
        subtract(k::one, v, v);
        divide(w, v, u);
        // T = U / (1 + sqrt(1 + U^2))
        t = half_angle(u);
        // S = 2 sqrt(S) / (1 + S)
        w = square_root(s);
        twice(w);
        add(k::one, s, v);
        divide(w, v, s);
        if (s.exponent() > kExponentHalf) {
            break;
        }
    }
    if (t.exponent() < kExponentSmallTangent) {
        // ln((1 + T) / (1 - T)) = 2 (T + T^3/3 + T^5/5 ...). Below 2^-12 the
        // quotient, rounded to 2^-32 near 1, would keep too few of T's digits
        // (none at all below 2^-33, where every arctangent came out 0 or
        // below); there T + T^3/3 holds every digit that the sum has.
        multiply(t, t, w);
        multiply(w, t, w);
        divide(w, kThree, w);
        add(t, w, w);
        twice(w);
    } else {
        add(k::one, t, w);
        subtract(k::one, t, v);
        divide(w, v, w);
        natural_log(w, w);
    }
    multiply(w, factor, w);
    multiply(w, k::one_eighty, w);
    divide(w, k::pi, w);
    return w;
}

// A whole exponent below 64 is worked as repeated multiplication (2^10 is
// exactly 1024); any other exponent as e^(b × ln a), with the accuracy of the
// exponential and the logarithm (1.01^360 comes out 35.9496377...).
void power(Real40& a, Real40& b) {
    a = power_of(a, b, log_of_base);
    b = k::zero;
}

Real40 PowersOf::raise(const Real40& exponent) {
    return power_of(base_, exponent, [this](const Real40&) { return logarithm(); });
}

const Real40& PowersOf::logarithm() {
    if (!have_log_) {
        log_ = log_of_base(base_.magnitude());
        have_log_ = true;
    }
    return log_;
}

Real40 reciprocal(const Real40& x) {
    Real40 r;
    divide(k::one, x, r);
    return r;
}

// Integer part by truncation toward zero, fraction part renormalised. A
// zero fraction part of a whole number of 1 up to 2^31 keeps the sign bit of
// x (a negative zero for a negative whole number); the zeros of |x| < 1 (the
// integer part) and of |x| >= 2^31 (the fraction part) are plain zeros.
void split(const Real40& x, Real40& integer_part, Real40& fraction_part) {
    const Real40 v = x;  // the result places may be x's own
    const std::uint8_t e = v.exponent();
    if (e < kExponentOne) {
        integer_part = k::zero;
        fraction_part = v;
        return;
    }
    if (e >= kExponentTwoPow31) {
        integer_part = v;
        fraction_part = k::zero;
        return;
    }
    const bool negative = v.is_negative();
    const int integer_bits = e - 128;  // 1..31
    const std::uint32_t mantissa = v.mantissa();
    const std::uint32_t integer_mask = ~std::uint32_t{0} << (32 - integer_bits);
    integer_part = pack(negative, e, mantissa & integer_mask);
    const std::uint32_t rest = mantissa & ~integer_mask;
    if (rest == 0) {
        fraction_part = k::zero;
        if (negative) {
            negate(fraction_part);
        }
        return;
    }
    const int shift = std::countl_zero(rest);
    fraction_part = pack(negative, e - shift, rest << shift);
}

}  // namespace fincalc
