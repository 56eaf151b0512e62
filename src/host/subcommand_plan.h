#pragma once
// The plan of fincalc solve and fincalc table: which lines the worksheet
// is to solve, from the lines given and the presets, section by section,
// or a Refusal when it could not solve anything.
#include <vector>

#include "host/subcommand_args.h"

namespace fincalc::host {

// Puts the entries in the order the bar visits their lines and returns the
// lines to solve; a section with no line given is left as it is. A
// worksheet that carries its values by itself (propagates) plans none.
std::vector<const WorksheetLine*> plan(Request& r);

}  // namespace fincalc::host
