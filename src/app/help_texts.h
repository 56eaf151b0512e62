#pragma once
// The help of each screen: what its lines mean, the convention it follows,
// its keys and one worked example. The help screen shows it over the screen
// (help_screen.h) and `fincalc solve WORKSHEET --help` prints it.
#include <array>
#include <cstdint>

namespace fincalc {

inline constexpr int kHelpLines = 21;    // the rows inside the help screen's box
inline constexpr int kHelpColumns = 76;  // the columns inside it, a blank at each side

struct HelpText {
    std::uint8_t letter = 0;      // the menu letter, 0 for the main menu
    const char* title = nullptr;  // "Loan amortization", shown in the box's top line
    // The lines, ASCII: one that starts with a letter is a heading, the others
    // (two blanks first) its text. A null line ends them early.
    std::array<const char*, kHelpLines> lines{};
};

// The help of a menu letter (A-S, either case); any other letter gives the
// main menu's.
const HelpText& help_text(std::uint8_t letter);

}  // namespace fincalc
