#pragma once
// The scratch directory of one test process: every file a test makes goes
// here (temp_path), and so do the sockets of its tmux servers and the state,
// runtime and temporary directories of the shells in them. Made at first use
// (mkdtemp under the temporary directory) and removed with all it holds when
// the process exits, unless FINCALC_KEEP_TEST_FILES is set to a non-empty
// value, which keeps it for a look after a failure (its path is printed).
#include <string>

namespace fincalc::test {

const std::string& scratch_dir();

}  // namespace fincalc::test
