#pragma once
// PC key words for the keys of a US keyboard, as the BIOS gives them:
// character code in the low byte, scan code in the high byte.
#include <cstdint>
#include <optional>
#include <string_view>

namespace fincalc::host {

namespace word {
inline constexpr std::uint16_t esc = 0x011B, enter = 0x1C0D, backspace = 0x0E08, tab = 0x0F09, shift_tab = 0x0F00;
inline constexpr std::uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
inline constexpr std::uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100;
inline constexpr std::uint16_t insert = 0x5200, del = 0x5300;
inline constexpr std::uint16_t ctrl_l = 0x260C, ctrl_q = 0x1011, ctrl_z = 0x2C1A;
// F1-F10 and Shift+F1-F10, n from 1 to 10.
constexpr std::uint16_t f(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }
constexpr std::uint16_t shift_f(int n) { return static_cast<std::uint16_t>((0x53 + n) << 8); }
// The numeric keypad with Num Lock on: the character with the keypad key's scan code.
inline constexpr std::uint16_t kp0 = 0x5230, kp1 = 0x4F31, kp2 = 0x5032, kp3 = 0x5133, kp4 = 0x4B34;
inline constexpr std::uint16_t kp5 = 0x4C35, kp6 = 0x4D36, kp7 = 0x4737, kp8 = 0x4838, kp9 = 0x4939;
inline constexpr std::uint16_t kp_point = 0x532E, kp_plus = 0x4E2B, kp_minus = 0x4A2D, kp_times = 0x372A;
inline constexpr std::uint16_t kp_divide = 0x352F, kp_enter = enter;
}  // namespace word

// The key word of a printable ASCII character, or of a control character
// typed as Ctrl+letter, Enter, Tab, Backspace or Esc.
std::optional<std::uint16_t> key_for_character(unsigned char c);

// The word of Alt held with a printable ASCII character's key: character 0
// and the key's scan code for letters, digits, '-' and '=' (digits, '-' and
// '=' have scan codes of their own with Alt), Alt+Space is the space key.
// Other keys give nothing with Alt, as the BIOS's plain read key drops them.
std::optional<std::uint16_t> alt_key_for_character(unsigned char c);

// The key word of a named key of the key script (ESC, ENTER, F1, S-F1,
// C-A, KEY:XXXX, ...), compared case-insensitively; DUMP and LBRACE are
// handled by the script reader.
std::optional<std::uint16_t> key_for_name(std::string_view name);

}  // namespace fincalc::host
