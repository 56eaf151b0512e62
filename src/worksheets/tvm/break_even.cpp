#include "worksheets/tvm/break_even.h"

#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "shell/number_field.h"

namespace fincalc {

namespace {

using namespace break_even_slot;

constexpr WorksheetLine kLines[] = {
    {"fixed", 'A', "A. Total fixed cost.", 0},
    {"variable", 'B', "B. Variable cost....", 1},
    {"price", 'C', "C. Unit sales price.", 2},
    {"units", 'D', "D. # of units sold..", 3},
    {"profit", 'E', "E. Gross Profit.....", 4},
    {"leverage", ' ', "  Operating Leverage", 5, LineRole::result, true},
};
constexpr auto kBreakEvenLines = on_rows(kLines);
// The operating leverage is drawn only once it is shown.
constexpr auto kLabels = FORM_LABELS(kBreakEvenLines, 5, no_headings, 1);
constexpr const char* kLeverageLabel = kLines[leverage].label.data();
constexpr auto kChoicesText = CP437_TEXT("(A,B,C,D,E):");

constexpr RecomputeChoice kChoices[] = {
    {'A', fixed_cost}, {'B', variable_cost, true}, {'C', unit_price}, {'D', units_sold}, {'E', gross_profit},
};

constexpr WorksheetForm kBreakEvenForm{
    .function_number = function::break_even,
    .tape_top_row = 7,
    .labels = kLabels.c_str(),
    .shown_lines = 5,
    .key_boxes_when_known = 6,  // never: this worksheet draws its boxes from A, B and C
    .last_line = 4,
    .start_line = 0,
    .table_lines = 3,
    .needs_periods_per_year = false,
    .rate_rows = {},
    .choices_text = kChoicesText,
    .choices = kChoices,
};

class BreakEvenWorksheet final : public Worksheet {
public:
    BreakEvenWorksheet() : Worksheet(kBreakEvenForm) {}

    // u = C - B and T = D * u, before and after every solve.
    void compute_working_values(Worksheets& ws) override {
        WorksheetVariables& v = ws.variables;
        subtract(v[unit_price], v[variable_cost], v[unit_contribution]);
        multiply(v[units_sold], v[unit_contribution], v[total_contribution]);
    }

    void solve_line(Worksheets& ws, int slot) override {
        WorksheetVariables& v = ws.variables;
        if (ws.power_registers().mode == NumberMode::precise) {
            solve_whole(v, slot);
            return;
        }
        Real40 t;
        switch (slot) {
        case fixed_cost:  // A = D * u - E
            multiply(v[units_sold], v[unit_contribution], t);
            subtract(t, v[gross_profit], v[fixed_cost]);
            break;
        case variable_cost:  // B = C - (E + A) / D
            add(v[gross_profit], v[fixed_cost], t);
            divide(t, v[units_sold], t);
            subtract(v[unit_price], t, v[variable_cost]);
            break;
        case unit_price:  // C = (E + A) / D + B
            add(v[gross_profit], v[fixed_cost], t);
            divide(t, v[units_sold], t);
            add(t, v[variable_cost], v[unit_price]);
            break;
        case units_sold:  // D = (E + A) / u
            add(v[gross_profit], v[fixed_cost], t);
            divide(t, v[unit_contribution], v[units_sold]);
            break;
        case gross_profit:  // E = T - A
            subtract(v[total_contribution], v[fixed_cost], v[gross_profit]);
            break;
        default:
            return;
        }
        v.set_known(slot);
    }

    void after_draw(Worksheets& ws) override {
        boxes_drawn_ = false;
        draw_key_boxes_once(ws);
    }

    void after_entry_reset(Worksheets& ws) override {
        draw_key_boxes_once(ws);
        if (ws.variables.count_known(fixed_cost, gross_profit) != 5) return;
        // The operating leverage is shown, not kept: its flag stays clear, so
        // a redrawn screen shows it again only after the next ENTER.
        WorksheetVariables& v = ws.variables;
        if (ws.power_registers().mode == NumberMode::precise) {
            v[leverage] = formula_value([&]<int N>() {  // D (C - B) / E
                return ball<N>(v[units_sold]) * (ball<N>(v[unit_price]) - ball<N>(v[variable_cost])) /
                       ball<N>(v[gross_profit]);
            });
        } else {
            divide(v[total_contribution], v[gross_profit], v[leverage]);
        }
        ws.screen.write_text({6, 0}, kLeverageLabel, attr::label);
        show_number_in_field(ws.screen, v[leverage], 6, 38, 20, 2, ws.calculator.lasting.number_base,
                             ws.calculator.function_number, ws.calculator.number_mode);
    }

private:
    // The precise mode's solutions: each formula over the lines, rounded once.
    static void solve_whole(WorksheetVariables& v, int slot) {
        const Real40 a = v[fixed_cost], b = v[variable_cost], c = v[unit_price], d = v[units_sold],
                     e = v[gross_profit];
        auto rounded = [](auto formula) { return formula_value(formula); };
        switch (slot) {
        case fixed_cost:  // A = D (C - B) - E
            v[fixed_cost] = rounded([&]<int N>() { return ball<N>(d) * (ball<N>(c) - ball<N>(b)) - ball<N>(e); });
            break;
        case variable_cost:  // B = C - (E + A) / D
            v[variable_cost] = rounded([&]<int N>() { return ball<N>(c) - (ball<N>(e) + ball<N>(a)) / ball<N>(d); });
            break;
        case unit_price:  // C = (E + A) / D + B
            v[unit_price] = rounded([&]<int N>() { return (ball<N>(e) + ball<N>(a)) / ball<N>(d) + ball<N>(b); });
            break;
        case units_sold:  // D = (E + A) / (C - B)
            v[units_sold] = rounded([&]<int N>() { return (ball<N>(e) + ball<N>(a)) / (ball<N>(c) - ball<N>(b)); });
            break;
        case gross_profit:  // E = D (C - B) - A
            v[gross_profit] = rounded([&]<int N>() { return ball<N>(d) * (ball<N>(c) - ball<N>(b)) - ball<N>(a); });
            break;
        default:
            return;
        }
        v.set_known(slot);
    }

    // The table's lines A, B and C known: the boxes announcing it, once per
    // drawing of the screen.
    void draw_key_boxes_once(Worksheets& ws) {
        if (boxes_drawn_ || ws.variables.count_known(fixed_cost, unit_price) != 3) return;
        draw_key_boxes(ws);
        boxes_drawn_ = true;
    }

    bool boxes_drawn_ = false;
};

}  // namespace

void run_break_even_worksheet(Worksheets& ws) {
    BreakEvenWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.break_even.ref());
}

namespace {

constexpr std::uint8_t kFiveLines[] = {0, 1, 2, 3, 4};
constexpr std::uint8_t kThreeLines[] = {0, 1, 2};
constexpr WorksheetSection kSections[] = {{{}, kFiveLines}};

}  // namespace

constexpr WorksheetDescription break_even_description{
    .name = "break-even", .menu_letter = 'S', .function_number = function::break_even, .lines = kBreakEvenLines,
    .bar_lines = kFiveLines, .start_line = 0, .sections = kSections, .table = WorksheetTable::schedule,
    .table_lines = kThreeLines, .state = [](SavedStates& s) { return s.break_even.ref(); }};

}  // namespace fincalc
