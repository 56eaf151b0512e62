// Every input the app fuzzer starts from or once failed on, replayed through
// its harness: each must play (an input whose script does not parse checks
// nothing), and no invariant may fail in the normal and sanitizer builds.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "app_harness.h"

namespace fincalc {
namespace {

std::vector<std::filesystem::path> inputs_in(const char* folder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(FINCALC_FUZZ_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().filename() != "README") files.push_back(entry.path());
    }
    return files;
}

void replay(const char* folder) {
    const std::vector<std::filesystem::path> files = inputs_in(folder);
    ASSERT_FALSE(files.empty() && std::string(folder) == "seeds");
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        const fuzz::Outcome outcome = fuzz::play(data);
        // An input whose script does not parse plays nothing and checks nothing.
        EXPECT_TRUE(outcome.played) << path.filename() << ": the key script does not parse";
        EXPECT_TRUE(outcome.failure.empty()) << path.filename() << ": " << outcome.failure;
    }
}

TEST(FuzzReplay, SeedsHoldEveryInvariant) { replay("seeds"); }

TEST(FuzzReplay, RegressionsHoldEveryInvariant) { replay("regressions"); }

// The harness itself: a script that does not parse plays nothing, and one
// that leaves a worksheet open is ended by the ESC presses that follow it.
TEST(FuzzReplay, HarnessPlaysScriptsToTheEnd) {
    const std::vector<std::uint8_t> bad{3, 0, 0, '{', 'N', 'O', '}'};
    EXPECT_FALSE(fuzz::play(bad).played);
    const std::vector<std::uint8_t> loan{3, 1, 0, 'J', '1', '0', '0', '{', 'E', 'N', 'T', 'E', 'R', '}'};
    const fuzz::Outcome outcome = fuzz::play(loan);
    EXPECT_TRUE(outcome.played);
    EXPECT_EQ(outcome.failure, "");
    EXPECT_GE(outcome.keys, 5u);
}

}  // namespace
}  // namespace fincalc
