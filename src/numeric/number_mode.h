#pragma once
// The number mode of a run: the classic functions, whose series and searches
// give the results the worksheets have always shown, or the precise ones,
// correctly rounded. Chosen when the run starts and passed down by the code
// that owns the run; the four operations, the conversions and the display
// are the same in both.
#include <cstdint>

#include "numeric/functions.h"
#include "numeric/precise.h"

namespace fincalc {

enum class NumberMode : std::uint8_t { classic, precise };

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
