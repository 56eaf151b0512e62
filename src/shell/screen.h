#pragma once
// The text screen: cell and text primitives over the adapter memory of the
// virtual PC, the attribute rules, and the saving and restoring of the
// user's screen.
#include <array>
#include <cstdint>

#include "platform/virtual_pc.h"

namespace fincalc {

struct Position {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
};

// A position from whole numbers, for the screens that work out their rows
// and columns in int.
constexpr Position at(int row, int column) {
    return {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)};
}

enum class DisplayKind : std::uint8_t { monochrome, colour, snow_free };

// Attributes used by the screens.
namespace attr {
inline constexpr std::uint8_t cleared = 0x07;
inline constexpr std::uint8_t label = 0x0B;
inline constexpr std::uint8_t value = 0x0F;
inline constexpr std::uint8_t keypad = 0x1F;   // mapped
inline constexpr std::uint8_t tape = 0x4F;     // mapped
inline constexpr std::uint8_t bar = 0x6F;      // mapped
inline constexpr std::uint8_t warning = 0x7C;  // mapped
}  // namespace attr

// The 80-column line that print-line mode composes into (80 characters and a
// NUL). It also keeps the numbers written into it as cells, by the right end
// of their fields, for a copy of a table row.
struct PrintLine {
    static constexpr int cell_capacity = 12;
    static constexpr int cell_length = 40;
    struct Cell {
        int right_end = 0;
        std::array<char, cell_length> text{};  // NUL-terminated
    };

    std::array<char, 81> buffer{};
    bool active = false;  // the print-line flag
    std::array<Cell, cell_capacity> cells{};
    int cell_count = 0;

    PrintLine() { reset(); }
    void reset() {
        buffer.fill(' ');
        buffer[80] = '\0';
        cell_count = 0;
    }
    // A number's text (or "Overflow") in the field ending at right_end, kept
    // without thousands separators. A field written again replaces its cell.
    void add_cell(int right_end, const char* text) {
        int i = 0;
        while (i < cell_count && cells[static_cast<std::size_t>(i)].right_end != right_end) ++i;
        if (i == cell_capacity) return;
        if (i == cell_count) ++cell_count;
        Cell& cell = cells[static_cast<std::size_t>(i)];
        cell.right_end = right_end;
        std::size_t n = 0;
        for (; *text != '\0' && n + 1 < cell.text.size(); ++text)
            if (*text != ',') cell.text[n++] = *text;
        cell.text[n] = '\0';
    }
};

class Screen {
public:
    // monochrome_option is the build-time monochrome attribute option.
    Screen(VirtualPC& pc, std::uint8_t monochrome_option = 0);

    VirtualPC& pc() { return pc_; }
    DisplayKind display_kind() const { return kind_; }
    // Decides the display kind from the ROM byte, then the mode byte.
    void decide_display_kind();

    void write_cell(Position p, std::uint8_t character, std::uint8_t attribute);
    void write_character(Position p, std::uint8_t character);
    void write_attribute(Position p, std::uint8_t attribute);
    struct Cell {
        std::uint8_t character, attribute;
    };
    Cell read_cell(Position p);

    // NUL-terminated CP437 text; a carriage return starts the next row at the
    // starting column. In print-line mode it fills the print-line buffer.
    void write_text(Position p, const char* text, std::uint8_t attribute);
    // As write_text, but with no background bits every capital A-Z is 0Fh. No print-line mode.
    void write_block_text(Position p, const char* text, std::uint8_t attribute);
    void clear_window(Position top_left, Position bottom_right, std::uint8_t attribute);
    void scroll_window(Position top_left, Position bottom_right, std::uint8_t attribute);
    void set_cursor(Position p);
    void hide_cursor() { set_cursor({25, 0}); }
    std::uint8_t monochrome_mapping(std::uint8_t attribute) const;

    // Shared field geometry of highlight_field / unhighlight_field.
    Position field_position{};
    std::uint8_t field_width = 0;
    void highlight_field();
    void unhighlight_field();

    PrintLine& print_line() { return print_line_; }

    void save_screen();
    void restore_screen();

private:
    template <typename Access>
    void access_cell(Position p, Access access);
    void write_cells(Position p, const char* text, std::uint8_t attribute, bool bright_capitals);

    VirtualPC& pc_;
    std::uint8_t monochrome_option_;
    DisplayKind kind_ = DisplayKind::colour;
    PrintLine print_line_;
    struct Saved {
        std::uint16_t cursor = 0;
        std::uint8_t mode_select = 0, palette = 0, mode = 3, columns = 80, active_page = 0;
        bool graphics = false;
        std::array<std::uint8_t, 4000> cells{};
    } saved_;
};

}  // namespace fincalc
