// Precise mode of the simple interest and percent formulas against exact
// rationals (numeric/rational_reference.h): random lines, among them values
// of few significant bits whose results fall on exact half-way points, each
// solved line the Real40 nearest the formula's exact value.
#include <gtest/gtest.h>

#include <random>

#include "numeric/rational_reference.h"
#include "worksheets/framework/solver.h"
#include "worksheets/utility/percent.h"

namespace fincalc {
namespace {

using exact::Big;
using exact::Rational;

// A random Real40 of `bits` significant bits between 2^low and 2^high.
Real40 draw(std::mt19937_64& rng, int bits, int low, int high, bool may_be_negative) {
    // The top bits of the generator's output are kept and the highest of them forced to one, so
    // the mantissa has its full width. The shift needs bits from 1 to 32.
    const std::uint32_t top = static_cast<std::uint32_t>(rng() >> (64 - bits)) | (1u << (bits - 1));
    const std::uint32_t m = top << (32 - bits);
    Real40 r;
    // After the shift the leading one sits in bit 31 of m, whatever the width. It is the same for
    // each draw, and the mask leaves it out of the stored word.
    r.set_word0(static_cast<std::uint16_t>((m >> 16) & 0x7FFF));
    r.set_word1(static_cast<std::uint16_t>(m));
    // The exponent is biased by 128 over a mantissa in [0.5, 1): a drawn 4 gives a value from 8 up
    // to just under 16.
    r.set_exponent(static_cast<std::uint8_t>(std::uniform_int_distribution<int>(low, high)(rng) + 128));
    if (may_be_negative && (rng() & 3) == 0) negate(r);
    return r;
}

Rational q(const Real40& x) { return exact::rational(x); }
// Exact constants, so an expected value is rounded just once, in the final call to nearest.
const Rational hundred = exact::rational(100);
const Rational one = exact::rational(1);

TEST(PreciseSimpleModel, SimpleInterestLinesAreTheNearestValues) {
    using namespace simple_slot;
    std::mt19937_64 rng(5);
    for (int plan = 0; plan < 400; ++plan) {
        const int bits = plan % 2 == 0 ? 32 : 8;
        WorksheetVariables v;
        v.set(beginning, draw(rng, bits, 4, 24, false));
        v.set(rate, draw(rng, bits, -3, 6, false));
        v.set(periods_per_year, exact::nearest(exact::rational(12)).value());
        v.set(years, draw(rng, bits, 0, 6, false));
        // Drawn independently of the other lines, so the four need not agree. Where it falls below
        // the beginning amount, the expected rate and years are negative.
        v.set(accrued, draw(rng, bits, 4, 25, false));
        const Real40 a = v[beginning], b = v[rate], d = v[years], f = v[accrued];
        // The four expected values rearrange one identity, f = a(1 + b d / 100). With a = 1000, b
        // = 5 and d = 2, f is 1100, and the rate comes back as 100 / 1000 / 2 * 100 = 5.
        struct Line {
            int slot;
            Rational exact;
        } lines[] = {
            {beginning, q(f) / (one + q(b) * q(d) / hundred)},
            {rate, (q(f) - q(a)) / q(a) / q(d) * hundred},
            {years, (q(f) - q(a)) / (q(b) / hundred) / q(a)},
            {accrued, q(a) * (one + q(b) * q(d) / hundred)},
        };
        for (const Line& l : lines) {
            // A fresh copy for each line keeps one solved, rounded value from becoming an input of
            // the next.
            WorksheetVariables w = v;
            Real40 base{}, exponent{};
            SimpleInterestSolver solver(w, PowerRegisters{base, exponent, NumberMode::precise});
            w.set_known(l.slot, false);
            solver.compute_working_values();
            solver.solve(l.slot);
            const std::optional<Real40> want = exact::nearest(l.exact);
            // An exact zero is not compared, as for rate and years when f equals a, nor is a value
            // for which nearest returns nothing.
            if (!exact::is_zero(l.exact) && want) {
                EXPECT_EQ(w[l.slot], *want) << "plan " << plan << " slot " << l.slot;
            }
        }
    }
}

TEST(PreciseSimpleModel, PercentLinesAreTheNearestValues) {
    std::mt19937_64 rng(3);
    for (int plan = 0; plan < 300; ++plan) {
        const int bits = plan % 2 == 0 ? 32 : 6;
        WorksheetVariables v;
        for (int s = 0; s < 21; ++s) v.set(s, draw(rng, bits, -2, 20, true));
        auto at = [&](int s) { return q(v[s]); };
        const Rational models[21] = {
            at(1) * at(2) / hundred,             at(0) * hundred / at(2),
            at(0) * hundred / at(1),             (at(4) + hundred) * at(5) / hundred,
            (at(3) - at(5)) * hundred / at(5),   at(3) * hundred / (at(4) + hundred),
            (hundred - at(7)) * at(8) / hundred, (at(8) - at(6)) * hundred / at(8),
            at(6) * hundred / (hundred - at(7)), at(10) * hundred / (at(11) + hundred),
            at(9) * (at(11) + hundred) / hundred, (at(10) - at(9)) * hundred / at(9),
            (at(14) - at(13)) * hundred / at(13), at(14) * hundred / (at(12) + hundred),
            at(13) * (at(12) + hundred) / hundred, at(16) * hundred / (hundred - at(17)),
            (hundred - at(17)) * at(15) / hundred, (at(15) - at(16)) * hundred / at(15),
            (at(19) - at(20)) * hundred / at(19), at(20) * hundred / (hundred - at(18)),
            (hundred - at(18)) * at(19) / hundred,
        };
        for (int line = 0; line < 21; ++line) {
            Real40 scratch{};
            const Rational& m = models[line];
            if (exact::is_zero(m) || exact::is_zero(Rational{m.den, Big(1)})) continue;
            const std::optional<Real40> want = exact::nearest(m);
            if (want) {
                EXPECT_EQ(compute_percent_line(v, line, scratch, NumberMode::precise), *want)
                    << "plan " << plan << " line " << line;
            }
        }
    }
}

}  // namespace
}  // namespace fincalc
