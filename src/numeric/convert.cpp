// Number <-> text and the layout of a number in a screen field. Both
// conversions are exact integer computations: a shown number is the
// correctly cut expansion of the stored binary value, and a typed number is
// the typed digits turned into 64 binary fraction places and rounded once.
#include "numeric/convert.h"

#include <bit>

#include "numeric/accumulator.h"

namespace fincalc {

namespace {

constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
// A Real40 fraction has at most 64 binary places, hence at most 64 digits.
constexpr int kMaxFractionDigits = 64;
// Text to number: the calculator's entry text holds 21 characters, so no
// typed integer has more digits than this; the fraction reads 16 digits.
constexpr int kMaxIntegerDigits = 21;
constexpr int kMaxFractionInputDigits = 16;

char digit_char(unsigned d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10)); }

// A 128-bit unsigned integer: the integer part of a Real40 (at most 2^127)
// or a typed integer (at most 16^21).
struct Wide {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;

    bool is_zero() const { return hi == 0 && lo == 0; }
    void increment() {
        if (++lo == 0) {
            ++hi;
        }
    }
    // *this = *this * base + digit; base and digit below 2^16, no overflow.
    void multiply_add(unsigned base, unsigned digit) {
        const std::uint64_t a = (lo & kLow32) * base + digit;
        const std::uint64_t b = (lo >> 32) * base + (a >> 32);
        lo = (b << 32) | (a & kLow32);
        hi = hi * base + (b >> 32);
    }
    // *this /= base, returning the remainder.
    unsigned divide(unsigned base) {
        const std::uint64_t limbs[4] = {hi >> 32, hi & kLow32, lo >> 32, lo & kLow32};
        std::uint64_t q[4];
        std::uint64_t r = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint64_t cur = (r << 32) | limbs[i];
            q[i] = cur / base;
            r = cur % base;
        }
        hi = (q[0] << 32) | q[1];
        lo = (q[2] << 32) | q[3];
        return static_cast<unsigned>(r);
    }
};

// Digits of n in base B, least significant first; returns how many (>= 1).
template <unsigned B>
int integer_digits(Wide n, char* out) {
    int count = 0;
    while (n.hi != 0) {
        out[count++] = digit_char(n.divide(B));
    }
    std::uint64_t lo = n.lo;
    do {
        out[count++] = digit_char(static_cast<unsigned>(lo % B));
        lo /= B;
    } while (lo != 0);
    return count;
}

// One step of the fraction expansion: fraction * base, returning the digit
// that moves above the point and leaving the new fraction (exact).
unsigned next_fraction_digit(std::uint64_t& fraction, unsigned base) {
    const std::uint64_t a = (fraction & kLow32) * base;
    const std::uint64_t b = (fraction >> 32) * base + (a >> 32);
    fraction = (b << 32) | (a & kLow32);
    return static_cast<unsigned>(b >> 32);
}

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool skipped(char c) { return c == ' ' || c == ','; }

}  // namespace

namespace {

// round_whole: with no decimal places the fraction is rounded off too (the
// precise mode) rather than dropped (the classic one).
void to_text(const Real40& value, int places, int base, bool round_whole, NumberText& out) {
    out.chars = {};
    out.length = 0;
    if (value.is_zero()) {
        out.chars[0] = '0';
        out.length = 1;
        return;
    }
    const unsigned b = base == 16 ? 16u : 10u;
    const int p = places < 0 ? 0 : (places > kMaxFractionDigits ? kMaxFractionDigits : places);

    // Split |value| = M * 2^(e-160) into the integer part and the fraction cut
    // to 64 binary places.
    const std::uint64_t m = value.mantissa();
    const int shift = value.exponent() - 160;
    Wide integer;
    std::uint64_t fraction = 0;
    if (shift >= 64) {
        integer.hi = m << (shift - 64);
    } else if (shift > 0) {
        integer.lo = m << shift;
        integer.hi = shift > 32 ? m >> (64 - shift) : 0;
    } else if (shift == 0) {
        integer.lo = m;
    } else {
        const int s = -shift;  // 1..159 fraction places in M
        if (s < 32) {
            integer.lo = m >> s;
            fraction = (m & ((std::uint64_t{1} << s) - 1)) << (64 - s);
        } else if (s <= 64) {
            fraction = m << (64 - s);
        } else if (s < 96) {
            fraction = m >> (s - 64);
        }
    }

    // Fraction digits: P digits of the exact expansion; what is left decides
    // the rounding to nearest, an exact half going to the even last digit.
    char fraction_digits[kMaxFractionDigits];
    int count = 0;
    while (count < p && fraction != 0) {
        fraction_digits[count++] = static_cast<char>(next_fraction_digit(fraction, b));
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    // The parity of the last digit kept: a fraction digit's, or with no
    // places the integer's (in base 10 and 16 alike the number's own).
    const bool last_odd = p > 0 ? count == p && (fraction_digits[p - 1] & 1) != 0 : (integer.lo & 1) != 0;
    if (count == p && (p > 0 || round_whole) && (fraction > half || (fraction == half && last_odd))) {
        int i = p - 1;
        while (i >= 0 && fraction_digits[i] == static_cast<char>(b - 1)) {
            fraction_digits[i--] = 0;
        }
        if (i >= 0) {
            ++fraction_digits[i];
        } else {
            integer.increment();
        }
    }
    while (count > 0 && fraction_digits[count - 1] == 0) {
        --count;
    }

    char reversed[40];  // 2^127 has 39 decimal digits
    const int n = b == 16 ? integer_digits<16>(integer, reversed) : integer_digits<10>(integer, reversed);
    std::size_t len = 0;
    if (value.is_negative()) {
        out.chars[len++] = '-';
    }
    for (int i = n - 1; i >= 0; --i) {
        out.chars[len++] = reversed[i];
        if (i > 0 && i % 3 == 0) {
            out.chars[len++] = ',';
        }
    }
    out.chars[len++] = '.';
    for (int i = 0; i < count; ++i) {
        out.chars[len++] = digit_char(static_cast<unsigned>(fraction_digits[i]));
    }
    out.chars[len] = '\0';
    out.length = static_cast<int>(len);
}

// value rounded to exactly `places` decimals: the zeros that the number
// text leaves out are put back, so that the text is as long as the cut one.
void rounded_to(const Real40& value, int places, int base, NumberText& text) {
    to_text(value, places, base, true, text);
    int point = 0;
    while (point < text.length && text.chars[static_cast<std::size_t>(point)] != '.') ++point;
    if (point == text.length) return;  // zero: "0"
    while (text.length - point - 1 < places) text.chars[static_cast<std::size_t>(text.length++)] = '0';
    text.chars[static_cast<std::size_t>(text.length)] = '\0';
}

}  // namespace

void number_to_text(const Real40& value, int places, int base, NumberText& out) {
    to_text(value, places, base, false, out);
}

void precise_number_to_text(const Real40& value, int places, int base, NumberText& out) {
    to_text(value, places, base, true, out);
}

Real40 text_to_number(const char* text, int base) {
    const unsigned b = base == 16 ? 16u : 10u;
    const char* c = text != nullptr ? text : "";
    bool negative = false;
    if (*c == '-') {
        negative = true;
        ++c;
    }

    // Integer digits. Every integer digit typed counts, up to the 21 that the
    // calculator's entry holds: the user typed them, and dropping the ones
    // beyond the sixteenth would turn 12345678901234567 into 1234567890123456.
    Wide integer;
    int digits = 0;
    for (; digits < kMaxIntegerDigits; ++c) {
        if (skipped(*c)) {
            continue;
        }
        const int d = digit_value(*c);
        if (d < 0) {
            break;
        }
        integer.multiply_add(b, static_cast<unsigned>(d));
        ++digits;
    }

    // Fraction digits, at most 16; those beyond carry less than a unit of the
    // 64th binary place of a 16-digit fraction and are ignored.
    std::uint64_t fraction = 0;
    if (digits < kMaxIntegerDigits && *c == '.') {
        ++c;
        std::uint64_t f = 0;
        int n = 0;
        for (; n < kMaxFractionInputDigits; ++c) {
            if (skipped(*c)) {
                continue;
            }
            const int d = digit_value(*c);
            if (d < 0) {
                break;
            }
            f = f * b + static_cast<unsigned>(d);
            ++n;
        }
        for (int i = n; i < kMaxFractionInputDigits; ++i) {
            f *= b;
        }
        // f / base^16 into 64 binary places, truncated: divide by
        // base^16 / 2^16, sixteen bits of quotient at a time. The first word
        // only passes 16 bits when digits A-F stand in a decimal fraction
        // ("0.F" is 15 tenths); that part belongs to the integer.
        const std::uint64_t divisor = b == 16 ? (std::uint64_t{1} << 48) : 152587890625u;  // 5^16
        std::uint64_t word = f / divisor;
        std::uint64_t remainder = f % divisor;
        if ((word >> 16) != 0) {  // at most 1
            integer.increment();
        }
        fraction = word & 0xFFFF;
        for (int i = 1; i < 4; ++i) {
            remainder <<= 16;
            word = remainder / divisor;
            remainder %= divisor;
            fraction = (fraction << 16) | word;
        }
    }

    // Integer part and fraction into the accumulator at exponent 128. An
    // integer above 64 bits is first moved right into the fraction by the
    // places the normalisation would move it anyway.
    Accumulator acc;
    std::uint64_t int_part = integer.lo;
    int exponent = 128;
    if (integer.hi != 0) {
        const int k = static_cast<int>(std::bit_width(integer.hi));  // 1..20
        int_part = (integer.hi << (64 - k)) | (integer.lo >> k);
        fraction = (integer.lo << (64 - k)) | (fraction >> k);
        exponent += k;
    }
    for (int i = 3; i >= 0; --i) {
        acc.words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(int_part);
        acc.words[static_cast<std::size_t>(i + 4)] = static_cast<std::uint16_t>(fraction);
        int_part >>= 16;
        fraction >>= 16;
    }
    acc.exponent = static_cast<std::uint8_t>(exponent);
    acc.normalise();
    Real40 r = acc.real40_view();
    r.set_word0(static_cast<std::uint16_t>((r.word0() & 0x7FFF) | (negative ? 0x8000 : 0)));
    return r;
}

void layout_field(const Real40& value, int right_end, int left_limit, int places, int base,
                  bool worksheet_alignment, FieldLayout& out, bool round_cut) {
    out.overflow = false;
    NumberText& text = out.text;
    to_text(value, places, base, round_cut, text);

    int point = -1;
    for (int i = 0; i < text.length; ++i) {
        if (text.chars[static_cast<std::size_t>(i)] == '.') {
            point = i;
        }
    }
    int start = right_end - text.length + 1;
    if (worksheet_alignment && point >= 0) {
        // Line the point up at right_end - places; missing digits stay blank.
        const int fraction_digits = text.length - point - 1;
        if (fraction_digits < places) {
            start -= places - fraction_digits;
        }
    }
    while (start <= left_limit) {
        if (point < 0) {
            static constexpr char overflow[] = "Overflow";
            text.chars = {};
            for (int i = 0; overflow[i] != '\0'; ++i) {
                text.chars[static_cast<std::size_t>(i)] = overflow[i];
            }
            text.length = sizeof overflow - 1;
            out.overflow = true;
            out.start_column = right_end - 9;
            return;
        }
        const int end = start + text.length - 1;
        const int kept_digits = text.length - point - 2;
        if (round_cut && kept_digits >= 0) {
            // One decimal fewer, rounded, ending where the cut text would.
            rounded_to(value, kept_digits, base, text);
            point = 0;
            while (text.chars[static_cast<std::size_t>(point)] != '.') ++point;  // a carry may move it
        } else {
            // Cut: the last fraction digit, last of all the point.
            --text.length;
            text.chars[static_cast<std::size_t>(text.length)] = '\0';
        }
        if (text.length == point) {
            point = -1;
        }
        start = end - text.length + 1;
    }
    out.start_column = start;
}

}  // namespace fincalc
