#pragma once
// Real40: the calculator's one number type.
//
// Five bytes in storage order: word 0 (little-endian; bit 15 is the sign,
// bits 14-0 are mantissa bits 2-16), word 1 (little-endian; mantissa bits
// 17-32) and the exponent byte (bias 128, 0 means zero). The mantissa's
// leading bit (value 1/2) is implied. Value = (-1)^sign * M/2^32 * 2^(e-128).
#include <array>
#include <cstdint>

namespace fincalc {

struct Real40 {
    std::array<std::uint8_t, 5> bytes{};

    static constexpr Real40 from_bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                       std::uint8_t b3, std::uint8_t b4) {
        return Real40{{b0, b1, b2, b3, b4}};
    }
    constexpr std::uint16_t word0() const {
        return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    constexpr std::uint16_t word1() const {
        return static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    }
    constexpr std::uint8_t exponent() const { return bytes[4]; }
    constexpr void set_word0(std::uint16_t w) {
        bytes[0] = static_cast<std::uint8_t>(w);
        bytes[1] = static_cast<std::uint8_t>(w >> 8);
    }
    constexpr void set_word1(std::uint16_t w) {
        bytes[2] = static_cast<std::uint8_t>(w);
        bytes[3] = static_cast<std::uint8_t>(w >> 8);
    }
    constexpr void set_exponent(std::uint8_t e) { bytes[4] = e; }

    // A zero is recognised by its exponent byte alone; the sign test reads
    // bit 15 of word 0, so a negative zero tests negative.
    constexpr bool is_zero() const { return bytes[4] == 0; }
    constexpr bool is_negative() const { return (bytes[1] & 0x80) != 0; }
    constexpr void clear_sign() { bytes[1] = static_cast<std::uint8_t>(bytes[1] & 0x7F); }
    constexpr Real40 magnitude() const {
        Real40 r = *this;
        r.clear_sign();
        return r;
    }
    // The 32-bit mantissa with its leading bit restored (meaningless for zero).
    constexpr std::uint32_t mantissa() const {
        return 0x80000000u | (static_cast<std::uint32_t>(word0() & 0x7FFF) << 16) | word1();
    }

    friend constexpr bool operator==(const Real40&, const Real40&) = default;  // byte equality
};

// What multiply and divide report; the series of the elementary functions
// stop on anything but ok.
enum class Status : std::uint8_t { ok = 0, overflow = 1, underflow = 2 };

// Ready-made constants, written as their bytes.
namespace k {
inline constexpr Real40 zero = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x00);
inline constexpr Real40 one = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x81);
inline constexpr Real40 hundred = Real40::from_bytes(0x00, 0x48, 0x00, 0x00, 0x87);
inline constexpr Real40 largest = Real40::from_bytes(0xFF, 0x7F, 0xFF, 0xFF, 0xFF);
inline constexpr Real40 largest_negative = Real40::from_bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF);
}  // namespace k

// The fuzz build counts every add, subtract, multiply and divide, so that
// the work one key causes can be bounded; in every other build the count
// costs nothing.
#ifdef FINCALC_COUNT_OPERATIONS
extern std::uint64_t real40_operation_count;
#define FINCALC_COUNT_OPERATION() (++::fincalc::real40_operation_count)
#else
#define FINCALC_COUNT_OPERATION() static_cast<void>(0)
#endif

// Arithmetic. The result place may be one of the operand places. Defined
// inline in real40_inline.h, included at the end of this header.
inline void add(const Real40& first, const Real40& second, Real40& result);
inline void subtract(const Real40& first, const Real40& second, Real40& result);
inline Status multiply(const Real40& first, const Real40& second, Real40& result);
inline Status divide(const Real40& dividend, const Real40& divisor, Real40& result);
// Division by a divisor used many times (the factorials of a series) may
// take it made ready once, by real40_detail::prepare_divisor(); the results
// are those of divide().

// Ordering of two values: -1 if first < second, 0 if equal, +1 if greater.
// A positive zero is greater than a negative zero.
int compare(const Real40& first, const Real40& second);

// Flips the sign bit in place (zero becomes negative zero and back).
constexpr void negate(Real40& value) { value.bytes[1] = static_cast<std::uint8_t>(value.bytes[1] ^ 0x80); }

Status divide_by_100(const Real40& value, Real40& result);
Status multiply_by_100(const Real40& value, Real40& result);
void add_100(const Real40& value, Real40& result);
void hundred_minus(const Real40& value, Real40& result);

}  // namespace fincalc

#include "numeric/real40_inline.h"
