#pragma once
// fincalc solve rates, xirr and xnpv: an annual rate in its other forms, and
// the rates of return and the net present value of dated cash flows, with
// the subcommands' conventions (--json, --value, --precise, the statuses).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_result.h"
#include "host/subcommand_options.h"
#include "numeric/number_mode.h"
#include "numeric/real40.h"

namespace fincalc::host {

// fincalc solve rates, xirr and xnpv: the answer (what --json and --value
// print, its diagnostics) and its text; a Refusal for a bad command line.
// args.words[0] is the command's name.
CommandResult solve_rates(const SubcommandArgs& args, std::string& text);
CommandResult solve_xirr(const SubcommandArgs& args, std::string& text);
CommandResult solve_xnpv(const SubcommandArgs& args, std::string& text);

// The help of one of them (name: rates, xirr or xnpv).
void answer_help(std::ostream& out, const std::string& name);

// The lines of --help that name these commands.
std::string answer_commands_help();

// Every rate of return of the grid's cash flows (the investment at time 0,
// cell k k periods later) in percent a period, nearest zero first, as a list
// line named "rates" for the IRR's JSON.
ResultLine irr_rates_line(const Real40& investment, const std::vector<Real40>& cells,
                          const std::vector<bool>& present, NumberMode mode);

}  // namespace fincalc::host
