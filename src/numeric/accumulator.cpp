// The accumulator's Real40 view and its normalisation.
#include "numeric/accumulator.h"

#include <bit>

namespace fincalc {

namespace {

std::uint64_t join(const std::array<std::uint16_t, 8>& words, int first) {
    std::uint64_t v = 0;
    for (int i = first; i < first + 4; ++i) {
        v = (v << 16) | words[static_cast<std::size_t>(i)];
    }
    return v;
}

void split_into(std::uint64_t v, std::array<std::uint16_t, 8>& words, int first) {
    for (int i = first + 3; i >= first; --i) {
        words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v);
        v >>= 16;
    }
}

}  // namespace

Real40 Accumulator::real40_view() const {
    Real40 r;
    r.set_word0(words[4]);
    r.set_word1(words[5]);
    r.set_exponent(exponent);
    return r;
}

// The exponent is a byte register: it is worked in int and stored back
// modulo 256, as the register itself would wrap. No user of the accumulator
// brings it near either end (text to number starts at 128 and moves it by at
// most 84 up or 64 down).
void Accumulator::normalise() {
    std::uint64_t integer = join(words, 0);
    std::uint64_t fraction = join(words, 4);
    int e = exponent;

    // Right until the integer part is zero; bits falling off the end are lost.
    if (integer != 0) {
        const int places = static_cast<int>(std::bit_width(integer));  // 1..64
        fraction = places == 64 ? integer : (integer << (64 - places)) | (fraction >> places);
        integer = 0;
        e += places;
    }
    if (fraction == 0) {
        words = {};
        exponent = 0;
        return;
    }
    const int places = std::countl_zero(fraction);
    fraction <<= places;
    e -= places;

    // Round half up to the 32 bits of the view and clear the bits below.
    std::uint64_t mantissa = fraction >> 32;
    if ((fraction & 0x80000000u) != 0) {
        ++mantissa;
        if (mantissa == (std::uint64_t{1} << 32)) {
            mantissa = 0x80000000u;
            ++e;
        }
    }
    split_into(0, words, 0);
    split_into(mantissa << 32, words, 4);
    exponent = static_cast<std::uint8_t>(e);
}

}  // namespace fincalc
