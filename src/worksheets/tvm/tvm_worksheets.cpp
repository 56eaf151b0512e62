/*
 * Sets up four interest worksheets as data tables plus two small adapter classes that hand the
 * arithmetic to the solvers. Each form names its labels, rows and recompute letters, and the line
 * tables give every line the slot it occupies in the worksheet's variables. A run function builds
 * the adapter on the stack and passes it to run_worksheet with that worksheet's saved state; the
 * adapter's overrides then build a solver for the call. Results pass from one call to the next
 * through the variables, so the working values have to be computed before a line that reads them
 * is solved. The descriptions at the end offer the same line tables outside the screen forms.
 */
#include "worksheets/tvm/tvm_worksheets.h"

#include "shell/cp437.h"
#include "worksheets/framework/solver.h"

namespace fincalc {

namespace {

namespace label = line_label;

// The last number of each entry is the slot the solver reads and writes, so it must agree with
// tvm_slot. The minimum payment is a result: the solver fills it with one period's interest on the
// amount, so 100,000 at 12 % with 12 periods a year gives 1,000.
constexpr WorksheetLine kLoanLines[] = {
    {"amount", 'A', label::loan_amount, 0},
    {"rate", 'B', label::annual_interest, 1},
    {"periods", ' ', label::periods_per_year, 2, LineRole::given},
    {"years", 'D', label::number_of_years, 3},
    {"payment", 'E', label::payment_amount, 4},
    {"balloon", 'F', label::balloon_payment, 5},
    {"minimum", ' ', label::minimum_payment, 6, LineRole::result},
};
constexpr WorksheetLine kSavingsLines[] = {
    {"amount", 'A', "A. Amount on deposit", 0},
    {"rate", 'B', label::annual_interest, 1},
    {"periods", ' ', label::periods_per_year, 2, LineRole::given},
    {"years", 'D', label::number_of_years, 3},
    {"deposit", 'E', label::amount_to_deposit, 4},
    {"accrued", 'F', label::amount_accrued, 5},
};
constexpr WorksheetLine kLeasingLines[] = {
    {"price", 'A', "A. Purchase Price...", 0},
    {"rate", 'B', label::annual_interest, 1},
    {"periods", ' ', label::periods_per_year, 2, LineRole::given},
    {"years", 'D', label::number_of_years, 3},
    {"payment", 'E', label::payment_amount, 4},
    {"residual", 'F', "F. Residual Value...", 5},
};
// With no payment line, the accrued amount moves up to slot 4 although its letter stays F, and
// slot 5 holds the effective rate. These slots therefore go with simple_slot, not tvm_slot.
constexpr WorksheetLine kSimpleInterestLines[] = {
    {"amount", 'A', "A. Beginning Amount.", 0},
    {"rate", 'B', label::annual_interest, 1},
    {"periods", ' ', label::periods_per_year, 2, LineRole::given},
    {"years", 'D', label::number_of_years, 3},
    {"accrued", 'F', label::amount_accrued, 4},
    {"effective", ' ', "   Effective rate...", 5, LineRole::result},
};
constexpr auto kLoan = on_rows(kLoanLines);
constexpr auto kSavings = on_rows(kSavingsLines);
constexpr auto kLeasing = on_rows(kLeasingLines);
constexpr auto kSimpleInterest = on_rows(kSimpleInterestLines);

// Slots, not rows: the loan's minimum payment (slot 6) is left out because it is a result and not
// an entry.
constexpr std::uint8_t kSixLines[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint8_t kFiveLines[] = {0, 1, 2, 3, 4};
constexpr std::uint8_t kPeriods[] = {2};
// Slot 2, the periods per year, is missing because it is a given: TvmSolver::solve has no case for
// it and would leave it as it was.
constexpr std::uint8_t kTvmSolvable[] = {0, 1, 3, 4, 5};
constexpr std::uint8_t kSimpleSolvable[] = {0, 1, 3, 4};
constexpr WorksheetSection kTvmSections[] = {{kPeriods, kTvmSolvable}};
constexpr WorksheetSection kSimpleSections[] = {{kPeriods, kSimpleSolvable}};

// The loan's minimum payment is drawn only once it is shown.
constexpr auto kLoanLabels = FORM_LABELS(kLoan, 6, no_headings, 1);
constexpr auto kSavingsLabels = FORM_LABELS(kSavings, 6, no_headings, 1);
constexpr auto kLeasingLabels = FORM_LABELS(kLeasing, 6, no_headings, 1);
constexpr auto kSimpleInterestLabels = FORM_LABELS(kSimpleInterest, 6, no_headings, 1);

constexpr auto kTvmChoicesText = CP437_TEXT("(A,B,D,E,F):");
constexpr auto kSimpleChoicesText = CP437_TEXT("(A,B,D,F):");

// The rate is the slow solution: the prompt writes "Working..." for it.
constexpr RecomputeChoice kTvmChoices[] = {
    {'A', tvm_slot::amount},  {'B', tvm_slot::rate, true},     {'D', tvm_slot::years},
    {'E', tvm_slot::payment}, {'F', tvm_slot::final_amount},
};
// The simple interest worksheet's line F is slot 4; E, though not offered,
// is taken for it too.
constexpr RecomputeChoice kSimpleChoices[] = {
    {'A', simple_slot::beginning}, {'B', simple_slot::rate, true}, {'D', simple_slot::years},
    {'F', simple_slot::accrued},   {'E', simple_slot::accrued},
};

// Rows count from 1 where slots count from 0: the rate in slot 1 stands on row 2, and the
// effective rate in slot 5 on row 6.
constexpr std::uint8_t kRateRow[] = {2};
constexpr std::uint8_t kSimpleRateRows[] = {2, 6};

// last_line is a slot and table_lines a count, hence 5 and 6 for the same six lines A to F;
// shown_lines adds the minimum payment to them.
constexpr WorksheetForm kLoanForm{
    .function_number = function::loan,
    .tape_top_row = 8,
    .labels = kLoanLabels.c_str(),
    .shown_lines = 7,  // row 7: the minimum payment
    .key_boxes_when_known = 7,
    .last_line = 5,
    .start_line = 0,
    .table_lines = 6,
    .needs_periods_per_year = true,
    .rate_rows = kRateRow,
    .choices_text = kTvmChoicesText,
    .choices = kTvmChoices,
};
constexpr WorksheetForm kSavingsForm{
    .function_number = function::savings,
    .tape_top_row = 7,
    .labels = kSavingsLabels.c_str(),
    .shown_lines = 6,
    .key_boxes_when_known = 6,
    .last_line = 5,
    .start_line = 1,  // the amount on deposit is preset
    .table_lines = 6,
    .needs_periods_per_year = true,
    .rate_rows = kRateRow,
    .choices_text = kTvmChoicesText,
    .choices = kTvmChoices,
};
constexpr WorksheetForm kLeasingForm{
    .function_number = function::leasing,
    .tape_top_row = 7,
    .labels = kLeasingLabels.c_str(),
    .shown_lines = 6,
    .key_boxes_when_known = 6,
    .last_line = 5,
    .start_line = 0,
    .table_lines = 6,
    .needs_periods_per_year = true,
    .rate_rows = kRateRow,
    .choices_text = kTvmChoicesText,
    .choices = kTvmChoices,
};
constexpr WorksheetForm kSimpleInterestForm{
    .function_number = function::simple_interest,
    .tape_top_row = 7,
    .labels = kSimpleInterestLabels.c_str(),
    .shown_lines = 6,  // row 6: the effective rate
    .key_boxes_when_known = 6,
    .last_line = 4,
    .start_line = 0,
    .table_lines = 5,
    .needs_periods_per_year = true,  // the formulas do not use it, the dispatch still asks for it
    .rate_rows = kSimpleRateRows,
    .choices_text = kSimpleChoicesText,
    .choices = kSimpleChoices,
};

class TvmWorksheet final : public Worksheet {
public:
    TvmWorksheet(const WorksheetForm& form, TvmKind kind) : Worksheet(form), kind_(kind) {}

    // Must run again after the rate, periods, years, amount or payment changes: solving for the
    // amount, say, reads the stored discount factor and signed payment, not the lines they came
    // from. For 12 %, 12 periods and 30 years it stores i = 0.01 and n = 360.
    void compute_working_values(Worksheets& ws) override {
        TvmSolver(ws.variables, kind_, ws.power_registers()).compute_rate_factors();
    }
    // Where no rate from 0 % to 100 % or no number of years fits, the solver stores k::largest in
    // the line instead of a solution.
    void solve_line(Worksheets& ws, int slot) override {
        TvmSolver(ws.variables, kind_, ws.power_registers()).solve(slot);
    }

private:
    // Savings makes the solver negate the payment in its working slot; the line itself keeps the
    // sign that was entered.
    TvmKind kind_;
};

class SimpleInterestWorksheet final : public Worksheet {
public:
    SimpleInterestWorksheet() : Worksheet(kSimpleInterestForm) {}

    void compute_working_values(Worksheets& ws) override { solver(ws).compute_working_values(); }
    void solve_line(Worksheets& ws, int slot) override { solver(ws).solve(slot); }

    // A value just stored on the rate or the periods per year shows the
    // effective rate at once, before anything is solved.
    void before_dispatch(Worksheets& ws) override {
        using namespace simple_slot;
        if (ws.current_line != rate && ws.current_line != periods_per_year) return;
        // Needed before the call below: with either value unknown, compute_effective_rate computes
        // nothing and just reports whether an earlier effective rate is known, which would redraw
        // an outdated figure.
        if (!ws.variables.is_known(rate) || !ws.variables.is_known(periods_per_year)) return;
        // For 12 % and 12 periods this shows (1 + 0.01)^12 - 1, about 12.68 %.
        if (solver(ws).compute_effective_rate()) {
            show_line(ws, *this, effective_rate);
        } else {
            // Reached when the periods per year are zero: the solver has marked the effective rate
            // unknown, so the number drawn earlier is wiped from its field.
            const LineField f = line_field(effective_rate);
            ws.screen.clear_window({f.row, f.left_limit}, {f.row, f.right_end}, attr::cleared);
        }
    }
    // The table used the working slots: r and the effective rate again.
    void after_table(Worksheets& ws) override { solver(ws).compute_working_values(); }

private:
    static SimpleInterestSolver solver(Worksheets& ws) {
        return SimpleInterestSolver(ws.variables, ws.power_registers());
    }
};

}  // namespace

void run_simple_interest_worksheet(Worksheets& ws) {
    SimpleInterestWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.simple_interest.ref());
}

void run_loan_worksheet(Worksheets& ws) {
    TvmWorksheet sheet(kLoanForm, TvmKind::loan);
    run_worksheet(ws, sheet, ws.saved.loan.ref());
}

void run_savings_worksheet(Worksheets& ws) {
    TvmWorksheet sheet(kSavingsForm, TvmKind::savings);
    run_worksheet(ws, sheet, ws.saved.savings.ref());
}

void run_leasing_worksheet(Worksheets& ws) {
    TvmWorksheet sheet(kLeasingForm, TvmKind::leasing);
    run_worksheet(ws, sheet, ws.saved.leasing.ref());
}

// The header's extern declaration, included above, gives this constant external linkage; constexpr
// alone would keep it local to this source. The state function picks the same saved member that
// run_loan_worksheet uses, and the start line repeats the form's, so change both together.
constexpr WorksheetDescription loan_description{
    .name = "loan", .menu_letter = 'J', .function_number = function::loan, .lines = kLoan, .bar_lines = kSixLines,
    .start_line = 0, .sections = kTvmSections, .table = WorksheetTable::schedule, .table_lines = kSixLines,
    .state = [](SavedStates& s) { return s.loan.ref(); }};
constexpr WorksheetDescription savings_description{
    .name = "savings", .menu_letter = 'N', .function_number = function::savings, .lines = kSavings,
    .bar_lines = kSixLines, .start_line = 1, .sections = kTvmSections, .table = WorksheetTable::schedule,
    .table_lines = kSixLines, .state = [](SavedStates& s) { return s.savings.ref(); }};
constexpr WorksheetDescription leasing_description{
    .name = "leasing", .menu_letter = 'F', .function_number = function::leasing, .lines = kLeasing,
    .bar_lines = kSixLines, .start_line = 0, .sections = kTvmSections, .table = WorksheetTable::schedule,
    .table_lines = kSixLines, .state = [](SavedStates& s) { return s.leasing.ref(); }};
// Five lines, slots 0 to 4: the effective rate is in .lines but, being a result, not among the bar
// or table lines.
constexpr WorksheetDescription simple_interest_description{
    .name = "simple-interest", .menu_letter = 'I', .function_number = function::simple_interest,
    .lines = kSimpleInterest, .bar_lines = kFiveLines, .start_line = 0, .sections = kSimpleSections,
    .table = WorksheetTable::schedule, .table_lines = kFiveLines,
    .state = [](SavedStates& s) { return s.simple_interest.ref(); }};

}  // namespace fincalc
