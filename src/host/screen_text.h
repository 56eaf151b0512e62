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

// The dump of the headless host: "@screen R C", 25 rows of UTF-8 text with
// trailing blanks removed, and with attrs "@attrs" and 25 rows of hex.
std::string screen_dump(const VirtualPC& pc, bool attrs);

}  // namespace fincalc::host
