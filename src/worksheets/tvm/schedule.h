#pragma once
// The schedule tables of the loan, leasing, savings, simple interest, real
// estate and break-even worksheets: period by period (or price by price),
// paged twenty rows at a time on the screen and printed whole, 55 rows to a
// page, on the selected printer port. The calculator's function number picks
// the table's kind, title, columns and the lines it reads.
#include <cstdint>
#include <span>
#include <string_view>

#include "numeric/precise_formula.h"
#include "numeric/real40.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

enum class ScheduleKind : std::uint8_t { amortization, deposits, periods, break_even };

// The working slots of a table, beyond the lines of every worksheet that has
// one (real estate's lines reach slot 21, the solvers' working values 11).
namespace schedule_slot {
inline constexpr int periodic_rate = 24;  // i = B / 100 / C; break-even: the price step C / 10
inline constexpr int interest = 25;       // the row's interest; break-even: the left number
inline constexpr int principal = 26;      // the row's principal; break-even: the right number
inline constexpr int end = 27;            // n = C * D; break-even: 10 * C
inline constexpr int cumulative = 28;     // the cumulative interest
inline constexpr int balance = 29;        // the balance
inline constexpr int row_number = 30;     // the row number; break-even: the price
}  // namespace schedule_slot

// A table ends after this many rows at the latest, whatever its lines say: a
// term of millions of years (or a price step too small to move the price)
// would otherwise page and print for ever. A table cut there has one more
// line, "The table ends after 65,535 rows.", on screen and on paper.
inline constexpr std::uint16_t schedule_row_limit = 65535;

// Rows on a screen page and on a printed page.
inline constexpr int schedule_screen_rows = 20;
inline constexpr int schedule_printed_rows = 55;

// The table of the running worksheet, row by row. Its state is the seven
// working slots and the line counter.
class ScheduleTable {
public:
    explicit ScheduleTable(Worksheets& ws);

    ScheduleKind kind() const { return kind_; }

    // The start values: the first row next, the line counter 0.
    void start();
    // The next row: shown on screen row (or into the print-line buffer while
    // print-line mode is on) when show is set, else only computed; counted
    // in the line counter either way. After the last row of a table cut at
    // schedule_row_limit rows comes the line that says so. Past the end
    // nothing is computed or shown, and the row still counts.
    void next_row(bool show, int row);
    // The last line (a row, or the note of a cut table) has been made.
    bool ended() const { return ended_; }
    // Rows made since the first, the note of a cut table included (the
    // paging keys use it; it holds more than the longest table's 65,536).
    int line_counter() const { return line_counter_; }

    // Screen rows 0-2 (or, while printing, the line of row): the title with
    // its numbers, then the two heading lines.
    void write_title();
    void write_heading(int line);  // 1 or 2
    // The columns' titles (both heading lines in one), for the copy of a
    // printed table.
    std::span<const std::string_view> column_titles() const;

private:
    struct Lines {
        int amount, rate, periods_per_year, years, payment, final_amount;
    };
    void show_value(const Real40& value, int row, int right_end, int left_limit, int places);
    void compute_row();
    // The precise mode's rows: each value the Real40 nearest its exact value
    // by the table's recurrence from the lines (the balance, the interest,
    // the principal and their running sum never rounded on the way).
    void start_exact();
    void compute_exact_row();
    bool exact_end() const;
    // A value of the exact recurrence, from the running balls where they
    // settle it, else from the row's closed form.
    template <class ClosedForm>
    Real40 rounded(const Ball<2>& running, ClosedForm closed_form) const;

    Worksheets& ws_;
    WorksheetVariables& v_;
    ScheduleKind kind_;
    Lines lines_;
    Real40 signed_payment_{};  // E' = E, for savings -E (deposits are paid in)
    bool precise_ = false;
    // Precise mode: the rows made (k), the periodic rate, the balance after
    // row k and the interest up to it, each exact within its bound.
    std::int64_t rows_ = 0;
    std::int64_t last_row_ = 0;  // the first whole number not below C * D (0: none below 2^40)
    Ball<2> rate_{}, balance_{}, cumulative_{};
    // E' is exactly the interest on the starting balance (S i): every row
    // pays just its interest, which no ball can show exactly as the zero it
    // leaves, so the rows are made from that instead. Found at the first row.
    bool interest_only_ = false;
    int line_counter_ = 0;
    bool ended_ = false;
    bool cut_ = false;  // the last row is made, the note of a cut table is next
};

// The right arrow of a complete worksheet: the table on the screen, with
// HOME, PGUP, PGDN and END, until ESC or ENTER.
void show_schedule_table(Worksheets& ws);
// The left arrow: the whole table on the selected port (or the first
// installed port when it is Off). ESC cancels.
void print_schedule_table(Worksheets& ws);

}  // namespace fincalc
