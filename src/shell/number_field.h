#pragma once
// Showing a number in a screen field (or, in print-line mode, in the
// print-line buffer).
#include "numeric/number_mode.h"
#include "numeric/real40.h"
#include "shell/screen.h"

namespace fincalc {

// Writes value with attribute 0Fh so that its last character stands at
// right_end and its first is right of left_limit, with `places` decimals in
// `base`. Function numbers 2 and above line the point up at right_end -
// places (worksheet lines); 0 and 1 end the text at right_end (calculator
// fields). Columns left_limit..right_end are blanked first, except in
// print-line mode. A text too wide even without decimals shows "Overflow"
// from right_end - 9, or, in a field too narrow for that, from left_limit + 1
// cut at right_end: nothing is written outside the field. In the precise
// mode decimals that do not fit are rounded off rather than cut (the same
// columns, only digits differ).
void show_number_in_field(Screen& screen, const Real40& value, int row, int right_end, int left_limit, int places,
                          int base, int function_number, NumberMode mode = NumberMode::classic);

}  // namespace fincalc
