/*
 * Gives TERM one value after another and compares what terminal_refusal() returns with the
 * expected text, an empty string meaning that the terminal is accepted. TERMINFO names a temporary
 * directory while the cases run, so that the entry compiled there can be found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "host/terminal_description.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

TEST(TerminalRefusal, TerminalsThatCannotShowTheScreenAreNamed) {
    // A description without cursor addressing, compiled for the test.
    const std::string dir = test::temp_path("terminfo");
    const std::string source = test::temp_path("nocup.src");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before tic reads it.
    std::ofstream(source) << "nocup|a terminal without cursor addressing,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n";
    const bool have_nocup = std::system(("tic -o " + dir + " " + source + " 2>/dev/null").c_str()) == 0;
    ::setenv("TERMINFO", dir.c_str(), 1);

    const std::string advice = "; use a terminal such as xterm, or --headless";
    struct Case {
        const char* term;  // nullptr: unset
        std::string refusal;
    };
    const Case cases[] = {
        {nullptr, "fincalc: this terminal (TERM not set) cannot show a full screen" + advice},
        {"", "fincalc: this terminal (TERM not set) cannot show a full screen" + advice},
        {"dumb", "fincalc: this terminal (TERM=dumb) cannot show a full screen" + advice},
        {"no-such-terminal", "fincalc: no description of this terminal (TERM=no-such-terminal) is installed" + advice},
        {"nocup", "fincalc: this terminal (TERM=nocup) cannot show a full screen" + advice},
        {"vt100", ""},
        {"xterm-256color", ""},
    };
    for (const Case& c : cases) {
        // If tic failed, only this case is skipped; the null check keeps std::string from being
        // built from nullptr.
        if (std::string(c.term ? c.term : "") == "nocup" && !have_nocup) continue;
        // setenv needs a string, so null has to unset TERM; unset and empty expect the same
        // message.
        if (c.term == nullptr) ::unsetenv("TERM");
        else ::setenv("TERM", c.term, 1);
        EXPECT_EQ(terminal_refusal(), c.refusal) << (c.term ? c.term : "(unset)");
    }
    ::unsetenv("TERMINFO");
}

}  // namespace
}  // namespace fincalc::host
