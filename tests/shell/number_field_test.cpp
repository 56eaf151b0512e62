// Numbers written into screen fields and into the print-line buffer.
#include "shell/number_field.h"

#include <ostream>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "support/fake_host.h"

namespace fincalc {
namespace {

using test::FakeHost;

// The Real40 of numerator / 2^shift; the numerator must fit 32 significant bits.
Real40 exact(std::int64_t numerator, int shift = 0) {
    // Zero has no leading bit to normalise; without this return the code below would give it a
    // nonzero exponent byte, which does not mean zero.
    if (numerator == 0) return k::zero;
    auto m = static_cast<std::uint64_t>(numerator < 0 ? -numerator : numerator);
    const int bits = std::bit_width(m);
    // Shifts the leading one to bit 31. Wider numbers lose their low bits here, and the check that
    // follows shifts back to prove those were all zero. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    const std::uint64_t mantissa = bits <= 32 ? m << (32 - bits) : m >> (bits - 32);
    EXPECT_EQ(bits <= 32 ? m : mantissa << (bits - 32), m) << "not exact";
    Real40 r;
    // The leading one is implied in the format, so its bit is masked off and holds the sign
    // instead.
    r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (numerator < 0 ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    // For 1234.5, given as 2469 with shift 1, the width is 12 bits and the exponent byte is 128 +
    // 12 - 1 = 139.
    r.set_exponent(static_cast<std::uint8_t>(128 + bits - shift));
    return r;
}

// Takes 37 bits but ends in eleven zero bits, so exact() can hold it, and ten times it, without
// loss.
constexpr std::int64_t e11 = 100'000'000'000;

// Members are initialised in declaration order and each refers to the one before, so host, pc and
// screen must stay in this sequence.
struct Machine {
    FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Screen screen{pc};
    Machine() { screen.decide_display_kind(); }
    // Row r as its 80 characters, and its attributes as hex digits.
    std::string text(int r) const {
        std::string s;
        for (int c = 0; c < 80; ++c) s += static_cast<char>(pc.peek(0xB800, static_cast<std::uint16_t>((r * 80 + c) * 2)));
        return s;
    }
    // Attributes sit in the odd byte after each character.
    std::uint8_t attribute(int r, int c) const {
        return pc.peek(0xB800, static_cast<std::uint16_t>((r * 80 + c) * 2 + 1));
    }
};

struct FieldCase {
    const char* name;
    Real40 value;
    // Both columns belong to the field, so 20 to 38 is 19 cells wide.
    int right_end, left_limit, places, function_number;
    int start;  // where the text begins
    const char* shown;
};
// A case is shown by its name in test output, not as its bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class NumberField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberField, WritesTheTextInTheBlankedField) {
    const FieldCase& c = GetParam();
    Machine m;
    const int row = 9;
    // Filling the row with X in attribute 0x1F makes a write outside the field, or a cell left
    // unblanked inside it, show up.
    m.screen.write_text({row, 0}, std::string(80, 'X').c_str(), 0x1F);
    show_number_in_field(m.screen, c.value, row, c.right_end, c.left_limit, c.places, 10, c.function_number);
    std::string expected = std::string(80, 'X');
    expected.replace(static_cast<std::size_t>(c.left_limit), static_cast<std::size_t>(c.right_end - c.left_limit + 1),
                     static_cast<std::size_t>(c.right_end - c.left_limit + 1), ' ');
    expected.replace(static_cast<std::size_t>(c.start), std::strlen(c.shown), c.shown);
    EXPECT_EQ(m.text(row), expected);
    const int end = c.start + static_cast<int>(std::strlen(c.shown));
    for (int col = 0; col < 80; ++col) {
        // Three zones are expected: the old 0x1F outside the field, 0x0F under the text and 0x07
        // on the blanks around it.
        const std::uint8_t a = col < c.left_limit || col > c.right_end ? 0x1F : col >= c.start && col < end ? 0x0F : 0x07;
        EXPECT_EQ(m.attribute(row, col), a) << "column " << col;
    }
}

TEST_P(NumberField, PrintLineModeComposesTheSameTextAndLeavesTheScreen) {
    const FieldCase& c = GetParam();
    Machine m;
    // Must be a reference: setting active on a copy would not redirect the screen's output.
    PrintLine& line = m.screen.print_line();
    line.active = true;
    show_number_in_field(m.screen, c.value, 9, c.right_end, c.left_limit, c.places, 10, c.function_number);
    std::string expected(80, ' ');
    expected.replace(static_cast<std::size_t>(c.start), std::strlen(c.shown), c.shown);
    // The string is read up to the first zero byte, so the buffer must hold exactly 80 characters
    // and then a terminator.
    EXPECT_EQ(std::string(line.buffer.data()), expected);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(m.text(r), std::string(80, ' ')) << r;
}

// With the point at column 36, 1e12 would need 18 characters from column 19, left of the limit, so
// it overflows. "Overflow" starts at right end - 9, or one past the left limit if that is further
// right: 38 - 9 = 29 in the worksheet, but 36 rather than 30 for the years, where four letters
// fit. The minus 1e11 case fits by leaving out its point.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberField,
    ::testing::Values(
        // Worksheet lines: right end 38, left limit 20, two places, point at column 36.
        FieldCase{"worksheet_1234_5", exact(2469, 1), 38, 20, 2, 2, 31, "1,234.5"},
        FieldCase{"worksheet_one", k::one, 38, 20, 2, 2, 35, "1."},
        FieldCase{"worksheet_zero", k::zero, 38, 20, 2, 2, 38, "0"},
        FieldCase{"worksheet_1e11", exact(e11), 38, 20, 2, 5, 21, "100,000,000,000."},
        FieldCase{"worksheet_minus_1e11", exact(-e11), 38, 20, 2, 12, 21, "-100,000,000,000"},
        FieldCase{"worksheet_1e12", exact(10 * e11), 38, 20, 2, 2, 29, "Overflow"},
        // A field too narrow for "Overflow" from right end - 9 keeps it inside,
        // cut at its right end (schedule titles: years 36-39, rate 24-28).
        FieldCase{"narrow_years", exact(e11), 39, 35, 1, 2, 36, "Over"},
        FieldCase{"narrow_rate", exact(e11), 28, 23, 2, 2, 24, "Overf"},
        FieldCase{"just_wide_enough", exact(e11), 22, 12, 2, 2, 13, "Overflow"},
        // Calculator fields end the text, point included, at the right end.
        FieldCase{"calculator_one", k::one, 62, 44, 4, 1, 61, "1."},
        FieldCase{"scientific_1234_5", exact(2469, 1), 62, 41, 4, 0, 56, "1,234.5"},
        FieldCase{"calculator_1e12", exact(10 * e11), 62, 44, 4, 1, 45, "1,000,000,000,000."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace fincalc
