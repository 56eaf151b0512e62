#pragma once
// Small helpers for the numeric tests: readable failure output for Real40,
// values written as their bytes, and exact powers of two.
#include <cstdio>
#include <ostream>
#include <string>

#include "numeric/real40.h"

namespace fincalc {

inline std::string hex_bytes(const Real40& x) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X", x.bytes[0], x.bytes[1], x.bytes[2], x.bytes[3],
                  x.bytes[4]);
    return buf;
}

// gtest prints Real40 values as their five bytes.
inline void PrintTo(const Real40& x, std::ostream* os) { *os << hex_bytes(x); }

inline std::ostream& operator<<(std::ostream& os, Status s) {
    return os << (s == Status::ok ? "ok" : s == Status::overflow ? "overflow" : "underflow");
}

namespace test {

constexpr Real40 B(unsigned b0, unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
    return Real40::from_bytes(static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1),
                              static_cast<std::uint8_t>(b2), static_cast<std::uint8_t>(b3),
                              static_cast<std::uint8_t>(b4));
}

// 2^k for -128 <= k <= 126.
constexpr Real40 pow2(int k) { return B(0, 0, 0, 0, static_cast<unsigned>(129 + k)); }

constexpr Real40 neg(Real40 x) {
    negate(x);
    return x;
}

// A Real40 from its sign, exponent byte and 32-bit mantissa (leading bit set).
constexpr Real40 from_parts(bool negative, unsigned e, std::uint32_t m) {
    return B((m >> 16) & 0xFF, ((m >> 24) & 0x7F) | (negative ? 0x80 : 0), m & 0xFF, (m >> 8) & 0xFF, e);
}

// The whole number n (1 <= n < 2^32), exactly.
constexpr Real40 whole(std::uint32_t n) {
    int width = 0;
    while (width < 32 && (n >> width) != 0) {
        ++width;
    }
    return from_parts(false, static_cast<unsigned>(128 + width), n << (32 - width));
}

}  // namespace test
}  // namespace fincalc
