#pragma once
// A date as `fincalc solve dates` takes it: the date screen's MONTH-DAY-YEAR
// (any one character between the numbers, a year of one or two digits in
// 1969-2068, at most 10 characters as its field), or an ISO date YEAR-MONTH-DAY. An impossible date is refused
// with the reason: the month, the days of that month, the year's range.
#include <string>
#include <string_view>

namespace fincalc::host {

// Reads text; on success screen_text is the same date as the date screen
// reads it (MONTH-DAY-YEAR, at most 10 characters) and the result is "";
// otherwise the result says why text is no date.
std::string read_command_date(std::string_view text, std::string& screen_text);

}  // namespace fincalc::host
