#pragma once
// The Host interface: what the virtual PC needs from the world it runs in.
// The terminal host and the headless host implement it.
#include <cstdint>
#include <span>
#include <string_view>

namespace fincalc {

class VirtualPC;

// The four ports a PC may have, in BIOS-table order of the printer menu.
enum class PortId : std::uint8_t { lpt1 = 0, lpt2 = 1, com1 = 2, com2 = 3 };

// A copy of every table the program prints, cell by cell, that a host keeps
// (a CSV file). Texts are CP437; numbers come as the table shows them,
// without thousands separators.
class TableCopy {
public:
    virtual ~TableCopy() = default;
    // A new table: its column titles.
    virtual void begin_table(std::span<const std::string_view> titles) = 0;
    // One row of the table, its cells in the columns' order.
    virtual void row(std::span<const std::string_view> cells) = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Keys are PC key words: character code in the low byte, scan code in the high byte.
    virtual std::uint16_t next_key() = 0;  // blocks until a key is there
    virtual bool key_waiting() = 0;        // takes nothing

    // The program has polled the keyboard many times in a row with nothing
    // else to do: a host may wait here for a key (or, headless, for the
    // script's next step) instead of letting it spin.
    virtual void idle() {}

    // Timer ticks (18.2 per second) since an arbitrary start.
    virtual std::uint32_t tick_count() = 0;

    virtual bool port_installed(PortId port) const = 0;
    virtual bool port_ready(PortId port) = 0;
    // false when the byte could not be written (the port's time-out).
    virtual bool port_write(PortId port, std::uint8_t byte) = 0;
    // Whether what the port took before this run ends in the middle of a
    // line (a port file an earlier run was cut off in): the first print job
    // then starts on a line and a page of its own.
    virtual bool port_left_mid_line(PortId) const { return false; }

    // Where the printed tables are copied to; null when the host keeps no copy.
    virtual TableCopy* table_copy() { return nullptr; }

    // Text printed through DOS, before (or instead of) taking the screen.
    virtual void print_text(std::string_view text) = 0;

    // Show the current text screen (called when the program waits for or polls
    // the keyboard or the clock; a host may skip refreshes to limit the rate).
    virtual void refresh(const VirtualPC& pc) = 0;

    // The program has ended through DOS.
    virtual void terminate() = 0;
};

}  // namespace fincalc
