#include "worksheets/analysis/bond.h"

#include "numeric/functions.h"
#include "numeric/half.h"
#include "numeric/precise_formula.h"
#include "shell/cp437.h"

namespace fincalc {

namespace {

using namespace bond_slot;

constexpr Real40 kHalf = Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x80);  // 0.5, the search's first rate
constexpr Real40 kMinusTwoHundred = Real40::from_bytes(0x00, 0xC8, 0x00, 0x00, 0x88);

// The continued search: at most this many doublings or halvings from the one
// side found to the other, and this many halvings of the interval between
// them (32 mantissa bits and 255 exponents: more than any two ends need to
// become neighbours).
constexpr int kBracketSteps = 64;
constexpr int kBisectionSteps = 320;

namespace label = line_label;

constexpr WorksheetLine kLines[] = {
    {"redemption", ' ', "   Redemption value.", 0, LineRole::given},
    {"periods", ' ', "# of Coupon Periods.", 1, LineRole::given},
    {"coupon", ' ', label::coupon_rate, 2, LineRole::given},
    {"yield", ' ', label::yield, 3, LineRole::solvable, false, 'Y'},
    {"price", ' ', label::price, 4, LineRole::solvable, false, 'P'},
};
constexpr auto kBondLines = on_rows(kLines);
constexpr auto kLabels = FORM_LABELS(kBondLines, 5, no_headings, 1);
constexpr auto kYieldOrPrice = CP437_TEXT("Recompute Yield or Price (Y or P)?");
constexpr std::uint8_t kYieldOrPriceCursor = 36;  // one blank column after the question mark

constexpr RecomputeChoice kYieldOrPriceChoices[] = {{'Y', yield}, {'P', price}};
constexpr std::uint8_t kRateRows[] = {3, 4};

constexpr WorksheetForm kBondForm{
    .function_number = function::bond,
    .tape_top_row = 6,
    .labels = kLabels.c_str(),
    .shown_lines = 5,
    .last_line = 4,
    .start_line = periods,  // the redemption value is preset
    .table_lines = 0,
    .needs_periods_per_year = false,
    .rate_rows = kRateRows,
    .choices = {},
    .asset_form = true,
};

// A price matches the target when both have the same exponent byte and the
// same first word: the sign and the top 15 stored mantissa bits.
bool same_price(const Real40& p, const Real40& t) { return p.exponent() == t.exponent() && p.word0() == t.word0(); }

Real40 doubled(const Real40& x) {
    Real40 d;
    add(x, x, d);
    return d;
}

}  // namespace

// The price at a yield y (percent) exactly, over the lines R, N and c:
//     N >= 1: R q^-N + 100 c (q^g - q^-N) / y - g c / 2, q = 1 + y / 200,
//             g = 1 - f, and at y = 0 its limit R + N c / 2;
//     N < 1:  (R + c / 2) / (1 + N y / 200) - (1 - N) c / 2.
template <int N>
Ball<N> BondSolver::exact_price(const Ball<N>& y) const {
    const Ball<N> r = ball<N>(v_[redemption]), c = ball<N>(v_[coupon]), n = ball<N>(v_[periods]);
    if (!at_least_one_period()) return (r + c / ball<N>(2)) / (ball<N>(1) + n * y / ball<N>(200)) - (ball<N>(1) - n) * c / ball<N>(2);
    const Ball<N> g = ball<N>(1) - ball<N>(v_[fraction]);
    if (y.exact() && y.mid.is_zero()) return r + n * c / ball<N>(2);
    const Ball<N> half_rate = y / ball<N>(200);
    const Ball<N> a = compound(half_rate, -n), b = compound(half_rate, g);
    return a * r + ball<N>(100) * c * (b - a) / y - g * c / ball<N>(2);
}

bool BondSolver::at_least_one_period() const { return compare(v_[periods], k::one) >= 0; }

void BondSolver::prepare() {
    divide_by_100(v_[coupon], v_[coupon_fraction]);
    split(v_[periods], v_[whole_periods], v_[fraction]);
    subtract(k::one, v_[fraction], v_[elapsed]);
    multiply(v_[elapsed], v_[coupon_fraction], v_[accrued]);
    v_[accrued] = half(v_[accrued]);
    multiply_by_100(v_[accrued], v_[accrued]);
}

void BondSolver::price_at_rate() {
    add(k::one, half(v_[rate]), v_[growth]);
    Real40 minus_n = v_[periods];
    negate(minus_n);
    if (power_.mode == NumberMode::classic) {
        // Both powers of 1 + j/2 from one logarithm of it, the most of their
        // cost; the registers left as the second power leaves them.
        PowersOf powers(v_[growth]);
        v_[discount] = powers.raise(minus_n);
        v_[first_coupon] = powers.raise(v_[elapsed]);
        power_.base = v_[first_coupon];
        power_.exponent = k::zero;
    } else {
        v_[discount] = power_.compound(half(v_[rate]), v_[growth], minus_n);
        v_[first_coupon] = power_.compound(half(v_[rate]), v_[growth], v_[elapsed]);
    }
    Real40 t, u;
    subtract(v_[first_coupon], v_[discount], t);
    multiply(v_[discount], v_[redemption], u);
    divide(t, v_[rate], t);
    multiply(t, v_[coupon_fraction], t);
    multiply_by_100(t, t);
    add(u, t, v_[price]);
    subtract(v_[price], v_[accrued], v_[price]);
}

void BondSolver::price_at_yield() {
    if (v_[yield].is_zero()) return;
    divide_by_100(v_[yield], v_[rate]);
    prepare();
    if (power_.mode == NumberMode::precise) {
        v_[price] = formula_value([&]<int N>() { return exact_price<N>(ball<N>(v_[yield])); });
    } else if (at_least_one_period()) {
        price_at_rate();
    } else {
        // One coupon left, paid with the redemption: (R + c/2) / (1 + N j/2) - AI.
        Real40 t, u;
        add(v_[redemption], half(v_[coupon]), t);
        multiply(v_[periods], v_[rate], u);
        u = half(u);
        add(u, k::one, u);
        divide(t, u, v_[price]);
        subtract(v_[price], v_[accrued], v_[price]);
    }
    v_.set_known(price);
}

bool BondSolver::evaluate(const Real40& j, YieldSearchReport& report) {
    // The same rate again (the update stuck at the largest magnitude, where
    // a price of 0 sends it) leaves every slot and register as it found
    // them: its price is the one already there.
    if (!(priced_ && j == v_[rate])) {
        v_[rate] = j;
        price_at_rate();
        priced_ = true;
    }
    ++report.evaluations;
    const Real40& p = v_[price];
    if (compare(p, v_[target]) > 0) {
        above_ = j;
        price_above_ = p;
        have_above_ = true;
    } else {
        below_ = j;
        price_below_ = p;
        have_below_ = true;
    }
    return same_price(p, v_[target]);
}

void BondSolver::continue_search(YieldSearchReport& report) {
    report.continued = true;
    const Real40 last = v_[rate];
    // Only one side known: step away from it, halving a rate priced too low
    // or doubling one priced too high, until the price crosses the target.
    for (int step = 0; step < kBracketSteps && !(have_above_ && have_below_); ++step) {
        const Real40 j = have_above_ ? doubled(above_) : half(below_);
        if (j.is_zero()) break;
        evaluate(j, report);
    }
    // Still priced too low as the rate nears zero: the price is above the
    // undiscounted payments, and only a negative yield gives it. Rates below
    // zero are tried by halving q = 1 + j/2 (j := j/2 - 1, down towards -2),
    // each step doubling the discount factor, until one is priced above.
    // Where j/2 - 1 rounds to -2, q is zero and no rate is left.
    for (int step = 0; step < kBracketSteps && !have_above_; ++step) {
        Real40 j, q;
        subtract(half(below_), k::one, j);
        add(k::one, half(j), q);
        if (q.is_zero() || q.is_negative()) break;
        evaluate(j, report);
    }
    if (!(have_above_ && have_below_)) {
        // No rate crosses the target (a price beyond what any rate above -2
        // gives): the last rate of the update stands.
        v_[rate] = last;
        return;
    }
    report.bracketed = true;
    // A matching price is not enough here: it leaves the yield anywhere in a
    // band of about a thousandth of a percent, whose lower part rounds to a
    // yield that does not give back the price. The interval is halved until
    // its ends are neighbours (or a price equals the target).
    for (int step = 0; step < kBisectionSteps; ++step) {
        Real40 m;
        add(above_, below_, m);
        m = half(m);
        if (m == above_ || m == below_) break;
        evaluate(m, report);
        if (v_[price] == v_[target]) return;
    }
    // The end whose price is nearer the target.
    Real40 da, db;
    subtract(price_above_, v_[target], da);
    subtract(v_[target], price_below_, db);
    v_[rate] = compare(da.magnitude(), db.magnitude()) <= 0 ? above_ : below_;
}

YieldSearchReport BondSolver::yield_from_price() {
    YieldSearchReport report;
    prepare();
    if (power_.mode == NumberMode::precise) {
        precise_yield();
        return report;
    }
    if (at_least_one_period()) {
        v_[target] = v_[price];
        have_above_ = have_below_ = priced_ = false;
        Real40 j = kHalf;
        for (;;) {
            if (evaluate(j, report)) {
                report.matched = true;
                break;
            }
            if (report.evaluations == search_evaluations) {
                continue_search(report);
                break;
            }
            Real40 t;
            multiply(v_[price], j, t);
            divide(t, v_[target], j);
        }
        v_[price] = v_[target];
    } else {
        // The inverse of the one-period price: j = 2 (R + c/2 - P - AI) / (N (P + AI)).
        Real40 t, u;
        add(v_[redemption], half(v_[coupon]), t);
        subtract(t, v_[price], t);
        subtract(t, v_[accrued], t);
        t = doubled(t);
        add(v_[price], v_[accrued], u);
        multiply(v_[periods], u, u);
        divide(t, u, v_[rate]);
    }
    multiply_by_100(v_[rate], v_[yield]);
    v_.set_known(yield);
    return report;
}

void BondSolver::precise_yield() {
    const Real40 entered = v_[price];
    if (at_least_one_period()) {
        // The price falls as the yield rises: the Real40 nearest the root of
        // P(y) - T over every yield above -200 % (where q = 1 + y / 200 > 0).
        const Root root = precise_root(
            [&]<int N>(const Ball<N>& y) { return exact_price<N>(y) - ball<N>(entered); },
            real40_of_order(real40_order(kMinusTwoHundred) + 1), k::largest);
        v_[yield] = root.found ? root.value : k::largest;
    } else {
        // The inverse of the one-period price, y = 200 (R + c/2 - P - AI) / (N (P + AI)).
        v_[yield] = formula_value([&]<int N>() {
            const Ball<N> c = ball<N>(v_[coupon]), n = ball<N>(v_[periods]), p = ball<N>(entered);
            const Ball<N> interest = (ball<N>(1) - n) * c / ball<N>(2);
            return ball<N>(200) * (ball<N>(v_[redemption]) + c / ball<N>(2) - p - interest) / (n * (p + interest));
        });
    }
    divide_by_100(v_[yield], v_[rate]);
    v_.set_known(yield);
}

bool ask_yield_or_price(Worksheets& ws) {
    ws.screen.clear_window({23, 0}, {23, 79}, attr::cleared);
    ws.screen.write_text({23, 1}, kYieldOrPrice, attr::label);
    return choose_line_to_empty(ws, kYieldOrPriceChoices, kYieldOrPriceCursor);
}

namespace {

class BondWorksheet final : public Worksheet {
public:
    BondWorksheet() : Worksheet(kBondForm) {}

    void dispatch_entry(Worksheets& ws) override {
        WorksheetVariables& v = ws.variables;
        if (!v.is_known(redemption) || !v.is_known(periods) || !v.is_known(coupon)) return;
        if (v.is_known(yield) && v.is_known(price))
            ask_yield_or_price(ws);
        else if (!v.is_known(yield) && !v.is_known(price))
            return;
        BondSolver solver(v, ws.power_registers());
        if (!v.is_known(yield))
            solver.yield_from_price();
        else if (!v.is_known(price))
            solver.price_at_yield();
        show_all_known_lines(ws, *this);
    }
};

}  // namespace

void run_bond_worksheet(Worksheets& ws) {
    BondWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.bond.ref());
}


namespace {
constexpr std::uint8_t kFiveLines[] = {0, 1, 2, 3, 4};
constexpr std::uint8_t kRequired[] = {0, 1, 2};
constexpr std::uint8_t kYieldPrice[] = {3, 4};
constexpr WorksheetSection kSections[] = {{kRequired, kYieldPrice}};
}  // namespace

constexpr WorksheetDescription bond_description{
    .name = "bond", .menu_letter = 'L', .function_number = function::bond, .lines = kBondLines,
    .bar_lines = kFiveLines, .start_line = 1, .sections = kSections, .table = WorksheetTable::none,
    .table_lines = {}, .state = [](SavedStates& s) { return s.bond.ref(); }};

}  // namespace fincalc
