#pragma once
// Reading the text screen the virtual PC shows: the active page of the
// adapter memory the BIOS mode selects, and the cursor of page 0.
#include <cstdint>
#include <string>

#include "platform/virtual_pc.h"

namespace fincalc::host {

struct ShownCell {
    std::uint8_t character, attribute;
};

ShownCell shown_cell(const VirtualPC& pc, int row, int column);
// Cursor row (25 or more when hidden) and column of page 0.
int cursor_row(const VirtualPC& pc);
int cursor_column(const VirtualPC& pc);

// How a cell looks on a terminal without colours, as a monochrome screen
// shows it: reverse video, bright, underlined, blinking, or not shown at all
// (black on black). An attribute meant for a colour adapter (mono_adapter
// false) with any background colour is shown as reverse video, as the
// monochrome adapter's own attributes are.
struct MonochromeLook {
    bool shown = true, reverse = false, bright = false, underline = false, blink = false;
    bool operator==(const MonochromeLook&) const = default;
};
MonochromeLook monochrome_look(std::uint8_t attribute, bool mono_adapter);

// The dump of the headless host: "@screen R C", 25 rows of UTF-8 text with
// trailing blanks removed, and with attrs "@attrs" and 25 rows of hex.
std::string screen_dump(const VirtualPC& pc, bool attrs);

}  // namespace fincalc::host
