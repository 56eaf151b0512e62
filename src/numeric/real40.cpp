// Real40 compare and the operations with 100. The four basic operations
// are inline, in real40_inline.h; this file also checks, once, the
// reciprocal table that their division relies on.
#include "numeric/real40.h"

namespace fincalc {

#ifdef FINCALC_COUNT_OPERATIONS
std::uint64_t real40_operation_count = 0;
#endif

namespace {

// The division's reciprocal lies at or below 2^46 / H and within 2^-18 of
// it, for every divisor top H: the bounds that quotient_product() relies on
// to make its quotients exact.
constexpr bool reciprocals_hold() {
    using real40_detail::kReciprocalScale;
    for (std::uint32_t h = 0x8000; h < 0x10000; ++h) {
        const std::uint64_t r = real40_detail::reciprocal(h);
        if (h * r > kReciprocalScale || kReciprocalScale - h * r > (std::uint64_t{1} << 28)) {
            return false;
        }
    }
    return true;
}
static_assert(reciprocals_hold());

}  // namespace

int compare(const Real40& first, const Real40& second) {
    const bool n1 = first.is_negative();
    const bool n2 = second.is_negative();
    if (n1 != n2) {
        return n1 ? -1 : 1;
    }
    int order = 0;
    if (first.exponent() != second.exponent()) {
        order = first.exponent() > second.exponent() ? 1 : -1;
    } else if (first.word0() != second.word0()) {
        order = first.word0() > second.word0() ? 1 : -1;
    } else if (first.word1() != second.word1()) {
        order = first.word1() > second.word1() ? 1 : -1;
    }
    return n1 ? -order : order;
}

// The operations with 100 write the constant into a scratch value of their
// own each time, so the result place may be the value's own place.
Status divide_by_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    return divide(value, hundred, result);
}

Status multiply_by_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    return multiply(value, hundred, result);
}

void add_100(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    add(value, hundred, result);
}

void hundred_minus(const Real40& value, Real40& result) {
    const Real40 hundred = k::hundred;
    subtract(hundred, value, result);
}

}  // namespace fincalc
