#pragma once
// What the precise functions (precise.cpp) share with the evaluation of
// whole formulas (precise_formula.h): the one rounding of a working number
// to a Real40, and the series cores of e^t and ln x on Wide numbers.
#include <cstdint>

#include "numeric/real40.h"
#include "numeric/wide.h"

namespace fincalc::precise_detail {

// A zero with the given sign bit.
Real40 signed_zero(bool negative);

// A Real40 from a 32-bit mantissa (top bit set) and its exponent (value =
// M / 2^32 * 2^exponent), rounded up by one unit when round_up is set: the
// largest magnitude above the range, below it the smallest value where the
// value is at least half of it, else zero.
Real40 finish(bool negative, int exponent, std::uint32_t mantissa, bool round_up);

// The Real40 nearest to an exact value (an exact half to the even mantissa).
template <int N>
Real40 round_exact(const Wide<N>& y) {
    if (y.is_zero()) return k::zero;
    const std::uint64_t top = y.m[N - 1];
    const std::uint32_t kept = static_cast<std::uint32_t>(top >> 32);
    const std::uint32_t rest_top = static_cast<std::uint32_t>(top);
    bool below_zero = true;
    for (int i = 0; i < N - 1; ++i) below_zero = below_zero && y.m[static_cast<std::size_t>(i)] == 0;
    bool up = false;
    if (rest_top > 0x80000000u || (rest_top == 0x80000000u && !below_zero)) up = true;
    if (rest_top == 0x80000000u && below_zero) up = (kept & 1u) != 0;
    if (y.exponent + 128 == 0 && kept == 0x80000000u && rest_top == 0 && below_zero) {
        return signed_zero(y.negative);  // exactly 2^-129: the tie goes to the even zero
    }
    return finish(y.negative, y.exponent, kept, up);
}

// The series cores, for N = 2 (128 bits) and N = 4 (256 bits). Each result
// is within 2^24 units of its last place of the exact value at the exact
// argument (ln: of the larger of the result and 1).
// e^t for |t| < 2^8.
template <int N>
Wide<N> exp_core(const Wide<N>& t);
// ln(1 + u) for |u| < 2^-6.
template <int N>
Wide<N> log1p_series(const Wide<N>& u);
// ln x for a positive x.
template <int N>
Wide<N> ln_core(const Wide<N>& x);

extern template Wide<2> exp_core<2>(const Wide<2>&);
extern template Wide<4> exp_core<4>(const Wide<4>&);
extern template Wide<2> log1p_series<2>(const Wide<2>&);
extern template Wide<4> log1p_series<4>(const Wide<4>&);
extern template Wide<2> ln_core<2>(const Wide<2>&);
extern template Wide<4> ln_core<4>(const Wide<4>&);

}  // namespace fincalc::precise_detail
