#pragma once
// The accumulator: a 128-bit unsigned fixed-point working register.
// words[0..3] are the integer part and words[4..7] the fraction, most
// significant word first, with an exponent byte of its own (bias 128).
// Value = (integer + fraction / 2^64) * 2^(exponent - 128). It carries no sign.
#include <array>
#include <cstdint>

#include "numeric/real40.h"

namespace fincalc {

struct Accumulator {
    std::array<std::uint16_t, 8> words{};
    std::uint8_t exponent = 0;

    void clear() {
        words = {};
        exponent = 0;
    }
    // The first fraction word as word 0, the second as word 1, the exponent as
    // byte 4. Once normalised this is the Real40 of the value with the top
    // fraction bit standing where the sign goes.
    Real40 real40_view() const;
    // Shifts right until the integer part is zero, then left until the top
    // fraction bit is set, then rounds to the 32 bits of the view (half up).
    // A zero fraction makes the exponent 0.
    void normalise();
};

}  // namespace fincalc
