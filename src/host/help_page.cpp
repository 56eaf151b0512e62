/*
 * Builds a screen's help as one string from its help text, for printing outside the screen.
 */
#include "host/help_page.h"

#include "app/help_texts.h"

namespace fincalc::host {

std::string help_page(std::uint8_t letter) {
    const HelpText& help = help_text(letter);
    std::string page = help.title;
    // Letter 0 adds no parentheses to the title.
    if (help.letter != 0) page += std::string(" (") + static_cast<char>(help.letter) + ")";
    page += "\n\n";
    for (const char* line : help.lines) {
        // A null entry ends the lines early.
        if (line == nullptr) break;
        page += line;
        page += '\n';
    }
    return page;
}

}  // namespace fincalc::host
