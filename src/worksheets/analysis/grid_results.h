#pragma once
// What the grid worksheets compute from the list: the present value of the
// cash flows at the discount rate, the net present value, the internal rate
// of return, and the mean and sample standard deviation of the data values.
// In the classic mode one Real40 operation at a time; in the precise mode
// each result the Real40 nearest its exact value.
#include "numeric/number_mode.h"
#include "worksheets/framework/grid_list.h"

namespace fincalc {

// Present value of the present cells at the Discount rate r (percent):
// cell k is divided by f^k with f = r / 100 + 1, an empty cell still taking
// up its period. Leaves it in pv and returns true; returns false, pv
// untouched, while the Investment or the Discount rate has not been entered.
bool present_value(const GridList& list, Real40& pv);

// Result := present value - Investment; minus the Investment (or 0) while
// an input is missing. In the precise mode the whole sum rounded once (a
// Discount rate of exactly -100 gives the largest magnitude).
void compute_net_present_value(GridList& list, NumberMode mode = NumberMode::classic);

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
//
// In the precise mode the rate is the Real40 nearest the exact rate of
// return of smallest magnitude among every one above -100 % (a negative one
// on a tie), found by rates_of_return(); the largest magnitude when there
// is none, and 0 when every rate is one (no flow and no Investment). result
// is then the Investment where a rate was found, else 0. rates, if given,
// receives how many rates of return there are (the classic search: 0).
bool search_internal_rate(GridList& list, NumberMode mode = NumberMode::classic, int* rates = nullptr);

// Mean and sample standard deviation of the present cells, in two passes
// (the mean, then the squared deviations from it, over n - 1); 0 when there
// are too few values. In the precise mode the mean is the exact sum over n
// and the deviation the square root of the exact sample variance
// (n sum x^2 - (sum x)^2) / (n (n - 1)), each rounded once.
void compute_statistics(GridList& list, NumberMode mode = NumberMode::classic);

}  // namespace fincalc
