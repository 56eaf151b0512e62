#pragma once
// The calculator's result register and operand, lent to the power function
// by the worksheet solvers.
#include "numeric/real40.h"

namespace fincalc {

struct PowerRegisters {
    Real40& base;      // the result register: the base, then the result
    Real40& exponent;  // the operand: the exponent, zero afterwards
    // base^exponent through the two registers (Real40 power function).
    Real40 raise(const Real40& b, const Real40& e);
};

}  // namespace fincalc
