#pragma once
// What the grid worksheets compute from the list, one Real40 operation at a
// time: the present value of the cash flows at the discount rate, the net
// present value, the internal rate of return, and the mean and sample
// standard deviation of the data values.
#include "numeric/number_mode.h"
#include "worksheets/framework/grid_list.h"

namespace fincalc {

// Present value of the present cells at the Discount rate r (percent):
// cell k is divided by f^k with f = r / 100 + 1, an empty cell still taking
// up its period. Leaves it in pv and returns true; returns false, pv
// untouched, while the Investment or the Discount rate has not been entered.
bool present_value(const GridList& list, Real40& pv);

// Result := present value - Investment; minus the Investment (or 0) while
// an input is missing.
void compute_net_present_value(GridList& list);

// How many rates the IRR search tries at most.
inline constexpr int irr_trials = 32;

// The internal rate of return into the Discount rate, by bisection between
// -100 and 100 percent: each trial rate is the midpoint of the bounds, its
// present value (left in result) below the Investment lowers the upper
// bound, otherwise the lower bound rises; an exact match ends the search.
// When the trials run out with a bound never moved, no rate in the range
// fits and the Discount rate is the largest magnitude. Marks the Discount
// rate entered. Returns false, changing nothing but result (0), while the
// Investment has not been entered.
bool search_internal_rate(GridList& list);

// Mean and sample standard deviation of the present cells, in two passes
// (the mean, then the squared deviations from it, over n - 1); 0 when there
// are too few values.
void compute_statistics(GridList& list, NumberMode mode = NumberMode::classic);

}  // namespace fincalc
