#pragma once
// fincalc solve and fincalc table: a worksheet driven by its keys on the
// virtual PC, headless, with the values of the command line; the lines (or
// the printed table) are read back from the worksheet and printed as plain
// text, JSON or CSV.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace fincalc::host {

// Whether the command line holds a subcommand (solve, table), with only
// the subcommands' options before it.
bool is_worksheet_command(const std::vector<std::string>& args);

// Runs the subcommand of args (options may stand before it) with the rest;
// returns the exit status: 0, 2 (with a message on err) for a bad command
// line or a table that is not there, 3 for an answer that is no result (the
// reasons on err), 1 for a --cases file that cannot be read. in is what
// --cases - reads.
int run_worksheet_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                          std::ostream& err);
// The same with nothing to read.
int run_worksheet_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fincalc::host
