#pragma once
// The utility frame: the bare screen that the date screen and the data-grid
// worksheets start from, cleared, with one help bar on row 24.
#include "shell/screen.h"

namespace fincalc {

// Clears the screen (07h) and writes the ESC help bar on row 24 in the
// bar attribute 1Fh after the monochrome mapping.
void draw_utility_frame(Screen& screen);

}  // namespace fincalc
