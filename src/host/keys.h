#pragma once
// PC key words for the keys of a US keyboard, as the BIOS gives them:
// character code in the low byte, scan code in the high byte.
#include <cstdint>
#include <optional>
#include <string_view>

namespace fincalc::host {

// The key word of a printable ASCII character, or of a control character
// typed as Ctrl+letter, Enter, Tab, Backspace or Esc.
std::optional<std::uint16_t> key_for_character(unsigned char c);

// The key word of a named key of the key script (ESC, ENTER, F1, S-F1,
// C-A, KEY:XXXX, ...), compared case-insensitively; DUMP and LBRACE are
// handled by the script reader.
std::optional<std::uint16_t> key_for_name(std::string_view name);

}  // namespace fincalc::host
