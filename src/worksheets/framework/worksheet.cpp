/*
 * Runs a worksheet of lettered lines from entry to ESC. The key loop stores the calculator's
 * number in the current line; the dispatch then counts the usable lines, has the user empty one if
 * none is missing, and hands the empty slot to the worksheet's solve hook between two runs of its
 * working values. Values, known flags and the current line are shared through the Worksheets
 * object, so the saved state must be loaded before the first drawing. A worksheet of several
 * sections can have begin_section_solve do the counting and name the slot to solve.
 */
#include "worksheets/framework/worksheet.h"

#include <cstring>

#include "numeric/functions.h"
#include "shell/cp437.h"
#include "shell/number_field.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

namespace {

constexpr auto kEnterPrompt = CP437_TEXT("Calculate the number, then press ENTER.");
constexpr auto kRecomputePrompt = CP437_TEXT("Enter the line to recompute ");
constexpr auto kWorking = CP437_TEXT("Working...");

constexpr auto kDisplayBox = CP437_TEXT(
    "┌────────────┐\r"
    "│ RIGHTARROW │\r"
    "│ to Display │\r"
    "│   Table    │\r"
    "└────────────┘");
constexpr auto kPrintBox = CP437_TEXT(
    "┌────────────┐\r"
    "│ LEFT ARROW │\r"
    "│  to Print  │\r"
    "│   Table    │\r"
    "└────────────┘");

constexpr Position kEnterPromptAt{23, 35};
constexpr Position kRecomputePromptAt{23, 1};
constexpr std::uint8_t kDisplayBoxRow = 9, kPrintBoxRow = 15;
constexpr Position kMinimumPaymentLabelAt{7, 0};
constexpr std::uint8_t kRateSignColumn = 39;
constexpr int kLinePlaces = 2;
constexpr int kPeriodsPerYearLine = 2;

// The order in which the dispatch looks for the empty line: B, A, C, D, E, F.
constexpr int kSolveOrder[] = {1, 0, 2, 3, 4, 5};

void clear_row_23(Screen& screen) { screen.clear_window({23, 0}, {23, 79}, attr::cleared); }

// The bar includes both end columns: the default field, 20 to 38, gives a width of 19. It follows
// line_field, not entry_field, so it keeps its width in the asset forms too.
void highlight_line(Worksheets& ws, const Worksheet& sheet) {
    const LineField f = sheet.line_field(ws.current_line);
    ws.screen.field_position = {f.row, f.left_limit};
    ws.screen.field_width = static_cast<std::uint8_t>(f.right_end - f.left_limit + 1);
    ws.screen.highlight_field();
}

bool skipped(const WorksheetForm& form, std::uint8_t line) {
    for (const std::uint8_t s : form.skipped_lines)
        if (s == line) return true;
    return false;
}

// Steps down and wraps from last_line to 0, repeating while it lands on a skipped line. At least
// one line from 0 to last_line must be off the skip list, or the loop would not end.
void next_line(Worksheets& ws, const WorksheetForm& form) {
    do {
        ws.current_line = ws.current_line >= form.last_line ? 0 : static_cast<std::uint8_t>(ws.current_line + 1);
    } while (skipped(form, ws.current_line));
}

void previous_line(Worksheets& ws, const WorksheetForm& form) {
    do {
        ws.current_line = ws.current_line == 0 ? form.last_line : static_cast<std::uint8_t>(ws.current_line - 1);
    } while (skipped(form, ws.current_line));
}

// The character must be 0, so a keypad digit that shares an arrow's scan code is not taken for the
// arrow.
bool is_arrow(std::uint16_t word, std::uint8_t scan) { return key::character(word) == 0 && key::scan(word) == scan; }

// Known, and if it is the periods-per-year line, not zero: zero periods per
// year count as none, and nothing is solved from them.
bool known_and_usable(const WorksheetVariables& v, int line, int periods_per_year_line) {
    return v.is_known(line) && !(line == periods_per_year_line && v[line].is_zero());
}

}  // namespace

// The power function works on the members themselves, and its result is read back from base, so
// the values passed in by an earlier call are gone afterwards.
Real40 PowerRegisters::raise(const Real40& b, const Real40& e) {
    base = b;
    exponent = e;
    power(base, exponent, mode);
    return base;
}

// Classic mode raises one_plus_rate. Any other mode computes from rate itself, ignores
// one_plus_rate, and sets the registers by hand: the result in base, zero in exponent.
Real40 PowerRegisters::compound(const Real40& rate, const Real40& one_plus_rate, const Real40& e) {
    if (mode == NumberMode::classic) return raise(one_plus_rate, e);
    base = precise_compound(rate, e);
    exponent = k::zero;
    return base;
}

void Worksheet::dispatch_entry(Worksheets& ws) { dispatch(ws, *this); }

void Worksheet::side_arrow(Worksheets& ws, bool right) {
    const WorksheetForm& form = form_;
    if (form.table_lines == 0) return;
    if (ws.variables.count_known(form.table_first_line, form.table_first_line + form.table_lines - 1) !=
        form.table_lines)
        return;
    if (right) {
        show_table(ws);
    } else {
        // Nothing to print on: the notice says how to get a port, and the
        // screen stays as it is under it.
        if (Printer& printer = ws.calculator.printer(); !printer.can_print()) {
            printer.show_no_printer_notice();
            return;
        }
        print_table(ws);
        // Leaving here skips after_table as well as the redraw, so the bar stays on its line;
        // draw_worksheet would put it back on the start line.
        if (!form.redraw_after_print) return;
    }
    after_table(ws);
    draw_worksheet(ws, *this);
}

void Worksheet::show_table(Worksheets& ws) {
    if (ws.schedule_tables.show != nullptr) ws.schedule_tables.show(ws);
}

void Worksheet::print_table(Worksheets& ws) {
    if (ws.schedule_tables.print != nullptr) ws.schedule_tables.print(ws);
}

void show_line(Worksheets& ws, const Worksheet& sheet, int line) {
    const LineField f = sheet.line_field(line);
    show_number_in_field(ws.screen, ws.variables[line], f.row, f.right_end, f.left_limit, kLinePlaces,
                         ws.calculator.lasting.number_base, ws.calculator.function_number, ws.calculator.number_mode);
}

bool store_calculator_value(Worksheets& ws, const Worksheet& sheet) {
    Real40 value;
    // The value is fetched before anything is written, so a failure leaves the line and its known
    // flag as they were.
    if (!ws.calculator.calculator_value(value)) return false;
    const int line = ws.current_line;
    ws.variables.set(line, value);
    // The entry field can be narrower than the line field: an asset form moves the left limit from
    // 20 to 27. A later show_line uses the full line field again.
    const LineField f = sheet.entry_field(line);
    show_number_in_field(ws.screen, value, f.row, f.right_end, f.left_limit, kLinePlaces,
                         ws.calculator.lasting.number_base, ws.calculator.function_number, ws.calculator.number_mode);
    return true;
}

void draw_key_boxes(Worksheets& ws, std::uint8_t column, bool print_box) {
    ws.screen.write_text({kDisplayBoxRow, column}, kDisplayBox, attr::label);
    if (print_box) ws.screen.write_text({kPrintBoxRow, column}, kPrintBox, attr::label);
    if (ws.calculator.function_number == function::loan)
        ws.screen.write_text(kMinimumPaymentLabelAt, line_label::minimum_payment.data(), attr::label);
}

// Empty lines are passed over, not blanked, so a number already on the screen for such a line is
// not removed here.
void show_all_known_lines(Worksheets& ws, const Worksheet& sheet) {
    const WorksheetForm& form = sheet.form();
    for (int line = 0; line < form.shown_lines; ++line)
        if (ws.variables.is_known(line)) show_line(ws, sheet, line);
    if (!form.asset_form && ws.variables.count_known(0, form.shown_lines - 1) >= form.key_boxes_when_known)
        draw_key_boxes(ws, form.key_boxes_column);
}

void draw_worksheet(Worksheets& ws, Worksheet& sheet) {
    const WorksheetForm& form = sheet.form();
    Calculator& calc = ws.calculator;
    calc.reset_entry();
    // The tape row is set again on each drawing, before the calculator is drawn from it.
    calc.tape_top_row = form.tape_top_row;
    calc.draw_calculator();
    ws.screen.write_text({form.labels_row, 0}, form.labels, attr::label);
    show_all_known_lines(ws, sheet);
    // Column 39 is just right of the default field's last column, 38, so the sign does not cover a
    // digit.
    for (const std::uint8_t row : form.rate_rows) ws.screen.write_cell({row, kRateSignColumn}, '%', attr::value);
    // Set before the hook runs, so after_draw can still move the bar to another line.
    ws.current_line = form.start_line;
    sheet.after_draw(ws);
}

bool recompute_prompt(Worksheets& ws, const WorksheetForm& form) {
    return recompute_prompt(ws, form.choices_text, form.choices);
}

bool recompute_prompt(Worksheets& ws, const char* choices_text, std::span<const RecomputeChoice> choices) {
    Screen& screen = ws.screen;
    clear_row_23(screen);
    screen.write_text(kRecomputePromptAt, kRecomputePrompt, attr::label);
    const auto choices_column = static_cast<std::uint8_t>(kRecomputePromptAt.column + kRecomputePrompt.size());
    screen.write_text({23, choices_column}, choices_text, attr::label);
    // One byte is one column in CP437, so the text length gives the cursor's place: "(A,B,D,E,F):"
    // puts it 12 columns after the list's start.
    return choose_line_to_empty(ws, choices, static_cast<std::uint8_t>(choices_column + std::strlen(choices_text)));
}

bool choose_line_to_empty(Worksheets& ws, std::span<const RecomputeChoice> choices, std::uint8_t cursor_column) {
    Screen& screen = ws.screen;
    const Position cursor{23, cursor_column};
    screen.set_cursor(cursor);

    bool chosen = false;
    while (!chosen) {
        // Keys are raised to upper case before the comparison, so a choice given in lower case
        // would never match.
        const std::uint8_t c = upper_case(key::character(ws.keys.read_command_key()));
        if (c == 0x1B) break;
        for (const RecomputeChoice& choice : choices) {
            if (choice.letter != c) continue;
            // Dropping the known flag is what makes the solve that follows find this slot as the
            // empty one.
            ws.variables.set_known(choice.slot, false);
            if (choice.shows_working) {
                screen.write_cell(cursor, choice.letter, attr::value);
                // Two columns on from the cursor: the letter takes the first and the second stays
                // between it and the text.
                screen.write_text({23, static_cast<std::uint8_t>(cursor.column + 2)}, kWorking, attr::label);
            }
            chosen = true;
            break;
        }
    }
    screen.hide_cursor();
    return chosen;
}

bool usable_line(const Worksheets& ws, const WorksheetForm& form, int line) {
    // With -1 no line number matches, so the zero test falls away and being known is enough.
    return known_and_usable(ws.variables, line, form.needs_periods_per_year ? kPeriodsPerYearLine : -1);
}

// With last_line 5 there are six lines: six usable brings the prompt, five goes straight on, fewer
// returns. The prompt's answer is not looked at: after ESC no slot is empty, so nothing is solved,
// but the working values and the lines are still refreshed.
void dispatch(Worksheets& ws, Worksheet& sheet) {
    const WorksheetForm& form = sheet.form();
    const int lines = form.last_line + 1;
    int known = 0;
    for (int line = 0; line < lines; ++line) known += usable_line(ws, form, line) ? 1 : 0;

    if (known == lines)
        recompute_prompt(ws, form);
    else if (known != lines - 1)
        return;
    // Five usable lines may mean that the periods per year are the missing one, empty or zero, and
    // the prompt may just have emptied them. Either way there is nothing to solve from.
    if (form.needs_periods_per_year && !usable_line(ws, form, kPeriodsPerYearLine)) return;

    sheet.compute_working_values(ws);
    for (const int slot : kSolveOrder) {
        // The bound keeps a shorter form inside its own lines: with last_line 3, slots 4 and 5 are
        // not looked at.
        if (slot < lines && !ws.variables.is_known(slot)) {
            sheet.solve_line(ws, slot);
            break;
        }
    }
    // Run again because the solved line may feed the working values, which were computed while it
    // was empty.
    sheet.compute_working_values(ws);
    show_all_known_lines(ws, sheet);
}

// Counts like dispatch, but over the section's own six lines, and leaves the solving to the
// caller. On a false return empty is not written, so it must not be read then.
bool begin_section_solve(Worksheets& ws, const SolveSection& section, int& empty) {
    WorksheetVariables& v = ws.variables;
    // Zero periods per year count as none here too, before the prompt: the
    // line it would empty could not be solved.
    int known = 0;
    for (const std::uint8_t line : section.lines) known += known_and_usable(v, line, section.periods_per_year) ? 1 : 0;
    if (known == 6)
        recompute_prompt(ws, section.choices_text, section.choices);
    else if (known != 5)
        return false;
    // Checked after the prompt as well as through the count, since the line just emptied may be
    // this one.
    if (!known_and_usable(v, section.periods_per_year, section.periods_per_year)) return false;
    empty = -1;
    for (const std::uint8_t line : section.solve_order) {
        if (!v.is_known(line)) {
            empty = line;
            break;
        }
    }
    return true;
}

void run_worksheet(Worksheets& ws, Worksheet& sheet, SavedStateRef saved) {
    const WorksheetForm& form = sheet.form();
    Calculator& calc = ws.calculator;
    calc.set_layout(form.function_number, form.keypad_origin, {1, 21}, form.tape_top_row);
    // Loaded before the drawing, which shows the known lines from the variables.
    ws.open_saved_state(saved);

    draw_worksheet(ws, sheet);
    for (;;) {
        // The no-printer notice keeps the row until the next key, which
        // gives the prompt back.
        if (!calc.printer().notice_shown()) {
            clear_row_23(ws.screen);
            ws.screen.write_text(kEnterPromptAt, kEnterPrompt, attr::label);
        }
        highlight_line(ws, sheet);

        const std::uint16_t word = calc.calculator_key_loop();
        const std::uint8_t c = key::character(word);
        if (c == calculator_key::escape) {
            ws.close_saved_state();
            return;
        }
        if (c == calculator_key::clear) {
            if (form.asset_form)
                ws.variables.clear_asset_form();
            else
                ws.variables.clear();
            // The presets go back in after the clearing and before the drawing, so the worksheet
            // looks as it does with no work in it.
            saved.apply_presets(ws.variables);
            draw_worksheet(ws, sheet);
        } else if (c == calculator_key::enter) {
            // The bar is taken off before the value is written and the current line moves; the top
            // of the loop draws it at the new place.
            ws.screen.unhighlight_field();
            if (store_calculator_value(ws, sheet)) {
                // The asset worksheets compute on a reset entry; their
                // computations leave the registers the power function used.
                if (form.asset_form) calc.reset_entry();
                sheet.before_dispatch(ws);
                sheet.dispatch_entry(ws);
                // The other worksheets keep their entry through the hook and the dispatch, and
                // after_entry_reset follows the reset in both kinds.
                if (!form.asset_form) calc.reset_entry();
                sheet.after_entry_reset(ws);
            }
            // Outside the test above, so ENTER without a calculator value still moves the bar on.
            next_line(ws, form);
        } else if (is_arrow(word, key::scan_down)) {
            ws.screen.unhighlight_field();
            next_line(ws, form);
        } else if (is_arrow(word, key::scan_up)) {
            ws.screen.unhighlight_field();
            previous_line(ws, form);
        } else if (is_arrow(word, key::scan_right) || is_arrow(word, key::scan_left)) {
            // Just the two side arrows get here, so false means left, which prints.
            sheet.side_arrow(ws, is_arrow(word, key::scan_right));
        }
    }
}

}  // namespace fincalc
