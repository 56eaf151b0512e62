#pragma once
// Halving and doubling by the exponent byte.
#include "numeric/real40.h"

namespace fincalc {

// x / 2 with the exponent byte lowered by one: exact. A zero stays zero
// (lowering its exponent byte would wrap to the largest magnitude), and so
// does a value whose exponent byte is 1 (the smallest numbers underflow).
constexpr Real40 half(const Real40& x) {
    Real40 h = x;
    if (h.exponent() <= 1)
        h = k::zero;
    else
        h.set_exponent(static_cast<std::uint8_t>(h.exponent() - 1));
    return h;
}

}  // namespace fincalc
