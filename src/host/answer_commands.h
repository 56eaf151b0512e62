#pragma once
// fincalc solve rates, xirr and xnpv: an annual rate in its other forms, and
// the rates of return and the net present value of dated cash flows, with
// the subcommands' conventions (--json, --value, --precise, the statuses).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_result.h"
#include "numeric/number_mode.h"
#include "numeric/real40.h"

namespace fincalc::host {

// Whether a worksheet name of fincalc solve is one of these.
bool is_answer_worksheet(std::string_view name);

// Runs fincalc solve NAME with args (the words after the worksheet's name,
// options included); the exit status.
int run_answer_command(std::string_view name, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err);

// The lines of --help that name these commands.
std::string answer_commands_help();

// Every rate of return of the grid's cash flows (the investment at time 0,
// cell k k periods later) in percent a period, nearest zero first, as a list
// line named "rates" for the IRR's JSON.
ResultLine irr_rates_line(const Real40& investment, const std::vector<Real40>& cells,
                          const std::vector<bool>& present, NumberMode mode);

}  // namespace fincalc::host
