/*
 * Turns a typed character, or a key's name in a script, into the 16-bit word a PC program would
 * read for that key. The character lookups and the Ctrl+letter names share one scan code table,
 * indexed by the character less 20h, and pack scan code and character together. The functions keep
 * no state, and input that stands for no key gives an empty result.
 */
#include "host/keys.h"

#include <cctype>
#include <string>

namespace fincalc::host {

namespace {

// Scan codes of the US keyboard for the printable ASCII characters 20h-7Eh.
constexpr std::uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9 :;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z [\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z {|}~
};

constexpr std::uint16_t key_word(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

struct Named {
    const char* name;
    std::uint16_t key;
};
// Names must be in upper case here, because key_for_name raises its input before comparing.
constexpr Named kNamed[] = {
    {"ESC", word::esc},   {"ENTER", word::enter}, {"BS", word::backspace}, {"DELCHAR", 0x0E7F},
    {"TAB", word::tab},   {"DEL", word::del},     {"UP", word::up},        {"DOWN", word::down},
    {"LEFT", word::left}, {"RIGHT", word::right}, {"HOME", word::home},    {"END", word::end},
    {"PGUP", word::pgup}, {"PGDN", word::pgdn},
};

}  // namespace

// Codes 08h, 09h and 0Dh are caught before the Ctrl+letter rule, so 0Dh gives Enter (1C0Dh), while
// the name C-M gives 320Dh.
std::optional<std::uint16_t> key_for_character(unsigned char c) {
    if (c >= 0x20 && c <= 0x7E) return key_word(kScan[c - 0x20], c);
    switch (c) {
    case 0x0D: return word::enter;
    case 0x09: return word::tab;
    case 0x08: return word::backspace;
    case 0x7F: return 0x0E7F;
    case 0x1B: return word::esc;
    default: break;
    }
    // Ctrl+A arrives as 1 and takes the scan code of 'a', giving 1E01h.
    if (c >= 1 && c <= 26) return key_word(kScan['a' + c - 1 - 0x20], c);  // Ctrl+letter
    return std::nullopt;
}

std::optional<std::uint16_t> alt_key_for_character(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return key_word(kScan[c - 0x20], 0);
    // The Alt scan codes run on from 78h for '1' to 80h for '9'; '0' follows at 81h, unlike its
    // place in ASCII.
    if (c >= '1' && c <= '9') return key_word(static_cast<std::uint8_t>(0x78 + (c - '1')), 0);
    switch (c) {
    case '0': return key_word(0x81, 0);
    case '-': return key_word(0x82, 0);
    case '=': return key_word(0x83, 0);
    case ' ': return key_word(0x39, ' ');
    default: return std::nullopt;
    }
}

std::optional<std::uint16_t> key_for_name(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const Named& n : kNamed)
        if (upper == n.name) return n.key;
    // Gives -1 for anything but one or two digits, which the range checks below then reject; a
    // leading zero passes, so F01 is F1.
    auto number = [](std::string_view digits) -> int {
        if (digits.empty() || digits.size() > 2) return -1;
        int v = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') return -1;
            v = v * 10 + (d - '0');
        }
        return v;
    };
    if (upper.size() >= 2 && upper[0] == 'F') {
        const int f = number(std::string_view(upper).substr(1));
        if (f >= 1 && f <= 10) return word::f(f);
    }
    if (upper.size() >= 4 && upper.compare(0, 3, "S-F") == 0) {
        const int f = number(std::string_view(upper).substr(3));
        if (f >= 1 && f <= 10) return word::shift_f(f);
    }
    if (upper.size() == 3 && upper.compare(0, 2, "C-") == 0 && upper[2] >= 'A' && upper[2] <= 'Z')
        return key_word(kScan[upper[2] - 0x20], static_cast<std::uint8_t>(upper[2] - 'A' + 1));
    // Exactly four hex digits are required, so the value always fits 16 bits: KEY:1C0D gives
    // 1C0Dh.
    if (upper.size() == 8 && upper.compare(0, 4, "KEY:") == 0) {
        unsigned v = 0;
        for (char d : upper.substr(4)) {
            if (!std::isxdigit(static_cast<unsigned char>(d))) return std::nullopt;
            v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d - 'A' + 10);
        }
        return static_cast<std::uint16_t>(v);
    }
    return std::nullopt;
}

}  // namespace fincalc::host
