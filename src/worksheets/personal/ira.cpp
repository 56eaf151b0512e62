// The IRA worksheet: a balance now and a deposit at the start of every
// period grow to an amount at retirement (line F); that amount, less a first
// withdrawal, pays a withdrawal at the start of every period afterwards.
// Each section is solved like a time-value-of-money worksheet; F belongs to
// both, and solving E, K or F recomputes both payments from it.
#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "worksheets/personal/personal_worksheets.h"
#include "worksheets/personal/sections.h"

namespace fincalc {

namespace {

using namespace ira_slot;

namespace label = line_label;

constexpr WorksheetLine kLines[] = {
    {"now", 'A', "A. Amount in IRA now", 0},
    {"rate", 'B', label::annual_interest, 1},
    {"periods", ' ', label::periods_per_year, 2, LineRole::given},
    {"years", 'D', "D. Years to retire..", 3},
    {"deposit", 'E', label::amount_to_deposit, 4},
    {"retirement", 'F', "F. Amt at retirement", 5},
    {"first", 'G', "G. First withdrawal.", 7},
    {"rate-after", 'H', label::annual_interest_h, 8},
    {"periods-after", ' ', label::periods_per_year, 9, LineRole::given},
    {"years-after", 'J', label::number_of_years_j, 10},
    {"withdrawal", 'K', "K. Amt to withdraw..", 11},
    {"minimum", ' ', "  Minimum withdrawal", 12, LineRole::result},
};
constexpr auto kIraLines = on_rows(kLines);
constexpr FormHeading kTitles[] = {{0, "BEFORE RETIREMENT:"}, {7, "AFTER RETIREMENT:"}};
constexpr auto kLabels = FORM_LABELS(kIraLines, 12, kTitles, 0);

constexpr auto kBeforeChoicesText = CP437_TEXT("(A,B,D,E,F):");
constexpr RecomputeChoice kBeforeChoices[] = {
    {'A', now}, {'B', rate_before, true}, {'D', years_to_retire}, {'E', deposit}, {'F', at_retirement},
};
constexpr auto kAfterChoicesText = CP437_TEXT("(F,G,H,J,K):");
constexpr RecomputeChoice kAfterChoices[] = {
    {'F', at_retirement}, {'G', first_withdrawal}, {'H', rate_after, true}, {'J', years_of_withdrawals},
    {'K', withdrawal},
};
constexpr std::uint8_t kRateRows[] = {2, 9};
constexpr std::uint8_t kHeadings[] = {after_heading};

constexpr WorksheetForm kIraForm{
    .function_number = function::personal,
    .tape_top_row = 14,
    .labels = kLabels.c_str(),
    .labels_row = 0,
    .shown_lines = 13,
    .key_boxes_when_known = 14,  // no table, no key boxes
    .last_line = withdrawal,
    .start_line = rate_before,
    .skipped_lines = kHeadings,
    .needs_periods_per_year = true,
    .rate_rows = kRateRows,
};

constexpr SolveSection kBefore{
    .lines = {now, rate_before, periods_before, years_to_retire, deposit, at_retirement},
    .periods_per_year = periods_before,
    .solve_order = {rate_before, now, years_to_retire, deposit, at_retirement},
    .choices_text = kBeforeChoicesText,
    .choices = kBeforeChoices,
};
constexpr SolveSection kAfter{
    .lines = {at_retirement, first_withdrawal, rate_after, periods_after, years_of_withdrawals, withdrawal},
    .periods_per_year = periods_after,
    .solve_order = {rate_after, first_withdrawal, years_of_withdrawals, withdrawal, at_retirement},
    .choices_text = kAfterChoicesText,
    .choices = kAfterChoices,
};

// The before-retirement search may take more midpoints than the others.
constexpr int kBeforeSearchMidpoints = 63;

class IraWorksheet final : public TwoSectionWorksheet {
public:
    IraWorksheet() : TwoSectionWorksheet(kIraForm) {}

    void dispatch_entry(Worksheets& ws) override {
        if (ws.current_line <= at_retirement)
            before_solve(ws);
        else
            after_solve(ws);
        show_all_known_lines(ws, *this);
    }

private:
    void before_values(Worksheets& ws) {
        const WorksheetVariables& v = ws.variables;
        f1_ = rate_factors(v[rate_before], v[periods_before], v[years_to_retire], ws.power_registers());
    }

    // The after-retirement factors, and the minimum withdrawal (F - G) * i2
    // once F, G, H and P2 are known.
    void after_values(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        f2_ = rate_factors(v[rate_after], v[periods_after], v[years_of_withdrawals], ws.power_registers());
        if (v.is_known(at_retirement) && v.is_known(first_withdrawal) && v.is_known(rate_after) &&
            v.is_known(periods_after)) {
            Real40 t;
            if (f2_.precise()) {  // (F - G) B2 / 100 / P2
                t = formula_value([&]<int N>() {
                    return (ball<N>(v[at_retirement]) - ball<N>(v[first_withdrawal])) * ball<N>(v[rate_after]) /
                           ball<N>(100) / ball<N>(v[periods_after]);
                });
            } else {
                subtract(v[at_retirement], v[first_withdrawal], t);
                multiply(t, f2_.i, t);
            }
            v.set(minimum, t);
        }
    }

    // E * (1 + i), negated: the deposits as the savings plan pays them in.
    static Real40 paid_in(const WorksheetVariables& v, const RateFactors& f) {
        Real40 e;
        multiply(v[deposit], f.one_plus_i, e);
        negate(e);
        return e;
    }

    // K * (1 + i2)
    static Real40 timed_withdrawal(const WorksheetVariables& v, const RateFactors& f) {
        Real40 k;
        multiply(v[withdrawal], f.one_plus_i, k);
        return k;
    }

    // The plans of the two sections as their lines hold them, for the precise
    // mode: before retirement the savings plan (deposits E paid in at the
    // start of each period, A growing to F); after it, withdrawals K at the
    // start of each period from F - G.
    ExactPlan before_plan(const WorksheetVariables& v) const {
        Real40 paid_in_deposit = v[deposit];
        negate(paid_in_deposit);
        return exact_plan(f1_, v[now], paid_in_deposit, v[at_retirement], true);
    }
    ExactPlan after_plan(const WorksheetVariables& v) const {
        ExactPlan p = exact_plan(f2_, v[at_retirement], v[withdrawal], k::zero, true);
        p.less = v[first_withdrawal];
        return p;
    }
    // K (1 + i2) (1 - u2) / i2, added to (sign 1) or taken from (-1) the line
    // given, worked whole.
    Real40 with_withdrawals(const WorksheetVariables& v, const Real40& line, int sign) const {
        const ExactPlan p = after_plan(v);
        return formula_value([&]<int N>() {
            const PlanParts<N> q = plan_parts(ball<N>(p.rate), p);
            const Ball<N> paid = ball<N>(p.signed_payment) * q.timing * q.annuity;
            return sign > 0 ? ball<N>(line) + paid : ball<N>(line) - paid;
        });
    }

    void before_solve(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        int empty = -1;
        if (!begin_section_solve(ws, kBefore, empty)) return;
        before_values(ws);
        if (f1_.precise()) {
            switch (empty) {
            case rate_before: v.set(rate_before, exact_plan_rate(before_plan(v))); break;
            case now: v.set(now, exact_plan_amount(before_plan(v))); break;
            case years_to_retire: v.set(years_to_retire, exact_plan_years(before_plan(v))); break;
            case deposit: payment_refresh(ws); break;
            case at_retirement:
                v.set(at_retirement, exact_plan_final(before_plan(v)));
                payment_refresh(ws);
                break;
            default: break;
            }
            return;
        }
        switch (empty) {
        case rate_before: {
            // Before retirement the plan is the savings worksheet's: deposits
            // paid in (E' = -E) at the start of each period, A growing to F.
            // t = v * F - E * (1 - v) / i * (1 + i) is that worksheet's
            // solution of line A for E' = -E, operation for operation.
            Real40 paid_in_deposit = v[deposit];
            negate(paid_in_deposit);
            PlanAmountAtRate amount_at(paid_in_deposit, true, v[at_retirement]);
            v.set(rate_before, search_rate(amount_at, v[now], v[periods_before], v[years_to_retire],
                                           kBeforeSearchMidpoints, ws.power_registers()));
            break;
        }
        case now:  // A = u1 * F - E * (1 + i1) * (1 - u1) / i1
            v.set(now, amount_from_factors(paid_in(v, f1_), false, v[at_retirement], f1_));
            break;
        case years_to_retire:
            // R = (E * (1 + i1) + i1 * A) / (E * (1 + i1) + i1 * F): both
            // sides of the loan's ratio negated, since the deposits are paid in.
            v.set(years_to_retire, years_from_factors(v[now], paid_in(v, f1_), v[at_retirement], f1_, v[periods_before]));
            break;
        case deposit:
            payment_refresh(ws);
            break;
        case at_retirement:  // F = (A + E * (1 + i1) * (1 - u1) / i1) / u1
            v.set(at_retirement, final_from_factors(v[now], paid_in(v, f1_), f1_));
            payment_refresh(ws);
            break;
        default:  // ESC at the prompt
            break;
        }
    }

    void after_solve(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        int empty = -1;
        if (!begin_section_solve(ws, kAfter, empty)) return;
        after_values(ws);
        Real40 t;
        if (f2_.precise()) {
            switch (empty) {
            case rate_after: v.set(rate_after, exact_plan_rate(after_plan(v))); break;
            case first_withdrawal: v.set(first_withdrawal, with_withdrawals(v, v[at_retirement], -1)); break;
            case years_of_withdrawals: v.set(years_of_withdrawals, exact_plan_years(after_plan(v))); break;
            case withdrawal: payment_refresh(ws); break;
            case at_retirement:
                v.set(at_retirement, with_withdrawals(v, v[first_withdrawal], 1));
                payment_refresh(ws);
                break;
            default: break;
            }
            after_values(ws);
            return;
        }
        switch (empty) {
        case rate_after: {
            // t = K * (1 - v) / i * (1 + i), compared with F - G.
            PlanAmountAtRate amount_at(v[withdrawal], true, k::zero);
            subtract(v[at_retirement], v[first_withdrawal], t);
            v.set(rate_after, search_rate(amount_at, t, v[periods_after], v[years_of_withdrawals],
                                          rate_search_midpoints, ws.power_registers()));
            break;
        }
        case first_withdrawal:  // G = F - K * (1 + i2) * (1 - u2) / i2
            subtract(v[at_retirement], amount_from_factors(timed_withdrawal(v, f2_), false, k::zero, f2_), t);
            v.set(first_withdrawal, t);
            break;
        case years_of_withdrawals:
            v.set(years_of_withdrawals, withdrawal_years(v));
            break;
        case withdrawal:
            payment_refresh(ws);
            break;
        case at_retirement:  // F = G + K * (1 + i2) * (1 - u2) / i2
            add(v[first_withdrawal], amount_from_factors(timed_withdrawal(v, f2_), false, k::zero, f2_), t);
            v.set(at_retirement, t);
            payment_refresh(ws);
            break;
        default:
            break;
        }
        // The minimum withdrawal again, from the solved line: a first
        // withdrawal or a rate found here would otherwise leave it at the
        // value of the old one.
        after_values(ws);
    }

    // J from R = 1 - (F - G) * i2 / (K * (1 + i2)); at a zero rate
    // (F - G) / K periods.
    Real40 withdrawal_years(const WorksheetVariables& v) const {
        Real40 t, k;
        subtract(v[at_retirement], v[first_withdrawal], t);
        if (f2_.zero_rate()) {
            divide(t, v[withdrawal], t);
            divide(t, v[periods_after], t);
            return t;
        }
        multiply(t, f2_.i, t);
        multiply(v[withdrawal], f2_.one_plus_i, k);
        divide(t, k, t);
        subtract(k::one, t, t);
        return years_from_ratio(t, f2_, v[periods_after]);
    }

    // Both payments from the current F, each once its section's other lines
    // are known: the only way a change of F reaches the other section.
    void payment_refresh(Worksheets& ws) {
        WorksheetVariables& v = ws.variables;
        Real40 t;
        if (v.is_known(now) && v.is_known(rate_before) && v.is_known(periods_before) && v.is_known(years_to_retire) &&
            v.is_known(at_retirement)) {
            // E = (F * u1 - A) * i1 / ((1 - u1) * (1 + i1))
            before_values(ws);
            if (f1_.precise()) {
                // (A - F u1) / ((1 - u1) / i1 (1 + i1)), of the other sign
                t = exact_plan_payment(before_plan(v));
                negate(t);
                v.set(deposit, t);
            } else {
                multiply(v[at_retirement], f1_.v, t);
                subtract(t, v[now], t);
                v.set(deposit, payment_in_advance(t, f1_));
            }
        }
        if (v.is_known(at_retirement) && v.is_known(first_withdrawal) && v.is_known(rate_after) &&
            v.is_known(periods_after) && v.is_known(years_of_withdrawals)) {
            // K = (F - G) * i2 / ((1 - u2) * (1 + i2))
            after_values(ws);
            if (f2_.precise()) {
                v.set(withdrawal, exact_plan_payment(after_plan(v)));
            } else {
                subtract(v[at_retirement], v[first_withdrawal], t);
                v.set(withdrawal, payment_in_advance(t, f2_));
            }
        }
    }

    RateFactors f1_, f2_;  // before and after retirement
};

}  // namespace

void run_ira_worksheet(Worksheets& ws) {
    IraWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.ira.ref());
}


namespace {
constexpr std::uint8_t kBar[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
constexpr std::uint8_t kBeforeRequired[] = {2};
constexpr std::uint8_t kBeforeLines[] = {0, 1, 3, 4, 5};
constexpr std::uint8_t kAfterRequired[] = {9};
constexpr std::uint8_t kAfterLines[] = {7, 8, 10, 11};
constexpr WorksheetSection kSections[] = {{kBeforeRequired, kBeforeLines}, {kAfterRequired, kAfterLines}};
}  // namespace

constexpr WorksheetDescription ira_description{
    .name = "ira", .menu_letter = 'P', .function_number = function::personal, .lines = kIraLines, .bar_lines = kBar,
    .start_line = 1, .sections = kSections, .propagates = true, .table = WorksheetTable::none, .table_lines = {},
    .state = [](SavedStates& s) { return s.ira.ref(); }};

}  // namespace fincalc
