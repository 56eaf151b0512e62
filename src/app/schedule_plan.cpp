/*
 * Copies the six solved lines of a loan or lease out of the saved work into a plan, adding the
 * mode and a flag that is true for a lease.
 */
#include "app/schedule_plan.h"

#include "calculator/calculator.h"
#include "worksheets/framework/solver.h"

namespace fincalc {

bool schedule_plan(const WorksheetDescription& sheet, SavedWork& work, NumberMode mode, AmortizationPlan& plan) {
    if (sheet.function_number != function::loan && sheet.function_number != function::leasing) return false;
    const SavedStateRef state = sheet.state(work.worksheets);
    using namespace tvm_slot;
    for (int slot : {amount, rate, periods_per_year, years, payment, final_amount})
        if (state.known[static_cast<std::size_t>(slot)] == 0) return false;
    auto line = [&](int slot) { return state.values[static_cast<std::size_t>(slot)]; };
    // Assigned only after all six lines proved known, so a false return leaves the caller's plan
    // as it was.
    plan = {line(amount), line(rate), line(periods_per_year), line(years), line(payment), line(final_amount),
            sheet.function_number == function::leasing, mode};
    return true;
}

}  // namespace fincalc
