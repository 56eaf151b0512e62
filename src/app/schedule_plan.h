#pragma once
// The solved lines of a loan or a lease as the schedules outside the screens
// take them.
#include "app/saved_work.h"
#include "app/worksheet_lines.h"
#include "worksheets/tvm/amortization.h"

namespace fincalc {

// The loan's or the lease's lines in work (all known: the worksheet has
// solved them) in the mode given; false for another worksheet or a line
// without value.
bool schedule_plan(const WorksheetDescription& sheet, SavedWork& work, NumberMode mode, AmortizationPlan& plan);

}  // namespace fincalc
