// Answers questions from terminfo: terminal_refusal loads a description for the check and frees it
// again, while capability_string reads the current one, so a terminal must be set up before it is
// called.
#define NCURSES_NOMACROS 1
#include "host/terminal_description.h"

#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "host/shown_text.h"

namespace fincalc::host {

bool capability_present(const char* s) {
    // Both pointer tests must precede the dereference; an empty string counts as absent.
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

std::string terminal_refusal() {
    const char* term = std::getenv("TERM");
    const bool named = term != nullptr && *term != '\0';
    const std::string which = named ? "TERM=" + shown(term) : std::string("TERM not set");
    const std::string advice = "; use a terminal such as xterm, or --headless";
    const std::string cannot = "fincalc: this terminal (" + which + ") cannot show a full screen" + advice;
    if (!named || std::strcmp(term, "dumb") == 0) return cannot;
    int status = 0;
    // With a status pointer given, setupterm returns an error instead of printing a message and
    // exiting.
    if (::setupterm(term, STDOUT_FILENO, &status) != OK)
        return "fincalc: no description of this terminal (" + which + ") is installed" + advice;
    // Reduced to a bool because the string belongs to the description freed next.
    const bool addressable = capability_present(::tigetstr("cup"));
    ::del_curterm(cur_term);
    return addressable ? std::string() : cannot;
}

std::string capability_string(const char* name) {
    const char* s = ::tigetstr(name);
    if (!capability_present(s)) return {};
    std::string out;
    for (; *s != '\0'; ++s) {
        if (s[0] == '$' && s[1] == '<') {  // a delay: $<5>, $<2*/>
            const char* close = std::strchr(s, '>');
            if (close != nullptr) {
                // The loop's ++s then steps past '>': "A$<5>B" gives "AB"; an unclosed "$<" is
                // copied as it stands.
                s = close;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

}  // namespace fincalc::host
