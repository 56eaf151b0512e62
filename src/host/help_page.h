#pragma once
// The help of a screen as plain text, for `fincalc solve WORKSHEET --help`:
// the same lines as its help screen shows.
#include <cstdint>
#include <string>

namespace fincalc::host {

// The help text of a menu letter: its title with the letter, a blank line,
// then its lines, each ended by a line feed.
std::string help_page(std::uint8_t letter);

}  // namespace fincalc::host
