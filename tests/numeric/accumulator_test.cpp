// The accumulator's normalisation and its Real40 view.
#include <gtest/gtest.h>

#include "numeric/accumulator.h"
#include "numeric_test_util.h"

namespace fincalc {
namespace {

using test::B;

// Splits both 64-bit halves into 16-bit words, most significant first: words 0 to 3 take the
// integer part and 4 to 7 the fraction. An integer of 0x12345678 leaves 0x1234 in words[2] and
// 0x5678 in words[3].
Accumulator load(std::uint64_t integer, std::uint64_t fraction, std::uint8_t exponent) {
    Accumulator a;
    for (int i = 0; i < 4; ++i) {
        a.words[static_cast<std::size_t>(3 - i)] = static_cast<std::uint16_t>(integer >> (16 * i));
        a.words[static_cast<std::size_t>(7 - i)] = static_cast<std::uint16_t>(fraction >> (16 * i));
    }
    a.exponent = exponent;
    return a;
}

TEST(Accumulator, NormaliseTable) {
    struct Case {
        std::uint64_t integer;
        std::uint64_t fraction;
        std::uint8_t exponent;
        Real40 view;  // top fraction bit still where the sign goes
        const char* why;
    };
    // Exponent 128 stands for a scale of 2^0, and each place shifted right adds one. In the last
    // row 0x12345678 has 29 significant bits, so 100 + 29 gives 129 (0x81); the mantissa
    // 0x91A2B3C4 has a 1 just below it and becomes 0x91A2B3C5, whose top bit the view leaves in
    // place.
    const Case cases[] = {
        {1, 0, 128, B(0x00, 0x80, 0x00, 0x00, 0x81), "one: shifted right once"},
        {0, 0, 128, B(0, 0, 0, 0, 0), "a zero fraction makes the exponent 0"},
        {0, 0x8000000000000000u, 128, B(0x00, 0x80, 0x00, 0x00, 0x80), "already normalised: one half"},
        {0, 1, 128, B(0x00, 0x80, 0x00, 0x00, 0x41), "2^-64: shifted left 63 places"},
        {0, 0x8000000080000000u, 128, B(0x00, 0x80, 0x01, 0x00, 0x80), "the first bit below rounds up"},
        {0, 0x800000007FFFFFFFu, 128, B(0x00, 0x80, 0x00, 0x00, 0x80), "below the half: cut"},
        {0, 0x8000000180000000u, 128, B(0x00, 0x80, 0x02, 0x00, 0x80), "half up, also from an odd mantissa"},
        {0, 0xFFFFFFFF80000000u, 128, B(0x00, 0x80, 0x00, 0x00, 0x81), "the carry makes it 0.1000... one higher"},
        {~0ull, ~0ull, 128, B(0x00, 0x80, 0x00, 0x00, 0xC1), "the whole register: 64 places right, then the carry"},
        {1, 1, 128, B(0x00, 0x80, 0x00, 0x00, 0x81), "bits falling off the end are lost"},
        {0x12345678, 0x9ABCDEF000000000u, 100, B(0xA2, 0x91, 0xC5, 0xB3, 0x81),
         "29 places right from exponent 100, fraction bits moved in below, rounded up"},
    };
    for (const auto& c : cases) {
        Accumulator a = load(c.integer, c.fraction, c.exponent);
        a.normalise();
        EXPECT_EQ(a.real40_view(), c.view) << c.why;
        // The OR is zero just when all four words are, so one check covers the whole integer part.
        EXPECT_EQ(a.words[0] | a.words[1] | a.words[2] | a.words[3], 0) << "integer part cleared: " << c.why;
        EXPECT_EQ(a.words[6] | a.words[7], 0) << "bits below the view cleared: " << c.why;
    }
}

TEST(Accumulator, ViewIsFirstTwoFractionWordsAndTheExponent) {
    Accumulator a;
    a.words = {1, 2, 3, 4, 0x1234, 0x5678, 7, 8};
    a.exponent = 0x9A;
    EXPECT_EQ(a.real40_view(), B(0x34, 0x12, 0x78, 0x56, 0x9A));
    // clear() has to reset the exponent along with the words, or the last byte would still read
    // 0x9A.
    a.clear();
    EXPECT_EQ(a.real40_view(), B(0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace fincalc
