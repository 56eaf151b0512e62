#pragma once
// The precise functions: each returns the Real40 nearest to the exact value
// of its function at the exact Real40 argument (an exact half to the even
// mantissa), worked out with the project's own integer arithmetic.
//
// Each is first worked to 128 bits with a bound on its error (2^-104 of the
// value); when that bound leaves the rounding in doubt (the exact value may
// lie on either side of a half-way point between two Real40 values) it is
// worked again to 256 bits (to 2^-232). A result whose rounding is still in
// doubt at 256 bits (none is known) is the Real40 nearest the 256-bit value:
// within 1/2 + 2^-198 units of the last place of the exact value. The
// square root is exact integer arithmetic, always correctly rounded, and so
// are the powers whose exact value has at most 250 bits (2^10, 625^3.5,
// (1 + 2^-16)^2), whose exact halves go to the even neighbour.
//
// The arguments that the classic functions refuse keep their results there:
// ln of zero or of a negative number reports underflow and leaves the result
// alone; a negative square root is zero; 0^b, and a negative base with a
// fractional exponent, are what power() gives.
#include <array>
#include <cstdint>

#include "numeric/real40.h"

namespace fincalc {

Real40 precise_square_root(const Real40& x);
Real40 precise_exponential(const Real40& x);
Status precise_natural_log(const Real40& x, Real40& result);
Real40 precise_sine(const Real40& degrees);
Real40 precise_cosine(const Real40& degrees);
Real40 precise_arctangent(const Real40& x);  // result in degrees
// a := a^b, then b := 0, as power() does.
void precise_power(Real40& a, Real40& b);
// (1 + rate)^exponent formed from rate itself, e^(exponent * ln(1 + rate))
// rounded once: 1 + rate is never rounded to a Real40 on the way. A rate of
// -1 or below is left to precise_power() with the Real40 1 + rate.
Real40 precise_compound(const Real40& rate, const Real40& exponent);
// precise_compound() of one rate to many exponents, the same bits, with
// ln(1 + rate) worked once at each width its roundings need (most of a
// power's cost): a schedule or a search raises one rate year after year.
class PreciseCompound {
public:
    explicit PreciseCompound(const Real40& rate) : rate_(rate) {}
    const Real40& rate() const { return rate_; }
    Real40 raise(const Real40& exponent);

    // ln(1 + rate) at one width: its limbs (least significant first), once
    // known.
    struct Logarithm {
        bool known = false;
        std::array<std::uint64_t, 4> limbs{};
        int exponent = 0;
        bool negative = false;
    };

private:
    Real40 rate_;
    std::array<Logarithm, 2> logs_{};  // at 128 and 256 bits
};

// ln(1 + rate), 1 + rate never rounded; a rate of -1 or below reports
// underflow and leaves result alone, as the logarithm of zero or less does.
Status precise_log1p(const Real40& rate, Real40& result);

namespace precise_detail {
// For the tests: the same functions worked at 256 bits alone, without the
// 128-bit attempt that settles nearly every argument first.
Real40 exponential_wide(const Real40& x);
Real40 natural_log_wide(const Real40& x);  // x positive
Real40 sine_wide(const Real40& degrees);
Real40 cosine_wide(const Real40& degrees);
Real40 arctangent_wide(const Real40& x);
Real40 power_wide(Real40 a, Real40 b);
Real40 compound_wide(const Real40& rate, const Real40& exponent);
}  // namespace precise_detail

}  // namespace fincalc
