// Number to text, text to number and the field layout: the worked examples
// as tables, then both conversions against the exact model in reference.h
// and round trips between them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "numeric/convert.h"
#include "numeric/real40.h"
#include "numeric_test_util.h"
#include "reference.h"

namespace fincalc {
namespace {

using test::B;
using test::from_parts;
using test::neg;
using test::pow2;
using test::whole;

// Formats through a local buffer and returns a std::string, so the text outlives the buffer. The
// length check is an EXPECT: a mismatch is reported but the caller still gets the text to compare.
// Grouping commas are left in.
std::string text_of(const Real40& x, int places, int base = 10) {
    NumberText t;
    number_to_text(x, places, base, t);
    EXPECT_EQ(static_cast<int>(std::string(t.c_str()).size()), t.length) << "length and NUL agree";
    return t.c_str();
}

// Turns the out-parameter form of divide into an expression, so that a quotient can stand inside a
// table row.
Real40 quotient(const Real40& a, const Real40& b) {
    Real40 r;
    divide(a, b, r);
    return r;
}

// ---- Number to text ------------------------------------------------------

struct TextCase {
    Real40 value;
    int places;
    int base;
    const char* text;
    const char* why;
};

TEST(NumberToText, Table) {
    // The words are 0x4585 and 0x1EB8, low byte first; with the top bit restored the mantissa is
    // 0xC5851EB8. 12.345 * 2^28 is about 3313835704.32 and the .32 is lost, so the stored value
    // lies just below the half and shows as 12.34 by plain rounding, not by the half-to-even rule.
    const Real40 stored_12_345 = B(0x85, 0x45, 0xB8, 0x1E, 0x84);
    const TextCase cases[] = {
        {k::zero, 2, 10, "0", "zero is the one character 0"},
        {B(0, 0x80, 0, 0, 0), 2, 10, "0", "so is a negative zero"},
        {whole(1), 2, 10, "1.", "the point is always written"},
        {B(0x50, 0x1A, 0x00, 0x00, 0x8B), 2, 10, "1,234.5", "1234.5: trailing zeros removed, grouped"},
        {pow2(-3), 2, 10, "0.12", "0.125: an exact half goes to the even digit 2"},
        {ref::nearest(3, 8), 2, 10, "0.38", "0.375: an exact half goes to the even digit 8"},
        {ref::read_text("0.1251", 10), 2, 10, "0.13", "0.1251: more than a half rounds up"},
        {stored_12_345, 2, 10, "12.34", "12.345 is stored as 12.3449999988"},
        {stored_12_345, 10, 10, "12.3449999988", "what 12.345 is stored as"},
        {ref::read_text("12.355", 10), 2, 10, "12.36", "12.355 is stored as 12.3550000004"},
        {ref::read_text("12.355", 10), 10, 10, "12.3550000004", "what 12.355 is stored as"},
        {ref::read_text("999.9951", 10), 2, 10, "1,000.", "the raise carries through the point"},
        {neg(ref::read_text("999.9951", 10)), 2, 10, "-1,000.", "and adds a leading 1 after the sign"},
        {ref::read_text("99999999999999", 10), 2, 10, "99,999,999,983,616.", "10^14 - 1 is stored as 10^14 - 16384"},
        {neg(ref::read_text("0.00001", 10)), 4, 10, "-0.", "a tiny negative value keeps its sign"},
        {quotient(whole(2), whole(3)), 4, 10, "0.6667", "2 / 3 with four places"},
        {ref::read_text("2.75", 10), 0, 10, "2.", "no places: the fraction is dropped, not rounded"},
        {pow2(-1), 0, 10, "0.", "no places, a half: still dropped"},
        {whole(255), 2, 16, "FF.", "base 16 digits are capitals"},
        {whole(4096), 2, 16, "1,000.", "16^3: groups of three also in base 16"},
        {pow2(-1), 2, 16, "0.8", "one half in base 16"},
        {ref::read_text("0.18", 16), 1, 16, "0.2", "base 16: an exact half (8) raises an odd digit"},
        {ref::read_text("0.28", 16), 1, 16, "0.2", "base 16: an exact half leaves an even digit"},
        {ref::read_text("F.F8", 16), 1, 16, "10.", "base 16: the raise turns F into 10"},
        {pow2(-64), 64, 10, "0.0000000000000000000542101086242752217003726400434970855712890625",
         "2^-64: the full expansion, 64 digits"},
        {pow2(-65), 64, 10, "0.", "2^-65: below the 64 binary places kept"},
        {neg(pow2(-65)), 2, 10, "-0.", "a negative value below 2^-64 shows as -0."},
        {pow2(-64), 200, 10, "0.0000000000000000000542101086242752217003726400434970855712890625",
         "more than 64 places asked: the expansion has only 64 digits"},
        {k::largest, 2, 10, "170,141,183,420,855,150,474,555,134,919,112,130,560.", "39 integer digits"},
        {k::largest_negative, 2, 16, "-7F,FFF,FFF,800,000,000,000,000,000,000,000.", "the same in base 16"},
        {from_parts(false, 129, 0xFFFFFFFF), 9, 10, "2.", "1.9999999995 to nine places rounds up through the point"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_of(c.value, c.places, c.base), c.text) << c.why;
        // The same literal also checks the model, which the random test below relies on. The cap
        // at 64 loses nothing: with 64 binary places kept, a decimal expansion ends after at most
        // 64 digits. The call above still passes the uncapped count, so the row asking for 200
        // places tests the converter itself.
        EXPECT_EQ(ref::shown_text(c.value, c.places > 64 ? 64 : c.places, c.base), c.text) << "model: " << c.why;
    }
}

// A seeded source of test values. mt19937_64 gives the same sequence on every platform, so a
// failure can be repeated; any extra or reordered draw changes all the values after it.
class Values {
public:
    explicit Values(std::uint64_t seed) : rng_(seed) {}
    std::uint64_t next() { return rng_(); }
    // Both exponent bounds are inclusive, and low must not exceed high. The defaults leave out
    // exponent 0, so zero does not come from here and needs its own table rows. An exponent e
    // gives a magnitude from 2^(e - 129) up to, but not including, 2^(e - 128).
    Real40 any(int low_exponent = 1, int high_exponent = 255) {
        // The forced top bit keeps the mantissa normalised; both special shapes below preserve it.
        auto m = static_cast<std::uint32_t>(rng_()) | 0x80000000u;
        switch (rng_() % 4) {
        // Clears 0 to 31 low bits. The shift stops at 31, which keeps it defined for a 32-bit
        // value and leaves at least the top bit standing: a draw of 31 gives the mask 0x7FFFFFFF
        // and a pure power of two.
        case 0: m &= ~((1u << (rng_() % 32)) - 1); break;  // short binary fractions: exact halves
        // Eight random bits go into bits 23 to 30, right under the top bit, so at most nine
        // leading bits are in use.
        case 1: m = 0x80000000u | static_cast<std::uint32_t>(rng_() & 0xFF) << 23; break;
        default: break;
        }
        // The + 1 makes the high bound reachable: 96 to 200 gives 105 possible exponents.
        const int e = low_exponent + static_cast<int>(rng_() % static_cast<unsigned>(high_exponent - low_exponent + 1));
        return from_parts((rng_() & 1) != 0, static_cast<unsigned>(e), m);
    }

private:
    std::mt19937_64 rng_;
};

TEST(NumberToText, MatchesTheExactExpansion) {
    Values gen(0x7E570001);
    static constexpr int places[] = {0, 1, 2, 4, 9, 17, 64};
    for (int i = 0; i < 60000; ++i) {
        // Mostly values whose digits are worth reading; now and then any.
        const Real40 x = i % 8 == 0 ? gen.any() : gen.any(96, 200);
        // The count of places comes from the generator's own stream, so the one seed fixes both
        // value and format.
        const int p = places[gen.next() % std::size(places)];
        // The steps 3 and 8 share no factor, so both bases meet both exponent ranges within every
        // 24 rounds.
        const int base = i % 3 == 0 ? 16 : 10;
        ASSERT_EQ(text_of(x, p, base), ref::shown_text(x, p, base)) << hex_bytes(x) << " P=" << p << " base " << base;
    }
}

// ---- Text to number ------------------------------------------------------

struct ReadCase {
    const char* text;
    int base;
    Real40 expected;
    const char* why;
};

TEST(TextToNumber, Table) {
    // The expected values are exact bytes, so rounding shows in the last bit. 4294967297 needs 33
    // bits; the one that drops out is a 1, an exact half, and half up turns 0x80000000 into
    // 0x80000001, which at exponent 161 is worth 2^32 + 2.
    const ReadCase cases[] = {
        {"0.1", 10, B(0xCC, 0x4C, 0xCD, 0xCC, 0x7D), "0.1"},
        {"100", 10, B(0x00, 0x48, 0x00, 0x00, 0x87), "a whole number"},
        {"1,234.5", 10, B(0x50, 0x1A, 0x00, 0x00, 0x8B), "commas are skipped"},
        {"-2", 10, B(0x00, 0x80, 0x00, 0x00, 0x82), "a leading minus"},
        {"12.345", 10, B(0x85, 0x45, 0xB8, 0x1E, 0x84), "the fraction is cut to 64 places, then rounded"},
        {"1.2.3", 10, ref::read_text("1.2", 10), "a second point ends the number"},
        {"1 2,5", 10, whole(125), "blanks and commas among the digits are skipped"},
        {"FF.8", 16, B(0x80, 0x7F, 0x00, 0x00, 0x88), "base 16: 255.5"},
        {"", 10, k::zero, "an empty text is zero"},
        {"abc", 10, k::zero, "a text that is not a number is zero"},
        {"ff", 16, k::zero, "only capital letters are digits"},
        {".5", 10, pow2(-1), "no integer digits"},
        {"5.", 10, whole(5), "no fraction digits"},
        {" 12", 10, whole(12), "a leading blank is skipped like any other"},
        {"- 5", 10, neg(whole(5)), "blanks after the minus"},
        {"5-3", 10, whole(5), "a minus after digits ends the number"},
        {"0.1,5", 10, ref::read_text("0.15", 10), "commas among the fraction digits"},
        {"-0", 10, B(0x00, 0x80, 0x00, 0x00, 0x00), "the sign is set on a zero too"},
        {"4294967297", 10, from_parts(false, 161, 0x80000001),
         "2^32 + 1: the first bit below rounds up (half up, not to even)"},
        {"1A", 10, whole(20), "A-F are digit values 10-15 in base 10 as well"},
        {"0.F", 10, ref::nearest(3, 2), "F tenths is one and a half: the excess goes to the integer"},
        {"0.12345678901234567", 10, ref::read_text("0.1234567890123456", 10),
         "fraction digits beyond the sixteenth are ignored"},
        {"12345678901234567", 10, ref::nearest(12345678901234567u, 1),
         "seventeen integer digits: the whole integer typed, rounded"},
        {"999999999999999999999", 10, ref::nearest(ref::u128(999999999999999999ull) * 1000 + 999, 1),
         "twenty-one integer digits, the most the calculator entry holds"},
        {"1234567890123456789012", 10, ref::nearest(ref::u128(123456789012345678ull) * 1000 + 901, 1),
         "a twenty-second integer digit ends the number"},
        {"FFFFFFFFFFFFFFFFFFFFF", 16, pow2(84), "twenty-one hex digits: 2^84 - 1 rounds up to 2^84"},
        {"18446744073709551616.5", 10, pow2(64), "an integer above 64 bits, then a fraction"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_number(c.text, c.base), c.expected) << '"' << c.text << "\": " << c.why;
        // The model has to meet the same hand-written results, since the random test that follows
        // has no other authority.
        EXPECT_EQ(ref::read_text(c.text, c.base), c.expected) << "model: \"" << c.text << "\": " << c.why;
    }
}

TEST(TextToNumber, MatchesTheModelOnRandomTexts) {
    std::mt19937_64 rng(0x7E570002);
    // The first 16 characters are the digits in order of value, so an index below digits_only
    // yields a digit of the base; that order must stay. The decimal digits are repeated to make
    // them likelier than separators, blanks, minus and the invalid x. The later sizeof - 1 keeps
    // the closing NUL out of the draw.
    static constexpr char alphabet[] = "0123456789ABCDEF0123456789.,  -x";
    for (int i = 0; i < 200000; ++i) {
        const int base = i % 4 == 0 ? 16 : 10;
        const int digits_only = base == 16 ? 16 : 10;
        std::string t;
        if (rng() % 2 == 0) {
            t += '-';
        }
        // Lengths run from 0 to 25, which covers empty texts and integers past the 21 digits that
        // are read.
        const int length = static_cast<int>(rng() % 26);
        for (int j = 0; j < length; ++j) {
            // Mostly digits of the base, now and then anything of the alphabet.
            t += rng() % 6 == 0 ? alphabet[rng() % (sizeof alphabet - 1)] : alphabet[rng() % digits_only];
            // This adds a point only where there is none, but the alphabet holds one too, so texts
            // with a second point still occur.
            if (rng() % 10 == 0 && t.find('.') == std::string::npos) {
                t += '.';
            }
        }
        ASSERT_EQ(text_to_number(t.c_str(), base), ref::read_text(t, base)) << '"' << t << "\" base " << base;
    }
}

// ---- Round trips -----------------------------------------------------------

// A value written with 16 places reads back as the same bytes wherever the
// text holds it to better than half a unit of its last place: from about
// 2^-21 up to the 21 integer digits that can be read back.
TEST(RoundTrip, ValueToTextAndBack) {
    Values gen(0x7E570003);
    for (int i = 0; i < 100000; ++i) {
        // The upper bounds follow from the 21 readable integer digits: exponent 212 keeps the
        // magnitude below 2^84, which is 21 hex digits, and 197 keeps it below 2^69, about 5.9 *
        // 10^20, which is 21 decimal digits.
        const bool hex = i % 4 == 0;
        // Base 16: 16 places hold every fraction bit from exponent 96 up;
        // base 10: 16 places hold the value from exponent 108 up.
        const Real40 x = hex ? gen.any(96, 212) : gen.any(108, 197);
        const int base = hex ? 16 : 10;
        // The text goes back with its grouping commas, which the reader skips.
        const std::string t = text_of(x, 16, base);
        ASSERT_EQ(text_to_number(t.c_str(), base), x) << t;
    }
}

// Nine significant digits survive the trip into a Real40 and back.
TEST(RoundTrip, NineDigitTextToValueAndBack) {
    std::mt19937_64 rng(0x7E570004);
    for (int i = 0; i < 100000; ++i) {
        std::string digits;
        // The first digit is never 0, so the text really has nine significant digits.
        digits += static_cast<char>('1' + rng() % 9);
        for (int j = 1; j < 9; ++j) {
            digits += static_cast<char>('0' + rng() % 10);
        }
        // The point anywhere from 0.00ddddddddd to ddddddddd. (all integer
        // digits are shown, so a whole number must itself be exact).
        const int point = static_cast<int>(rng() % 12) - 2;  // integer digits
        std::string integer;
        std::string fraction;
        if (point <= 0) {
            integer = "0";
            fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else {
            integer = digits.substr(0, static_cast<std::size_t>(point));
            fraction = digits.substr(static_cast<std::size_t>(point));
        }
        // Taken before the trailing zeros go, so that all nine digits are asked for. The zeros are
        // then trimmed from the typed text because number_to_text drops them as well.
        const int places = static_cast<int>(fraction.size());
        while (!fraction.empty() && fraction.back() == '0') {
            fraction.pop_back();
        }
        // The point stays even without a fraction, as number_to_text writes it for whole numbers
        // too.
        const std::string typed = integer + "." + fraction;
        std::string shown = text_of(text_to_number(typed.c_str(), 10), places);
        std::erase(shown, ',');
        ASSERT_EQ(shown, typed);
    }
}

// ---- Field layout ----------------------------------------------------------

struct FieldCase {
    Real40 value;
    int right_end;
    // An exclusive bound: the text has to start to the right of this column. With limit 20, 10^11
    // starting at 21 is the widest that fits.
    int left_limit;
    int places;
    int base;
    // When set, a text with a point moves left by one column for each decimal it lacks, which
    // lines the points up. "1,234.5" has 7 characters and lacks one decimal: 38 - 7 + 1 - 1 = 31,
    // with its point at 36.
    bool worksheet;
    int start;         // first column of the text, or of "Overflow"
    const char* text;  // what is written
    const char* why;
};

TEST(LayoutField, Table) {
    // These inputs come from the model's reader, so a fault in text_to_number cannot disturb the
    // layout rows.
    const Real40 e11 = ref::read_text("100000000000", 10);
    const Real40 e12 = ref::read_text("1000000000000", 10);
    const Real40 two40 = pow2(40);
    const Real40 two49 = pow2(49);
    // 0.75 * 2^66. Its low 64 bits are all zero, so keeping just 64 integer bits would turn it
    // into 0 instead of an overflow.
    const Real40 three_2_64 = from_parts(false, 194, 0xC0000000);
    const FieldCase cases[] = {
        // Worksheet lines: right end 38, left limit 20, two places.
        {B(0x50, 0x1A, 0x00, 0x00, 0x8B), 38, 20, 2, 10, true, 31, "1,234.5", "1234.5: the point at column 36"},
        {whole(1), 38, 20, 2, 10, true, 35, "1.", "1.: the point at column 36, two blanks for the missing digits"},
        {k::zero, 38, 20, 2, 10, true, 38, "0", "zero has no point and is not moved"},
        {B(0, 0x80, 0, 0, 0), 38, 20, 2, 10, true, 38, "0", "nor is a negative zero"},
        {ref::read_text("2.5", 10), 38, 20, 2, 10, true, 35, "2.5", "one digit missing"},
        {B(0x85, 0x45, 0xB8, 0x1E, 0x84), 38, 20, 2, 10, true, 34, "12.34", "all digits there"},
        {neg(ref::read_text("0.001", 10)), 38, 20, 2, 10, true, 34, "-0.", "a tiny negative value"},
        {e11, 38, 20, 2, 10, true, 21, "100,000,000,000.", "10^11 just fits"},
        {neg(e11), 38, 20, 2, 10, true, 21, "-100,000,000,000", "-10^11 loses its point"},
        {e12, 38, 20, 2, 10, true, 29, "Overflow", "10^12 does not fit: Overflow at right end - 9"},
        {three_2_64, 38, 20, 2, 10, true, 29, "Overflow", "3 * 2^64 is never shown as a small number"},
        // Calculator fields: four places, no point alignment.
        {whole(1), 60, 42, 4, 10, false, 59, "1.", "1. ends at the right end"},
        {whole(255), 60, 42, 4, 16, false, 58, "FF.", "base 16"},
        {two40, 60, 42, 4, 10, false, 43, "1,099,511,627,776.", "18 characters fill a memory field"},
        {neg(two40), 60, 42, 4, 10, false, 43, "-1,099,511,627,776", "19 characters: the point is dropped"},
        {two40, 40, 22, 4, 10, false, 23, "1,099,511,627,776.",
         "the four-function display (left limit right end - 18) takes 18 characters, not 17"},
        {neg(two49), 40, 19, 4, 10, false, 20, "-562,949,953,421,312.",
         "the scientific display (left limit right end - 21) takes 21 characters, not 20"},
        {ref::read_text("1234.5678", 10), 10, 3, 4, 10, false, 4, "1,234.5",
         "decimals that do not fit are cut, not rounded"},
        {ref::read_text("1234.5678", 10), 10, 0, 4, 10, true, 1, "1,234.5678", "room for every digit"},
        {pow2(64), 40, 19, 4, 10, false, 31, "Overflow", "2^64 overflows the widest field"},
        {three_2_64, 60, 42, 4, 10, false, 51, "Overflow", "and a memory field"},
        {k::largest_negative, 40, 22, 4, 10, false, 31, "Overflow", "the largest magnitude overflows"},
    };
    for (const auto& c : cases) {
        FieldLayout f;
        layout_field(c.value, c.right_end, c.left_limit, c.places, c.base, c.worksheet, f);
        EXPECT_EQ(f.start_column, c.start) << c.why;
        EXPECT_STREQ(f.text.c_str(), c.text) << c.why;
        EXPECT_EQ(f.text.length, static_cast<int>(std::string(c.text).size())) << c.why;
        // The expected flag is derived from the text, so the two cannot disagree within a row.
        EXPECT_EQ(f.overflow, std::string(c.text) == "Overflow") << c.why;
    }
}

// Values of 10^12 or more never fit a worksheet line; from 2^64 up no value
// fits any field.
TEST(LayoutField, LargeValuesOverflow) {
    Values gen(0x7E570005);
    const Real40 e12 = ref::read_text("1000000000000", 10);
    for (int i = 0; i < 20000; ++i) {
        Real40 x = gen.any(169, 255);  // from 2^40 up
        if (compare(x.magnitude(), e12) < 0) {
            continue;
        }
        FieldLayout f;
        // Columns 21 to 38 give 18 characters. From 2^40 up a Real40 is a whole number, so two
        // columns go to the missing decimals and 16 remain; 10^12 needs 17 even without its point.
        layout_field(x, 38, 20, 2, 10, true, f);
        ASSERT_TRUE(f.overflow) << hex_bytes(x);
        // Exponent 193 starts at 2^64. The widest field has 21 columns, 20 to 40; without the
        // point, 2^64 takes 26 characters in base 10 and 22 in base 16 (17 digits, 5 commas), so
        // both bases must overflow.
        if (x.exponent() >= 193) {
            layout_field(x, 40, 19, 4, 10, false, f);
            ASSERT_TRUE(f.overflow) << hex_bytes(x);
            layout_field(x, 40, 19, 4, 16, false, f);
            ASSERT_TRUE(f.overflow) << hex_bytes(x);
        }
    }
}

}  // namespace
}  // namespace fincalc
