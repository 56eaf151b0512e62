#pragma once
// The worksheet framework: what the calculator-driven worksheets share. A
// worksheet is a screen of lettered lines on the left and the keypad
// calculator on the right; ENTER stores the calculator's number in the line
// under the bar, and as soon as exactly one line is empty the worksheet
// solves for it. When every line is known the next ENTER asks which line to
// recompute.
//
// A worksheet is a WorksheetForm (its constant data) and a Worksheet (its
// hooks: working values, solutions, and the steps where it differs from the
// others), run by run_worksheet on the state of a Worksheets object.
#include <array>
#include <cstdint>
#include <span>

#include "calculator/calculator.h"
#include "worksheets/framework/field_editor.h"
#include "worksheets/framework/grid_list.h"
#include "worksheets/framework/power_registers.h"
#include "worksheets/framework/worksheet_variables.h"

namespace fincalc {

namespace k {
inline constexpr Real40 twelve = Real40::from_bytes(0x00, 0x40, 0x00, 0x00, 0x84);
inline constexpr Real40 thirty = Real40::from_bytes(0x00, 0x70, 0x00, 0x00, 0x85);
inline constexpr Real40 six_hundred = Real40::from_bytes(0x00, 0x16, 0x00, 0x00, 0x8A);
}  // namespace k

class Worksheets;

// One letter a recompute prompt takes and the line it empties.
struct RecomputeChoice {
    std::uint8_t letter = 0;      // upper case
    std::uint8_t slot = 0;
    bool shows_working = false;   // a slow solution: the letter and "Working..." are written first
};

// The constant data of one worksheet.
struct WorksheetForm {
    std::uint8_t function_number = 0;
    Position keypad_origin{2, 41};
    std::uint8_t tape_top_row = 7;
    const char* labels = "";             // CP437; one row each from labels_row at column 0, rows separated by CR
    std::uint8_t labels_row = 1;
    std::uint8_t shown_lines = 6;        // lines 0..shown_lines-1 are shown when known
    std::uint8_t key_boxes_when_known = 6;  // that many of them known draws the key boxes
    std::uint8_t last_line = 5;          // the bar visits 0..last_line; the dispatch counts these lines
    std::uint8_t start_line = 0;         // where the bar stands after the screen is drawn
    std::span<const std::uint8_t> skipped_lines{};  // headings and results the bar jumps over
    std::uint8_t table_first_line = 0;
    std::uint8_t table_lines = 6;        // that many lines from table_first_line known: the arrows show / print the table;
                                         // 0: the worksheet has no table, the arrows do nothing
    bool redraw_after_print = true;      // false: printing the table keeps the screen and the bar
    std::uint8_t key_boxes_column = 26;
    bool needs_periods_per_year = true;  // line 2 known and not zero before anything is solved
    std::span<const std::uint8_t> rate_rows;  // rows with a "%" at column 39
    const char* choices_text = "";       // CP437, e.g. "(A,B,D,E,F):"
    std::span<const RecomputeChoice> choices{};
    // The asset worksheets (bond, investment analysis, depreciation): Ctrl+C
    // clears only the first 21 slots, a stored value is shown kept right of
    // column 27, showing the known lines draws no key boxes, and after ENTER
    // the calculator entry is reset before the worksheet computes.
    bool asset_form = false;
};

// Where a line's value stands: show_number_in_field's row, right end and
// left limit. The bar covers left_limit..right_end.
struct LineField {
    std::uint8_t row = 1;
    std::uint8_t right_end = 38;
    std::uint8_t left_limit = 20;
};

// A search's result kept for the whole run, keyed by the lines it read, with
// the slots and the power's registers it left: the depreciation worksheet's
// crossover point, so that drawing the worksheet again, or entering it again
// with the same lines, searches nothing.
struct KeptSearch {
    static constexpr std::size_t slot_count = 7;
    bool valid = false;
    std::array<Real40, 4> lines{};  // the lines as the search saw them
    bool found = false;
    Real40 point{};
    std::array<Real40, slot_count> slots{};
    Real40 base{}, exponent{};
};

// The schedule tables plug in here: the right arrow shows the running
// worksheet's table, the left arrow prints it (the table reads the worksheet
// variables and the calculator's function number). Until they are set the
// arrows do nothing.
struct ScheduleTableHooks {
    void (*show)(Worksheets&) = nullptr;
    void (*print)(Worksheets&) = nullptr;
};

// A worksheet's hooks. The defaults are those of a worksheet that needs no
// step of its own.
class Worksheet {
public:
    explicit constexpr Worksheet(const WorksheetForm& form) : form_(form) {}
    virtual ~Worksheet() = default;
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const WorksheetForm& form() const { return form_; }

    // The working values computed before and after every solve (the rate
    // factors of the time-value-of-money worksheets).
    virtual void compute_working_values(Worksheets&) {}
    // Computes the empty line slot and sets its known flag.
    virtual void solve_line(Worksheets&, int /*slot*/) {}

    // After a value has been stored on the current line, before the dispatch.
    virtual void before_dispatch(Worksheets&) {}
    // What a stored value sets going: by default the dispatch of a single
    // set of lines (recompute prompt, the one empty line solved).
    virtual void dispatch_entry(Worksheets& ws);
    // After the dispatch and the reset of the calculator entry.
    virtual void after_entry_reset(Worksheets&) {}
    // After the labels, known lines and "%" signs have been drawn.
    virtual void after_draw(Worksheets&) {}

    // Right (right = true) or Left: by default, once the table's lines are
    // known, the table shown or printed and the screen drawn again.
    virtual void side_arrow(Worksheets& ws, bool right);
    // The arrows of a complete worksheet; by default the schedule table hooks.
    virtual void show_table(Worksheets& ws);
    virtual void print_table(Worksheets& ws);
    // After the table, before the screen is drawn again.
    virtual void after_table(Worksheets&) {}

    // Where line's value is shown (and the bar drawn) ...
    virtual LineField line_field(int line) const {
        return {static_cast<std::uint8_t>(line + 1), 38, 20};
    }
    // ... and where store_calculator_value shows it (the asset forms keep it
    // right of column 27).
    virtual LineField entry_field(int line) const {
        LineField f = line_field(line);
        if (form_.asset_form) f.left_limit = 27;
        return f;
    }

private:
    const WorksheetForm& form_;
};

// Every worksheet's saved state, kept for the whole run.
struct SavedStates {
    SavedState<7> loan{{5, k::zero}};        // lines A-F and the minimum payment; balloon preset
    SavedState<6> savings{{0, k::zero}};     // amount on deposit preset
    SavedState<6> leasing{};
    SavedState<6> simple_interest{};
    SavedState<6> break_even{{4, k::zero}};  // gross profit preset
    SavedState<21> percent{};                // the seven percent problems' 21 blanks
    SavedState<31> metric{};                 // the conversion table's 31 slots (7 and 23 unused)

    // The analysis worksheets (bond, investment analysis, depreciation).
    SavedState<5> bond{{0, k::hundred}};     // redemption value 100 preset
    SavedState<11> investment{};             // its ten lines and the working slot 5
    SavedState<5> depreciation{};            // lines A-D and the depreciation of the year
    GridList grid{};  // the list of the IRR, discounted cash flow and statistics worksheets, and its owner

    // The personal worksheets (real estate, IRA, buying versus leasing).
    // Real estate: the home sale's lines, the points, closing costs and cash,
    // the down payment and the balloon known at 0, 12 periods per year and
    // 600 of insurance; 30 years only at the start of the run.
    SavedState<22, 12> real_estate{{{0, k::zero},
                                    {1, k::zero},
                                    {2, k::zero},
                                    {3, k::zero},
                                    {4, k::zero},
                                    {7, k::zero},
                                    {8, k::zero},
                                    {9, k::zero},
                                    {10, k::zero},
                                    {16, k::zero},
                                    {13, k::twelve},
                                    {19, k::six_hundred}},
                                   {{14, k::thirty}}};
    SavedState<13, 2> ira{{0, k::zero}, {7, k::zero}};  // A and G, the amount now and the first withdrawal
    // Buying versus leasing: the cash, the balloon and the residual value at
    // 0, both periods per year at 12.
    SavedState<16, 5> buy_or_lease{{2, k::zero}, {8, k::zero}, {15, k::zero}, {5, k::twelve}, {13, k::twelve}};

    friend bool operator==(const SavedStates&, const SavedStates&) = default;
};

// The state the worksheets work on during one run: the calculator, the
// shared worksheet variables, the current line and every saved state.
class Worksheets {
public:
    explicit Worksheets(Calculator& calc)
        : calculator(calc), screen(calc.screen()), keys(calc.keys()) {}
    Worksheets(const Worksheets&) = delete;
    Worksheets& operator=(const Worksheets&) = delete;

    Calculator& calculator;
    Screen& screen;
    KeyRing& keys;

    WorksheetVariables variables;
    std::uint8_t current_line = 0;  // the line under the highlight bar
    SavedStates saved;
    ScheduleTableHooks schedule_tables;
    KeptSearch crossover;  // the depreciation worksheet's last crossover search
    // The one-line number editor of the data grid and the metric converter,
    // with its last entry.
    FieldEditor field_editor;

    // A worksheet's saved state into the variables on entry, and back on ESC.
    // Between the two it is the open one, whose lines the variables hold.
    void open_saved_state(SavedStateRef state) {
        state.load_into(variables);
        open_state_ = state;
    }
    void close_saved_state() {
        open_state_.store_from(variables);
        open_state_ = {};
    }
    // The open worksheet's lines into its saved state as ESC would store
    // them, for a run that ends while the worksheet is on the screen.
    void keep_open_work() { open_state_.store_from(variables); }

    // The calculator's registers, for the power function of a solve.
    PowerRegisters power_registers() { return {calculator.result_register, calculator.operand, calculator.number_mode}; }

private:
    SavedStateRef open_state_{};  // empty while no worksheet is open
};

// --- The framework's routines ---

// A whole worksheet, from its menu letter to ESC: loads saved into the
// variables, draws the screen, runs the keys, and stores the variables back.
void run_worksheet(Worksheets& ws, Worksheet& sheet, SavedStateRef saved);

// Reset entry, tape window, calculator screen, labels, known lines, "%"
// signs; the bar back on the start line.
void draw_worksheet(Worksheets& ws, Worksheet& sheet);

// The calculator value into the current line, shown at its entry field with
// two decimals. false (nothing changed) when the calculator has no value.
bool store_calculator_value(Worksheets& ws, const Worksheet& sheet);

// One line's value at its line field, two decimals.
void show_line(Worksheets& ws, const Worksheet& sheet, int line);

// Every known line among the shown lines; then the key boxes when enough are
// known (not in the asset forms).
void show_all_known_lines(Worksheets& ws, const Worksheet& sheet);

// The two boxes announcing the schedule table, at rows 9 and 15 of column
// (the print box only with print_box set); the loan also writes the minimum
// payment's label.
void draw_key_boxes(Worksheets& ws, std::uint8_t column = 26, bool print_box = true);

// Asks for the line to recompute and empties it. false after ESC (nothing
// changed).
bool recompute_prompt(Worksheets& ws, const WorksheetForm& form);
// The same with a list of its own, for a worksheet of several sections.
bool recompute_prompt(Worksheets& ws, const char* choices_text, std::span<const RecomputeChoice> choices);

// The wait of the recompute prompts, once their question stands on row 23:
// the cursor at cursor_column of row 23, then keys until ESC (false) or one
// of the choices' letters in either case, whose slot is made empty (true).
// Other keys are ignored. The cursor is hidden afterwards.
bool choose_line_to_empty(Worksheets& ws, std::span<const RecomputeChoice> choices, std::uint8_t cursor_column);

// After every ENTER that stored a value: the recompute prompt when every line
// is known; then, with exactly one line empty (and the periods per year
// known), the working values, the solution and the known lines.
void dispatch(Worksheets& ws, Worksheet& sheet);

// One section of a worksheet with several sets of lines, each solved like a
// time-value-of-money worksheet of its own.
struct SolveSection {
    std::array<std::uint8_t, 6> lines{};       // the lines counted
    std::uint8_t periods_per_year = 0;         // must be known (and not zero) before anything is solved
    std::array<std::uint8_t, 5> solve_order{}; // the first empty one of these is solved
    const char* choices_text = "";
    std::span<const RecomputeChoice> choices;
};

// The start of a section's solve after a value was stored in it: the
// recompute prompt when all six lines are known; false when nothing is to be
// solved (fewer than five known, or no periods per year; zero periods per
// year count as none, for the prompt too). Otherwise true,
// with empty the first empty line in the section's order, or -1 when there
// is none (ESC at the prompt).
bool begin_section_solve(Worksheets& ws, const SolveSection& section, int& empty);

// Whether line holds a value the solutions can use: known, and for the
// periods-per-year line of a worksheet that needs it, not zero.
bool usable_line(const Worksheets& ws, const WorksheetForm& form, int line);

}  // namespace fincalc
