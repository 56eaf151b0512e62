/*
 * Sets up the loan, savings, leasing and simple interest worksheets and runs each through the
 * shared run_worksheet driver. A run function pairs a constant form, which describes the layout
 * and the lines that can be solved, with a worksheet object whose overrides do the arithmetic.
 * Loan, savings and leasing share one class and differ only in form and kind; simple interest has
 * its own, because it also keeps an effective rate on the screen. Solvers are made afresh for each
 * call, so values pass from one step to the next through ws.variables. The working values have to
 * be computed before a line is solved from them.
 */
#include "worksheets/tvm/tvm_worksheets.h"

#include "shell/cp437.h"
#include "worksheets/framework/solver.h"

namespace fincalc {

namespace {

// Each \r starts the next form row, and the order of the labels is the order of the slots: A is
// slot 0 and F is slot 5. Moving a label without its slot would put a value beside the wrong
// words.
constexpr auto kLoanLabels = CP437_TEXT(
    "A. Loan Amount......\r"
    "B. Annual interest..\r"
    "   Periods per year.\r"
    "D. Number of years..\r"
    "E. Payment Amount...\r"
    "F. Balloon payment..");
constexpr auto kSavingsLabels = CP437_TEXT(
    "A. Amount on deposit\r"
    "B. Annual interest..\r"
    "   Periods per year.\r"
    "D. Number of years..\r"
    "E. Amount to deposit\r"
    "F. Amount Accrued...");
constexpr auto kLeasingLabels = CP437_TEXT(
    "A. Purchase Price...\r"
    "B. Annual interest..\r"
    "   Periods per year.\r"
    "D. Number of years..\r"
    "E. Payment Amount...\r"
    "F. Residual Value...");
constexpr auto kSimpleInterestLabels = CP437_TEXT(
    "A. Beginning Amount.\r"
    "B. Annual interest..\r"
    "   Periods per year.\r"
    "D. Number of years..\r"
    "F. Amount Accrued...\r"
    "   Effective rate...");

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

constexpr std::uint8_t kRateRow[] = {2};
// Rows count from 1 where slots count from 0, so the rate in slot 1 is on row 2. The effective
// rate on row 6 is listed as a rate too.
constexpr std::uint8_t kSimpleRateRows[] = {2, 6};

// start_line and last_line are slots counted from 0, while shown_lines is a count. The seventh
// line is therefore displayed but lies past last_line, and tape_top_row is one more than in the
// six-line forms.
constexpr WorksheetForm kLoanForm{
    .function_number = function::loan,
    .tape_top_row = 8,
    .labels = kLoanLabels,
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
    .labels = kSavingsLabels,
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
    .labels = kLeasingLabels,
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
// Line F is slot 4 here, so last_line and table_lines are one less than in the other forms; the
// effective rate below it is a computed result and is not among the choices to solve.
constexpr WorksheetForm kSimpleInterestForm{
    .function_number = function::simple_interest,
    .tape_top_row = 7,
    .labels = kSimpleInterestLabels,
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

    // Fills the periodic rate, discount factor and signed payment that solve reads later. The
    // solver object is temporary, but these results stay in ws.variables.
    void compute_working_values(Worksheets& ws) override {
        TvmSolver(ws.variables, kind_, ws.power_registers()).compute_rate_factors();
    }
    void solve_line(Worksheets& ws, int slot) override {
        TvmSolver(ws.variables, kind_, ws.power_registers()).solve(slot);
    }

private:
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
        // Only these two lines feed the effective rate, so a value stored elsewhere cannot change
        // it.
        if (ws.current_line != rate && ws.current_line != periods_per_year) return;
        // With either value unknown, compute_effective_rate would just report whether an older
        // effective rate is known, and that one would be shown as if it were current.
        if (!ws.variables.is_known(rate) || !ws.variables.is_known(periods_per_year)) return;
        // For 12 % and 12 periods the line shows 1.01^12 - 1, about 12.68 %. With both inputs
        // known, false means zero periods per year, and the field is blanked so that the previous
        // rate does not stay on the screen.
        if (solver(ws).compute_effective_rate()) {
            show_line(ws, *this, effective_rate);
        } else {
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

// Form and kind must agree: only the savings kind turns the payment's sign round, which is what
// makes a deposit count as money paid in.
void run_savings_worksheet(Worksheets& ws) {
    TvmWorksheet sheet(kSavingsForm, TvmKind::savings);
    run_worksheet(ws, sheet, ws.saved.savings.ref());
}

void run_leasing_worksheet(Worksheets& ws) {
    TvmWorksheet sheet(kLeasingForm, TvmKind::leasing);
    run_worksheet(ws, sheet, ws.saved.leasing.ref());
}

}  // namespace fincalc
