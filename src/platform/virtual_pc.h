#pragma once
// The virtual PC: the memory, I/O ports and BIOS/DOS services the
// application is written against. It reaches the world only through a Host.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host.h"

namespace fincalc {

// Where the machine starts.
struct MachineConfig {
    std::uint8_t video_mode = 3;     // BIOS mode byte at start (0-7)
    bool monochrome_adapter = false; // CRT controller at 3B4h (forced for mode 7)
    bool snow_free = false;          // ROM byte F000:FFEF = 51h
    std::uint8_t dos_major = 5;
    std::uint8_t dos_minor = 0;
    bool already_active = false;     // bit 15 of 0040:0006 set at start
};

// Segments of the adapter memory and the system ROM's identification byte.
namespace memory {
inline constexpr std::uint16_t mono_segment = 0xB000, colour_segment = 0xB800;
inline constexpr std::uint16_t rom_segment = 0xF000, rom_id_offset = 0xFFEF;
}  // namespace memory

// Well-known addresses of the BIOS data area.
namespace bda {
inline constexpr std::uint16_t segment = 0x0040;
inline constexpr std::uint16_t com1 = 0x0000, com2 = 0x0002, lpt1 = 0x0008, lpt2 = 0x000A;
inline constexpr std::uint16_t active_word = 0x0006;
inline constexpr std::uint16_t video_mode = 0x0049, columns = 0x004A, cursor_page0 = 0x0050;
inline constexpr std::uint16_t active_page = 0x0062, crtc_port = 0x0063;
inline constexpr std::uint16_t mode_select = 0x0065, palette = 0x0066, timer_ticks = 0x006C;
}  // namespace bda

struct PortWrite {
    std::uint16_t port;
    std::uint8_t value;
};

class VirtualPC {
public:
    VirtualPC(Host& host, const MachineConfig& config);

    Host& host() { return host_; }

    // Memory: the BIOS data area (0040:0000-00FF), the ROM byte F000:FFEF and
    // the adapter memory at B000h and B800h (64 KiB each). Other addresses
    // read 0 and ignore writes.
    std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) const;
    void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
    std::uint16_t peek_word(std::uint16_t segment, std::uint16_t offset) const;
    void poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
    // The 64 KiB of adapter memory at segment B000h or B800h.
    std::uint8_t* adapter_memory(std::uint16_t segment);
    const std::uint8_t* adapter_memory(std::uint16_t segment) const;

    // I/O ports. Reads of 3DAh alternate the retrace bit 0 (and bit 3).
    std::uint8_t in(std::uint16_t port);
    void out(std::uint16_t port, std::uint8_t value);
    void disable_interrupts() { interrupts_enabled_ = false; }
    void enable_interrupts() { interrupts_enabled_ = true; }
    bool interrupts_enabled() const { return interrupts_enabled_; }

    // The 6845 registers last written through 3B4h/3B5h (mono) or 3D4h/3D5h.
    std::uint8_t crtc_register(bool mono, int index) const;

    // Every port write, in order (for tests); and reads of 3DAh counted.
    static constexpr std::size_t log_capacity = 8192;
    std::size_t port_log_size() const { return log_size_; }
    const PortWrite& port_log(std::size_t i) const { return log_[i]; }
    void clear_port_log() { log_size_ = 0; status_reads_ = 0; }
    std::size_t status_port_reads() const { return status_reads_; }

    // Video service (INT 10h).
    void video_set_cursor(std::uint8_t row, std::uint8_t column);  // page 0
    // Scroll the window up by lines (0 clears it), filling with blanks of attr.
    void video_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left,
                         std::uint8_t bottom, std::uint8_t right);

    // Keyboard service (INT 16h).
    std::uint16_t keyboard_read();
    bool keyboard_waiting();

    // Printer service (INT 17h), port 0 or 1: returns the status byte
    // (bit 0 time-out, bit 7 not busy).
    std::uint8_t printer_print(std::uint8_t port, std::uint8_t ch);
    std::uint8_t printer_status(std::uint8_t port);
    // Serial service (INT 14h), port 0 or 1: returns the line status
    // (bit 7 time-out, bit 5 transmit holding register empty).
    std::uint8_t serial_send(std::uint8_t port, std::uint8_t ch);
    std::uint8_t serial_status(std::uint8_t port);

    // DOS (INT 21h).
    struct DosVersion {
        std::uint8_t major, minor;
    };
    DosVersion dos_version() const { return {config_.dos_major, config_.dos_minor}; }
    void dos_print_string(const char* text);  // up to the first '$'
    void dos_terminate();
    bool terminated() const { return terminated_; }

    // Whether a port's output before this run ends in the middle of a line
    // (port 0-3: LPT1, LPT2, COM1, COM2).
    bool port_left_mid_line(std::uint8_t port) const {
        return port < 4 && host_.port_left_mid_line(static_cast<PortId>(port));
    }

    // The host's copy of the printed tables, null when it keeps none. A
    // program that copies a table is at work, not waiting for a key.
    TableCopy* table_copy() {
        busy();
        return host_.table_copy();
    }

    // Timer: the BIOS tick count (18.2 per second), read through the host.
    std::uint32_t timer_ticks();

private:
    void log_write(std::uint16_t port, std::uint8_t value);
    void busy() { idle_polls_ = 0; }

    // Consecutive keyboard polls with no other service call between them.
    static constexpr int idle_threshold = 64;
    int idle_polls_ = 0;

    Host& host_;
    MachineConfig config_;
    std::array<std::uint8_t, 256> bios_data_{};
    std::uint8_t rom_id_ = 0;
    std::array<std::uint8_t, 0x10000> mono_memory_{};
    std::array<std::uint8_t, 0x10000> colour_memory_{};
    std::array<std::uint8_t, 16> crtc_mono_{};
    std::array<std::uint8_t, 16> crtc_colour_{};
    std::uint8_t crtc_index_mono_ = 0, crtc_index_colour_ = 0;
    std::uint8_t mode_control_mono_ = 0, mode_control_colour_ = 0;
    std::uint8_t colour_select_mono_ = 0, colour_select_colour_ = 0;
    std::uint8_t hercules_config_ = 0;
    std::uint8_t status_toggle_ = 0;
    bool interrupts_enabled_ = true;
    bool terminated_ = false;
    std::array<PortWrite, log_capacity> log_{};
    std::size_t log_size_ = 0;
    std::size_t status_reads_ = 0;
};

}  // namespace fincalc
