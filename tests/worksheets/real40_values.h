#pragma once
// Real40 values for the worksheet arithmetic tests: typed as the calculator
// takes them, shown as a worksheet line shows them, and exactly as doubles.
#include <cmath>
#include <string>

#include "numeric/convert.h"
#include "numeric/real40.h"

namespace fincalc::test {

// A number as the calculator takes it from typed text.
inline Real40 typed(const char* text) { return text_to_number(text, 10); }

// A line as the worksheet shows it: two decimals.
inline std::string shown(const Real40& x) {
    NumberText t;
    number_to_text(x, 2, 10, t);
    return t.c_str();
}

// The exact value of a Real40.
inline double exact(const Real40& x) {
    if (x.is_zero()) return 0.0;
    const double v = std::ldexp(static_cast<double>(x.mantissa()), x.exponent() - 128 - 32);
    return x.is_negative() ? -v : v;
}

}  // namespace fincalc::test
