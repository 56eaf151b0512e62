#pragma once
// fincalc solve and fincalc table run in the test's own process, as main
// runs them: the arguments after the program's name, standard input given
// as text, and what they write and return kept for the test.
#include <sstream>
#include <string>
#include <vector>

#include "host/worksheet_command.h"

namespace fincalc::test {

struct CommandRun {
    int status = 0;
    std::string out, err;
};

inline CommandRun run_command(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandRun run;
    run.status = host::run_worksheet_command(args, in, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace fincalc::test
