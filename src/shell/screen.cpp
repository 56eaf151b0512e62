#include "shell/screen.h"

namespace fincalc {

namespace {
constexpr std::uint8_t kSnowFreeRomId = 0x51;
constexpr std::uint16_t kStatusPort = 0x3DA;
constexpr std::uint16_t kMonoIndexPort = 0x3B4;
constexpr std::uint16_t kMonoModeControl = 0x3B8;
constexpr std::uint16_t kHerculesConfig = 0x3BF;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr int kRows = 25, kColumns = 80;
constexpr std::size_t kTextBytes = kRows * kColumns * 2;

// Register values R0-R15 of the 6845 for each adapter and mode group.
constexpr std::uint8_t kCrtcTable[5][16] = {
    {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0},  // colour 40 x 25 text
    {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0},  // colour 80 x 25 text
    {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0, 0, 0, 0},  // colour graphics
    {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C, 0, 0, 0, 0},  // monochrome text
    {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00, 0, 0, 0, 0},  // Hercules graphics
};

bool is_text_mode(std::uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// The parameter table row for a mode on the adapter whose index port is given.
// Modes above 7 have no row of their own; they get the colour graphics row.
int crtc_row(std::uint16_t index_port, std::uint8_t mode) {
    if (index_port == kMonoIndexPort) return mode == 5 ? 4 : 3;
    const int row = (mode == 6 ? 5 : mode) / 2;
    return row > 2 ? 2 : row;
}

// The I/O ports of the adapter that the BIOS data area names.
struct AdapterPorts {
    std::uint16_t index, mode_control, colour_select;
};

AdapterPorts adapter_ports(const VirtualPC& pc) {
    const std::uint16_t index = pc.peek_word(bda::segment, bda::crtc_port);
    return {index, static_cast<std::uint16_t>(index + 4), static_cast<std::uint16_t>(index + 5)};
}

void program_crtc(VirtualPC& pc, std::uint16_t index_port, int row) {
    for (std::uint8_t n = 0; n < 16; ++n) {
        pc.out(index_port, n);
        pc.out(static_cast<std::uint16_t>(index_port + 1), kCrtcTable[row][n]);
    }
}
}  // namespace

Screen::Screen(VirtualPC& pc, std::uint8_t monochrome_option) : pc_(pc), monochrome_option_(monochrome_option) {}

void Screen::decide_display_kind() {
    if (pc_.peek(memory::rom_segment, memory::rom_id_offset) == kSnowFreeRomId) {
        kind_ = DisplayKind::snow_free;
    } else if (pc_.peek(bda::segment, bda::video_mode) == 7) {
        kind_ = DisplayKind::monochrome;
    } else {
        kind_ = DisplayKind::colour;
    }
}

// One cell access at byte `part` (0 character, 1 attribute) of the cell at p.
// The segment and the page are read from the BIOS data area each time, so a
// mode change takes effect at once. On a colour adapter that snows, the
// access waits for the start of a horizontal retrace with interrupts off.
template <typename Access>
void Screen::access_cell(Position p, Access access) {
    const std::uint8_t mode = pc_.peek(bda::segment, bda::video_mode);
    const std::uint16_t segment = mode == 7 ? memory::mono_segment : memory::colour_segment;
    const unsigned page = pc_.peek(bda::segment, bda::active_page);
    const auto offset = static_cast<std::uint16_t>(page * 4096u + (p.row * 80u + p.column) * 2u);
    const bool synchronised = mode != 7 && kind_ != DisplayKind::snow_free;
    if (synchronised) {
        while (pc_.in(kStatusPort) & 1) {
        }
        pc_.disable_interrupts();
        while (!(pc_.in(kStatusPort) & 1)) {
        }
    }
    access(segment, offset);
    if (synchronised) pc_.enable_interrupts();
}

void Screen::write_cell(Position p, std::uint8_t character, std::uint8_t attribute) {
    access_cell(p, [&](std::uint16_t segment, std::uint16_t offset) {
        pc_.poke(segment, offset, character);
        pc_.poke(segment, static_cast<std::uint16_t>(offset + 1), attribute);
    });
}

void Screen::write_character(Position p, std::uint8_t character) {
    access_cell(p, [&](std::uint16_t segment, std::uint16_t offset) { pc_.poke(segment, offset, character); });
}

void Screen::write_attribute(Position p, std::uint8_t attribute) {
    access_cell(p, [&](std::uint16_t segment, std::uint16_t offset) {
        pc_.poke(segment, static_cast<std::uint16_t>(offset + 1), attribute);
    });
}

Screen::Cell Screen::read_cell(Position p) {
    Cell cell{0, 0};
    access_cell(p, [&](std::uint16_t segment, std::uint16_t offset) {
        cell.character = pc_.peek(segment, offset);
        cell.attribute = pc_.peek(segment, static_cast<std::uint16_t>(offset + 1));
    });
    return cell;
}

void Screen::write_text(Position p, const char* text, std::uint8_t attribute) {
    if (print_line_.active) {
        // The row is ignored; the text lands at its column of the printer line.
        for (unsigned column = p.column; column < 80 && *text != '\0' && *text != kCarriageReturn; ++text)
            print_line_.buffer[column++] = *text;
        return;
    }
    write_cells(p, text, attribute, false);
}

void Screen::write_block_text(Position p, const char* text, std::uint8_t attribute) {
    write_cells(p, text, attribute, (attribute & 0x70) == 0);
}

void Screen::write_cells(Position p, const char* text, std::uint8_t attribute, bool bright_capitals) {
    Position at = p;
    for (; *text != '\0'; ++text) {
        const auto ch = static_cast<std::uint8_t>(*text);
        if (ch == kCarriageReturn) {
            ++at.row;
            at.column = p.column;
            continue;
        }
        const bool capital = ch >= 'A' && ch <= 'Z';
        write_cell(at, ch, bright_capitals && capital ? attr::value : attribute);
        ++at.column;
    }
}

void Screen::clear_window(Position top_left, Position bottom_right, std::uint8_t attribute) {
    pc_.video_scroll_up(0, attribute, top_left.row, top_left.column, bottom_right.row, bottom_right.column);
}

void Screen::scroll_window(Position top_left, Position bottom_right, std::uint8_t attribute) {
    pc_.video_scroll_up(1, attribute, top_left.row, top_left.column, bottom_right.row, bottom_right.column);
}

void Screen::set_cursor(Position p) { pc_.video_set_cursor(p.row, p.column); }

std::uint8_t Screen::monochrome_mapping(std::uint8_t attribute) const {
    if (monochrome_option_ == 0 && kind_ == DisplayKind::colour) return attribute;
    if (attribute & 0x70) return 0x70;
    return static_cast<std::uint8_t>(attribute | 0x07);
}

void Screen::highlight_field() {
    const std::uint8_t a = monochrome_mapping(attr::bar);
    for (std::uint8_t i = 0; i < field_width; ++i)
        write_attribute({field_position.row, static_cast<std::uint8_t>(field_position.column + i)}, a);
}

void Screen::unhighlight_field() {
    for (std::uint8_t i = 0; i < field_width; ++i)
        write_attribute({field_position.row, static_cast<std::uint8_t>(field_position.column + i)}, attr::value);
}

void Screen::save_screen() {
    saved_.cursor = pc_.peek_word(bda::segment, bda::cursor_page0);
    saved_.mode_select = pc_.peek(bda::segment, bda::mode_select);
    saved_.palette = pc_.peek(bda::segment, bda::palette);
    saved_.mode = pc_.peek(bda::segment, bda::video_mode);
    saved_.columns = pc_.peek(bda::segment, bda::columns);
    saved_.active_page = pc_.peek(bda::segment, bda::active_page);
    const AdapterPorts ports = adapter_ports(pc_);

    if (is_text_mode(saved_.mode)) {
        saved_.graphics = false;
        std::size_t i = 0;
        for (std::uint8_t r = 0; r < kRows; ++r) {
            for (std::uint8_t c = 0; c < kColumns; ++c) {
                const Cell cell = read_cell({r, c});
                saved_.cells[i++] = cell.character;
                saved_.cells[i++] = cell.attribute;
            }
        }
        clear_window({0, 0}, {24, 79}, attr::cleared);
        return;
    }

    // Graphics or 40-column text: switch to 80 x 25 text with the video off.
    saved_.graphics = true;
    const bool mono = ports.mode_control == kMonoModeControl;
    pc_.disable_interrupts();
    pc_.out(ports.mode_control, 0x00);
    const std::uint8_t text_mode = mono ? 7 : 3;
    pc_.poke(bda::segment, bda::video_mode, text_mode);
    pc_.poke(bda::segment, bda::mode_select, 0x29);
    pc_.poke(bda::segment, bda::palette, 0x30);
    pc_.poke(bda::segment, bda::columns, 80);
    // The text is drawn in the active page, but only the start of adapter
    // memory is saved and shown by the 6845 rows below: draw in page 0.
    pc_.poke(bda::segment, bda::active_page, 0);
    program_crtc(pc_, ports.index, crtc_row(ports.index, text_mode));
    std::uint8_t* memory = pc_.adapter_memory(mono ? memory::mono_segment : memory::colour_segment);
    for (std::size_t i = 0; i < kTextBytes; ++i) saved_.cells[i] = memory[i];
    for (std::size_t i = 0; i < kTextBytes; i += 2) {
        memory[i] = ' ';
        memory[i + 1] = attr::cleared;
    }
    pc_.out(ports.mode_control, 0x29);
    pc_.out(ports.colour_select, 0x30);
    pc_.enable_interrupts();
}

void Screen::restore_screen() {
    const AdapterPorts ports = adapter_ports(pc_);

    if (!saved_.graphics) {
        std::size_t i = 0;
        for (std::uint8_t r = 0; r < kRows; ++r) {
            for (std::uint8_t c = 0; c < kColumns; ++c) {
                write_cell({r, c}, saved_.cells[i], saved_.cells[i + 1]);
                i += 2;
            }
        }
    } else {
        const bool mono = ports.mode_control == kMonoModeControl;
        pc_.disable_interrupts();
        pc_.out(ports.mode_control, 0x00);
        std::uint8_t* memory = pc_.adapter_memory(mono ? memory::mono_segment : memory::colour_segment);
        for (std::size_t i = 0; i < kTextBytes; ++i) memory[i] = saved_.cells[i];
        program_crtc(pc_, ports.index, crtc_row(ports.index, saved_.mode));
        pc_.poke(bda::segment, bda::mode_select, saved_.mode_select);
        pc_.poke(bda::segment, bda::palette, saved_.palette);
        pc_.poke(bda::segment, bda::video_mode, saved_.mode);
        pc_.poke(bda::segment, bda::columns, saved_.columns);
        pc_.poke(bda::segment, bda::active_page, saved_.active_page);
        pc_.out(ports.mode_control, saved_.mode_select);
        pc_.out(ports.colour_select, saved_.palette);
        if (saved_.mode == 5 && ports.colour_select == kMonoModeControl + 1) {
            // Hercules graphics: enable graphics and page 1 in the configuration
            // port, then select graphics page 1, first with the video off, then on.
            pc_.out(kHerculesConfig, 0x03);
            pc_.out(kMonoModeControl, 0x82);
            pc_.out(kMonoModeControl, 0x8A);
        }
        pc_.enable_interrupts();
    }
    set_cursor({static_cast<std::uint8_t>(saved_.cursor >> 8), static_cast<std::uint8_t>(saved_.cursor)});
}

}  // namespace fincalc
