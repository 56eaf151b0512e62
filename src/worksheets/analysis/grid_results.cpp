/*
 * Discounts, searches and averages the numbers of one GridList, going by the presence flags so
 * that an entered zero counts and an empty cell does not, and writes the answers back into the
 * list. present_value is the shared step: the net present value subtracts the Investment from it,
 * and the rate search calls it once per trial with the trial rate stored in the list itself.
 */
#include "worksheets/analysis/grid_results.h"

#include "numeric/functions.h"

namespace fincalc {

namespace {
constexpr Real40 minus_hundred = Real40::from_bytes(0x00, 0xC8, 0x00, 0x00, 0x87);
// A sum of the bounds with this exponent byte or less (zero, or below 2^-28
// in magnitude) is taken as the midpoint unhalved.
constexpr std::uint8_t smallest_halved_exponent = 0x65;
}  // namespace

bool present_value(const GridList& list, Real40& pv) {
    if (!list.is_present(grid_entry::investment) || !list.is_present(grid_entry::discount_rate)) return false;
    Real40 f;
    divide_by_100(list.discount_rate, f);
    add(f, k::one, f);
    Real40 p = f;
    Real40 sum = k::zero;
    Real40 term;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (list.is_present(cell)) {
            divide(list.cells[static_cast<std::size_t>(cell)], p, term);
            add(sum, term, sum);
        }
        // The power advances for an empty cell too: at 10 percent with only cells 0 and 2 present,
        // the divisors are 1.1 and 1.331.
        multiply(p, f, p);
    }
    pv = sum;
    return true;
}

void compute_net_present_value(GridList& list) {
    list.result = k::zero;
    present_value(list, list.result);
    subtract(list.result, list.investment, list.result);
}

bool search_internal_rate(GridList& list) {
    list.result = k::zero;
    if (!list.is_present(grid_entry::investment)) return false;
    // Has to come before the trials, as present_value computes nothing without this flag.
    list.set_present(grid_entry::discount_rate, true);
    Real40 upper = k::hundred;
    Real40 lower = minus_hundred;
    Real40& rate = list.discount_rate;
    for (int trial = 0; trial < irr_trials; ++trial) {
        add(upper, lower, rate);
        // Lowering the exponent byte by one halves the number. The first sum, 100 - 100, is zero
        // and is tried as it stands; if the lower bound then rises to 0, the next sum of 100
        // becomes 50.
        if (rate.exponent() >= smallest_halved_exponent) rate.set_exponent(static_cast<std::uint8_t>(rate.exponent() - 1));
        present_value(list, list.result);
        const int order = compare(list.result, list.investment);
        if (order == 0) return true;
        if (order < 0) {
            upper = rate;
        } else {
            lower = rate;
        }
    }
    if (lower == minus_hundred || upper == k::hundred) rate = k::largest;
    return true;
}

void compute_statistics(GridList& list, NumberMode mode) {
    list.mean = k::zero;
    list.standard_error = k::zero;
    Real40 n = k::zero;
    Real40 sum = k::zero;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (!list.is_present(cell)) continue;
        add(n, k::one, n);
        add(sum, list.cells[static_cast<std::size_t>(cell)], sum);
    }
    if (n.is_zero()) return;
    divide(sum, n, list.mean);
    // A single value keeps its mean and a standard error of 0, since n - 1 would be a zero divisor
    // below.
    if (compare(n, k::one) <= 0) return;
    Real40 squares = k::zero;
    Real40 d;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (!list.is_present(cell)) continue;
        subtract(list.cells[static_cast<std::size_t>(cell)], list.mean, d);
        multiply(d, d, d);
        add(squares, d, squares);
    }
    Real40 n_less_one;
    subtract(n, k::one, n_less_one);
    divide(squares, n_less_one, squares);
    list.standard_error = square_root(squares, mode);
}

}  // namespace fincalc
