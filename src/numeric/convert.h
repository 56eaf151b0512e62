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

// Reads an optional "-", digits (blanks and commas skipped), an optional point
// and fraction digits; anything else ends the number. Empty text gives zero.
// Digits are "0"-"9" and "A"-"F" in either base. Every integer digit counts,
// up to 21 (the longest entry text); at most 16 fraction digits are read.
// The fraction is cut to 64 binary places, then the value rounded as the
// accumulator rounds. A leading "-" sets the sign, also on a zero.
Real40 text_to_number(const char* text, int base);

// Where a number goes in a field ending at right_end and kept right of
// left_limit. worksheet_alignment lines the point up at right_end - places.
struct FieldLayout {
    bool overflow = false;  // true: write "Overflow" at right_end - 9
    int start_column = 0;   // first column of text (or of "Overflow")
    NumberText text;        // the text to write, decimals already cut
};
void layout_field(const Real40& value, int right_end, int left_limit, int places, int base,
                  bool worksheet_alignment, FieldLayout& out);

}  // namespace fincalc
