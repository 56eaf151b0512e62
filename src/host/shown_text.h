#pragma once
// Text from outside (a file, the command line, the environment) as it may
// go into a message on the user's terminal: control bytes and bytes that are
// not UTF-8 become \xNN, so a crafted name or line cannot move the cursor,
// change colours or retitle the window.
#include <string>
#include <string_view>

namespace fincalc::host {

std::string shown(std::string_view text);

}  // namespace fincalc::host
