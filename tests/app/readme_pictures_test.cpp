// The README's pictures of the screens are headless dumps: regenerated here
// and compared with the README's copy (FINCALC_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/headless.h"

namespace fincalc::test {
namespace {

// Built from the golden directory, two levels below the README's, so the test does not depend on
// the directory it is run from.
const std::string kReadme = std::string(FINCALC_GOLDEN_DIR) + "/../../README.md";

struct Picture {
    const char* name;
    const char* keys;
};
// Each name must match a picture marker in the README.
constexpr Picture kPictures[] = {
    {"menu", ""},
    {"loan", "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}"},
};

// The picture of a run's last screen: its 25 rows in a fenced block.
std::string picture(const HeadlessRun& run) {
    // The last dump is the one wanted; its header line, up to the newline, is left out of the
    // picture.
    const auto at = run.out.rfind("@screen");
    if (at == std::string::npos) return "no screen\n";
    return "```text\n" + run.out.substr(run.out.find('\n', at) + 1) + "```\n";
}

TEST(ReadmePictures, AreTheScreensTheProgramShows) {
    std::string readme = read_file(kReadme);
    ASSERT_FALSE(readme.empty()) << kReadme;
    // Only the exact value 1 turns on rewriting; the null check must come first, as a std::string
    // cannot be built from a null pointer.
    const bool update = std::getenv("FINCALC_UPDATE_GOLDEN") != nullptr && std::string(std::getenv("FINCALC_UPDATE_GOLDEN")) == "1";
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const std::string begin = std::string("<!-- picture: ") + p.name + " -->\n";
        const std::string end = "<!-- end of picture -->\n";
        const auto from = readme.find(begin);
        ASSERT_NE(from, std::string::npos) << "the README lacks " << begin;
        const auto start = from + begin.size();
        // Searching from start skips the end markers of earlier pictures.
        const auto stop = readme.find(end, start);
        ASSERT_NE(stop, std::string::npos) << "the README's picture " << p.name << " has no end";
        const HeadlessRun run = run_headless(p.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string shown = picture(run);
        if (update) {
            readme.replace(start, stop - start, shown);
            continue;
        }
        EXPECT_EQ(readme.substr(start, stop - start), shown)
            << "the README's picture is stale; FINCALC_UPDATE_GOLDEN=1 renews it";
    }
    // Written once, after the loop: a failed ASSERT returns before this line and leaves the README
    // as it was.
    if (update) std::ofstream(kReadme, std::ios::binary) << readme;
}

}  // namespace
}  // namespace fincalc::test
