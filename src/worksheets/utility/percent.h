#pragma once
// The percent worksheet: seven small percent problems side by side, each a
// sentence with three blanks. Any two blanks of a problem give the third.
#include <cstdint>

#include "numeric/number_mode.h"
#include "numeric/real40.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// 21 lines: line k is blank k % 3 of problem k / 3.
inline constexpr int percent_line_count = 21;
inline constexpr int percent_problem_count = 7;

// Where a line's field stands: 12 columns from column, on row.
struct PercentField {
    std::uint8_t row;
    std::uint8_t column;
};
PercentField percent_field(int line);

// The line reached from line by an arrow: Down and Up stay in the problem
// (wrapping from the third blank to the first and back), Right and Left keep
// the blank and step through the problems (wrapping from the last to the first).
int percent_line_below(int line);
int percent_line_above(int line);
int percent_line_right(int line);
int percent_line_left(int line);

// Computes line by its problem's formula from the two other blanks, one
// Real40 operation at a time. Lines 1 and 2 form X * 100 in scratch (the
// calculator's result register, which the caller resets afterwards).
Real40 compute_percent_line(const WorksheetVariables& v, int line, Real40& scratch);
// The same in the run's number mode: in precise mode each formula worked
// whole over the lines and rounded once (scratch gets the same X * 100).
Real40 compute_percent_line(const WorksheetVariables& v, int line, Real40& scratch, NumberMode mode);

// Menu letter C: runs the worksheet until ESC. Its 21 lines are kept in
// ws.saved.percent.
void run_percent_worksheet(Worksheets& ws);

// The panel's blanks as the subcommands read them.
extern const WorksheetDescription percent_description;

}  // namespace fincalc
