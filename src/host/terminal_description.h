#pragma once
// What the terminal description (terminfo) says of the terminal, asked
// before the screen is taken and while it is up.
#include <string>

namespace fincalc::host {

// Why the terminal that TERM names cannot show fincalc's screen (TERM unset
// or "dumb", no description installed, no cursor addressing), as the line
// to print; empty when it can. Reads the description only: nothing is
// written to the terminal and its modes are not touched.
std::string terminal_refusal();

// The string of a capability of the current screen's terminal as it is to be
// written (padding removed), or "" when the terminal lacks it.
std::string capability_string(const char* name);

}  // namespace fincalc::host
