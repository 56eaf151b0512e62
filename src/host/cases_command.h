#pragma once
// --cases: many plans in one run. Each row of a CSV whose header names lines
// is one plan, solved as a run of its own would solve it; the answers go out
// as CSV (the input columns, the row's status, each line as shown and as a
// number) or as JSON lines. A bad row is said on standard error with its row
// number and the others go on; the status is the worst of the rows.
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "host/command_result.h"

namespace fincalc::host {

// One plan's answer: the status a run of its own would give, and the
// result when it ran (status 0 or 3), or the refusal's message (status 2).
struct CaseAnswer {
    int status = exit_status::ok;
    CommandResult result;
    std::string refusal;
};

// Solves a batch of plans, each the command line's words with its row's
// NAME=VALUE words after them: one answer a plan, in order.
using SolveCases = std::function<std::vector<CaseAnswer>(const std::vector<std::vector<std::string>>& plans)>;

// The rows read and answered together.
inline constexpr std::size_t cases_batch = 256;

struct CasesRun {
    std::vector<std::string> words;  // the worksheet and the values every row shares
    std::vector<std::string> lines;  // the worksheet's line names, in the screen's order
    std::string command;             // "fincalc solve loan", for the messages
    bool json = false;
    bool allow_degenerate = false;
};

// Runs every row of in; returns the worst status.
int run_cases(std::istream& in, const CasesRun& run, const SolveCases& solve, std::ostream& out, std::ostream& err);

}  // namespace fincalc::host
