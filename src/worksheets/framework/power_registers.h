#pragma once
// The calculator's result register and operand, lent to the power function
// by the worksheet solvers.
#include "numeric/number_mode.h"
#include "numeric/real40.h"

namespace fincalc {

struct PowerRegisters {
    Real40& base;      // the result register: the base, then the result
    Real40& exponent;  // the operand: the exponent, zero afterwards
    NumberMode mode = NumberMode::classic;
    // base^exponent through the two registers (Real40 power function).
    Real40 raise(const Real40& b, const Real40& e);
    // A rate factor's power (1 + rate)^e, one_plus_rate being 1 + rate as the
    // caller added it: in the classic mode raise(one_plus_rate, e); in the
    // precise mode formed from rate itself, so that the rounding of 1 + rate
    // does not enter it. The registers are left as raise() leaves them.
    Real40 compound(const Real40& rate, const Real40& one_plus_rate, const Real40& e);
};

}  // namespace fincalc
