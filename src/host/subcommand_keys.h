#pragma once
// The keys that type a request into its worksheet, from the main menu: each
// value in its line or cell, ENTER, and the answers to the recompute
// prompts; the headless host types them (run_driven).
#include <vector>

#include "host/headless_host.h"
#include "host/subcommand_args.h"

namespace fincalc::host {

// The keys of a worksheet of lines: the entries (in the order the bar
// visits them, as planned) and the answers to the recompute prompts that
// solve the targets.
std::vector<DriveStep> sheet_steps(const Request& r, const std::vector<const WorksheetLine*>& targets);
// Then the left arrow of the table, and the depreciation table's methods.
void add_table_steps(const Request& r, std::vector<DriveStep>& steps);
std::vector<DriveStep> grid_steps(const GridRequest& r);
std::vector<DriveStep> metric_steps(const MetricRequest& r);

}  // namespace fincalc::host
