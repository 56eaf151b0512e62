#pragma once
// Number <-> text, and the layout of a number in a screen field.
#include <array>
#include <cstdint>

#include "numeric/real40.h"

namespace fincalc {

// A number text: optional "-", grouped integer digits, ".", 0..P fraction
// digits (trailing zeros removed); zero is "0". 39 integer digits, their 12
// separators, sign, point, a rounding carry and 64 fraction digits fit.
struct NumberText {
    static constexpr int capacity = 128;
    std::array<char, capacity> chars{};
    int length = 0;
    const char* c_str() const { return chars.data(); }
};

// base is 10 or 16; places is the number of decimal places P.
void number_to_text(const Real40& value, int places, int base, NumberText& out);
// The precise mode's text: the same, except that with no decimal places the
// fraction is rounded off (to nearest, an exact half to the even number)
// rather than dropped. With any places the two give the same text: the
// exact expansion of the value rounded to P digits.
void precise_number_to_text(const Real40& value, int places, int base, NumberText& out);

// Reads an optional "-", digits (blanks and commas skipped), an optional point
// and fraction digits; anything else ends the number. Empty text gives zero.
// Digits are "0"-"9" and "A"-"F" in either base. Every integer digit counts,
// up to 21 (the longest entry text); at most 16 fraction digits are read.
// The fraction is cut to 64 binary places, then the value rounded as the
// accumulator rounds. A leading "-" sets the sign, also on a zero.
Real40 text_to_number(const char* text, int base);
// The precise mode's reading of the same texts: the Real40 nearest to the
// exact value of the digits (an exact half to the even mantissa), "-" and
// the digits read as text_to_number() reads them, except that the fraction
// has no limit of 16 digits: the first 30 digits of the text are read
// exactly (every entry and field holds fewer), and any further ones only
// count as a non-zero rest below them.
Real40 precise_text_to_number(const char* text, int base);

// Where a number goes in a field ending at right_end and kept right of
// left_limit. worksheet_alignment lines the point up at right_end - places.
struct FieldLayout {
    bool overflow = false;  // true: write "Overflow" at right_end - 9
    int start_column = 0;   // first column of text (or of "Overflow")
    NumberText text;        // the text to write, decimals already cut
};
// round_cut (the precise mode): decimals that do not fit are rounded off,
// the text rounded to the decimals that fit ending where the cut one would
// (its zeros kept), and a whole number is rounded, not cut, from its
// fraction; the columns are those of the classic layout, only digits differ
// (and a text one character longer, where a carry adds a digit or a
// separator, gives up one more decimal).
void layout_field(const Real40& value, int right_end, int left_limit, int places, int base,
                  bool worksheet_alignment, FieldLayout& out, bool round_cut = false);

}  // namespace fincalc
