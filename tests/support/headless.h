#pragma once
// Screen tests: run fincalc headless in-process on a key script and compare
// the dumps with golden files in tests/golden/.
#include <string>
#include <vector>

namespace fincalc::test {

struct HeadlessRun {
    int status = 0;
    std::string out;  // DOS output and screen dumps
    std::string err;
};

// args are the command-line words after "--headless" (for example
// {"--attrs", "--lpt1", path}); keys is the key script. Port files get the
// printer's bytes (--port-raw is added) unless args hold --port-text or
// --port-raw.
HeadlessRun run_headless(const std::string& keys, const std::vector<std::string>& args = {});

// Compares text with tests/golden/<name>. With FINCALC_UPDATE_GOLDEN=1 in the
// environment the golden file is written instead. Returns an empty string
// on a match, otherwise a description of the first difference.
std::string compare_golden(const std::string& name, const std::string& text);

// Reads a whole file (empty when it does not exist).
std::string read_file(const std::string& path);

// A fresh path in the test process's scratch directory (support/scratch.h):
// nothing is there.
std::string temp_path(const std::string& name);

}  // namespace fincalc::test

// EXPECT that text matches the golden file name.
#define EXPECT_GOLDEN(name, text)                                              \
    do {                                                                       \
        const std::string golden_diff_ = ::fincalc::test::compare_golden(name, text); \
        EXPECT_TRUE(golden_diff_.empty()) << golden_diff_;                     \
    } while (0)
