#pragma once
// The answer of a worksheet run, read back from its saved state: each line
// as the screen shows it and as a number, the lines solved, and why the
// answer may be no result (a line Overflow, a search that ended at a bound
// of its range, a count that is not above zero).
#include <string>
#include <vector>

#include "app/worksheet_lines.h"
#include "host/command_result.h"

namespace fincalc::host {

// A shown line as a result line of a name.
ResultLine result_line(std::string name, const ShownLine& shown);

// The calculator-driven worksheet's answer; targets are the lines the run
// solved (those shown are named as solved).
CommandResult worksheet_result(const WorksheetDescription& sheet, SavedWork& work,
                               const std::vector<const WorksheetLine*>& targets, bool precise);

// Whether a line is a count the worksheet needs above zero (periods per
// year, years, life, number of periods).
bool is_count_line(const WorksheetLine& line);

// Whether a solved value is the largest magnitude, which the searches give when
// it ended at a bound of its range without a value that fits.
bool search_gave_up(const Real40& value);

}  // namespace fincalc::host
