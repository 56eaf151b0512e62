#pragma once
// The key ring: 16 key words moved from the BIOS keyboard service.
#include <array>
#include <cstdint>

#include "platform/virtual_pc.h"

namespace fincalc {

namespace key {
inline constexpr std::uint16_t esc = 0x011B, enter = 0x1C0D, backspace = 0x0E08;
inline constexpr std::uint16_t left = 0x4B00, right = 0x4D00, up = 0x4800, down = 0x5000;
inline constexpr std::uint16_t home = 0x4700, end = 0x4F00, pgup = 0x4900, pgdn = 0x5100, del = 0x5300;
inline constexpr std::uint8_t scan_left = 0x4B, scan_right = 0x4D, scan_up = 0x48, scan_down = 0x50;
inline constexpr std::uint8_t scan_home = 0x47, scan_end = 0x4F, scan_pgup = 0x49, scan_pgdn = 0x51;
inline constexpr std::uint8_t scan_del = 0x53, scan_f1 = 0x3B, scan_shift_f1 = 0x54;
constexpr std::uint8_t character(std::uint16_t word) { return static_cast<std::uint8_t>(word); }
// enter, 0x1C0D, gives scan 0x1C and character 0x0D; left, 0x4B00, has character 0, so its scan
// byte tells it apart.
constexpr std::uint8_t scan(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
}  // namespace key

// The help screens: shown over whatever screen waits for a command key.
class KeyHelp {
public:
    // true when word is the help key of the screen now shown: the help has
    // been shown, a key has left it, and the screen is back as it was.
    virtual bool offer(std::uint16_t word) = 0;

protected:
    ~KeyHelp() = default;
};

class KeyRing {
public:
    explicit KeyRing(VirtualPC& pc) : pc_(pc) {}
    void poll_keys();
    bool key_waiting();
    std::uint16_t read_key();
    int count() const { return count_; }

    void set_help(KeyHelp* help) { help_ = help; }
    // Whether word opened the help (it is then used up).
    bool help_taken(std::uint16_t word) { return help_ != nullptr && help_->offer(word); }
    // read_key for a screen that waits for a command: the help key shows
    // the screen's help and the next key is read.
    std::uint16_t read_command_key() {
        for (;;) {
            const std::uint16_t word = read_key();
            if (!help_taken(word)) return word;
        }
    }

private:
    VirtualPC& pc_;
    KeyHelp* help_ = nullptr;
    // The size must equal kRingSize in keyboard.cpp, where the indexes wrap.
    std::array<std::uint16_t, 16> ring_{};
    // read_ equals write_ both when the ring is empty and when it is full; count_ tells which.
    int read_ = 0, write_ = 0, count_ = 0;
};

constexpr std::uint8_t upper_case(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

}  // namespace fincalc
