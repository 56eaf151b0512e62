#include "app/worksheet_lines.h"

#include "calculator/calculator.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/utility/dates.h"
#include "worksheets/utility/metric.h"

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

constexpr WorksheetLine kRealEstateLines[] = {
    {"sale", ' ', "   Sale Price.......", 0, LineRole::given},
    {"fees", ' ', "   Real Estate fees.", 1, LineRole::given},
    {"sale-costs", ' ', "   Closing Costs....", 2, LineRole::given},
    {"mortgage", ' ', "   Existing Mortgage", 3, LineRole::given},
    {"net", ' ', "   Net Proceeds.....", 4, LineRole::given},
    {"price", ' ', "   Purchase Price...", 6, LineRole::given},
    {"points", ' ', "   Loan Points......", 7, LineRole::given},
    {"purchase-costs", ' ', "   Closing Costs....", 8, LineRole::given},
    {"cash", ' ', "   Cash Down Payment", 9, LineRole::given},
    {"down", ' ', "  Total Down Payment", 10, LineRole::given},
    {"loan", 'A', "A. Loan Amount......", 11},
    {"rate", 'B', "B. Annual interest..", 12},
    {"periods", ' ', "   Periods per year.", 13, LineRole::given},
    {"years", 'D', "D. Number of years..", 14},
    {"payment", 'E', "E. Payment Amount...", 15},
    {"balloon", 'F', "F. Balloon payment..", 16},
    {"minimum", ' ', "   Minimum payment..", 17, LineRole::given},
    {"loan-percent", ' ', "   Loan %...........", 18, LineRole::given},
    {"insurance", ' ', "   Annual Insurance.", 19, LineRole::given},
    {"taxes", ' ', "   Annual Taxes.....", 20, LineRole::given},
    {"total", ' ', "   Total Payment....", 21, LineRole::given},
};
constexpr std::uint8_t kRealEstateBar[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr std::uint8_t kEstatePeriods[] = {13};
constexpr std::uint8_t kEstateLoan[] = {11, 12, 14, 15, 16};
constexpr WorksheetSection kRealEstateSections[] = {{kEstatePeriods, kEstateLoan}};
constexpr std::uint8_t kEstateTable[] = {11, 12, 13, 14, 15, 16};

constexpr WorksheetLine kIraLines[] = {
    {"now", 'A', "A. Amount in IRA now", 0},
    {"rate", 'B', "B. Annual interest..", 1},
    {"periods", ' ', "   Periods per year.", 2, LineRole::given},
    {"years", 'D', "D. Years to retire..", 3},
    {"deposit", 'E', "E. Amount to deposit", 4},
    {"retirement", 'F', "F. Amt at retirement", 5},
    {"first", 'G', "G. First withdrawal.", 7},
    {"rate-after", 'H', "H. Annual interest..", 8},
    {"periods-after", ' ', "   Periods per year.", 9, LineRole::given},
    {"years-after", 'J', "J. Number of years..", 10},
    {"withdrawal", 'K', "K. Amt to withdraw..", 11},
    {"minimum", ' ', "  Minimum withdrawal", 12, LineRole::result},
};
constexpr std::uint8_t kIraBar[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11};
constexpr std::uint8_t kIraBeforeRequired[] = {2};
constexpr std::uint8_t kIraBefore[] = {0, 1, 3, 4, 5};
constexpr std::uint8_t kIraAfterRequired[] = {9};
constexpr std::uint8_t kIraAfter[] = {7, 8, 10, 11};
constexpr WorksheetSection kIraSections[] = {{kIraBeforeRequired, kIraBefore}, {kIraAfterRequired, kIraAfter}};

constexpr WorksheetLine kBuyOrLeaseLines[] = {
    {"price", ' ', "   Purchase Price...", 0, LineRole::given},
    {"cash", ' ', "   Cash Down Payment", 2, LineRole::given},
    {"loan", 'A', "A. Loan Amount......", 3},
    {"rate", 'B', "B. Annual interest..", 4},
    {"periods", ' ', "   Periods per year.", 5, LineRole::given},
    {"years", 'D', "D. Number of years..", 6},
    {"payment", 'E', "E. Payment Amount...", 7},
    {"balloon", 'F', "F. Balloon payment..", 8},
    {"minimum", ' ', "   Minimum payment..", 9, LineRole::result},
    {"lease-payment", 'G', "G. Payment Amount...", 11},
    {"lease-rate", 'H', "H. Annual interest..", 12},
    {"lease-periods", ' ', "   Periods per year.", 13, LineRole::given},
    {"lease-years", 'J', "J. Number of years..", 14},
    {"residual", 'K', "K. Residual Value...", 15},
};
constexpr std::uint8_t kBuyOrLeaseBar[] = {0, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15};
constexpr std::uint8_t kPurchaseRequired[] = {5};
constexpr std::uint8_t kPurchase[] = {3, 4, 6, 7, 8};
constexpr std::uint8_t kLeaseRequired[] = {13};
constexpr std::uint8_t kLease[] = {0, 11, 12, 14, 15};
constexpr WorksheetSection kBuyOrLeaseSections[] = {{kPurchaseRequired, kPurchase}, {kLeaseRequired, kLease}};

bool crossover(SavedWork& work, Real40& k) {
    WorksheetVariables v;
    work.worksheets.depreciation.ref().load_into(v);
    if (!v.is_known(depreciation_slot::book_value) || !v.is_known(depreciation_slot::life) ||
        !v.is_known(depreciation_slot::salvage) || !v.is_known(depreciation_slot::rate))
        return false;
    Real40 result, operand;
    // In the mode the work was computed in, as the screen's search runs.
    return DepreciationSchedule(v, {result, operand, work.number_mode}).crossover_point(k);
}
// Nothing redraws a depreciation line after its ENTER: a typed value stays
// where the asset form's entry shows it, kept right of column 27.
constexpr WorksheetLine kDepreciationLines[] = {
    {"book", 'A', "A. Book value.......", 0, LineRole::given, false, 0, nullptr, 1, 38, 27},
    {"life", 'B', "B. Life in years....", 1, LineRole::given, false, 0, nullptr, 2, 38, 27},
    {"salvage", 'C', "C. Salvage value....", 2, LineRole::given, false, 0, nullptr, 3, 38, 27},
    {"rate", 'D', "D. Declining rate...", 3, LineRole::given, false, 0, nullptr, 4, 38, 27},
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
constexpr auto kRealEstate = on_rows(kRealEstateLines);
constexpr auto kIra = on_rows(kIraLines);
constexpr auto kBuyOrLease = on_rows(kBuyOrLeaseLines);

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
    {.name = "percent", .menu_letter = 'C', .function_number = function::percent, .lines = kPercentLines,
     .bar_lines = kPercentBar, .start_line = 0, .moves = BarMoves::problems, .sections = kPercentSections,
     .table = WorksheetTable::none, .table_lines = {}, .state = [](SavedStates& s) { return s.percent.ref(); }},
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
    {.name = "real-estate", .menu_letter = 'O', .function_number = function::real_estate, .lines = kRealEstate,
     .bar_lines = kRealEstateBar, .start_line = 6, .sections = kRealEstateSections, .propagates = true,
     .table = WorksheetTable::schedule, .table_lines = kEstateTable,
     .state = [](SavedStates& s) { return s.real_estate.ref(); }},
    {.name = "ira", .menu_letter = 'P', .function_number = function::personal, .lines = kIra, .bar_lines = kIraBar,
     .start_line = 1, .sections = kIraSections, .propagates = true, .table = WorksheetTable::none,
     .table_lines = {}, .state = [](SavedStates& s) { return s.ira.ref(); }},
    {.name = "buy-or-lease", .menu_letter = 'Q', .function_number = function::personal, .lines = kBuyOrLease,
     .bar_lines = kBuyOrLeaseBar, .start_line = 0, .sections = kBuyOrLeaseSections, .propagates = true,
     .table = WorksheetTable::none, .table_lines = {},
     .state = [](SavedStates& s) { return s.buy_or_lease.ref(); }},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::span<const WorksheetDescription> worksheet_descriptions() { return kWorksheets; }

// Names are matched without regard to case: "Loan" is the loan.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

const WorksheetDescription* find_worksheet(std::string_view name) {
    for (const WorksheetDescription& w : kWorksheets)
        if (same_name(w.name, name)) return &w;
    return nullptr;
}

const WorksheetLine* find_line(const WorksheetDescription& sheet, std::string_view name) {
    for (const WorksheetLine& line : sheet.lines) {
        if (same_name(line.name, name)) return &line;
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
    return slot >= 0 && static_cast<std::size_t>(slot) < state.known.size() &&
           state.known[static_cast<std::size_t>(slot)] != 0;
}

namespace {

// A value laid out as show_number_in_field lays it out.
ShownLine shown_value(const Real40& value, int right_end, int left_limit, int places, int base, bool worksheet) {
    ShownLine out;
    out.shown = true;
    FieldLayout layout;
    layout_field(value, right_end, left_limit, places, base, worksheet, layout);
    out.overflow = layout.overflow;
    out.value = value;
    out.places = static_cast<std::uint8_t>(places);
    out.start_column = layout.start_column;
    if (layout.overflow) {
        constexpr std::string_view overflow = "Overflow";
        const int start = right_end - 9 > left_limit ? right_end - 9 : left_limit + 1;
        for (std::size_t i = 0; i < overflow.size() && start + out.text.length <= right_end; ++i)
            out.text.chars[static_cast<std::size_t>(out.text.length++)] = overflow[i];
        out.text.chars[static_cast<std::size_t>(out.text.length)] = '\0';
        out.start_column = start;
    } else {
        out.text = layout.text;
    }
    return out;
}

}  // namespace

ShownLine shown_grid_cell(const SavedWork& work, int cell) {
    const GridList& list = work.worksheets.grid;
    if (cell < 0 || cell >= grid_entry::cell_count || !list.is_present(cell)) return {};
    const int right_end = 18 + 20 * (cell / 22);
    return shown_value(list.cells[static_cast<std::size_t>(cell)], right_end, right_end - 16, 4, work.calculator.number_base,
                       false);
}

ShownLine shown_grid_investment(const SavedWork& work) {
    const GridList& list = work.worksheets.grid;
    if (!list.is_present(grid_entry::investment)) return {};
    return shown_value(list.investment, 23, 12, 2, work.calculator.number_base, false);
}

ShownLine shown_grid_discount_rate(const SavedWork& work) {
    const GridList& list = work.worksheets.grid;
    if (!list.is_present(grid_entry::discount_rate)) return {};
    return shown_value(list.discount_rate, 44, 40, 2, work.calculator.number_base, false);
}

ShownLine shown_grid_result(const SavedWork& work, GridSheet sheet, int index) {
    const GridList& list = work.worksheets.grid;
    switch (sheet) {
    case GridSheet::irr:
        // No Investment, no rate; the rate that stands for "no answer" is a
        // whole "Overflow" reaching over the "%".
        if (!list.is_present(grid_entry::investment)) return {};
        if (list.discount_rate == k::largest) return shown_value(list.discount_rate, 58, 49, 2, work.calculator.number_base, false);
        return shown_value(list.discount_rate, 54, 50, 2, work.calculator.number_base, false);
    case GridSheet::npv:
        return shown_value(list.result, 78, 67, 2, work.calculator.number_base, false);
    case GridSheet::statistics:
        return index == 0 ? shown_value(list.mean, 16, 5, 4, work.calculator.number_base, false)
                          : shown_value(list.standard_error, 60, 49, 4, work.calculator.number_base, false);
    }
    return {};
}

bool date_counts(std::string_view first, std::string_view second, DateCountTexts& out) {
    if (first.size() > date_text_capacity || second.size() > date_text_capacity) return false;
    char a[date_text_capacity + 1] = {}, b[date_text_capacity + 1] = {};
    first.copy(a, first.size());
    second.copy(b, second.size());
    DateRecord d1, d2;
    if (!parse_date(a, d1) || !parse_date(b, d2)) return false;
    const DayCounts counts = days_between(d1, d2);
    auto text = [](std::uint32_t count, NumberText& into) {
        CountText t;
        count_to_text(count, t);
        into = {};
        for (int i = 0; i < t.length; ++i) into.chars[static_cast<std::size_t>(i)] = t.chars[static_cast<std::size_t>(i)];
        into.length = t.length;
    };
    text(counts.actual, out.actual);
    text(counts.by_30_360, out.by_30_360);
    return true;
}

bool metric_gap(int slot) { return is_metric_gap(slot); }
std::string_view metric_label(int slot) { return metric_gap(slot) ? "" : metric_unit(slot).label; }
int metric_group(int slot) { return metric_gap(slot) ? -1 : metric_unit(slot).group; }
std::string_view metric_group_name(int group) {
    constexpr std::string_view names[] = {"Distance", "Volume", "Area", "Weight"};
    return group >= 0 && group < 4 ? names[group] : "";
}
int metric_next_slot(int slot) { return next_metric_slot(slot); }

ShownLine shown_metric(const SavedWork& work, int slot) {
    if (metric_gap(slot)) return {};
    const Real40& value = work.worksheets.metric.value(static_cast<std::size_t>(slot));
    const int left = slot < 15 ? 0 : 40;
    return shown_value(value, left + 15, left, metric_decimal_places(value), work.calculator.number_base, false);
}

ShownLine shown_line(const WorksheetDescription& sheet, const WorksheetLine& line, SavedWork& work) {
    const SavedStateRef state = sheet.state(work.worksheets);
    Real40 value;
    if (line.compute != nullptr) {
        if (!line.compute(work, value)) return {};
    } else {
        if (line.slot >= state.values.size()) return {};
        if (line.shown_when_complete) {
            for (std::uint8_t s : sheet.bar_lines)
                if (state.known[s] == 0) return {};
        } else if (state.known[line.slot] == 0) {
            return {};
        }
        value = state.values[line.slot];
    }
    return shown_value(value, line.right_end, line.left_limit, line.places, work.calculator.number_base,
                       sheet.function_number >= 2);
}

}  // namespace fincalc
