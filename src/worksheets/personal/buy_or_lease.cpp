// The buying versus leasing worksheet: one purchase price, bought with a
// loan (payments at the end of each period, an optional balloon) beside
// leased in full (payments at the start of each period, a residual value at
// the end). Each section is solved like a time-value-of-money worksheet; the
// price line above them ties them together.
#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "worksheets/personal/personal_worksheets.h"
#include "worksheets/personal/sections.h"

namespace fincalc {

namespace {

using namespace lease_slot;

namespace label = line_label;

constexpr WorksheetLine kLines[] = {
    {"price", ' ', label::purchase_price, 0, LineRole::given},
    {"cash", ' ', label::cash_down_payment, 2, LineRole::given},
    {"loan", 'A', label::loan_amount, 3},
    {"rate", 'B', label::annual_interest, 4},
    {"periods", ' ', label::periods_per_year, 5, LineRole::given},
    {"years", 'D', label::number_of_years, 6},
    {"payment", 'E', label::payment_amount, 7},
    {"balloon", 'F', label::balloon_payment, 8},
    {"minimum", ' ', label::minimum_payment, 9, LineRole::result},
    {"lease-payment", 'G', "G. Payment Amount...", 11},
    {"lease-rate", 'H', label::annual_interest_h, 12},
    {"lease-periods", ' ', label::periods_per_year, 13, LineRole::given},
    {"lease-years", 'J', label::number_of_years_j, 14},
    {"residual", 'K', "K. Residual Value...", 15},
};
constexpr auto kBuyOrLeaseLines = on_rows(kLines);
constexpr FormHeading kTitles[] = {{2, "PURCHASE:"}, {11, "LEASE:"}};
constexpr auto kLabels = FORM_LABELS(kBuyOrLeaseLines, 14, kTitles, 1);

constexpr auto kPurchaseChoicesText = CP437_TEXT("(A,B,D,E,F):");
constexpr RecomputeChoice kPurchaseChoices[] = {
    {'A', loan}, {'B', loan_rate, true}, {'D', loan_years}, {'E', loan_payment}, {'F', balloon},
};
// The price is never offered: it is solved only as the one empty line.
constexpr auto kLeaseChoicesText = CP437_TEXT("(G,H,J,K):");
constexpr RecomputeChoice kLeaseChoices[] = {
    {'G', lease_payment}, {'H', lease_rate, true}, {'J', lease_years}, {'K', residual},
};
constexpr std::uint8_t kRateRows[] = {5, 13};
constexpr std::uint8_t kSkipped[] = {purchase_heading, minimum, lease_heading};

constexpr WorksheetForm kBuyOrLeaseForm{
    .function_number = function::personal,
    .tape_top_row = 17,
    .labels = kLabels.c_str(),
    .labels_row = 1,
    .shown_lines = 16,
    .key_boxes_when_known = 17,  // no table, no key boxes
    .last_line = residual,
    .start_line = price,
    .skipped_lines = kSkipped,
    .needs_periods_per_year = true,
    .rate_rows = kRateRows,
};

constexpr SolveSection kPurchase{
    .lines = {loan, loan_rate, loan_periods, loan_years, loan_payment, balloon},
    .periods_per_year = loan_periods,
    .solve_order = {loan_rate, loan, loan_years, loan_payment, balloon},
    .choices_text = kPurchaseChoicesText,
    .choices = kPurchaseChoices,
};
constexpr SolveSection kLease{
    .lines = {price, lease_payment, lease_rate, lease_periods, lease_years, residual},
    .periods_per_year = lease_periods,
    .solve_order = {lease_rate, price, lease_years, lease_payment, residual},
    .choices_text = kLeaseChoicesText,
    .choices = kLeaseChoices,
};

class BuyOrLeaseWorksheet final : public TwoSectionWorksheet {
public:
    BuyOrLeaseWorksheet() : TwoSectionWorksheet(kBuyOrLeaseForm) {}

    void dispatch_entry(Worksheets& ws) override {
        switch (ws.current_line) {
        case price:
        case cash:
            price_link(ws.variables, ws.power_registers().mode == NumberMode::precise);
            payment_refresh(ws);
            break;
        case loan:
        case loan_rate:
        case loan_periods:
        case loan_years:
        case loan_payment:
        case balloon:
            purchase_solve(ws);
            break;
        default:
            lease_solve(ws);
            break;
        }
        // The purchase working values again, which keeps the minimum payment
        // with the loan: a price or cash entered, or a price solved from the
        // lease, changes the loan even while the payment cannot be figured.
        purchase_values(ws);
        show_all_known_lines(ws, *this);
    }

private:
    // The purchase factors, and the minimum payment LOAN * i1 once LOAN, B
    // and P1 are known.
    void purchase_values(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        f1_ = rate_factors(v[loan_rate], v[loan_periods], v[loan_years], ws.power_registers());
        if (v.is_known(loan) && v.is_known(loan_rate) && v.is_known(loan_periods)) {
            Real40 t;
            if (f1_.precise())
                t = exact_period_interest(v[loan], v[loan_rate], v[loan_periods]);
            else
                multiply(v[loan], f1_.i, t);
            v.set(minimum, t);
        }
    }

    void lease_values(Worksheets& ws) {
        const WorksheetVariables& v = ws.variables;
        f2_ = rate_factors(v[lease_rate], v[lease_periods], v[lease_years], ws.power_registers());
    }

    // A price or a cash payment stored (or a price solved from the lease):
    // the loan is the price less the cash, or, with the loan known and one of
    // them missing, the missing one follows.
    static void price_link(WorksheetVariables& v, bool whole) {
        const int known = v.count_known(price, price) + v.count_known(cash, loan);
        Real40 t;
        if (known == 3 || (known == 2 && !v.is_known(loan))) {
            if (whole)
                precise_subtract(v[price], v[cash], t);
            else
                subtract(v[price], v[cash], t);
            v.set(loan, t);
        } else if (known == 2) {
            loan_to_price(v, whole);
        }
    }

    // The loan known: the cash from a known price while the cash is empty,
    // otherwise the price from the cash and the loan.
    static void loan_to_price(WorksheetVariables& v, bool whole) {
        Real40 t;
        if (v.is_known(price) && !v.is_known(cash)) {
            if (whole)
                precise_subtract(v[price], v[loan], t);
            else
                subtract(v[price], v[loan], t);
            v.set(cash, t);
        } else if (v.is_known(price) || v.is_known(cash)) {
            if (whole)
                precise_add(v[cash], v[loan], t);
            else
                add(v[cash], v[loan], t);
            v.set(price, t);
        }
    }

    // The two plans as their lines hold them, for the precise mode: the
    // loan paid at the end of each period, the lease at the start.
    ExactPlan loan_plan(const WorksheetVariables& v) const {
        return exact_plan(f1_, v[loan], v[loan_payment], v.is_known(balloon) ? v[balloon] : k::zero, false);
    }
    ExactPlan lease_plan(const WorksheetVariables& v) const {
        return exact_plan(f2_, v[price], v[lease_payment], v[residual], true);
    }

    // Both payments from their sections' current lines, each once they are known.
    void payment_refresh(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        if (v.is_known(loan) && v.is_known(loan_rate) && v.is_known(loan_periods) && v.is_known(loan_years)) {
            // E = (LOAN - F * u1) * i1 / (1 - u1), the F term left out while F is empty
            purchase_values(ws);
            const Real40& f = v.is_known(balloon) ? v[balloon] : k::zero;
            v.set(loan_payment, f1_.precise() ? exact_plan_payment(loan_plan(v)) : payment_from_factors(v[loan], f, f1_));
        }
        if (v.is_known(price) && v.is_known(lease_rate) && v.is_known(lease_periods) && v.is_known(lease_years) &&
            v.is_known(residual)) {
            // G = (PRICE - K * u2) * i2 / ((1 - u2) * (1 + i2))
            lease_values(ws);
            if (f2_.precise()) {
                v.set(lease_payment, exact_plan_payment(lease_plan(v)));
                return;
            }
            Real40 t = v[price];
            if (!v[residual].is_zero()) {
                Real40 u;
                multiply(v[residual], f2_.v, u);
                subtract(t, u, t);
            }
            v.set(lease_payment, payment_in_advance(t, f2_));
        }
    }

    // G * (1 + i2): the lease payment as paid at the start of each period.
    Real40 timed_lease_payment(const WorksheetVariables& v) const {
        Real40 g;
        multiply(v[lease_payment], f2_.one_plus_i, g);
        return g;
    }

    void purchase_solve(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        int empty = -1;
        if (!begin_section_solve(ws, kPurchase, empty)) return;
        purchase_values(ws);
        if (f1_.precise()) {
            switch (empty) {
            case loan_rate: v.set(loan_rate, exact_plan_rate(loan_plan(v))); break;
            case loan:
                v.set(loan, exact_plan_amount(loan_plan(v)));
                loan_to_price(v, true);
                payment_refresh(ws);
                break;
            case loan_years: v.set(loan_years, exact_plan_years(loan_plan(v))); break;
            case loan_payment: payment_refresh(ws); break;
            case balloon: v.set(balloon, exact_plan_final(loan_plan(v))); break;
            default: break;
            }
            return;
        }
        switch (empty) {
        case loan_rate: {
            // t = E * (1 - u) / i + F * u, the solution of line A.
            PlanAmountAtRate amount_at(v[loan_payment], false, v[balloon]);
            v.set(loan_rate, search_rate(amount_at, v[loan], v[loan_periods], v[loan_years], rate_search_midpoints,
                                         ws.power_registers()));
            break;
        }
        case loan:  // LOAN = E * (1 - u1) / i1 + F * u1
            v.set(loan, amount_from_factors(v[loan_payment], false, v[balloon], f1_));
            loan_to_price(v, false);
            payment_refresh(ws);
            break;
        case loan_years:  // R = (E - MINP) / (E - i1 * F)
            v.set(loan_years, years_from_factors(v[loan], v[loan_payment], v[balloon], f1_, v[loan_periods]));
            break;
        case loan_payment:
            payment_refresh(ws);
            break;
        case balloon:  // F = (LOAN - E / i1 * (1 - u1)) / u1
            v.set(balloon, balloon_from_factors(v[loan], v[loan_payment], f1_));
            break;
        default:  // ESC at the prompt
            break;
        }
    }

    void lease_solve(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        int empty = -1;
        if (!begin_section_solve(ws, kLease, empty)) return;
        lease_values(ws);
        if (f2_.precise()) {
            switch (empty) {
            case lease_rate: v.set(lease_rate, exact_plan_rate(lease_plan(v))); break;
            case price:
                v.set(price, exact_plan_amount(lease_plan(v)));
                price_link(v, true);
                payment_refresh(ws);
                break;
            case lease_years: v.set(lease_years, exact_plan_years(lease_plan(v))); break;
            case lease_payment: payment_refresh(ws); break;
            case residual: v.set(residual, exact_plan_final(lease_plan(v))); break;
            default: break;
            }
            return;
        }
        switch (empty) {
        case lease_rate: {
            // t = G * (1 - u) / i * (1 + i) + K * u, as the leasing worksheet's
            // solution of its line A.
            PlanAmountAtRate amount_at(v[lease_payment], true, v[residual]);
            v.set(lease_rate, search_rate(amount_at, v[price], v[lease_periods], v[lease_years],
                                          rate_search_midpoints, ws.power_registers()));
            break;
        }
        case price:
            // PRICE = G * (1 + i2) * (1 - u2) / i2 + K * u2; the purchase
            // section follows it as it follows an entered price.
            v.set(price, amount_from_factors(timed_lease_payment(v), false, v[residual], f2_));
            price_link(v, false);
            payment_refresh(ws);
            break;
        case lease_years:  // R = (G * (1 + i2) - PRICE * i2) / (G * (1 + i2) - K * i2)
            v.set(lease_years, years_from_factors(v[price], timed_lease_payment(v), v[residual], f2_,
                                                  v[lease_periods]));
            break;
        case lease_payment:
            payment_refresh(ws);
            break;
        case residual:  // K = (PRICE - G * (1 + i2) * (1 - u2) / i2) / u2
            v.set(residual, final_from_factors(v[price], timed_lease_payment(v), f2_));
            break;
        default:
            break;
        }
    }

    RateFactors f1_, f2_;  // the loan's and the lease's
};

}  // namespace

void run_buying_versus_leasing_worksheet(Worksheets& ws) {
    BuyOrLeaseWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.buy_or_lease.ref());
}


namespace {
constexpr std::uint8_t kBar[] = {0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15};
constexpr std::uint8_t kPurchaseRequired[] = {5};
constexpr std::uint8_t kPurchaseLines[] = {3, 4, 6, 7, 8};
constexpr std::uint8_t kLeaseRequired[] = {13};
constexpr std::uint8_t kLeaseLines[] = {0, 11, 12, 14, 15};
constexpr WorksheetSection kSections[] = {{kPurchaseRequired, kPurchaseLines}, {kLeaseRequired, kLeaseLines}};
}  // namespace

constexpr WorksheetDescription buy_or_lease_description{
    .name = "buy-or-lease", .menu_letter = 'Q', .function_number = function::personal, .lines = kBuyOrLeaseLines,
    .bar_lines = kBar, .start_line = 0, .sections = kSections, .propagates = true, .table = WorksheetTable::none,
    .table_lines = {}, .state = [](SavedStates& s) { return s.buy_or_lease.ref(); }};

}  // namespace fincalc
