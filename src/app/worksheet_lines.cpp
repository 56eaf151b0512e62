#include "app/worksheet_lines.h"

#include "calculator/calculator.h"

namespace fincalc {

namespace {

constexpr WorksheetLine kLoanLines[] = {
    {"amount", 'A', "A. Loan Amount......", 0},
    {"rate", 'B', "B. Annual interest..", 1},
    {"periods", ' ', "   Periods per year.", 2, LineRole::given},
    {"years", 'D', "D. Number of years..", 3},
    {"payment", 'E', "E. Payment Amount...", 4},
    {"balloon", 'F', "F. Balloon payment..", 5},
    {"minimum", ' ', "   Minimum payment..", 6, LineRole::result},
};
constexpr WorksheetLine kSavingsLines[] = {
    {"amount", 'A', "A. Amount on deposit", 0},
    {"rate", 'B', "B. Annual interest..", 1},
    {"periods", ' ', "   Periods per year.", 2, LineRole::given},
    {"years", 'D', "D. Number of years..", 3},
    {"deposit", 'E', "E. Amount to deposit", 4},
    {"accrued", 'F', "F. Amount Accrued...", 5},
};
constexpr WorksheetLine kLeasingLines[] = {
    {"price", 'A', "A. Purchase Price...", 0},
    {"rate", 'B', "B. Annual interest..", 1},
    {"periods", ' ', "   Periods per year.", 2, LineRole::given},
    {"years", 'D', "D. Number of years..", 3},
    {"payment", 'E', "E. Payment Amount...", 4},
    {"residual", 'F', "F. Residual Value...", 5},
};
constexpr WorksheetLine kSimpleInterestLines[] = {
    {"amount", 'A', "A. Beginning Amount.", 0},
    {"rate", 'B', "B. Annual interest..", 1},
    {"periods", ' ', "   Periods per year.", 2, LineRole::given},
    {"years", 'D', "D. Number of years..", 3},
    {"accrued", 'F', "F. Amount Accrued...", 4},
    {"effective", ' ', "   Effective rate...", 5, LineRole::result},
};
constexpr WorksheetLine kBreakEvenLines[] = {
    {"fixed", 'A', "A. Total fixed cost.", 0},
    {"variable", 'B', "B. Variable cost....", 1},
    {"price", 'C', "C. Unit sales price.", 2},
    {"units", 'D', "D. # of units sold..", 3},
    {"profit", 'E', "E. Gross Profit.....", 4},
    {"leverage", ' ', "  Operating Leverage", 5, LineRole::result, true},
};

// The rows follow the slots: line k on row k + 1.
template <std::size_t N>
constexpr std::array<WorksheetLine, N> on_rows(const WorksheetLine (&lines)[N]) {
    std::array<WorksheetLine, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = lines[i];
        out[i].row = static_cast<std::uint8_t>(lines[i].slot + 1);
    }
    return out;
}
constexpr auto kLoan = on_rows(kLoanLines);
constexpr auto kSavings = on_rows(kSavingsLines);
constexpr auto kLeasing = on_rows(kLeasingLines);
constexpr auto kSimpleInterest = on_rows(kSimpleInterestLines);
constexpr auto kBreakEven = on_rows(kBreakEvenLines);

const WorksheetDescription kWorksheets[] = {
    {.name = "loan", .menu_letter = 'J', .function_number = function::loan, .lines = kLoan, .last_line = 5,
     .start_line = 0, .needs_periods_per_year = true, .choices = "ABDEF", .table = WorksheetTable::schedule,
     .table_lines = 6, .state = [](SavedStates& s) { return s.loan.ref(); }},
    {.name = "savings", .menu_letter = 'N', .function_number = function::savings, .lines = kSavings,
     .last_line = 5, .start_line = 1, .needs_periods_per_year = true, .choices = "ABDEF",
     .table = WorksheetTable::schedule, .table_lines = 6, .state = [](SavedStates& s) { return s.savings.ref(); }},
    {.name = "leasing", .menu_letter = 'F', .function_number = function::leasing, .lines = kLeasing,
     .last_line = 5, .start_line = 0, .needs_periods_per_year = true, .choices = "ABDEF",
     .table = WorksheetTable::schedule, .table_lines = 6, .state = [](SavedStates& s) { return s.leasing.ref(); }},
    {.name = "simple-interest", .menu_letter = 'I', .function_number = function::simple_interest,
     .lines = kSimpleInterest, .last_line = 4, .start_line = 0, .needs_periods_per_year = true,
     .choices = "ABDF", .table = WorksheetTable::schedule, .table_lines = 5,
     .state = [](SavedStates& s) { return s.simple_interest.ref(); }},
    {.name = "break-even", .menu_letter = 'S', .function_number = function::break_even, .lines = kBreakEven,
     .last_line = 4, .start_line = 0, .needs_periods_per_year = false, .choices = "ABCDE",
     .table = WorksheetTable::schedule, .table_lines = 3,
     .state = [](SavedStates& s) { return s.break_even.ref(); }},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::span<const WorksheetDescription> worksheet_descriptions() { return kWorksheets; }

const WorksheetDescription* find_worksheet(std::string_view name) {
    for (const WorksheetDescription& w : kWorksheets)
        if (w.name == name) return &w;
    return nullptr;
}

const WorksheetLine* find_line(const WorksheetDescription& sheet, std::string_view name) {
    for (const WorksheetLine& line : sheet.lines) {
        if (line.name == name) return &line;
        if (name.size() == 1 && line.letter != ' ' && upper(name[0]) == line.letter) return &line;
    }
    return nullptr;
}

const WorksheetLine* line_of_slot(const WorksheetDescription& sheet, int slot) {
    for (const WorksheetLine& line : sheet.lines)
        if (line.slot == slot) return &line;
    return nullptr;
}

bool preset_line(const WorksheetDescription& sheet, int slot) {
    SavedStates fresh;
    const SavedStateRef state = sheet.state(fresh);
    for (const Preset& p : state.presets)
        if (p.slot == slot) return true;
    return false;
}

ShownLine shown_line(const WorksheetDescription& sheet, const WorksheetLine& line, SavedWork& work) {
    ShownLine out;
    const SavedStateRef state = sheet.state(work.worksheets);
    if (line.slot >= state.values.size()) return out;
    if (line.shown_when_complete) {
        for (int s = 0; s <= sheet.last_line; ++s)
            if (state.known[static_cast<std::size_t>(s)] == 0) return out;
    } else if (state.known[line.slot] == 0) {
        return out;
    }
    out.shown = true;
    FieldLayout layout;
    layout_field(state.values[line.slot], line.right_end, line.left_limit, line.places, work.number_base,
                 sheet.function_number >= 2, layout);
    out.overflow = layout.overflow;
    out.start_column = layout.start_column;
    if (layout.overflow) {
        constexpr std::string_view overflow = "Overflow";
        for (char c : overflow) out.text.chars[static_cast<std::size_t>(out.text.length++)] = c;
        out.text.chars[static_cast<std::size_t>(out.text.length)] = '\0';
        out.start_column = line.right_end - 9 > line.left_limit ? line.right_end - 9 : line.left_limit + 1;
    } else {
        out.text = layout.text;
    }
    return out;
}

}  // namespace fincalc
