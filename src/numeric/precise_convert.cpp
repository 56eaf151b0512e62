// The precise mode's text to number (see convert.h): the typed digits read
// as one exact fraction D / base^n, divided out to 64 significant bits and
// a sticky bit, and rounded once by round_exact(), the same rounding as
// every other correctly rounded result.
#include <bit>

#include "numeric/convert.h"
#include "numeric/precise_core.h"

namespace fincalc {

namespace {

__extension__ typedef unsigned __int128 u128;

// The digits that the exact fraction holds: with at most this many, D and
// base^n stay below 16^30 = 2^120, so that twice a remainder fits in 128 bits.
constexpr int kExactDigits = 30;
// The integer digits read, as the classic conversion reads them: as many as
// the calculator's entry holds.
constexpr int kIntegerDigits = 21;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool skipped(char c) { return c == ' ' || c == ','; }

int bit_width(u128 n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                     : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

}  // namespace

Real40 precise_text_to_number(const char* text, int base) {
    const unsigned b = base == 16 ? 16u : 10u;
    const char* c = text != nullptr ? text : "";
    const bool negative = *c == '-';
    if (negative) ++c;

    // D = the digits read as one whole number, scale = base^(fraction digits).
    u128 d = 0, scale = 1;
    int digits = 0;
    bool sticky = false;  // a non-zero digit beyond those that D holds
    for (int integer_digits = 0; integer_digits < kIntegerDigits; ++c) {
        if (skipped(*c)) continue;
        const int v = digit_value(*c);
        if (v < 0) break;
        d = d * b + static_cast<unsigned>(v);
        ++integer_digits;
        ++digits;
    }
    if (digits < kIntegerDigits && *c == '.') {
        for (++c;; ++c) {
            if (skipped(*c)) continue;
            const int v = digit_value(*c);
            if (v < 0) break;
            if (digits < kExactDigits) {
                d = d * b + static_cast<unsigned>(v);
                scale *= b;
                ++digits;
            } else if (v != 0) {
                sticky = true;
            }
        }
    }
    if (d == 0) {
        // As the classic conversion: "-0" is a negative zero.
        Real40 zero = k::zero;
        if (negative) negate(zero);
        return zero;
    }

    // 64 significant bits of D / scale, the first at 2^(exponent - 1).
    const u128 whole = d / scale;
    u128 rest = d % scale;
    std::uint64_t top = 0;
    int exponent = 0;
    int have = 0;  // bits of top filled, from its top
    if (whole != 0) {
        const int width = bit_width(whole);
        exponent = width;
        if (width >= 64) {
            top = static_cast<std::uint64_t>(whole >> (width - 64));
            sticky = sticky || (whole & ((u128{1} << (width - 64)) - 1)) != 0;
            have = 64;
        } else {
            top = static_cast<std::uint64_t>(whole) << (64 - width);
            have = width;
        }
    }
    // Fraction bits by long division; leading zero bits only lower the exponent.
    while (have < 64 && rest != 0) {
        rest <<= 1;
        const bool bit = rest >= scale;
        if (bit) rest -= scale;
        if (have == 0 && !bit) {
            --exponent;
            continue;
        }
        top |= static_cast<std::uint64_t>(bit) << (63 - have);
        ++have;
    }
    sticky = sticky || rest != 0;

    precise_detail::Wide<2> exact;
    exact.m[1] = top;
    exact.m[0] = sticky ? 1 : 0;  // below every bit the rounding looks at, but not zero
    exact.exponent = exponent;
    exact.negative = negative;
    return precise_detail::round_exact<2>(exact);
}

}  // namespace fincalc
