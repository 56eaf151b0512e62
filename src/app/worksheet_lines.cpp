#include "app/worksheet_lines.h"

#include "calculator/calculator.h"
#include "worksheets/analysis/depreciation.h"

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
constexpr WorksheetLine kBondLines[] = {
    {"redemption", ' ', "   Redemption value.", 0, LineRole::given},
    {"periods", ' ', "# of Coupon Periods.", 1, LineRole::given},
    {"coupon", ' ', "   Coupon rate......", 2, LineRole::given},
    {"yield", ' ', "   Yield............", 3, LineRole::solvable, false, 'Y'},
    {"price", ' ', "   Price............", 4, LineRole::solvable, false, 'P'},
};
constexpr WorksheetLine kInvestmentLines[] = {
    {"issue-days", ' ', "Days from Issue.....", 0, LineRole::given},
    {"settlement-days", ' ', "Days from Settlement", 1, LineRole::given},
    {"coupon", ' ', "   Coupon rate......", 2, LineRole::given},
    {"yield", ' ', "   Yield............", 3, LineRole::solvable, false, 'Y'},
    {"price", ' ', "   Price............", 4, LineRole::solvable, false, 'P'},
    {"maturity-days", ' ', "Days from Settlement", 6, LineRole::given},
    {"discount", ' ', "   Discount rate....", 7},
    {"discount-yield", ' ', "   Yield............", 8},
    {"discount-price", ' ', "   Price............", 9},
};

bool crossover(SavedWork& work, Real40& k) {
    WorksheetVariables v;
    work.worksheets.depreciation.ref().load_into(v);
    if (!v.is_known(depreciation_slot::book_value) || !v.is_known(depreciation_slot::life) ||
        !v.is_known(depreciation_slot::salvage) || !v.is_known(depreciation_slot::rate))
        return false;
    Real40 result, operand;
    return DepreciationSchedule(v, {result, operand}).crossover_point(k);
}
constexpr WorksheetLine kDepreciationLines[] = {
    {"book", 'A', "A. Book value.......", 0, LineRole::given},
    {"life", 'B', "B. Life in years....", 1, LineRole::given},
    {"salvage", 'C', "C. Salvage value....", 2, LineRole::given},
    {"rate", 'D', "D. Declining rate...", 3, LineRole::given},
    {"crossover", ' ', "   Crossover point..", 4, LineRole::result, false, 0, crossover, 5},
};

// The rows follow the slots: line k on row k + 1.
template <std::size_t N>
constexpr std::array<WorksheetLine, N> on_rows(const WorksheetLine (&lines)[N]) {
    std::array<WorksheetLine, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = lines[i];
        if (lines[i].compute == nullptr) out[i].row = static_cast<std::uint8_t>(lines[i].slot + 1);
    }
    return out;
}
constexpr auto kLoan = on_rows(kLoanLines);
constexpr auto kSavings = on_rows(kSavingsLines);
constexpr auto kLeasing = on_rows(kLeasingLines);
constexpr auto kSimpleInterest = on_rows(kSimpleInterestLines);
constexpr auto kBreakEven = on_rows(kBreakEvenLines);
constexpr auto kBond = on_rows(kBondLines);
constexpr auto kInvestment = on_rows(kInvestmentLines);
constexpr auto kDepreciation = on_rows(kDepreciationLines);

constexpr std::uint8_t kSixLines[] = {0, 1, 2, 3, 4, 5};
constexpr std::uint8_t kFiveLines[] = {0, 1, 2, 3, 4};
constexpr std::uint8_t kFourLines[] = {0, 1, 2, 3};
constexpr std::uint8_t kThreeLines[] = {0, 1, 2};
constexpr std::uint8_t kInvestmentBar[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

constexpr std::uint8_t kPeriods[] = {2};
constexpr std::uint8_t kTvmSolvable[] = {0, 1, 3, 4, 5};
constexpr std::uint8_t kSimpleSolvable[] = {0, 1, 3, 4};
constexpr WorksheetSection kTvmSections[] = {{kPeriods, kTvmSolvable}};
constexpr WorksheetSection kSimpleSections[] = {{kPeriods, kSimpleSolvable}};
constexpr WorksheetSection kBreakEvenSections[] = {{{}, kFiveLines}};
constexpr std::uint8_t kBondRequired[] = {0, 1, 2};
constexpr std::uint8_t kYieldPrice[] = {3, 4};
constexpr WorksheetSection kBondSections[] = {{kBondRequired, kYieldPrice}};
constexpr std::uint8_t kMaturity[] = {6};
constexpr std::uint8_t kDiscounted[] = {7, 8, 9};
constexpr WorksheetSection kInvestmentSections[] = {{kBondRequired, kYieldPrice}, {kMaturity, kDiscounted, 2}};
constexpr WorksheetSection kDepreciationSections[] = {{kThreeLines, {}, 0}};

const WorksheetDescription kWorksheets[] = {
    {.name = "loan", .menu_letter = 'J', .function_number = function::loan, .lines = kLoan,
     .bar_lines = kSixLines, .start_line = 0, .sections = kTvmSections, .table = WorksheetTable::schedule,
     .table_lines = kSixLines, .state = [](SavedStates& s) { return s.loan.ref(); }},
    {.name = "savings", .menu_letter = 'N', .function_number = function::savings, .lines = kSavings,
     .bar_lines = kSixLines, .start_line = 1, .sections = kTvmSections, .table = WorksheetTable::schedule,
     .table_lines = kSixLines, .state = [](SavedStates& s) { return s.savings.ref(); }},
    {.name = "leasing", .menu_letter = 'F', .function_number = function::leasing, .lines = kLeasing,
     .bar_lines = kSixLines, .start_line = 0, .sections = kTvmSections, .table = WorksheetTable::schedule,
     .table_lines = kSixLines, .state = [](SavedStates& s) { return s.leasing.ref(); }},
    {.name = "simple-interest", .menu_letter = 'I', .function_number = function::simple_interest,
     .lines = kSimpleInterest, .bar_lines = kFiveLines, .start_line = 0, .sections = kSimpleSections,
     .table = WorksheetTable::schedule, .table_lines = kFiveLines,
     .state = [](SavedStates& s) { return s.simple_interest.ref(); }},
    {.name = "break-even", .menu_letter = 'S', .function_number = function::break_even, .lines = kBreakEven,
     .bar_lines = kFiveLines, .start_line = 0, .sections = kBreakEvenSections, .table = WorksheetTable::schedule,
     .table_lines = kThreeLines, .state = [](SavedStates& s) { return s.break_even.ref(); }},
    {.name = "bond", .menu_letter = 'L', .function_number = function::bond, .lines = kBond,
     .bar_lines = kFiveLines, .start_line = 1, .sections = kBondSections, .table = WorksheetTable::none,
     .table_lines = {}, .state = [](SavedStates& s) { return s.bond.ref(); }},
    {.name = "investment", .menu_letter = 'R', .function_number = function::investment, .lines = kInvestment,
     .bar_lines = kInvestmentBar, .start_line = 0, .sections = kInvestmentSections,
     .table = WorksheetTable::none, .table_lines = {},
     .state = [](SavedStates& s) { return s.investment.ref(); }},
    {.name = "depreciation", .menu_letter = 'M', .function_number = function::depreciation,
     .lines = kDepreciation, .bar_lines = kFourLines, .start_line = 0, .sections = kDepreciationSections,
     .table = WorksheetTable::depreciation, .table_lines = kThreeLines,
     .state = [](SavedStates& s) { return s.depreciation.ref(); }},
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
    Real40 value;
    if (line.compute != nullptr) {
        if (!line.compute(work, value)) return out;
    } else {
        if (line.slot >= state.values.size()) return out;
        if (line.shown_when_complete) {
            for (std::uint8_t s : sheet.bar_lines)
                if (state.known[s] == 0) return out;
        } else if (state.known[line.slot] == 0) {
            return out;
        }
        value = state.values[line.slot];
    }
    out.shown = true;
    FieldLayout layout;
    layout_field(value, line.right_end, line.left_limit, line.places, work.number_base, sheet.function_number >= 2,
                 layout);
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
