#pragma once
// fincalc solve and fincalc table: a worksheet driven by its keys on the
// virtual PC, headless, with the values of the command line; the lines (or
// the printed table) are read back from the worksheet and printed as plain
// text, JSON or CSV.
#include <ostream>
#include <string>
#include <vector>

namespace fincalc::host {

// Whether the command line starts with a subcommand (solve, table).
bool is_worksheet_command(const std::vector<std::string>& args);

// Runs the subcommand args[0] with the rest of args; returns the exit
// status: 0, or 2 (with a message on err) for a bad command line.
int run_worksheet_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fincalc::host
