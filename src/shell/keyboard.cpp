/*
 * Moves key words from the BIOS into a ring and hands them out oldest first, polling whenever a
 * caller asks for a key.
 */
#include "shell/keyboard.h"

namespace fincalc {

namespace {
constexpr int kRingSize = 16;
int next_entry(int i) { return i + 1 == kRingSize ? 0 : i + 1; }
}  // namespace

// When the ring is full, further keys stay in the BIOS's own buffer.
void KeyRing::poll_keys() {
    while (count_ < kRingSize && pc_.keyboard_waiting()) {
        const std::uint16_t word = pc_.keyboard_read();
        // Interrupts stay off so that entry, index and count change as one step.
        pc_.disable_interrupts();
        ring_[static_cast<std::size_t>(write_)] = word;
        write_ = next_entry(write_);
        ++count_;
        pc_.enable_interrupts();
    }
}

bool KeyRing::key_waiting() {
    poll_keys();
    return count_ != 0;
}

// Blocks, polling, until a key arrives when the ring is empty.
std::uint16_t KeyRing::read_key() {
    while (count_ == 0) poll_keys();
    pc_.disable_interrupts();
    const std::uint16_t word = ring_[static_cast<std::size_t>(read_)];
    read_ = next_entry(read_);
    --count_;
    pc_.enable_interrupts();
    return word;
}

}  // namespace fincalc
