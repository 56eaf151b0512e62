#pragma once
// The worksheets' rate search written out from its rule, one Real40
// operation at a time, for the tests to hold the worksheets' own searches
// against: bisection on the annual rate as a fraction, lower bound 0 and
// upper bound 1, at most a given number of midpoints r = (lower + upper) / 2
// (the exponent byte of the sum lowered by one). At each the amount at r is
// held against the target A: a difference amount - A of exponent byte 74h or
// less stops; an amount of the other sign than A, or |amount| < |A|, moves
// the upper bound to r, |amount| > |A| the lower one, and equal magnitudes
// stop. The rate is the last r * 100.
#include "numeric/functions.h"
#include "numeric/real40.h"

namespace fincalc::test {

struct WrittenOutSearch {
    Real40 rate;
    int midpoints = 0;
    bool met_tolerance = false;
};

// Magnitudes by exponent byte, then word 0 without its sign, then word 1.
inline int written_out_magnitude_order(const Real40& x, const Real40& y) {
    const unsigned xw0 = x.word0() & 0x7FFFu, yw0 = y.word0() & 0x7FFFu;
    if (x.exponent() != y.exponent()) return x.exponent() < y.exponent() ? -1 : 1;
    if (xw0 != yw0) return xw0 < yw0 ? -1 : 1;
    if (x.word1() != y.word1()) return x.word1() < y.word1() ? -1 : 1;
    return 0;
}

// amount_at(r) is the amount at the annual rate r (a fraction).
template <class AmountAt>
WrittenOutSearch written_out_search(const Real40& target, int most_midpoints, AmountAt amount_at) {
    WrittenOutSearch out;
    Real40 lower = k::zero, upper = k::one, r;
    for (int round = 0; round < most_midpoints; ++round) {
        add(lower, upper, r);
        r.set_exponent(static_cast<std::uint8_t>(r.exponent() - 1));
        ++out.midpoints;
        const Real40 amount = amount_at(r);
        Real40 difference;
        subtract(amount, target, difference);
        if (difference.exponent() <= 0x74) {
            out.met_tolerance = true;
            break;
        }
        if (amount.is_negative() != target.is_negative()) {
            upper = r;
            continue;
        }
        const int order = written_out_magnitude_order(amount, target);
        if (order == 0) break;
        (order < 0 ? upper : lower) = r;
    }
    multiply_by_100(r, out.rate);
    return out;
}

}  // namespace fincalc::test
