/*
 * Solves two independent short-term securities that share one screen and one set of variables.
 * After an entry, dispatch_entry() tries both sections; each checks which lines are known, picks
 * the InvestmentSolver formulas that fit and reports whether the lines need showing again. The
 * solver reads its inputs from the variables and writes its result there, marked known, so
 * formulas run one after another pass values on through the slots, and their order matters. The
 * tables at the top and the end describe the same lines to the screen and to the subcommands.
 */
#include "worksheets/analysis/investment.h"

#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "worksheets/analysis/bond.h"

namespace fincalc {

namespace {

using namespace investment_slot;

constexpr Real40 kYearDays = Real40::from_bytes(0x00, 0x34, 0x00, 0x00, 0x89);  // 360

namespace label = line_label;

// The number after each label is the slot in investment_slot. It jumps from 4 to 6 because slot 5
// is the row of the second heading.
constexpr WorksheetLine kLines[] = {
    {"issue-days", ' ', "Days from Issue.....", 0, LineRole::given},
    {"settlement-days", ' ', label::days_from_settlement, 1, LineRole::given},
    {"coupon", ' ', label::coupon_rate, 2, LineRole::given},
    {"yield", ' ', label::yield, 3, LineRole::solvable, false, 'Y'},
    {"price", ' ', label::price, 4, LineRole::solvable, false, 'P'},
    {"maturity-days", ' ', label::days_from_settlement, 6, LineRole::given},
    {"discount", ' ', "   Discount rate....", 7},
    {"discount-yield", ' ', label::yield, 8},
    {"discount-price", ' ', label::price, 9},
};
constexpr auto kInvestmentLines = on_rows(kLines);
constexpr FormHeading kHeadings[] = {{0, "INTEREST AT MATURITY"}, {6, "DISCOUNTED SECURITIES"}};
constexpr auto kLabels = FORM_LABELS(kInvestmentLines, 9, kHeadings, 0);
// These are screen rows, one more than the slots: coupon 2, yield 3, discount rate 7 and discount
// yield 8.
constexpr std::uint8_t kRateRows[] = {3, 4, 8, 9};
// Keeps the second heading's row from being treated as a line to stop on.
constexpr std::uint8_t kTitleLine[] = {title};

constexpr WorksheetForm kInvestmentForm{
    .function_number = function::investment,
    .tape_top_row = 11,
    .labels = kLabels.c_str(),
    .labels_row = 0,
    .shown_lines = 10,
    .last_line = 9,
    .start_line = 0,
    .skipped_lines = kTitleLine,
    .table_lines = 0,
    .needs_periods_per_year = false,
    .rate_rows = kRateRows,
    .choices = {},
    .asset_form = true,
};

}  // namespace

Real40 InvestmentSolver::years(const Real40& days) {
    Real40 y;
    divide(days, kYearDays, y);
    return y;
}

template <class Formula>
bool InvestmentSolver::exact_into(int line, Formula&& formula) {
    // In the classic mode nothing is touched and false sends the caller on to its own Real40
    // steps; true means the line is already stored and the caller must return.
    if (mode_ != NumberMode::precise) return false;
    v_[line] = formula_value(formula);
    v_.set_known(line);
    return true;
}

// With DI 180, DS 90, a coupon of 8 and a price of 100, the quotient is 1.04 / 1.02; less 1, over
// 0.25 and times 100 it gives about 7.843. DS is a divisor, so it must not be zero.
void InvestmentSolver::yield_from_price() {
    if (exact_into(yield, [&]<int N>() {
            // 36000 (36000 - 360 P + DS c) / (DS (360 P + (DI - DS) c)), the days as they stand
            const Ball<N> di = ball<N>(v_[days_from_issue]), ds = ball<N>(v_[days_from_settlement]);
            const Ball<N> c = ball<N>(v_[coupon]), p = ball<N>(360) * ball<N>(v_[price]);
            return ball<N>(36000) * (ball<N>(36000) - p + ds * c) / (ds * (p + (di - ds) * c));
        }))
        return;
    const Real40 di = years(v_[days_from_issue]);
    const Real40 ds = years(v_[days_from_settlement]);
    Real40 c, p, a;
    // The result's slot doubles as the working value, which is possible because the old yield is
    // not an input here.
    Real40& y = v_[yield];
    divide_by_100(v_[coupon], c);
    divide_by_100(v_[price], p);
    multiply(di, c, y);
    add(y, k::one, y);
    subtract(di, ds, a);
    multiply(a, c, a);
    // p is now the price plus the interest accrued from issue to settlement, 1 + 0.25 * 0.08 =
    // 1.02 in the example.
    add(p, a, p);
    divide(y, p, y);
    subtract(y, k::one, y);
    divide(y, ds, y);
    multiply_by_100(y, y);
    v_.set_known(yield);
}

// The reverse of yield_from_price(): the value at maturity is discounted over DS, then the
// interest accrued before settlement is taken off. With DI 180, DS 90 and both coupon and yield 8,
// that is 1.04 / 1.02 - 0.02, a price of about 99.961.
void InvestmentSolver::price_from_yield() {
    if (exact_into(price, [&]<int N>() {
            // (36000 (36000 + DI c) - (DI - DS) c (36000 + DS y)) / (360 (36000 + DS y))
            const Ball<N> di = ball<N>(v_[days_from_issue]), ds = ball<N>(v_[days_from_settlement]);
            const Ball<N> c = ball<N>(v_[coupon]), a = ball<N>(36000) + ds * ball<N>(v_[yield]);
            return (ball<N>(36000) * (ball<N>(36000) + di * c) - (di - ds) * c * a) / (ball<N>(360) * a);
        }))
        return;
    const Real40 di = years(v_[days_from_issue]);
    const Real40 ds = years(v_[days_from_settlement]);
    Real40 c, y, a;
    Real40& p = v_[price];
    divide_by_100(v_[coupon], c);
    divide_by_100(v_[yield], y);
    multiply(di, c, p);
    add(p, k::one, p);
    multiply(ds, y, a);
    add(a, k::one, a);
    divide(p, a, p);
    subtract(di, ds, a);
    multiply(a, c, a);
    subtract(p, a, p);
    multiply_by_100(p, p);
    v_.set_known(price);
}

// The price is per 100 of face value, so the difference from 100 is already a percentage and needs
// no scaling: a price of 98 with 90 days gives 2 / 0.25 = 8.
void InvestmentSolver::discount_from_price() {
    if (exact_into(discount_rate, [&]<int N>() {
            return ball<N>(360) * (ball<N>(100) - ball<N>(v_[discount_price])) / ball<N>(v_[days_to_maturity]);
        }))
        return;
    Real40& d = v_[discount_rate];
    hundred_minus(v_[discount_price], d);
    divide(d, years(v_[days_to_maturity]), d);
    v_.set_known(discount_rate);
}

// Unlike the discount rate, the gain is measured against the price paid, which makes the further
// division and the scaling by 100 necessary: 98 with 90 days gives 2 / 0.25 / 98 * 100, about
// 8.163.
void InvestmentSolver::discount_yield_from_price() {
    if (exact_into(discount_yield, [&]<int N>() {
            const Ball<N> q = ball<N>(v_[discount_price]);
            return ball<N>(36000) * (ball<N>(100) - q) / (ball<N>(v_[days_to_maturity]) * q);
        }))
        return;
    Real40& y = v_[discount_yield];
    hundred_minus(v_[discount_price], y);
    divide(y, years(v_[days_to_maturity]), y);
    divide(y, v_[discount_price], y);
    multiply_by_100(y, y);
    v_.set_known(discount_yield);
}

// A rate of 8 over 90 days takes 8 * 0.25 = 2 off 100 and leaves 98.
void InvestmentSolver::price_from_discount() {
    if (exact_into(discount_price, [&]<int N>() {
            return (ball<N>(36000) - ball<N>(v_[discount_rate]) * ball<N>(v_[days_to_maturity])) / ball<N>(360);
        }))
        return;
    Real40 a;
    multiply(v_[discount_rate], years(v_[days_to_maturity]), a);
    hundred_minus(a, v_[discount_price]);
    v_.set_known(discount_price);
}

// Simple interest worked backwards: a yield of 8 over 90 days gives 100 / 1.02, about 98.039.
void InvestmentSolver::price_from_discount_yield() {
    if (exact_into(discount_price, [&]<int N>() {
            return ball<N>(3600000) / (ball<N>(36000) + ball<N>(v_[discount_yield]) * ball<N>(v_[days_to_maturity]));
        }))
        return;
    Real40 a;
    divide_by_100(v_[discount_yield], a);
    multiply(a, years(v_[days_to_maturity]), a);
    add(a, k::one, a);
    divide(k::hundred, a, v_[discount_price]);
    v_.set_known(discount_price);
}

namespace {

class InvestmentWorksheet final : public Worksheet {
public:
    InvestmentWorksheet() : Worksheet(kInvestmentForm) {}

    void dispatch_entry(Worksheets& ws) override {
        // Both sections are run into variables first; calling them inside the || would skip the
        // second whenever the first had computed something.
        const bool at_maturity = interest_at_maturity(ws);
        const bool discounted = discounted_security(ws);
        if (at_maturity || discounted) show_all_known_lines(ws, *this);
    }

private:
    static bool in_discounted_section(const Worksheets& ws) { return ws.current_line > title; }

    // The first section, once DI, DS and c are known: the price or the
    // yield, whichever is empty; with both known, a value stored in this
    // section asks which to recompute. true when something was computed or
    // asked.
    static bool interest_at_maturity(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (!v.is_known(days_from_issue) || !v.is_known(days_from_settlement) || !v.is_known(coupon)) return false;
        const bool both = v.is_known(yield) && v.is_known(price);
        if (!v.is_known(yield) && !v.is_known(price)) return false;
        // An entry in the lower section must not raise the yield-or-price question about a pair
        // that it does not affect.
        if (both && in_discounted_section(ws)) return false;
        if (both) ask_yield_or_price(ws);
        InvestmentSolver solver(v, ws.calculator.number_mode);
        // Tested afresh because the question may have changed which line is known. If both still
        // are, nothing is computed, yet true is returned so that the lines are shown again.
        if (!v.is_known(yield))
            solver.yield_from_price();
        else if (!v.is_known(price))
            solver.price_from_yield();
        return true;
    }

    // The second section, by the line just stored, once t and one of d, Y
    // and Q are known. true when something was computed.
    static bool discounted_security(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (!in_discounted_section(ws) || !v.is_known(days_to_maturity)) return false;
        if (!v.is_known(discount_rate) && !v.is_known(discount_yield) && !v.is_known(discount_price)) return false;
        InvestmentSolver solver(v, ws.calculator.number_mode);
        // The line just stored decides which value leads; the others are overwritten from it, even
        // if they were typed earlier.
        switch (ws.current_line) {
        case discount_rate:
            // The price has to come first, since the yield is worked from the price slot.
            solver.price_from_discount();
            solver.discount_yield_from_price();
            break;
        case discount_yield:
            // The old rate no longer fits the new yield; discount_from_price() marks the line
            // known again once the new price is there.
            v.set_known(discount_rate, false);
            solver.price_from_discount_yield();
            solver.discount_from_price();
            break;
        default:  // t or Q stored
            if (!v.is_known(discount_price)) {
                // t stored before the price is known: the price comes from
                // the rate that is, not from an empty price slot.
                if (v.is_known(discount_rate)) {
                    solver.price_from_discount();
                    solver.discount_yield_from_price();
                } else {
                    // The test at the top let through at least one of rate, yield and price, so
                    // with the other two empty the yield is the known one.
                    solver.price_from_discount_yield();
                    solver.discount_from_price();
                }
                break;
            }
            // With a price present, a change of the days keeps that price and recomputes both the
            // rate and the yield from it.
            solver.discount_from_price();
            solver.discount_yield_from_price();
            break;
        }
        return true;
    }
};

}  // namespace

void run_investment_worksheet(Worksheets& ws) {
    InvestmentWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.investment.ref());
}


namespace {
// Slot 5 is left out, as it holds a heading and no value.
constexpr std::uint8_t kBar[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
constexpr std::uint8_t kRequired[] = {0, 1, 2};
constexpr std::uint8_t kYieldPrice[] = {3, 4};
constexpr std::uint8_t kMaturity[] = {6};
constexpr std::uint8_t kDiscounted[] = {7, 8, 9};
// Each section pairs the lines that must be given with those worked out from them, matching what
// interest_at_maturity() and discounted_security() ask for.
constexpr WorksheetSection kSections[] = {{kRequired, kYieldPrice}, {kMaturity, kDiscounted, 2}};
}  // namespace

// The earlier extern declaration gives this constant external linkage; a constexpr object alone
// would be visible in this source file only.
constexpr WorksheetDescription investment_description{
    .name = "investment", .menu_letter = 'R', .function_number = function::investment, .lines = kInvestmentLines,
    .bar_lines = kBar, .start_line = 0, .sections = kSections, .table = WorksheetTable::none, .table_lines = {},
    .state = [](SavedStates& s) { return s.investment.ref(); }};

}  // namespace fincalc
