#pragma once
// The JSON output of fincalc solve (--json): one object a run, with the
// worksheet, the number mode, the lines solved and every line's value as
// text, without thousands separators; null for a line the screen leaves
// empty.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/worksheet_lines.h"
#include "host/subcommand_args.h"

namespace fincalc::host {

// A line of a grid worksheet's output: its JSON name, its label on the
// text output, and its value as the screen shows it.
struct GridRow {
    std::string name, label;
    ShownLine line;
};

// A worksheet of lines: the targets that the run shows, then every line.
void write_sheet_json(std::ostream& out, const WorksheetDescription& sheet,
                      const std::vector<const WorksheetLine*>& targets, SavedWork& work, bool precise);
// A grid worksheet: rows [first_cell, end_of_cells) are the cells, written
// as one list.
void write_grid_json(std::ostream& out, const GridRequest& r, const std::vector<GridRow>& rows,
                     std::size_t first_cell, std::size_t end_of_cells);
void write_dates_json(std::ostream& out, const DatesRequest& r, const DateCountTexts& counts);
// The metric conversion: every unit of the group.
void write_metric_json(std::ostream& out, const MetricRequest& r, int group, const SavedWork& work);

}  // namespace fincalc::host
