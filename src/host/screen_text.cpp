/*
 * Reads cells straight from the adapter memory and turns them into looks or text. shown_cell finds
 * the two bytes of a cell, and screen_dump calls it for each position, once for characters and
 * again for attributes when asked. monochrome_look works on an attribute alone.
 */
#include "host/screen_text.h"

#include "shell/cp437.h"

namespace fincalc::host {

ShownCell shown_cell(const VirtualPC& pc, int row, int column) {
    const std::uint8_t mode = pc.peek(bda::segment, bda::video_mode);
    const std::uint8_t* mem = pc.adapter_memory(mode == 7 ? memory::mono_segment : memory::colour_segment);
    const unsigned page = pc.peek(bda::segment, bda::active_page);
    // A page takes 4096 bytes and a cell two, character first: page 1, row 2, column 3 gives 4096
    // + 163 * 2 = 4422. The mask wraps the offset at 64 KB.
    const unsigned offset = (page * 4096u + static_cast<unsigned>(row * 80 + column) * 2u) & 0xFFFFu;
    return {mem[offset], mem[(offset + 1) & 0xFFFFu]};
}

int cursor_row(const VirtualPC& pc) { return pc.peek(bda::segment, bda::cursor_page0 + 1); }
int cursor_column(const VirtualPC& pc) { return pc.peek(bda::segment, bda::cursor_page0); }

MonochromeLook monochrome_look(std::uint8_t attribute, bool mono_adapter) {
    MonochromeLook look;
    if (!mono_adapter && (attribute & 0x70) != 0) {
        // The other flags keep their defaults, so 0x9F is shown reversed but neither bright nor
        // blinking.
        look.reverse = true;
        return look;
    }
    // Leaves out bits 3 and 7, so 0x89 still counts as underlined, besides being bright and
    // blinking.
    const int kind = attribute & 0x77;
    look.shown = kind != 0;
    look.reverse = kind == 0x70;
    look.underline = kind == 0x01;
    look.bright = (attribute & 0x08) != 0;
    look.blink = (attribute & 0x80) != 0;
    return look;
}

std::string screen_dump(const VirtualPC& pc, bool attrs) {
    std::string out = "@screen " + std::to_string(cursor_row(pc)) + " " + std::to_string(cursor_column(pc)) + "\n";
    for (int r = 0; r < 25; ++r) {
        std::string line;
        // Length in bytes, not columns, up to the last character other than space or 0.
        std::size_t kept = 0;
        for (int c = 0; c < 80; ++c) {
            const std::uint8_t ch = shown_cell(pc, r, c).character;
            char buf[4];
            const int n = utf8_encode(cp437_to_unicode(ch), buf);
            line.append(buf, static_cast<std::size_t>(n));
            if (ch != ' ' && ch != 0) kept = line.size();
        }
        line.resize(kept);
        out += line;
        out += '\n';
    }
    if (attrs) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "@attrs\n";
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                const std::uint8_t a = shown_cell(pc, r, c).attribute;
                out += kHex[a >> 4];
                out += kHex[a & 15];
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace fincalc::host
