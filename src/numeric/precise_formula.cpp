// The Real40 order and the correctly rounded four operations (see
// precise_formula.h).
#include "numeric/precise_formula.h"

namespace fincalc {

using precise_detail::finish;

// Consecutive Real40 values of one sign get consecutive keys, even across a change of exponent:
// byte 1 with all stored bits set gives 2^31, byte 2 with none set gives 2^31 + 1. Both zeros
// share key 0, so the sign of a negative zero is lost.
std::int64_t real40_order(const Real40& x) {
    if (x.is_zero()) return 0;
    // (exponent byte - 1) 2^31 + the 31 stored mantissa bits + 1
    const std::int64_t magnitude = (static_cast<std::int64_t>(x.exponent()) - 1) * (std::int64_t{1} << 31) +
                                   static_cast<std::int64_t>(x.mantissa() & 0x7FFFFFFFu) + 1;
    return x.is_negative() ? -magnitude : magnitude;
}

Real40 real40_of_order(std::int64_t key) {
    if (key == 0) return k::zero;
    const bool negative = key < 0;
    // Taking off the 1 that real40_order() added lets the division split the key cleanly: key 2^31
    // + 1 becomes 2^31, hence byte 2 and stored bits 0.
    const std::int64_t magnitude = (negative ? -key : key) - 1;
    const std::int64_t exponent_byte = magnitude / (std::int64_t{1} << 31) + 1;
    // Keys past the last finite value, 255 * 2^31, saturate.
    if (exponent_byte > 255) return negative ? k::largest_negative : k::largest;
    const std::uint32_t mantissa = 0x80000000u | static_cast<std::uint32_t>(magnitude % (std::int64_t{1} << 31));
    return finish(negative, static_cast<int>(exponent_byte) - 128, mantissa, false);
}

namespace {

// Drops r.settled, so callers cannot tell a result left in doubt.
Status rounded_into(const Rounded& r, Real40& result) {
    result = r.value;
    return r.status;
}

}  // namespace

void precise_add(const Real40& first, const Real40& second, Real40& result) {
    // A local sum, because result may be one of the operands, which are read again below.
    Real40 classic;
    add(first, second, classic);
    // A zero operand or a zero sum: the classic sum is exact, with its sign.
    if (first.is_zero() || second.is_zero() || classic.is_zero()) {
        result = classic;
        return;
    }
    result = formula_value([&]<int N>() { return ball<N>(first) + ball<N>(second); });
}

void precise_subtract(const Real40& first, const Real40& second, Real40& result) {
    // Negates a copy: second is const and may share its place with result.
    Real40 minus = second;
    negate(minus);
    precise_add(first, minus, result);
}

Status precise_multiply(const Real40& first, const Real40& second, Real40& result) {
    if (first.is_zero() || second.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    // Must be read before rounded_into() writes result, which may overwrite an operand.
    const bool negative = first.is_negative() != second.is_negative();
    const Rounded r = round_formula([&]<int N>() { return ball<N>(first) * ball<N>(second); });
    const Status status = rounded_into(r, result);
    // An underflowed product keeps its sign, unlike a quotient, which becomes the plain zero.
    if (status == Status::underflow) result = precise_detail::signed_zero(negative);
    return status;
}

Status precise_divide(const Real40& dividend, const Real40& divisor, Real40& result) {
    if (dividend.is_zero()) {
        result = k::zero;
        return Status::ok;
    }
    // The dividend is non-zero here, since 0 / 0 has already returned zero with ok; -5 / 0 gives
    // the positive largest.
    if (divisor.is_zero()) {
        result = k::largest;
        return Status::overflow;
    }
    const Rounded r = round_formula([&]<int N>() { return ball<N>(dividend) / ball<N>(divisor); });
    const Status status = rounded_into(r, result);
    if (status == Status::underflow) result = k::zero;
    return status;
}

}  // namespace fincalc
