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

// Whether a string from the terminal description is there: tigetstr gives
// null for an absent capability and (char*)-1 for a name that is not a string.
bool capability_present(const char* s);

// The string of a capability of the current screen's terminal as it is to be
// written (padding removed), or "" when the terminal lacks it.
std::string capability_string(const char* name);

}  // namespace fincalc::host
