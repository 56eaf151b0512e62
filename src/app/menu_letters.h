#pragma once
// The main menu's letters, a function each from the first to the last, and
// the texts that name their range ("A-S"): the menu's prompt, the menu's
// help and fincalc --help all take it from here.
#include <array>
#include <cstddef>
#include <cstdint>

namespace fincalc {

inline constexpr char kFirstMenuLetter = 'A';
inline constexpr char kLastMenuLetter = 'S';

// Whether an upper-case letter chooses a function on the menu.
constexpr bool is_menu_letter(std::uint8_t letter) { return letter >= kFirstMenuLetter && letter <= kLastMenuLetter; }

// text with the range ("A-S") in the place of its one "@".
template <std::size_t N>
constexpr std::array<char, N + 2> with_menu_range(const char (&text)[N]) {
    std::array<char, N + 2> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (text[i] == '@') {
            out[o++] = kFirstMenuLetter;
            out[o++] = '-';
            out[o++] = kLastMenuLetter;
        } else {
            out[o++] = text[i];
        }
    }
    return out;
}

inline constexpr auto kMenuRange = with_menu_range("@");
// The prompt on the menu's bottom row.
inline constexpr auto kMenuPrompt = with_menu_range("Press @ to make a selection.");

}  // namespace fincalc
