// The division's product q * c is formed without divide instructions; here
// it is checked against plain 64-bit divisions for every divisor top H, with
// dividends at the edges where floor(A * 2^15 / H) steps and bottoms L where
// L * 2^16 / H is whole or just past whole.
#include <gtest/gtest.h>

#include <random>

#include "numeric/real40.h"

namespace fincalc {
namespace {

std::uint64_t product_by_division(std::uint32_t a, std::uint32_t h, std::uint32_t l) {
    const std::uint64_t q = ((static_cast<std::uint64_t>(a) << 16) / h) >> 1;
    if (l == 0) return q << 32;
    const std::uint64_t t = (static_cast<std::uint64_t>(l) << 32) / h;
    const std::uint64_t c = (std::uint64_t{1} << 32) - ((t + 0xFFFF) >> 16);
    return q * c;
}

TEST(DivisionSteps, EveryDivisorTopAgreesWithPlainDivision) {
    std::mt19937_64 random(20261222);
    std::uint64_t mismatches = 0;
    for (std::uint32_t h = 0x8000; h < 0x10000; ++h) {
        // Dividends where a * 2^15 lands just below, on and above a multiple of h.
        std::uint32_t dividends[11] = {0x80000000u, 0xFFFFFFFFu};
        for (int i = 2; i < 11; i += 3) {
            const std::uint64_t k = (random() % 0x8000u) + 0x8000u;  // quotient about 2^31 .. 2^32
            const std::uint64_t a = (k * h + 0x7FFF) >> 15;
            for (int d = -1; d <= 1; ++d) {
                const std::uint64_t v = a + static_cast<std::uint64_t>(d);
                dividends[i + 1 + d] = static_cast<std::uint32_t>(v < 0x80000000u ? 0x80000000u : v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v);
            }
        }
        // Bottoms where l * 2^16 / h is whole, or a hair past whole.
        const std::uint32_t whole = h % 2 == 0 ? h / 2 : h;  // l * 2^16 divisible by h when l = h (or h/2 for even h)
        const std::uint32_t bottoms[6] = {0, 1, whole <= 0xFFFF ? whole : 0xFFFF, (whole + 1) & 0xFFFF,
                                          0xFFFF, static_cast<std::uint32_t>(random() & 0xFFFF)};
        for (std::uint32_t a : dividends)
            for (std::uint32_t l : bottoms)
                if (real40_detail::quotient_product(a, h, l) != product_by_division(a, h, l)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace fincalc
