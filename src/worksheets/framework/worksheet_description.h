#pragma once
// The description of a calculator-driven worksheet, kept next to its form:
// each line's name, letter and label, where the screen shows its value, and
// which lines the worksheet presets, counts and solves. The form draws its
// labels from it (form_labels), and the subcommands read it to drive the
// worksheet by its keys and read back its values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "numeric/number_mode.h"
#include "numeric/real40.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

enum class LineRole : std::uint8_t {
    solvable,  // typed, or computed from the other lines of its section
    given,     // typed, never computed (the periods per year)
    result,    // only shown (the minimum payment, the effective rate, the leverage)
};

struct WorksheetLine {
    std::string_view name;   // a short name derived from the label
    char letter = ' ';       // as on the screen; ' ' for a line without one
    std::string_view label;  // the screen's label, 20 characters of ASCII
    std::uint8_t slot = 0;
    LineRole role = LineRole::solvable;
    // A result shown when every line the bar visits is known (the
    // leverage), rather than when its own flag is set.
    bool shown_when_complete = false;
    // The key that chooses the line at a recompute prompt (0: its letter).
    char choice = 0;
    // A result the worksheet computes for the screen only (the crossover
    // point), in the number mode of the work: false when the screen shows none.
    bool (*compute)(SavedStates&, NumberMode, Real40&) = nullptr;
    std::uint8_t row = 1, right_end = 38, left_limit = 20, places = 2;

    constexpr char prompt_key() const { return choice != 0 ? choice : letter; }
};

// A set of lines solved together: once the required lines are known and
// all but `solved` of the solvable lines, the worksheet computes the others.
struct WorksheetSection {
    std::span<const std::uint8_t> required;
    std::span<const std::uint8_t> solvable;
    std::uint8_t solved = 1;
};

// How the bar moves from line to line.
enum class BarMoves : std::uint8_t {
    down,      // Down goes to the next of bar_lines, from the last back to the first
    problems,  // the percent panel: Down within a problem of three lines, Right to the next problem
};

// What the left arrow prints.
enum class WorksheetTable : std::uint8_t { none, schedule, depreciation };

// The help of a function (its help screen, `fincalc solve NAME --help`) is
// kept as data in src/app/help_texts.cpp, one entry per menu letter: the
// description's menu_letter finds it.
struct WorksheetDescription {
    std::string_view name;  // the command line's name: "loan", "break-even", ...
    std::uint8_t menu_letter = 0;
    std::uint8_t function_number = 0;
    std::span<const WorksheetLine> lines;     // in the screen's order
    std::span<const std::uint8_t> bar_lines;  // the lines the bar visits, in order (Down)
    std::uint8_t start_line = 0;              // where the bar stands when the screen is drawn
    BarMoves moves = BarMoves::down;
    std::span<const WorksheetSection> sections;
    // The worksheet carries every stored value through formulas of its own
    // to the lines that depend on it: the lines are typed as given, and
    // nothing is checked before; the sections only place the prompts.
    bool propagates = false;
    WorksheetTable table = WorksheetTable::none;
    std::span<const std::uint8_t> table_lines;  // known: the arrows show or print the table
    SavedStateRef (*state)(SavedStates&) = nullptr;
};

// The labels several worksheets share, each written once.
namespace line_label {
inline constexpr std::string_view loan_amount = "A. Loan Amount......";
inline constexpr std::string_view annual_interest = "B. Annual interest..";
inline constexpr std::string_view annual_interest_h = "H. Annual interest..";
inline constexpr std::string_view periods_per_year = "   Periods per year.";
inline constexpr std::string_view number_of_years = "D. Number of years..";
inline constexpr std::string_view number_of_years_j = "J. Number of years..";
inline constexpr std::string_view payment_amount = "E. Payment Amount...";
inline constexpr std::string_view balloon_payment = "F. Balloon payment..";
inline constexpr std::string_view minimum_payment = "   Minimum payment..";
inline constexpr std::string_view amount_to_deposit = "E. Amount to deposit";
inline constexpr std::string_view amount_accrued = "F. Amount Accrued...";
inline constexpr std::string_view purchase_price = "   Purchase Price...";
inline constexpr std::string_view closing_costs = "   Closing Costs....";
inline constexpr std::string_view cash_down_payment = "   Cash Down Payment";
inline constexpr std::string_view coupon_rate = "   Coupon rate......";
inline constexpr std::string_view yield = "   Yield............";
inline constexpr std::string_view price = "   Price............";
inline constexpr std::string_view days_from_settlement = "Days from Settlement";
}  // namespace line_label

// The rows follow the slots: line k on row k + 1. (A line's compute
// function is not looked at here: under the sanitizers GCC cannot compare a
// function's address in a constant expression.)
template <std::size_t N>
constexpr std::array<WorksheetLine, N> on_rows(const WorksheetLine (&lines)[N]) {
    std::array<WorksheetLine, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = lines[i];
        out[i].row = static_cast<std::uint8_t>(lines[i].slot + 1);
    }
    return out;
}

// A heading of a form's labels: a text on a row of its own.
struct FormHeading {
    std::uint8_t row;
    std::string_view text;
};

inline constexpr std::span<const FormHeading> no_headings{};

// The block of labels a form draws (WorksheetForm::labels): from first_row,
// one row each, rows separated by CR; a row holds the heading or the label
// of the line (of the first `count`) on it. The labels are ASCII, the same
// bytes in CP437.
template <std::size_t Size>
struct FormLabels {
    std::array<char, Size> text{};
    constexpr const char* c_str() const { return text.data(); }
};

namespace detail {
// Writes the block into out (when not null); returns its length.
constexpr std::size_t form_labels_text(std::span<const WorksheetLine> lines, std::size_t count,
                                       std::span<const FormHeading> headings, int first_row, char* out) {
    int last_row = first_row;
    for (std::size_t i = 0; i < count; ++i) last_row = lines[i].row > last_row ? lines[i].row : last_row;
    for (const FormHeading& h : headings) last_row = h.row > last_row ? h.row : last_row;
    std::size_t n = 0;
    auto put = [&](std::string_view text) {
        for (char c : text) {
            if (out != nullptr) out[n] = c;
            ++n;
        }
    };
    for (int row = first_row; row <= last_row; ++row) {
        if (row > first_row) put("\r");
        for (std::size_t i = 0; i < count; ++i)
            if (lines[i].row == row) put(lines[i].label);
        for (const FormHeading& h : headings)
            if (h.row == row) put(h.text);
    }
    return n;
}
}  // namespace detail

// FORM_LABELS(lines, count, headings, first_row): the FormLabels of a
// form, worked out at compile time.
#define FORM_LABELS(lines, count, headings, first_row)                                                        \
    ([] {                                                                                                     \
        constexpr std::size_t size_ = ::fincalc::detail::form_labels_text(lines, count, headings, first_row,  \
                                                                          nullptr);                           \
        ::fincalc::FormLabels<size_ + 1> block_{};                                                            \
        ::fincalc::detail::form_labels_text(lines, count, headings, first_row, block_.text.data());           \
        return block_;                                                                                        \
    }())

}  // namespace fincalc
