#pragma once
// Screen texts are written in the source as UTF-8 and turned into CP437
// bytes at compile time: cp437("│ F1 │") is a fixed array of CP437 bytes
// ending in NUL. A character CP437 lacks does not compile.
#include <array>
#include <cstddef>
#include <cstdint>

namespace fincalc {

namespace cp437_detail {
// Unicode code points of CP437 bytes 80h-FFh.
inline constexpr char32_t high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// What the PC shows for the control bytes 01h-1Fh and 7Fh.
inline constexpr char32_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr int from_unicode(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    for (int i = 0; i < 128; ++i)
        if (high[i] == u) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence starting at s[i]; advances i.
constexpr char32_t decode(const char* s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t u = b & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return u;
}

template <std::size_t N>
constexpr std::size_t length(const char (&s)[N]) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N && s[i] != '\0';) {
        decode(s, i);
        ++n;
    }
    return n;
}

inline void not_in_cp437() {}  // not constexpr: calling it in a constant expression fails to compile
}  // namespace cp437_detail

template <std::size_t Count>
struct Cp437Text {
    std::array<char, Count + 1> bytes{};
    constexpr const char* c_str() const { return bytes.data(); }
    constexpr operator const char*() const { return bytes.data(); }
    static constexpr std::size_t size() { return Count; }
};

// The character a PC shows for a CP437 byte (NUL shows as a blank).
constexpr char32_t cp437_to_unicode(std::uint8_t b) {
    if (b < 0x20) return cp437_detail::low[b];
    if (b == 0x7F) return 0x2302;
    return b < 0x80 ? static_cast<char32_t>(b) : cp437_detail::high[b - 0x80];
}

// Appends the UTF-8 form of a code point to a character buffer; returns the count.
constexpr int utf8_encode(char32_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

}  // namespace fincalc

// CP437_TEXT("...") : a constexpr CP437 text from a UTF-8 literal.
#define CP437_TEXT(literal)                                                                      \
    ([]() constexpr {                                                                           \
        constexpr std::size_t n_ = ::fincalc::cp437_detail::length(literal);                     \
        ::fincalc::Cp437Text<n_> t_{};                                                           \
        const char* s_ = literal;                                                                \
        std::size_t i_ = 0;                                                                      \
        for (std::size_t k_ = 0; k_ < n_; ++k_) {                                                \
            const int c_ = ::fincalc::cp437_detail::from_unicode(::fincalc::cp437_detail::decode(s_, i_)); \
            if (c_ < 0) ::fincalc::cp437_detail::not_in_cp437();                                 \
            t_.bytes[k_] = static_cast<char>(c_);                                                \
        }                                                                                        \
        return t_;                                                                               \
    }())
