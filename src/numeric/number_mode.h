#pragma once
// The number mode of a run: the classic arithmetic, whose operations, series
// and searches give the results the calculators and worksheets have always
// shown, or the precise one, correctly rounded. Chosen when the run starts
// and passed down by the code that owns the run. Below, each operation of
// the calculators in the mode given: classic, the classic routine itself;
// precise, the Real40 nearest the exact result (an exact half to the even
// mantissa).
#include <cstdint>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/precise.h"
#include "numeric/precise_formula.h"

namespace fincalc {

enum class NumberMode : std::uint8_t { classic, precise };

// The four operations, with the status of multiply() and divide().
inline void add(const Real40& first, const Real40& second, Real40& result, NumberMode mode) {
    if (mode == NumberMode::precise)
        precise_add(first, second, result);
    else
        add(first, second, result);
}
inline void subtract(const Real40& first, const Real40& second, Real40& result, NumberMode mode) {
    if (mode == NumberMode::precise)
        precise_subtract(first, second, result);
    else
        subtract(first, second, result);
}
inline Status multiply(const Real40& first, const Real40& second, Real40& result, NumberMode mode) {
    return mode == NumberMode::precise ? precise_multiply(first, second, result) : multiply(first, second, result);
}
inline Status divide(const Real40& dividend, const Real40& divisor, Real40& result, NumberMode mode) {
    return mode == NumberMode::precise ? precise_divide(dividend, divisor, result) : divide(dividend, divisor, result);
}

// Typed text to a number (convert.h): classic, the 64 binary places cut and
// rounded; precise, the nearest Real40 to the digits' exact value.
inline Real40 text_to_number(const char* text, int base, NumberMode mode) {
    return mode == NumberMode::precise ? precise_text_to_number(text, base) : text_to_number(text, base);
}
// A number's place in a field (convert.h): precise rounds the decimals
// that do not fit instead of cutting them, in the same columns.
inline void layout_field(const Real40& value, int right_end, int left_limit, int places, int base,
                         bool worksheet_alignment, FieldLayout& out, NumberMode mode) {
    layout_field(value, right_end, left_limit, places, base, worksheet_alignment, out, mode == NumberMode::precise);
}

inline Real40 square_root(const Real40& x, NumberMode mode) {
    return mode == NumberMode::precise ? precise_square_root(x) : square_root(x);
}
inline Real40 exponential(const Real40& x, NumberMode mode) {
    return mode == NumberMode::precise ? precise_exponential(x) : exponential(x);
}
inline Status natural_log(const Real40& x, Real40& result, NumberMode mode) {
    return mode == NumberMode::precise ? precise_natural_log(x, result) : natural_log(x, result);
}
inline Real40 sine(const Real40& degrees, NumberMode mode) {
    return mode == NumberMode::precise ? precise_sine(degrees) : sine(degrees);
}
inline Real40 cosine(const Real40& degrees, NumberMode mode) {
    return mode == NumberMode::precise ? precise_cosine(degrees) : cosine(degrees);
}
inline Real40 arctangent(const Real40& x, NumberMode mode) {
    return mode == NumberMode::precise ? precise_arctangent(x) : arctangent(x);
}
inline void power(Real40& a, Real40& b, NumberMode mode) {
    if (mode == NumberMode::precise) {
        precise_power(a, b);
    } else {
        power(a, b);
    }
}
// ln(1 + rate) where the classic form takes the logarithm of the Real40
// one_plus_rate (1 + rate as its caller added it) and the precise one works
// from rate itself.
inline Status log_of_rate_factor(const Real40& rate, const Real40& one_plus_rate, Real40& result, NumberMode mode) {
    if (mode == NumberMode::precise && !rate.is_zero()) return precise_log1p(rate, result);
    return natural_log(one_plus_rate, result, mode);
}

}  // namespace fincalc
