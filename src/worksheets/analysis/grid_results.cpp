/*
 * Works out present value, net present value, the internal rate of return and the mean and
 * deviation from a GridList, and writes the answers back into the same list. The three functions
 * that take a number mode clear their results first and then split: the precise branch hands the
 * whole list to the rate, formula and root routines, the classic one runs Real40 steps in a fixed
 * order. The classic rate search uses the list's own Discount rate as its trial value, so
 * present_value() sees each trial without a further argument.
 */
#include "worksheets/analysis/grid_results.h"

#include <array>

#include "numeric/functions.h"
#include "numeric/precise_formula.h"
#include "worksheets/framework/rates_of_return.h"

namespace fincalc {

namespace {
constexpr Real40 minus_hundred = Real40::from_bytes(0x00, 0xC8, 0x00, 0x00, 0x87);
// A sum of the bounds with this exponent byte or less (zero, or below 2^-28
// in magnitude) is taken as the midpoint unhalved.
constexpr std::uint8_t smallest_halved_exponent = 0x65;
// The IRR worksheet's cash flows: minus the Investment now, cell k after k
// periods.
struct GridFlows {
    std::array<CashFlow, grid_entry::cell_count + 1> flows{};
    std::size_t count = 0;

    // The Investment takes the first place, hence an array one longer than the cells. Empty cells
    // are left out but the others keep their own period: with only the first and third cells
    // filled, the periods are 0, 1 and 3.
    explicit GridFlows(const GridList& list) {
        Real40 minus = list.investment;
        negate(minus);
        flows[count++] = {minus, 0};
        for (int cell = 0; cell < grid_entry::cell_count; ++cell)
            if (list.is_present(cell))
                flows[count++] = {list.cells[static_cast<std::size_t>(cell)], static_cast<std::uint32_t>(cell + 1)};
    }
    // The span points into this object's array, so the GridFlows must outlive every use of the
    // result.
    CashFlows cash() const { return {std::span<const CashFlow>(flows.data(), count), 1, true}; }
};

bool search_precise_internal_rate(GridList& list, int* rates) {
    const GridFlows flows(list);
    const RatesOfReturn found = rates_of_return(flows.cash(), whole_range(true), NumberMode::precise, 1);
    if (rates != nullptr) *rates = found.count;
    // result still holds the 0 set by search_internal_rate(); only the branch that finds a rate
    // replaces it.
    if (found.every_rate) {
        list.discount_rate = k::zero;
    } else if (found.worked == 0) {
        list.discount_rate = k::largest;
    } else {
        list.discount_rate = found.rates[0];
        list.result = list.investment;
    }
    return true;
}

// The data values that are present.
template <class Visit>
void for_each_value(const GridList& list, Visit&& visit) {
    for (int cell = 0; cell < grid_entry::cell_count; ++cell)
        if (list.is_present(cell)) visit(list.cells[static_cast<std::size_t>(cell)]);
}

void compute_precise_statistics(GridList& list) {
    int n = 0;
    for_each_value(list, [&](const Real40&) { ++n; });
    if (n == 0) return;
    const auto sum = [&]<int N>() {
        Ball<N> s;
        for_each_value(list, [&](const Real40& x) { s = s + ball<N>(x); });
        return s;
    };
    list.mean = formula_value([&]<int N>() { return sum.template operator()<N>() / ball<N>(n); });
    if (n < 2) return;
    // (n sum x^2 - (sum x)^2) / (n (n - 1)), exact where the sums are: its
    // root is the Real40 s nearest to where s^2 - v changes sign.
    const auto variance = [&]<int N>() {
        Ball<N> squares;
        for_each_value(list, [&](const Real40& x) { squares = squares + ball<N>(x) * ball<N>(x); });
        const Ball<N> s = sum.template operator()<N>();
        return (ball<N>(n) * squares - s * s) / ball<N>(std::int64_t{n} * (n - 1));
    };
    // The variance is taken once for each width before the search, so that a trial costs one
    // squaring and no new pass over the cells. For 2, 4 and 6 it is (3 * 56 - 12 * 12) / (3 * 2) =
    // 4, and the root is 2.
    const Ball<2> v2 = variance.template operator()<2>();
    const Ball<4> v4 = variance.template operator()<4>();
    const Ball<8> v8 = variance.template operator()<8>();
    const Root root = precise_root(
        [&]<int N>(const Ball<N>& s) {
            if constexpr (N == 2) return s * s - v2;
            else if constexpr (N == 4) return s * s - v4;
            else return s * s - v8;
        },
        k::zero, k::largest);
    list.standard_error = root.found ? root.value : k::zero;
}

}  // namespace

bool present_value(const GridList& list, Real40& pv) {
    if (!list.is_present(grid_entry::investment) || !list.is_present(grid_entry::discount_rate)) return false;
    Real40 f;
    divide_by_100(list.discount_rate, f);
    add(f, k::one, f);
    // p is the divisor of the cell at hand and grows by f even past an empty cell. At 10 percent,
    // cells of 110, empty and 133.1 are divided by 1.1, nothing and 1.331, giving 100 + 100 = 200.
    Real40 p = f;
    Real40 sum = k::zero;
    Real40 term;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (list.is_present(cell)) {
            divide(list.cells[static_cast<std::size_t>(cell)], p, term);
            add(sum, term, sum);
        }
        multiply(p, f, p);
    }
    pv = sum;
    return true;
}

void compute_net_present_value(GridList& list, NumberMode mode) {
    // present_value() leaves its target alone when an input is missing, so this 0 is what the
    // Investment is then subtracted from.
    list.result = k::zero;
    if (mode == NumberMode::precise && list.is_present(grid_entry::investment) &&
        list.is_present(grid_entry::discount_rate)) {
        list.result = net_present_value(GridFlows(list).cash(), list.discount_rate, NumberMode::precise);
        return;
    }
    present_value(list, list.result);
    subtract(list.result, list.investment, list.result);
}

bool search_internal_rate(GridList& list, NumberMode mode, int* rates) {
    list.result = k::zero;
    if (rates != nullptr) *rates = 0;
    if (!list.is_present(grid_entry::investment)) return false;
    // Must come before the trials: present_value() refuses to work while the Discount rate is
    // marked empty.
    list.set_present(grid_entry::discount_rate, true);
    if (mode == NumberMode::precise) return search_precise_internal_rate(list, rates);
    Real40 upper = k::hundred;
    Real40 lower = minus_hundred;
    Real40& rate = list.discount_rate;
    for (int trial = 0; trial < irr_trials; ++trial) {
        add(upper, lower, rate);
        // Taking one from the exponent byte halves the sum. The first sum, 100 - 100, is zero and
        // is tried as it stands; if the lower bound then rises to 0, the next trial is 50.
        if (rate.exponent() >= smallest_halved_exponent) rate.set_exponent(static_cast<std::uint8_t>(rate.exponent() - 1));
        present_value(list, list.result);
        const int order = compare(list.result, list.investment);
        if (order == 0) return true;
        // The choice of side relies on the present value falling as the rate rises, as it does for
        // positive cash flows.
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
    if (mode == NumberMode::precise) {
        compute_precise_statistics(list);
        return;
    }
    Real40 n = k::zero;
    Real40 sum = k::zero;
    for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
        if (!list.is_present(cell)) continue;
        add(n, k::one, n);
        add(sum, list.cells[static_cast<std::size_t>(cell)], sum);
    }
    if (n.is_zero()) return;
    divide(sum, n, list.mean);
    // A single value has a mean but no n - 1 to divide by, so the deviation stays 0.
    if (compare(n, k::one) <= 0) return;
    // For 2, 4 and 6 the squared deviations from 4 add up to 8, over 2 gives 4, and the deviation
    // is 2.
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
