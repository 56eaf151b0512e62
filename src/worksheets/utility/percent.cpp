// The percent worksheet (menu letter C).
#include "worksheets/utility/percent.h"

#include <array>

#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "shell/number_field.h"

namespace fincalc {

namespace {

inline constexpr auto panel = CP437_TEXT(
    "┌────────────────┬────────────────┬────────────────┐\r"
    "│ ___________ is │ ___________ is │ ___________ is │\r"
    "│ ___________ %  │ ___________ %  │ ___________ %  │\r"
    "│    of          │ greater than   │ less than      │\r"
    "│ ___________    │ ___________    │ ___________    │\r"
    "├────────────────┴────────────┬───┴────────────────┤\r"
    "│ increasing from ___________ │       ____________%│\r"
    "│              to ___________ │      added to      │\r"
    "│            is a ___________%│       ____________ │\r"
    "│        increase.            │ gives ____________ │\r"
    "├─────────────────────────────┼────────────────────┤\r"
    "│ decreasing from ___________ │       ____________%│\r"
    "│              to ___________ │subtracted from     │\r"
    "│            is a ___________%│       ____________ │\r"
    "│        decrease.            │ gives ____________ │\r"
    "└─────────────────────────────┴────────────────────┘");

inline constexpr auto prompt = CP437_TEXT("Calculate the number, then press ENTER.");

inline constexpr std::array<PercentField, percent_line_count> fields{{
    {1, 1},   {2, 1},   {4, 1},    // X is P % of Y
    {1, 18},  {2, 18},  {4, 18},   // X is P % greater than Y
    {1, 35},  {2, 35},  {4, 35},   // X is P % less than Y
    {6, 17},  {7, 17},  {8, 17},   // increasing from F to T is a P % increase
    {6, 38},  {8, 38},  {9, 38},   // P % added to F gives T
    {11, 17}, {12, 17}, {13, 17},  // decreasing from F to T is a P % decrease
    {11, 38}, {13, 38}, {14, 38},  // P % subtracted from F gives T
}};

constexpr int field_width = 12;
constexpr int decimal_places = 2;
constexpr std::uint8_t keypad_row = 2, keypad_column = 54, tape_top = 16;

// a * b / 100
Real40 times_over_100(const Real40& a, const Real40& b) {
    Real40 t;
    multiply(a, b, t);
    divide_by_100(t, t);
    return t;
}

// a * 100 / b, the product formed in scratch
Real40 hundred_times_over(const Real40& a, const Real40& b, Real40& scratch) {
    multiply_by_100(a, scratch);
    Real40 t;
    divide(scratch, b, t);
    return t;
}

// (a - b) * 100 / c
Real40 difference_percent(const Real40& a, const Real40& b, const Real40& c) {
    Real40 t;
    subtract(a, b, t);
    multiply_by_100(t, t);
    divide(t, c, t);
    return t;
}

Real40 plus_100(const Real40& p) {
    Real40 t;
    add_100(p, t);
    return t;
}

Real40 from_100(const Real40& p) {
    Real40 t;
    hundred_minus(p, t);
    return t;
}

}  // namespace

PercentField percent_field(int line) { return fields[static_cast<std::size_t>(line)]; }

int percent_line_below(int line) { return line / 3 * 3 + (line % 3 + 1) % 3; }
int percent_line_above(int line) { return line / 3 * 3 + (line % 3 + 2) % 3; }
int percent_line_right(int line) { return (line / 3 + 1) % percent_problem_count * 3 + line % 3; }
int percent_line_left(int line) {
    return (line / 3 + percent_problem_count - 1) % percent_problem_count * 3 + line % 3;
}

Real40 compute_percent_line(const WorksheetVariables& v, int line, Real40& scratch) {
    Real40 t;
    switch (line) {
    // X is P % of Y
    case 0: return times_over_100(v[1], v[2]);                  // X = P * Y / 100
    case 1: return hundred_times_over(v[0], v[2], scratch);     // P = X * 100 / Y
    case 2: return hundred_times_over(v[0], v[1], scratch);     // Y = X * 100 / P
    // X is P % greater than Y
    case 3: return times_over_100(plus_100(v[4]), v[5]);        // X = (P + 100) * Y / 100
    case 4: return difference_percent(v[3], v[5], v[5]);        // P = (X - Y) * 100 / Y
    case 5: return hundred_times_over(v[3], plus_100(v[4]), t);  // Y = X * 100 / (P + 100)
    // X is P % less than Y
    case 6: return times_over_100(from_100(v[7]), v[8]);        // X = (100 - P) * Y / 100
    case 7: return difference_percent(v[8], v[6], v[8]);        // P = (Y - X) * 100 / Y
    case 8: return hundred_times_over(v[6], from_100(v[7]), t);  // Y = X * 100 / (100 - P)
    // increasing from F (9) to T (10) is a P (11) % increase
    case 9: return hundred_times_over(v[10], plus_100(v[11]), t);  // F = T * 100 / (P + 100)
    case 10: return times_over_100(v[9], plus_100(v[11]));        // T = F * (P + 100) / 100
    case 11: return difference_percent(v[10], v[9], v[9]);        // P = (T - F) * 100 / F
    // P (12) % added to F (13) gives T (14)
    case 12: return difference_percent(v[14], v[13], v[13]);       // P = (T - F) * 100 / F
    case 13: return hundred_times_over(v[14], plus_100(v[12]), t);  // F = T * 100 / (P + 100)
    case 14: return times_over_100(v[13], plus_100(v[12]));        // T = F * (P + 100) / 100
    // decreasing from F (15) to T (16) is a P (17) % decrease
    case 15: return hundred_times_over(v[16], from_100(v[17]), t);  // F = T * 100 / (100 - P)
    case 16: return times_over_100(from_100(v[17]), v[15]);        // T = (100 - P) * F / 100
    case 17: return difference_percent(v[15], v[16], v[15]);       // P = (F - T) * 100 / F
    // P (18) % subtracted from F (19) gives T (20)
    case 18: return difference_percent(v[19], v[20], v[19]);       // P = (F - T) * 100 / F
    case 19: return hundred_times_over(v[20], from_100(v[18]), t);  // F = T * 100 / (100 - P)
    case 20: return times_over_100(from_100(v[18]), v[19]);        // T = (100 - P) * F / 100
    default: return k::zero;
    }
}

Real40 compute_percent_line(const WorksheetVariables& v, int line, Real40& scratch, NumberMode mode) {
    if (mode == NumberMode::classic) return compute_percent_line(v, line, scratch);
    // The same formulas over the lines, each worked whole and rounded once;
    // the calculator's register gets what the classic solution leaves there.
    if (line == 1 || line == 2) multiply_by_100(v[0], scratch);
    auto of = [&](int slot) { return v[slot]; };
    auto times_over = [&](Real40 a, Real40 b, bool plus, bool minus) {
        return formula_value([&]<int N>() {
            Ball<N> p = ball<N>(a);
            if (plus) p = p + ball<N>(100);
            if (minus) p = ball<N>(100) - p;
            return p * ball<N>(b) / ball<N>(100);
        });
    };
    // a * 100 / b, where b is P + 100 or 100 - P when asked
    auto over = [&](Real40 a, Real40 b, bool plus, bool minus) {
        return formula_value([&]<int N>() {
            Ball<N> d = ball<N>(b);
            if (plus) d = d + ball<N>(100);
            if (minus) d = ball<N>(100) - d;
            return ball<N>(a) * ball<N>(100) / d;
        });
    };
    auto difference = [&](Real40 a, Real40 b, Real40 c) {
        return formula_value([&]<int N>() { return (ball<N>(a) - ball<N>(b)) * ball<N>(100) / ball<N>(c); });
    };
    switch (line) {
    case 0: return times_over(of(1), of(2), false, false);
    case 1: return over(of(0), of(2), false, false);
    case 2: return over(of(0), of(1), false, false);
    case 3: return times_over(of(4), of(5), true, false);
    case 4: return difference(of(3), of(5), of(5));
    case 5: return over(of(3), of(4), true, false);
    case 6: return times_over(of(7), of(8), false, true);
    case 7: return difference(of(8), of(6), of(8));
    case 8: return over(of(6), of(7), false, true);
    case 9: return over(of(10), of(11), true, false);
    case 10: return times_over(of(11), of(9), true, false);
    case 11: return difference(of(10), of(9), of(9));
    case 12: return difference(of(14), of(13), of(13));
    case 13: return over(of(14), of(12), true, false);
    case 14: return times_over(of(12), of(13), true, false);
    case 15: return over(of(16), of(17), false, true);
    case 16: return times_over(of(17), of(15), false, true);
    case 17: return difference(of(15), of(16), of(15));
    case 18: return difference(of(19), of(20), of(19));
    case 19: return over(of(20), of(18), false, true);
    case 20: return times_over(of(18), of(19), false, true);
    default: return k::zero;
    }
}

namespace {

class PercentWorksheet {
public:
    explicit PercentWorksheet(Worksheets& ws)
        : ws_(ws), calc_(ws.calculator), screen_(ws.screen), v_(ws.variables), current_(ws.current_line),
          saved_(ws.saved.percent.ref()) {}

    void run() {
        calc_.reset_entry();
        calc_.set_layout(function::percent, {keypad_row, keypad_column}, {1, 21}, tape_top);
        calc_.reset_entry();
        calc_.tape_top_row = tape_top;
        calc_.draw_calculator();
        ws_.open_saved_state(saved_);
        for (;;) {
            draw_lines();
            if (!key_loop()) break;
            v_.clear();  // Ctrl+C: every slot, then the lines drawn again
        }
        ws_.close_saved_state();
    }

private:
    void draw_lines() {
        screen_.write_text({23, 35}, prompt, attr::label);
        screen_.write_text({0, 0}, panel, attr::label);
        current_ = 0;
        for (int line = 0; line < percent_line_count; ++line)
            if (v_.is_known(line)) show_line(line);
    }

    // false on ESC, true on Ctrl+C.
    bool key_loop() {
        for (;;) {
            const PercentField f = percent_field(current_);
            screen_.field_position = {f.row, f.column};
            screen_.field_width = field_width;
            screen_.highlight_field();
            const std::uint16_t key_word = calc_.calculator_key_loop();
            const std::uint8_t c = key::character(key_word);
            if (c == 0x1B) return false;
            if (c == 0x03) return true;
            if (c == 0x0D) {
                if (store_calculator_value()) {
                    compute_step();
                    calc_.reset_entry();
                }
                screen_.unhighlight_field();
                current_ = static_cast<std::uint8_t>(percent_line_below(current_));
                continue;
            }
            screen_.unhighlight_field();
            switch (key::scan(key_word)) {
            case key::scan_down: current_ = static_cast<std::uint8_t>(percent_line_below(current_)); break;
            case key::scan_up: current_ = static_cast<std::uint8_t>(percent_line_above(current_)); break;
            case key::scan_right: current_ = static_cast<std::uint8_t>(percent_line_right(current_)); break;
            case key::scan_left: current_ = static_cast<std::uint8_t>(percent_line_left(current_)); break;
            default: break;
            }
        }
    }

    void show_line(int line) {
        const PercentField f = percent_field(line);
        show_number_in_field(screen_, v_[line], f.row, f.column + 11, f.column, decimal_places, calc_.lasting.number_base,
                             function::percent, calc_.number_mode);
    }

    // The calculator's number into the current line; false when it has none.
    bool store_calculator_value() {
        Real40 value;
        if (!calc_.calculator_value(value)) return false;
        v_.set(current_, value);
        show_line(current_);
        return true;
    }

    // Eleven underscores over the field, the line empty again.
    void clear_blank(int line) {
        v_.set_known(line, false);
        const PercentField f = percent_field(line);
        for (int c = f.column + 1; c <= f.column + 11; ++c)
            screen_.write_cell({f.row, static_cast<std::uint8_t>(c)}, '_', attr::value);
    }

    void compute_step() {
        const int first = current_ / 3 * 3;
        const int known = v_.count_known(first, first + 2);
        if (known == 3) {
            // A new value in a complete problem: it starts again from this one.
            for (int line = first; line <= first + 2; ++line)
                if (line != current_) clear_blank(line);
        } else if (known == 2) {
            int empty = first;
            while (v_.is_known(empty)) ++empty;
            v_.set(empty, compute_percent_line(v_, empty, calc_.result_register, ws_.power_registers().mode));
            show_line(empty);
        }
    }

    Worksheets& ws_;
    Calculator& calc_;
    Screen& screen_;
    WorksheetVariables& v_;
    std::uint8_t& current_;  // the current line
    SavedStateRef saved_;
};

}  // namespace

void run_percent_worksheet(Worksheets& ws) { PercentWorksheet(ws).run(); }


// The panel's blanks as lines: a problem's three blanks, named after the
// problem and the letter of the blank.
namespace {

constexpr WorksheetLine kPercentLines[] = {
    {"of-x", ' ', "X is P% of Y: X", 0, LineRole::solvable, false, 0, nullptr, 1, 12, 1},
    {"of-p", ' ', "X is P% of Y: P", 1, LineRole::solvable, false, 0, nullptr, 2, 12, 1},
    {"of-y", ' ', "X is P% of Y: Y", 2, LineRole::solvable, false, 0, nullptr, 4, 12, 1},
    {"greater-x", ' ', "X is P% greater: X", 3, LineRole::solvable, false, 0, nullptr, 1, 29, 18},
    {"greater-p", ' ', "X is P% greater: P", 4, LineRole::solvable, false, 0, nullptr, 2, 29, 18},
    {"greater-y", ' ', "X is P% greater: Y", 5, LineRole::solvable, false, 0, nullptr, 4, 29, 18},
    {"less-x", ' ', "X is P% less: X", 6, LineRole::solvable, false, 0, nullptr, 1, 46, 35},
    {"less-p", ' ', "X is P% less: P", 7, LineRole::solvable, false, 0, nullptr, 2, 46, 35},
    {"less-y", ' ', "X is P% less: Y", 8, LineRole::solvable, false, 0, nullptr, 4, 46, 35},
    {"increase-f", ' ', "F to T +P%: F", 9, LineRole::solvable, false, 0, nullptr, 6, 28, 17},
    {"increase-t", ' ', "F to T +P%: T", 10, LineRole::solvable, false, 0, nullptr, 7, 28, 17},
    {"increase-p", ' ', "F to T +P%: P", 11, LineRole::solvable, false, 0, nullptr, 8, 28, 17},
    {"added-p", ' ', "P% added to F: P", 12, LineRole::solvable, false, 0, nullptr, 6, 49, 38},
    {"added-f", ' ', "P% added to F: F", 13, LineRole::solvable, false, 0, nullptr, 8, 49, 38},
    {"added-t", ' ', "P% added to F: T", 14, LineRole::solvable, false, 0, nullptr, 9, 49, 38},
    {"decrease-f", ' ', "F to T -P%: F", 15, LineRole::solvable, false, 0, nullptr, 11, 28, 17},
    {"decrease-t", ' ', "F to T -P%: T", 16, LineRole::solvable, false, 0, nullptr, 12, 28, 17},
    {"decrease-p", ' ', "F to T -P%: P", 17, LineRole::solvable, false, 0, nullptr, 13, 28, 17},
    {"subtracted-p", ' ', "P% off F: P", 18, LineRole::solvable, false, 0, nullptr, 11, 49, 38},
    {"subtracted-f", ' ', "P% off F: F", 19, LineRole::solvable, false, 0, nullptr, 13, 49, 38},
    {"subtracted-t", ' ', "P% off F: T", 20, LineRole::solvable, false, 0, nullptr, 14, 49, 38},
};
constexpr std::uint8_t kPercentBar[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr std::uint8_t kProblem[7][3] = {{0, 1, 2},    {3, 4, 5},    {6, 7, 8},   {9, 10, 11},
                                         {12, 13, 14}, {15, 16, 17}, {18, 19, 20}};
constexpr WorksheetSection kPercentSections[] = {{{}, kProblem[0]}, {{}, kProblem[1]}, {{}, kProblem[2]},
                                                 {{}, kProblem[3]}, {{}, kProblem[4]}, {{}, kProblem[5]},
                                                 {{}, kProblem[6]}};

}  // namespace

constexpr WorksheetDescription percent_description{
    .name = "percent", .menu_letter = 'C', .function_number = function::percent, .lines = kPercentLines,
    .bar_lines = kPercentBar, .start_line = 0, .moves = BarMoves::problems, .sections = kPercentSections,
    .table = WorksheetTable::none, .table_lines = {}, .state = [](SavedStates& s) { return s.percent.ref(); }};

}  // namespace fincalc
