// NO_COLOR in a real terminal: no colour at all, the emphasis still there.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux.h"

namespace fincalc::test {
namespace {

struct Emphasis {
    int colours = 0;  // SGR parameters that set a colour
    int bold = 0, reverse = 0;
};

// Counts the SGR parameters in the escape sequences of a captured pane.
Emphasis emphasis_in(const std::string& pane) {
    Emphasis e;
    for (auto at = pane.find("\033["); at != std::string::npos; at = pane.find("\033[", at + 2)) {
        const auto end = pane.find('m', at);
        if (end == std::string::npos) break;
        const std::string params = pane.substr(at + 2, end - at - 2) + ";";
        std::size_t from = 0;
        for (auto semi = params.find(';'); semi != std::string::npos; semi = params.find(';', from)) {
            const std::string p = params.substr(from, semi - from);
            from = semi + 1;
            const int n = p.empty() ? 0 : std::stoi(p);
            if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) ++e.colours;
            if (n == 1) ++e.bold;
            if (n == 7) ++e.reverse;
        }
    }
    return e;
}

TEST(NoColour, TheScreenHasNoColourButKeepsItsEmphasis) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* environment;
        bool colours;
    };
    for (const Case& c : {Case{"NO_COLOR=1", false}, Case{"NO_COLOR=", true}, Case{"", true}}) {
        SCOPED_TRACE(c.environment);
        TmuxSession t;
        ASSERT_TRUE(t.start_fincalc("", c.environment));
        t.type("J");
        ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
        const Emphasis e = emphasis_in(t.capture_with_attributes());
        if (c.colours) {
            EXPECT_GT(e.colours, 0);
        } else {
            EXPECT_EQ(e.colours, 0);
            // Labels and values bright, the keypad and the bar in reverse video.
            EXPECT_GT(e.bold, 0);
            EXPECT_GT(e.reverse, 0);
        }
        ASSERT_TRUE(t.quit_fincalc());
    }
}

}  // namespace
}  // namespace fincalc::test
