// The real estate worksheet: the sale of the current home, the purchase of
// the new one and its mortgage on one screen. A value stored in any line is
// carried through fixed formulas to every line that depends on it; the loan
// section (lines A to F) is solved like the loan worksheet, and its
// amortization schedule is the loan worksheet's table.
#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "worksheets/personal/personal_worksheets.h"
#include "worksheets/personal/sections.h"

namespace fincalc {

namespace {

using namespace estate_slot;

namespace label = line_label;

constexpr WorksheetLine kLines[] = {
    {"sale", ' ', "   Sale Price.......", 0, LineRole::given},
    {"fees", ' ', "   Real Estate fees.", 1, LineRole::given},
    {"sale-costs", ' ', label::closing_costs, 2, LineRole::given},
    {"mortgage", ' ', "   Existing Mortgage", 3, LineRole::given},
    {"net", ' ', "   Net Proceeds.....", 4, LineRole::given},
    {"price", ' ', label::purchase_price, 6, LineRole::given},
    {"points", ' ', "   Loan Points......", 7, LineRole::given},
    {"purchase-costs", ' ', label::closing_costs, 8, LineRole::given},
    {"cash", ' ', label::cash_down_payment, 9, LineRole::given},
    {"down", ' ', "  Total Down Payment", 10, LineRole::given},
    {"loan", 'A', label::loan_amount, 11},
    {"rate", 'B', label::annual_interest, 12},
    {"periods", ' ', label::periods_per_year, 13, LineRole::given},
    {"years", 'D', label::number_of_years, 14},
    {"payment", 'E', label::payment_amount, 15},
    {"balloon", 'F', label::balloon_payment, 16},
    {"minimum", ' ', label::minimum_payment, 17, LineRole::given},
    {"loan-percent", ' ', "   Loan %...........", 18, LineRole::given},
    {"insurance", ' ', "   Annual Insurance.", 19, LineRole::given},
    {"taxes", ' ', "   Annual Taxes.....", 20, LineRole::given},
    {"total", ' ', "   Total Payment....", 21, LineRole::given},
};
constexpr auto kRealEstateLines = on_rows(kLines);
constexpr FormHeading kTitles[] = {{0, "CURRENT HOME:"}, {6, "NEW HOME:"}};
constexpr auto kLabels = FORM_LABELS(kRealEstateLines, 21, kTitles, 0);

constexpr auto kChoicesText = CP437_TEXT("(A,B,D,E,F):");
constexpr RecomputeChoice kChoices[] = {
    {'A', loan}, {'B', rate, true}, {'D', years}, {'E', payment}, {'F', balloon},
};
constexpr std::uint8_t kRateRows[] = {2, 13, 19};
constexpr std::uint8_t kHeadings[] = {new_home};

constexpr WorksheetForm kRealEstateForm{
    .function_number = function::real_estate,
    .tape_top_row = 25,  // no tape window: the lines fill rows 0 to 22
    .labels = kLabels.c_str(),
    .labels_row = 0,
    .shown_lines = 22,
    .key_boxes_when_known = 23,  // never: this worksheet draws them from its loan section
    .last_line = total,
    .start_line = price,
    .skipped_lines = kHeadings,
    .table_first_line = loan,
    .table_lines = 6,
    .redraw_after_print = false,
    .key_boxes_column = 66,
    .needs_periods_per_year = true,
    .rate_rows = kRateRows,
    .choices_text = kChoicesText,
    .choices = kChoices,
};

constexpr SolveSection kLoanSection{
    .lines = {loan, rate, periods_per_year, years, payment, balloon},
    .periods_per_year = periods_per_year,
    .solve_order = {rate, loan, years, payment, balloon},
    .choices_text = kChoicesText,
    .choices = kChoices,
};

class RealEstateWorksheet final : public Worksheet {
public:
    RealEstateWorksheet() : Worksheet(kRealEstateForm) {}

    void after_draw(Worksheets& ws) override { draw_boxes_when_loan_known(ws); }

    // The propagation of a value stored in the current line.
    void dispatch_entry(Worksheets& ws) override {
        WorksheetVariables& v = ws.variables;
        switch (ws.current_line) {
        case sale:
        case fee:
        case sale_cost:
        case mortgage:
            net_proceeds_step(v, precise(ws));
            down_from_net(ws);
            break;
        case net: {
            // SALE = (NET + MORT + SCOST) / (1 - FEE / 100)
            Real40 t, share;
            if (precise(ws)) {
                t = formula_value([&]<int N>() {
                    return (ball<N>(v[net]) + ball<N>(v[mortgage]) + ball<N>(v[sale_cost])) /
                           (ball<N>(1) - ball<N>(v[fee]) / ball<N>(100));
                });
            } else {
                add(v[net], v[mortgage], t);
                add(t, v[sale_cost], t);
                divide_by_100(v[fee], share);
                subtract(k::one, share, share);
                divide(t, share, t);
            }
            v.set(sale, t);
            // The down payment follows the new net proceeds, as it follows
            // them when the sale's lines are entered.
            down_from_net(ws);
            break;
        }
        case price:
        case points:
        case purchase_cost:
        case taxes:
            loan_from_purchase_step(v, precise(ws));
            payment_refresh(ws);
            break;
        case cash:
            down_from_net(ws);
            break;
        case down:
            if (v.is_known(net) && v.is_known(down)) {
                Real40 t;
                if (precise(ws))
                    precise_subtract(v[down], v[net], t);
                else
                    subtract(v[down], v[net], t);
                v.set(cash, t);
                loan_from_purchase_step(v, precise(ws));
                payment_refresh(ws);
            }
            break;
        case loan:
        case rate:
        case periods_per_year:
        case years:
        case payment:
        case balloon:
            loan_section_solve(ws);
            break;
        case minimum:
            loan_from_minimum(ws);
            break;
        case loan_percent:
            loan_from_percent(ws);
            break;
        case total:
            if (v.is_known(total) && v.is_known(insurance) && v.is_known(periods_per_year) && v.is_known(balloon) &&
                v.is_known(rate) && v.is_known(years))
                affordability(ws);
            break;
        default:  // the insurance: nothing follows from it
            break;
        }
        compute_rate_factors(ws);
        derived_step(v, precise(ws));
        show_all_known_lines(ws, *this);
        // The key boxes once the loan section is (nearly) complete, whichever
        // line completed it: a price or a sale can, as well as a loan line.
        draw_boxes_when_loan_known(ws);
    }

private:
    static bool precise(Worksheets& ws) { return ws.power_registers().mode == NumberMode::precise; }

    // The loan section as its lines hold it (payments at the end of each
    // period), for the precise mode's formulas.
    ExactPlan loan_plan(const WorksheetVariables& v) const {
        return exact_plan(f_, v[loan], v[payment], v[balloon], false);
    }

    // The key boxes once five of the loan section's six lines are known.
    static void draw_boxes_when_loan_known(Worksheets& ws) {
        if (ws.variables.count_known(loan, balloon) >= 5) draw_key_boxes(ws, kRealEstateForm.key_boxes_column);
    }

    void compute_rate_factors(Worksheets& ws) {
        const WorksheetVariables& v = ws.variables;
        f_ = rate_factors(v[rate], v[periods_per_year], v[years], ws.power_registers());
    }

    // 1 + PTS / 100: the points are financed into the loan.
    static Real40 points_factor(const WorksheetVariables& v) {
        Real40 t;
        divide_by_100(v[points], t);
        add(k::one, t, t);
        return t;
    }

    // NET = SALE - SALE * FEE / 100 - SCOST - MORT
    static void net_proceeds_step(WorksheetVariables& v, bool whole) {
        if (!v.is_known(sale) || !v.is_known(fee) || !v.is_known(sale_cost) || !v.is_known(mortgage)) return;
        Real40 t;
        if (whole) {
            v.set(net, formula_value([&]<int N>() {
                return ball<N>(v[sale]) - ball<N>(v[sale]) * ball<N>(v[fee]) / ball<N>(100) - ball<N>(v[sale_cost]) -
                       ball<N>(v[mortgage]);
            }));
            return;
        }
        multiply(v[sale], v[fee], t);
        divide_by_100(t, t);
        subtract(v[sale], t, t);
        subtract(t, v[sale_cost], t);
        subtract(t, v[mortgage], t);
        v.set(net, t);
    }

    // DOWN = NET + CASH, and the loan and its payment after it.
    void down_from_net(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (!v.is_known(net) || !v.is_known(down)) return;
        Real40 t;
        if (precise(ws))
            precise_add(v[net], v[cash], t);
        else
            add(v[net], v[cash], t);
        v.set(down, t);
        loan_from_purchase_step(v, precise(ws));
        payment_refresh(ws);
    }

    // LOAN = (PRICE + PCOST - DOWN) * f
    static void loan_from_purchase_step(WorksheetVariables& v, bool whole) {
        if (!v.is_known(price) || !v.is_known(points) || !v.is_known(purchase_cost) || !v.is_known(down)) return;
        Real40 t;
        if (whole) {
            v.set(loan, formula_value([&]<int N>() {
                return (ball<N>(v[price]) + ball<N>(v[purchase_cost]) - ball<N>(v[down])) *
                       (ball<N>(1) + ball<N>(v[points]) / ball<N>(100));
            }));
            return;
        }
        add(v[price], v[purchase_cost], t);
        subtract(t, v[down], t);
        multiply(t, points_factor(v), t);
        v.set(loan, t);
    }

    // PRICE = LOAN / f - PCOST + DOWN
    static void price_from_loan_step(WorksheetVariables& v, bool whole) {
        if (!v.is_known(loan) || !v.is_known(points) || !v.is_known(purchase_cost) || !v.is_known(down)) return;
        Real40 t;
        if (whole) {
            v.set(price, formula_value([&]<int N>() {
                return ball<N>(v[loan]) / (ball<N>(1) + ball<N>(v[points]) / ball<N>(100)) - ball<N>(v[purchase_cost]) +
                       ball<N>(v[down]);
            }));
            return;
        }
        divide(v[loan], points_factor(v), t);
        subtract(t, v[purchase_cost], t);
        add(t, v[down], t);
        v.set(price, t);
    }

    // DOWN = PRICE - LOAN / f + PCOST, and the cash that makes it up.
    static void down_from_loan_step(WorksheetVariables& v, bool whole) {
        if (!v.is_known(points) || !v.is_known(purchase_cost) || !v.is_known(price) || !v.is_known(loan)) return;
        Real40 t;
        if (whole) {
            t = formula_value([&]<int N>() {
                return ball<N>(v[price]) - ball<N>(v[loan]) / (ball<N>(1) + ball<N>(v[points]) / ball<N>(100)) +
                       ball<N>(v[purchase_cost]);
            });
        } else {
            divide(v[loan], points_factor(v), t);
            subtract(v[price], t, t);
            add(t, v[purchase_cost], t);
        }
        v.set(down, t);
        if (v.is_known(net)) {
            if (whole)
                precise_subtract(v[down], v[net], t);
            else
                subtract(v[down], v[net], t);
            v.set(cash, t);
        }
    }

    // After the loan was found from other lines: the down payment follows
    // a known price, otherwise the price follows the loan.
    static void price_or_down_from_loan(WorksheetVariables& v, bool whole) {
        if (v.is_known(price))
            down_from_loan_step(v, whole);
        else
            price_from_loan_step(v, whole);
    }

    // PMT = (LOAN - BAL * v) * i / (1 - v), overwriting a known payment.
    void payment_refresh(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (!v.is_known(loan) || !v.is_known(rate) || !v.is_known(periods_per_year) || !v.is_known(years) ||
            !v.is_known(balloon))
            return;
        compute_rate_factors(ws);
        v.set(payment, precise(ws) ? exact_plan_payment(loan_plan(v)) : payment_from_factors(v[loan], v[balloon], f_));
    }

    // The minimum payment entered: LOAN = PPY * MINP / (RATE / 100).
    void loan_from_minimum(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (!v.is_known(periods_per_year) || !v.is_known(rate) || !v.is_known(minimum)) return;
        Real40 t, r;
        if (precise(ws)) {
            t = formula_value([&]<int N>() {
                return ball<N>(v[periods_per_year]) * ball<N>(v[minimum]) / (ball<N>(v[rate]) / ball<N>(100));
            });
        } else {
            multiply(v[periods_per_year], v[minimum], t);
            divide_by_100(v[rate], r);
            divide(t, r, t);
        }
        v.set(loan, t);
        payment_refresh(ws);
        price_or_down_from_loan(v, precise(ws));
    }

    // The loan as a percent of the price entered: the loan follows a known
    // price, or else the price follows a known loan.
    void loan_from_percent(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        Real40 share, t;
        const bool whole = precise(ws);
        divide_by_100(v[loan_percent], share);
        if (v.is_known(price)) {
            if (whole)
                t = formula_value([&]<int N>() { return ball<N>(v[loan_percent]) / ball<N>(100) * ball<N>(v[price]); });
            else
                multiply(share, v[price], t);
            v.set(loan, t);
            payment_refresh(ws);
            down_from_loan_step(v, whole);
        } else if (v.is_known(loan)) {
            if (whole)
                t = formula_value([&]<int N>() { return ball<N>(v[loan]) / (ball<N>(v[loan_percent]) / ball<N>(100)); });
            else
                divide(v[loan], share, t);
            v.set(price, t);
            down_from_loan_step(v, whole);
        }
    }

    // Five of A, B, PPY, D, E, F known: the sixth solved as in the loan
    // worksheet; all six: the one the user picks.
    void loan_section_solve(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        // An entered loan sets the down payment (and the cash) that goes
        // with the price, even while the section cannot be solved yet.
        const bool whole = precise(ws);
        if (ws.current_line == loan) down_from_loan_step(v, whole);
        int empty = -1;
        if (!begin_section_solve(ws, kLoanSection, empty)) return;
        compute_rate_factors(ws);
        if (whole) {
            loan_section_solve_whole(v, empty);
            return;
        }
        switch (empty) {
        case rate: {
            // pv = PMT * (1 - v') / i' + BAL * v', the solution of line A.
            PlanAmountAtRate amount_at(v[payment], false, v[balloon]);
            v.set(rate, search_rate(amount_at, v[loan], v[periods_per_year], v[years], rate_search_midpoints,
                                    ws.power_registers()));
            break;
        }
        case loan:
            v.set(loan, amount_from_factors(v[payment], false, v[balloon], f_));
            price_or_down_from_loan(v, false);
            break;
        case years:
            v.set(years, years_from_factors(v[loan], v[payment], v[balloon], f_, v[periods_per_year]));
            break;
        case payment:
            v.set(payment, payment_from_factors(v[loan], v[balloon], f_));
            break;
        case balloon:
            v.set(balloon, balloon_from_factors(v[loan], v[payment], f_));
            break;
        default:  // ESC at the prompt: nothing is solved
            break;
        }
    }

    // The precise mode's solution of the loan section: each line its formula
    // worked whole over the other lines, the rate the exact root.
    void loan_section_solve_whole(WorksheetVariables& v, int empty) {
        switch (empty) {
        case rate: v.set(rate, exact_plan_rate(loan_plan(v))); break;
        case loan:
            v.set(loan, exact_plan_amount(loan_plan(v)));
            price_or_down_from_loan(v, true);
            break;
        case years: v.set(years, exact_plan_years(loan_plan(v))); break;
        case payment: v.set(payment, exact_plan_payment(loan_plan(v))); break;
        case balloon: v.set(balloon, exact_plan_final(loan_plan(v))); break;
        default: break;
        }
    }

    // The total payment entered: the price it affords, with the current
    // taxes and insurance.
    void affordability(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        compute_rate_factors(ws);
        Real40 t;
        const bool whole = precise(ws);
        if (whole) {
            v.set(payment, formula_value([&]<int N>() {
                return ball<N>(v[total]) - (ball<N>(v[taxes]) + ball<N>(v[insurance])) / ball<N>(v[periods_per_year]);
            }));
            v.set(loan, exact_plan_amount(loan_plan(v)));
            v[price] = formula_value([&]<int N>() {
                return ball<N>(v[loan]) / (ball<N>(1) + ball<N>(v[points]) / ball<N>(100)) + ball<N>(v[down]) -
                       ball<N>(v[purchase_cost]);
            });
            price_or_down_from_loan(v, true);
            return;
        }
        // PMT = TOTAL - (TAX + INS) / PPY
        add(v[taxes], v[insurance], t);
        divide(t, v[periods_per_year], t);
        subtract(v[total], t, t);
        v.set(payment, t);
        v.set(loan, amount_from_factors(v[payment], false, v[balloon], f_));
        // PRICE = LOAN / f + DOWN - PCOST
        divide(v[loan], points_factor(v), t);
        add(t, v[down], t);
        subtract(t, v[purchase_cost], t);
        v[price] = t;
        price_or_down_from_loan(v, false);
    }

    // MINP, Loan %, the default taxes and the total payment from the lines
    // they come from.
    void derived_step(WorksheetVariables& v, bool whole) const {
        Real40 t;
        if (v.is_known(loan) && v.is_known(rate) && v.is_known(periods_per_year)) {
            if (whole)
                t = exact_period_interest(v[loan], v[rate], v[periods_per_year]);
            else
                multiply(v[loan], f_.i, t);
            v.set(minimum, t);
        }
        if (v.is_known(loan) && v.is_known(price)) {
            if (whole) {
                t = formula_value([&]<int N>() { return ball<N>(v[loan]) / ball<N>(v[price]) * ball<N>(100); });
            } else {
                divide(v[loan], v[price], t);
                multiply_by_100(t, t);
            }
            v.set(loan_percent, t);
        }
        if (v.is_known(price) && !v.is_known(taxes)) {
            // Taxes default to 1 percent of the price.
            if (whole)
                t = formula_value([&]<int N>() { return ball<N>(v[price]) / ball<N>(100); });
            else
                divide_by_100(v[price], t);
            v.set(taxes, t);
        }
        if (v.is_known(insurance) && v.is_known(taxes) && v.is_known(payment) && v.is_known(periods_per_year)) {
            if (whole) {
                t = formula_value([&]<int N>() {
                    return ball<N>(v[payment]) + (ball<N>(v[insurance]) + ball<N>(v[taxes])) / ball<N>(v[periods_per_year]);
                });
            } else {
                add(v[insurance], v[taxes], t);
                divide(t, v[periods_per_year], t);
                add(v[payment], t, t);
            }
            v.set(total, t);
        }
    }

    RateFactors f_;  // i, 1 + i, n and v of the loan section
};

}  // namespace

void run_real_estate_worksheet(Worksheets& ws) {
    RealEstateWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.real_estate.ref());
}


namespace {
constexpr std::uint8_t kBar[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr std::uint8_t kPeriods[] = {13};
constexpr std::uint8_t kLoan[] = {11, 12, 14, 15, 16};
constexpr WorksheetSection kSections[] = {{kPeriods, kLoan}};
constexpr std::uint8_t kTable[] = {11, 12, 13, 14, 15, 16};
}  // namespace

constexpr WorksheetDescription real_estate_description{
    .name = "real-estate", .menu_letter = 'O', .function_number = function::real_estate, .lines = kRealEstateLines,
    .bar_lines = kBar, .start_line = 6, .sections = kSections, .propagates = true,
    .table = WorksheetTable::schedule, .table_lines = kTable,
    .state = [](SavedStates& s) { return s.real_estate.ref(); }};

}  // namespace fincalc
