#pragma once
// Every rate of return of a list of cash flows: the rates r above -100 % at
// which their net present value
//     NPV(r) = sum of a_k (1 + r)^(-t_k)
// is zero, for times t_k counted in whole steps of a period (t_k = d_k / q:
// q = 1 for periodic flows, q = 365 for days of an actual/365 year).
//
// How the roots are found, so that none is missed:
// - With y = (1 + r)^(1/q), NPV(r) y^D (D the last time d) is the polynomial
//   p(y) = sum of a_k y^(D - d_k): it has the roots of NPV, and y grows with
//   r. By Descartes' rule of signs its roots above y = 0 are no more than
//   the sign changes of the amounts in time order (those at one time summed
//   exactly): none without a change; exactly one with one change.
// - Otherwise the range is cut in two until each piece is settled: p(y)
//   splits into a sum P(y) of the positive terms and one N(y) of the
//   negative terms, both growing with y, so on [y0, y1] p stays positive
//   when P(y0) > N(y1) and negative when N(y0) > P(y1); likewise y p'(y)
//   tells where p is monotone, and a monotone piece holds a root exactly
//   when p has opposite signs at its ends. These tests are worked on exact
//   balls of the values (numeric/precise_formula.h), so a piece is taken as
//   settled only when it is; pieces are cut at the Real40 halfway between
//   their ends in the order of the Real40 values, down to neighbours.
//   A root that p touches without crossing (of even multiplicity) is found
//   where it is a Real40 (p is exactly zero there); between two neighbouring
//   Real40 values it is not seen.
// - In the precise mode each root is the Real40 nearest the exact root (an
//   exact half to the even mantissa), by bisection over the Real40 values
//   with exact signs. In the classic mode the same bisection over the same
//   brackets takes the signs of the classic present value: x = 1 + r; for
//   q = 1 the terms a_k / x^(t_k) in time order with x^t a running product
//   (x multiplied in once a period, as the grid's present value does); for
//   q > 1, L = ln x once and each term a_k / e^(t_k L) with t_k = d_k / q;
//   the sum in time order. Of the two neighbours it ends on, the one whose
//   present value is smaller in magnitude (the lower one on a tie).
//
// Nothing is allocated; the work is a few hundred evaluations of the
// polynomial per root at 128 bits.
#include <array>
#include <cstdint>
#include <span>

#include "numeric/number_mode.h"
#include "numeric/real40.h"

namespace fincalc {

// An amount at a time of d steps (d / q periods) from the start.
struct CashFlow {
    Real40 amount{};
    std::uint32_t steps = 0;
};

// The cash flows, in order of time (equal times allowed), and the steps a
// period has.
struct CashFlows {
    std::span<const CashFlow> flows;
    std::uint32_t steps_per_period = 1;
    // Rates in percent (r x 100) rather than as fractions, in and out: the
    // roots are then the Real40 nearest 100 r.
    bool percent = false;
};

// The rates searched: low to high, both ends included; low must lie above
// -1 (-100 when in percent). whole_range() is every rate there is: from the
// Real40 just above -1 (-100) to the largest magnitude.
struct RateRange {
    Real40 low{};
    Real40 high{};
};
RateRange whole_range(bool percent);

inline constexpr int kMaxRatesOfReturn = 96;

enum class RatesStatus : std::uint8_t {
    ok,
    unordered,  // a flow's time comes before the one before it
    bad_range,  // low not above -1 (-100), or low above high
};

struct RatesOfReturn {
    RatesStatus status = RatesStatus::ok;
    // The roots found, nearest to zero first (of r and -r, -r first); only
    // the first `wanted` of them are worked out, the others are counted.
    std::array<Real40, kMaxRatesOfReturn> rates{};
    int count = 0;         // roots in the range
    int worked = 0;        // of them, the ones in rates[]
    bool more = false;     // the range holds more roots than kMaxRatesOfReturn
    bool every_rate = false;  // all amounts are zero: every rate is a root (count 0)
    // false when a root was left within 2^-190 of its value because 512 bits
    // could not tell a sign (none is known).
    bool settled = true;
};

// The roots of the cash flows in the range, the `wanted` nearest zero worked
// out in the mode's arithmetic (see the top of this header).
RatesOfReturn rates_of_return(const CashFlows& cash, const RateRange& range, NumberMode mode,
                              int wanted = kMaxRatesOfReturn);

// NPV at the rate (a fraction, or percent): in the precise mode the Real40
// nearest its exact value; in the classic mode the sum of the classic terms
// above. A rate of -1 (-100) gives the largest magnitude, and so does one
// below it, except in the precise mode for periodic flows (q = 1), whose
// whole powers are defined there.
Real40 net_present_value(const CashFlows& cash, const Real40& rate, NumberMode mode);

}  // namespace fincalc
