/*
 * Closed-form solutions for an advance payment and a balloon, each branching on a zero rate before
 * it divides, plus the side-arrow redraw.
 */
#include "worksheets/personal/sections.h"

namespace fincalc {

void TwoSectionWorksheet::side_arrow(Worksheets& ws, bool right) {
    if (!right) draw_worksheet(ws, *this);
}

Real40 payment_in_advance(const Real40& top, const RateFactors& f) {
    Real40 t;
    // Without interest, i and 1 - v are both zero and the quotient below would be 0 / 0; 1200 over
    // 12 periods gives 100.
    if (f.zero_rate()) {
        divide(top, f.n, t);
        return t;
    }
    Real40 w;
    multiply(top, f.i, t);
    subtract(k::one, f.v, w);
    multiply(w, f.one_plus_i, w);
    divide(t, w, t);
    return t;
}

Real40 balloon_from_factors(const Real40& amount, const Real40& payment, const RateFactors& f) {
    Real40 t;
    // Avoids dividing by a zero i: 1000 less 4 payments of 100 leaves 600.
    if (f.zero_rate()) {
        multiply(payment, f.n, t);
        subtract(amount, t, t);
        return t;
    }
    Real40 w;
    divide(payment, f.i, t);
    subtract(k::one, f.v, w);
    multiply(t, w, t);
    subtract(amount, t, t);
    // t is the unpaid part at its present value; dividing by v carries it to the end of the term.
    divide(t, f.v, t);
    return t;
}

}  // namespace fincalc
