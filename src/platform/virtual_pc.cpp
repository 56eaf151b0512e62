/*
 * Emulates the hardware and BIOS/DOS services of a PC on plain byte arrays, passing keys, ticks,
 * port bytes and text to and from the Host. The BIOS data area is the shared state: the
 * constructor fills it from the configuration, and the video, printer and serial services read it
 * back on each call, so a program that pokes it changes how they behave. Port writes land in
 * shadow registers and a log. Most services reset the count of empty keyboard polls, from which
 * keyboard_waiting judges that the program is idle.
 */
#include "platform/virtual_pc.h"

#include <algorithm>

namespace fincalc {

namespace {

// Port base addresses the BIOS reports for installed ports.
constexpr std::uint16_t kPortBase[4] = {0x378, 0x278, 0x3F8, 0x2F8};
// In PortId order, like kPortBase, since one index serves both tables: parallel ports at 0 and 1,
// serial ports at 2 and 3.
constexpr std::uint16_t kPortWord[4] = {bda::lpt1, bda::lpt2, bda::com1, bda::com2};
}  // namespace

VirtualPC::VirtualPC(Host& host, const MachineConfig& config) : host_(host), config_(config) {
    // Mode 7 implies the monochrome adapter whatever the caller set; the result is stored back so
    // that config_ agrees.
    const bool mono = config.video_mode == 7 || config.monochrome_adapter;
    config_.monochrome_adapter = mono;
    rom_id_ = config.snow_free ? 0x51 : 0x00;
    for (int p = 0; p < 4; ++p) {
        // A port the host lacks keeps the word 0, which the printer and serial services later take
        // as "not installed".
        if (host_.port_installed(static_cast<PortId>(p))) poke_word(bda::segment, kPortWord[p], kPortBase[p]);
    }
    if (config.already_active) poke_word(bda::segment, bda::active_word, 0x8000);
    poke(bda::segment, bda::video_mode, config.video_mode);
    // Modes 0, 1, 4 and 5 have 40 columns, but only on a colour adapter: mode 5 reports 40 there
    // and 80 on a monochrome one.
    const bool forty = config.video_mode <= 1 || config.video_mode == 4 || config.video_mode == 5;
    poke_word(bda::segment, bda::columns, static_cast<std::uint16_t>(forty && !mono ? 40 : 80));
    poke_word(bda::segment, bda::crtc_port, mono ? 0x3B4 : 0x3D4);
    // Mode-select and palette values the BIOS leaves for each mode.
    static constexpr std::uint8_t kModeSelect[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
    // The mask keeps a mode byte above 7 inside the eight-entry table.
    const std::uint8_t mode_select = mono && config.video_mode == 5 ? 0x8A : kModeSelect[config.video_mode & 7];
    poke(bda::segment, bda::mode_select, mode_select);
    poke(bda::segment, bda::palette, config.video_mode == 6 ? 0x3F : 0x30);
    if (mono) {
        mode_control_mono_ = mode_select;
    } else {
        mode_control_colour_ = mode_select;
        // Copied from the data area, so the palette byte must have been poked before this.
        colour_select_colour_ = bios_data_[bda::palette];
    }
    // The screen the user left: blanks in grey on black.
    for (std::size_t i = 0; i < 4000; i += 2) {
        // 4000 bytes are 80 x 25 cells of character and attribute; the rest of both memories stays
        // zero.
        colour_memory_[i] = ' ';
        colour_memory_[i + 1] = 0x07;
        mono_memory_[i] = ' ';
        mono_memory_[i + 1] = 0x07;
    }
}

// Segment 0 from 400h shows the same bytes as segment 40h from 0, so both addresses reach one
// array. Adapter memory needs no bounds check, as a 16-bit offset cannot pass 64 KiB.
std::uint8_t VirtualPC::peek(std::uint16_t segment, std::uint16_t offset) const {
    if (segment == bda::segment && offset < bios_data_.size()) return bios_data_[offset];
    if (segment == 0 && offset >= 0x400 && offset < 0x500) return bios_data_[offset - 0x400];
    if (segment == memory::rom_segment && offset == memory::rom_id_offset) return rom_id_;
    if (segment == memory::mono_segment) return mono_memory_[offset];
    if (segment == memory::colour_segment) return colour_memory_[offset];
    return 0;
}

// Same address map as peek, except that the ROM byte has no branch and so cannot be changed.
void VirtualPC::poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    if (segment == bda::segment && offset < bios_data_.size()) bios_data_[offset] = value;
    else if (segment == 0 && offset >= 0x400 && offset < 0x500) bios_data_[offset - 0x400] = value;
    else if (segment == memory::mono_segment) mono_memory_[offset] = value;
    else if (segment == memory::colour_segment) colour_memory_[offset] = value;
}

std::uint16_t VirtualPC::peek_word(std::uint16_t segment, std::uint16_t offset) const {
    // Low byte first; at offset FFFFh the high byte comes from offset 0 of the same segment.
    return static_cast<std::uint16_t>(peek(segment, offset) |
                                      (peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8));
}

void VirtualPC::poke_word(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
    poke(segment, offset, static_cast<std::uint8_t>(value));
    poke(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t* VirtualPC::adapter_memory(std::uint16_t segment) {
    return segment == memory::mono_segment ? mono_memory_.data() : colour_memory_.data();
}

const std::uint8_t* VirtualPC::adapter_memory(std::uint16_t segment) const {
    return segment == memory::mono_segment ? mono_memory_.data() : colour_memory_.data();
}

std::uint8_t VirtualPC::in(std::uint16_t port) {
    switch (port) {
    case 0x3DA:
        // The retrace bits change on every read, so a wait for either level ends.
        ++status_reads_;
        // Flips bits 0 and 3 together: from the initial 0 the reads give 09h, 00h, 09h and so on.
        status_toggle_ ^= 0x09;
        return status_toggle_;
    case 0x3BA:
        return 0x00;
    case 0x3B5:
        return crtc_mono_[crtc_index_mono_ & 15];
    case 0x3D5:
        return crtc_colour_[crtc_index_colour_ & 15];
    default:
        return 0xFF;
    }
}

void VirtualPC::out(std::uint16_t port, std::uint8_t value) {
    // Logged before decoding, so writes to ports the switch ignores are recorded too.
    log_write(port, value);
    switch (port) {
    case 0x3B4: crtc_index_mono_ = value; break;
    case 0x3B5: crtc_mono_[crtc_index_mono_ & 15] = value; break;
    case 0x3D4: crtc_index_colour_ = value; break;
    case 0x3D5: crtc_colour_[crtc_index_colour_ & 15] = value; break;
    case 0x3B8: mode_control_mono_ = value; break;
    case 0x3D8: mode_control_colour_ = value; break;
    case 0x3B9: colour_select_mono_ = value; break;
    case 0x3D9: colour_select_colour_ = value; break;
    case 0x3BF: hercules_config_ = value; break;
    default: break;
    }
}

std::uint8_t VirtualPC::crtc_register(bool mono, int index) const {
    return (mono ? crtc_mono_ : crtc_colour_)[static_cast<std::size_t>(index & 15)];
}

void VirtualPC::log_write(std::uint16_t port, std::uint8_t value) {
    // Once the log is full, further writes still take effect but are not recorded until
    // clear_port_log.
    if (log_size_ < log_capacity) log_[log_size_++] = PortWrite{port, value};
}

void VirtualPC::video_set_cursor(std::uint8_t row, std::uint8_t column) {
    busy();
    // Updates only the BIOS's record of the position, column in the low byte and row in the high;
    // the 6845 cursor registers are left alone.
    poke(bda::segment, bda::cursor_page0, column);
    poke(bda::segment, bda::cursor_page0 + 1, row);
}

void VirtualPC::video_scroll_up(std::uint8_t lines, std::uint8_t attr, std::uint8_t top, std::uint8_t left,
                                std::uint8_t bottom, std::uint8_t right) {
    busy();
    const std::uint8_t mode = peek(bda::segment, bda::video_mode);
    std::uint8_t* mem = adapter_memory(mode == 7 ? memory::mono_segment : memory::colour_segment);
    const unsigned page = peek(bda::segment, bda::active_page);
    // At least 1, so that columns - 1 below cannot wrap when the data area holds 0.
    const unsigned columns = std::max<unsigned>(1, peek(bda::segment, bda::columns));
    const unsigned rows = 25;
    if (right >= columns) right = static_cast<std::uint8_t>(columns - 1);
    if (bottom >= rows) bottom = static_cast<std::uint8_t>(rows - 1);
    // Tested after clamping and before the height is taken, because the unsigned subtraction
    // relies on top <= bottom.
    if (top > bottom || left > right) return;
    const unsigned height = bottom - top + 1u;
    // With lines equal to the height no row has a source inside the window, so every row is
    // blanked.
    if (lines == 0 || lines >= height) lines = static_cast<std::uint8_t>(height);
    const std::size_t base = page * 4096u;
    // Wraps within 64 KiB, so page 16 lands on page 0. The offset is even, which keeps the
    // attribute byte after it in range as well.
    auto cell = [&](unsigned r, unsigned c) { return (base + (r * columns + c) * 2u) & 0xFFFFu; };
    // Top to bottom, so each source row is read before it is overwritten. With rows 5 to 10 and 2
    // lines, row 5 takes row 7, row 8 takes row 10, and rows 9 and 10 become blank.
    for (unsigned r = top; r <= bottom; ++r) {
        const unsigned from = r + lines;
        for (unsigned c = left; c <= right; ++c) {
            const std::size_t to = cell(r, c);
            if (from <= bottom) {
                const std::size_t src = cell(from, c);
                mem[to] = mem[src];
                mem[to + 1] = mem[src + 1];
            } else {
                mem[to] = ' ';
                mem[to + 1] = attr;
            }
        }
    }
}

std::uint16_t VirtualPC::keyboard_read() {
    busy();
    // Refreshed first, since next_key blocks and the user must see the current screen meanwhile.
    host_.refresh(*this);
    return host_.next_key();
}

bool VirtualPC::keyboard_waiting() {
    host_.refresh(*this);
    if (host_.key_waiting()) {
        idle_polls_ = 0;
        return true;
    }
    // The first 63 empty polls in a row return at once; the 64th lets the host wait, then asks
    // again because a key may have come meanwhile. Calling busy() here would keep the count from
    // ever getting there.
    if (++idle_polls_ >= idle_threshold) {
        idle_polls_ = 0;
        host_.idle();
        return host_.key_waiting();
    }
    return false;
}

namespace {
// Only the low bit of the service's port number counts; serial ports follow the two parallel ones,
// so serial port 1 gives 3, com2.
std::uint8_t port_index(std::uint8_t service_port, bool serial) {
    return static_cast<std::uint8_t>((serial ? 2 : 0) + (service_port & 1));
}
}  // namespace

std::uint8_t VirtualPC::printer_print(std::uint8_t port, std::uint8_t ch) {
    busy();
    const auto id = static_cast<PortId>(port_index(port, false));
    // The port must exist both in the data area and at the host, so a program that zeroes the
    // port's word switches it off.
    if (peek_word(bda::segment, kPortWord[port & 1]) == 0 || !host_.port_installed(id)) return 0x01;
    return host_.port_write(id, ch) ? 0x90 : 0x01;
}

std::uint8_t VirtualPC::printer_status(std::uint8_t port) {
    busy();
    const auto id = static_cast<PortId>(port_index(port, false));
    if (peek_word(bda::segment, kPortWord[port & 1]) == 0 || !host_.port_installed(id)) return 0x00;
    // 90h is not busy and selected; 10h is selected but busy.
    return host_.port_ready(id) ? 0x90 : 0x10;
}

std::uint8_t VirtualPC::serial_send(std::uint8_t port, std::uint8_t ch) {
    busy();
    const auto id = static_cast<PortId>(port_index(port, true));
    if (peek_word(bda::segment, kPortWord[2 + (port & 1)]) == 0 || !host_.port_installed(id)) return 0x80;
    // 60h reports both transmit registers empty, 80h a time-out.
    return host_.port_write(id, ch) ? 0x60 : 0x80;
}

std::uint8_t VirtualPC::serial_status(std::uint8_t port) {
    busy();
    const auto id = static_cast<PortId>(port_index(port, true));
    if (peek_word(bda::segment, kPortWord[2 + (port & 1)]) == 0 || !host_.port_installed(id)) return 0x00;
    return host_.port_ready(id) ? 0x60 : 0x00;
}

void VirtualPC::dos_print_string(const char* text) {
    // The text must be non-null and hold a '$' or a NUL, as nothing else ends the scan.
    const char* end = text;
    while (*end != '$' && *end != '\0') ++end;
    host_.print_text(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void VirtualPC::dos_terminate() {
    // Set before the host is called, so that its last refresh already sees terminated() as true.
    terminated_ = true;
    host_.refresh(*this);
    host_.terminate();
}

std::uint32_t VirtualPC::timer_ticks() {
    // Reading the clock counts as work, so a loop that polls keyboard and clock in turn never
    // reaches the idle threshold.
    busy();
    host_.refresh(*this);
    const std::uint32_t t = host_.tick_count();
    // The data area's tick count changes only here, low word first; a direct peek gives the value
    // of the last call.
    poke_word(bda::segment, bda::timer_ticks, static_cast<std::uint16_t>(t));
    poke_word(bda::segment, bda::timer_ticks + 2, static_cast<std::uint16_t>(t >> 16));
    return t;
}

}  // namespace fincalc
