#pragma once
// The screens that `fincalc solve` runs besides the calculator-driven
// worksheets (the grid screens, dates and the metric table), and the names
// their arguments take: one table for the parsers, the help and completion.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fincalc::host {

struct OtherScreen {
    std::string_view name;                      // "irr"
    std::span<const std::string_view> fixed;    // the names it takes: "investment", "flows", "values"
    bool units = false;                         // metric: every unit's name
    std::vector<std::string> names() const;
};

std::span<const OtherScreen> other_screens();
const OtherScreen* find_other_screen(std::string_view name);
// A unit's name: its label in lower case, blanks as "-".
std::string metric_name(int slot);
// The names of every unit, comma-separated.
std::string metric_names();

}  // namespace fincalc::host
