#pragma once
// The texts that several screens share, each written once: the standing
// hints of the bottom row, the word a field shows for a number too wide
// for it and where it stands, and the names of the printer ports.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/cp437.h"

namespace fincalc {

// The hints that stand on their row while a screen is up: they tell how to
// leave it, which the user knows once told. The calculators and the metric
// table show the first, the utility screens the second.
inline constexpr auto esc_hint = CP437_TEXT("Press ESC to return to previous menu.");
inline constexpr auto escape_key_hint = CP437_TEXT("Press ESCAPE key to return to calculator menu.");

// The bottom row of the calculators and the metric table: the ESC hint
// from column 21, blanks to column 79.
inline constexpr int esc_hint_column = 21;
inline constexpr auto esc_hint_row = [] {
    Cp437Text<80> row{};
    for (std::size_t i = 0; i < row.size(); ++i) row.bytes[i] = ' ';
    for (std::size_t i = 0; i < esc_hint.size(); ++i) row.bytes[static_cast<std::size_t>(esc_hint_column) + i] = esc_hint[i];
    return row;
}();

// What a row of text (CP437, the characters of a screen row) holds of the
// standing hints: nothing, a hint and only blanks beside it, or a hint with
// something else beside it (such as the marker of base 16).
enum class HintInRow : std::uint8_t { none, only, with_more };
constexpr HintInRow hint_in_row(std::string_view row) {
    const std::size_t first = row.find_first_not_of(std::string_view("\0 \xFF", 3));
    if (first == std::string_view::npos) return HintInRow::none;
    const std::size_t last = row.find_last_not_of(std::string_view("\0 \xFF", 3));
    const std::string_view shown = row.substr(first, last - first + 1);
    for (const std::string_view hint : {std::string_view(esc_hint.c_str(), esc_hint.size()),
                                        std::string_view(escape_key_hint.c_str(), escape_key_hint.size())}) {
        if (shown == hint) return HintInRow::only;
        if (shown.find(hint) != std::string_view::npos) return HintInRow::with_more;
    }
    return HintInRow::none;
}

// A number too wide for its field shows this word ...
inline constexpr std::string_view overflow_word = "Overflow";
// ... from right_end - 9, two columns short of the right end as a worksheet
// value's point; a field too narrow for that keeps it inside, from
// left_limit + 1, cut at its right end, rather than write over the words
// beside it.
struct OverflowPlace {
    int start_column;
    int length;  // of overflow_word shown
};
constexpr OverflowPlace overflow_place(int right_end, int left_limit) {
    const int start = right_end - 9 > left_limit ? right_end - 9 : left_limit + 1;
    const int room = right_end - start + 1;
    const int word = static_cast<int>(overflow_word.size());
    return {start, room < 0 ? 0 : room < word ? room : word};
}

// The names of the printer ports in the order of their numbers (0 LPT1,
// 1 LPT2, 2 COM1, 3 COM2), and of the choice of none (4), each four
// characters as the screens show them.
inline constexpr std::array<std::string_view, 5> port_names = {"LPT1", "LPT2", "COM1", "COM2", "Off "};
// A port's name as a word (saved work, messages): without the blank of "Off ".
constexpr std::string_view port_word(std::uint8_t port) {
    const std::string_view name = port_names[port < port_names.size() ? port : port_names.size() - 1];
    return name.substr(0, name.find(' '));
}

}  // namespace fincalc
