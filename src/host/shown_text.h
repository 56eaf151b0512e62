#pragma once
// Text from outside (a file, the command line, the environment) as it may
// go into a message on the user's terminal: control bytes and bytes that are
// not UTF-8 become \xNN, so a crafted name or line cannot move the cursor,
// change colours or retitle the window.
#include <string>
#include <string_view>

namespace fincalc::host {

std::string shown(std::string_view text);

// The length of the well-formed UTF-8 sequence at the front of text (1 for
// an ASCII byte), or 0 when its first byte begins none.
std::size_t utf8_sequence(std::string_view text);

// An argument of the command line quoted in a message: 'TEXT' as shown(),
// and for one longer than quoted_length characters only its first ones,
// then "…" and its length, so that a huge value gives a short message.
inline constexpr std::size_t quoted_length = 60;
std::string quoted_argument(std::string_view argument);

}  // namespace fincalc::host
