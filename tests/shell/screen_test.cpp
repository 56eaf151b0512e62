// The cell and text primitives, the attribute rules and print-line mode.
#include "shell/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/cp437.h"
#include "support/fake_host.h"

namespace fincalc {
namespace {

using test::FakeHost;

MachineConfig config(std::uint8_t mode, bool snow_free = false) {
    MachineConfig c;
    c.video_mode = mode;
    c.snow_free = snow_free;
    return c;
}

// The cell() helpers read adapter memory through the PC and not through Screen::read_cell(), so a
// shared mistake in Screen's addressing cannot hide itself. They always look at page 0.
struct Machine {
    FakeHost host;
    VirtualPC pc;
    Screen screen;
    explicit Machine(const MachineConfig& c, std::uint8_t option = 0) : pc(host, c), screen(pc, option) {
        screen.decide_display_kind();
    }
    // The cell word (attribute high, character low) in page 0 of a segment.
    std::uint16_t cell(std::uint16_t segment, int row, int column) const {
        return pc.peek_word(segment, static_cast<std::uint16_t>((row * 80 + column) * 2));
    }
    std::uint16_t cell(int row, int column) const { return cell(0xB800, row, column); }
};

// The cast to an unsigned byte matters for CP437 characters from 0x80 up: where char is signed,
// 0xDB would be extended and fill the attribute byte with ones.
std::uint16_t word(std::uint8_t attribute, char character) {
    return static_cast<std::uint16_t>(attribute << 8 | static_cast<std::uint8_t>(character));
}

TEST(DisplayKind, RomByteFirstThenModeByte) {
    struct Case {
        std::uint8_t mode;
        bool snow_free;
        DisplayKind kind;
    } cases[] = {
        {3, false, DisplayKind::colour},   {0, false, DisplayKind::colour},    {6, false, DisplayKind::colour},
        {7, false, DisplayKind::monochrome}, {7, true, DisplayKind::snow_free}, {3, true, DisplayKind::snow_free},
    };
    // The case of mode 7 with the snow-free byte set decides the order: it gives snow_free, so the
    // mode is looked at only when the ROM byte says nothing.
    for (const Case& c : cases) {
        Machine m(config(c.mode, c.snow_free));
        EXPECT_EQ(m.screen.display_kind(), c.kind) << "mode " << int(c.mode) << " snow-free " << c.snow_free;
    }
}

TEST(ScreenCells, CellCharacterAndAttributeBytes) {
    Machine m(config(3));
    m.screen.write_cell({2, 3}, 'Q', 0x1F);
    EXPECT_EQ(m.pc.peek(0xB800, (2 * 80 + 3) * 2), 'Q');
    EXPECT_EQ(m.pc.peek(0xB800, (2 * 80 + 3) * 2 + 1), 0x1F);
    // Character and attribute are separate bytes, so each of these two calls must leave the other
    // half of the cell alone: 0x1F survives here, and R survives the next write.
    m.screen.write_character({2, 3}, 'R');
    EXPECT_EQ(m.cell(2, 3), word(0x1F, 'R'));
    m.screen.write_attribute({2, 3}, 0x4F);
    EXPECT_EQ(m.cell(2, 3), word(0x4F, 'R'));
    m.screen.write_cell({24, 79}, 0xDB, 0x07);
    // (24 x 80 + 79) x 2 is 3998, the last word of the page. The character is the low byte and
    // comes first in memory.
    EXPECT_EQ(m.pc.peek_word(0xB800, 3998), 0x07DB);
    const Screen::Cell c = m.screen.read_cell({2, 3});
    EXPECT_EQ(c.character, 'R');
    EXPECT_EQ(c.attribute, 0x4F);
    EXPECT_EQ(m.cell(2, 2), 0x0720);  // neighbours untouched
    EXPECT_EQ(m.cell(2, 4), 0x0720);
}

// The segment and page are read from the BIOS data area at every access.
TEST(ScreenCells, SegmentAndPageFollowTheDataArea) {
    Machine m(config(7));
    m.screen.write_cell({0, 1}, 'M', 0x70);
    EXPECT_EQ(m.cell(0xB000, 0, 1), word(0x70, 'M'));
    EXPECT_EQ(m.cell(0xB800, 0, 1), 0x0720);

    // Only the mode byte is poked, without a mode set, so neither memory is cleared and the M
    // written earlier can still be checked.
    m.pc.poke(bda::segment, bda::video_mode, 3);
    m.screen.write_cell({0, 1}, 'C', 0x0B);
    EXPECT_EQ(m.cell(0xB800, 0, 1), word(0x0B, 'C'));
    EXPECT_EQ(m.cell(0xB000, 0, 1), word(0x70, 'M'));

    m.pc.poke(bda::segment, bda::active_page, 2);
    m.screen.write_cell({1, 0}, 'P', 0x0F);
    // Page 2 starts at 2 x 4096 = 8192 and row 1 adds 160 bytes, so the cell is at offset 8352.
    EXPECT_EQ(m.pc.peek_word(0xB800, 2 * 4096 + 160), word(0x0F, 'P'));
    EXPECT_EQ(m.screen.read_cell({1, 0}).character, 'P');
    EXPECT_EQ(m.cell(0xB800, 1, 0), 0x0720);
}

// Each access on a colour adapter that snows waits for a retrace, with
// interrupts enabled again afterwards; mode 7 and the snow-free kind never wait.
TEST(ScreenCells, RetraceWaits) {
    struct Case {
        const char* name;
        MachineConfig config;
        bool synchronised;
    } cases[] = {{"colour", config(3), true}, {"colour 40", config(1), true},
                 {"snow-free", config(3, true), false}, {"monochrome", config(7), false}};
    for (const Case& c : cases) {
        Machine m(c.config);
        m.pc.clear_port_log();
        // One call of each cell primitive. Four accesses with two waits each need at least eight
        // status reads.
        m.screen.write_cell({0, 0}, 'a', 7);
        m.screen.write_character({0, 1}, 'b');
        m.screen.write_attribute({0, 2}, 7);
        (void)m.screen.read_cell({0, 3});
        // At least one read for each of the two waits of each access.
        if (c.synchronised) {
            EXPECT_GE(m.pc.status_port_reads(), 8u) << c.name;
        } else {
            EXPECT_EQ(m.pc.status_port_reads(), 0u) << c.name;
        }
        EXPECT_TRUE(m.pc.interrupts_enabled()) << c.name;
    }
    // Once the mode byte says 7 the waits stop, whatever the kind.
    Machine m(config(3));
    // The kind was decided as colour when the machine was built, and it stays so. The waits stop
    // because the mode byte is looked at again on each access.
    m.pc.poke(bda::segment, bda::video_mode, 7);
    m.pc.clear_port_log();
    m.screen.write_cell({0, 0}, 'a', 7);
    EXPECT_EQ(m.pc.status_port_reads(), 0u);
}

TEST(WriteText, CarriageReturnStartsTheNextRowAtTheStartingColumn) {
    Machine m(config(3));
    m.screen.write_text({5, 10}, "AB\rCD", 0x0F);
    EXPECT_EQ(m.cell(5, 10), word(0x0F, 'A'));
    EXPECT_EQ(m.cell(5, 11), word(0x0F, 'B'));
    EXPECT_EQ(m.cell(5, 12), 0x0720);  // the carriage return writes nothing
    EXPECT_EQ(m.cell(6, 10), word(0x0F, 'C'));
    EXPECT_EQ(m.cell(6, 11), word(0x0F, 'D'));
    // The second row starts at column 10, where the text began, and not at the left edge.
    EXPECT_EQ(m.cell(6, 9), 0x0720);
    EXPECT_EQ(m.cell(6, 12), 0x0720);
}

TEST(WriteText, Cp437TextAndEmptyText) {
    Machine m(config(3));
    // The text is converted at compile time to one byte per character: seven bytes here, three for
    // each row and the carriage return between them.
    static constexpr auto box = CP437_TEXT("┌─┐\r└─┘");
    m.screen.write_text({0, 0}, box, 0x0B);
    EXPECT_EQ(m.cell(0, 0), 0x0BDA);
    EXPECT_EQ(m.cell(0, 1), 0x0BC4);
    EXPECT_EQ(m.cell(0, 2), 0x0BBF);
    EXPECT_EQ(m.cell(1, 0), 0x0BC0);
    EXPECT_EQ(m.cell(1, 2), 0x0BD9);
    // Empty text must leave even its starting cell alone, so the terminator is never drawn.
    m.screen.write_text({3, 3}, "", 0x0F);
    EXPECT_EQ(m.cell(3, 3), 0x0720);
}

TEST(WriteBlockText, CapitalsAreBrightOnlyWithoutBackground) {
    Machine m(config(3));
    m.screen.write_block_text({0, 0}, "Exit from", 0x0B);
    m.screen.write_block_text({1, 0}, "Exit from", 0x1F);
    const char* text = "Exit from";
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(m.cell(0, i), word(i == 0 ? 0x0F : 0x0B, text[i])) << i;
        EXPECT_EQ(m.cell(1, i), word(0x1F, text[i])) << i;
    }
    // Every capital, and only capitals; carriage returns as in write_text.
    m.screen.write_block_text({3, 5}, "AZaz@[\rM1", 0x8B);  // blink is no background
    const std::uint8_t expected[] = {0x0F, 0x0F, 0x8B, 0x8B, 0x8B, 0x8B};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.cell(3, 5 + i) >> 8, expected[i]) << i;
    EXPECT_EQ(m.cell(4, 5), word(0x0F, 'M'));
    EXPECT_EQ(m.cell(4, 6), word(0x8B, '1'));
}

TEST(WriteBlockText, IgnoresPrintLineMode) {
    Machine m(config(3));
    m.screen.print_line().active = true;
    m.screen.write_block_text({0, 0}, "Ab", 0x0B);
    EXPECT_EQ(m.cell(0, 0), word(0x0F, 'A'));
    EXPECT_EQ(m.cell(0, 1), word(0x0B, 'b'));
    // The text went to the screen although the mode was on, and the print buffer is still 80
    // blanks.
    EXPECT_EQ(std::string(m.screen.print_line().buffer.data()), std::string(80, ' '));
}

TEST(PrintLineMode, WriteTextFillsTheBufferInstead) {
    Machine m(config(3));
    PrintLine& line = m.screen.print_line();
    line.active = true;
    // Only the column counts in this mode: texts for rows 17, 3 and 0 all end up in the same line.
    m.screen.write_text({17, 5}, "12.5", 0x0F);
    m.screen.write_text({3, 40}, "AB\rCD", 0x0F);  // a carriage return ends the text
    // W, X and Y take columns 77 to 79 and Z is dropped. The buffer's index 80 must keep its
    // terminator, or the line could not be read as a string.
    m.screen.write_text({0, 77}, "WXYZ", 0x0F);    // storing stops at column 80
    m.screen.write_text({0, 80}, "Q", 0x0F);       // nothing fits at 80
    std::string expected(80, ' ');
    expected.replace(5, 4, "12.5");
    expected.replace(40, 2, "AB");
    expected.replace(77, 3, "WXY");
    EXPECT_EQ(std::string(line.buffer.data()), expected);
    EXPECT_EQ(line.buffer[80], '\0');
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(m.cell(r, c), 0x0720) << r << "," << c;

    // Leaving the mode and blanking the line are two separate steps; switching active off is just
    // a flag and keeps the composed text.
    line.active = false;
    line.reset();
    m.screen.write_text({17, 5}, "ok", 0x0F);
    EXPECT_EQ(m.cell(17, 5), word(0x0F, 'o'));
    EXPECT_EQ(std::string(line.buffer.data()), std::string(80, ' '));
}

// Monochrome mapping: with the option set, or on a display that is not
// colour, background attributes become reverse video and the rest get a
// grey foreground.
TEST(MonochromeMapping, Table) {
    // Without background bits (0x70) the result is 7 plus the blink and intensity bits of the
    // input: 0x0B keeps its 8 and gives 0x0F, 0x01 gives 0x07, 0x88 gives 0x8F. With a background
    // bit set the result is 0x70 and the other bits are lost, as for 0x9F.
    struct Row {
        std::uint8_t in, mapped;
    } rows[] = {
        {0x07, 0x07}, {0x0B, 0x0F}, {0x0F, 0x0F}, {0x00, 0x07}, {0x08, 0x0F}, {0x01, 0x07},
        {0x88, 0x8F},  // blink and intensity stay
        {0x1F, 0x70}, {0x4F, 0x70}, {0x6F, 0x70}, {0x7C, 0x70}, {0x10, 0x70}, {0x70, 0x70},
        {0x9F, 0x70},  // blink with a background: reverse video too
    };
    struct Setting {
        const char* name;
        MachineConfig config;
        // Any value other than 0 switches the mapping on, which is why 0x80 is tried besides 1.
        // Only a colour display with option 0 passes attributes through unchanged.
        std::uint8_t option;
        bool maps;
    } settings[] = {{"colour", config(3), 0, false},       {"colour, option", config(3), 1, true},
                    {"monochrome", config(7), 0, true},    {"monochrome, option", config(7), 1, true},
                    {"snow-free", config(3, true), 0, true}, {"snow-free, option", config(3, true), 0x80, true}};
    for (const Setting& s : settings) {
        Machine m(s.config, s.option);
        for (const Row& r : rows)
            EXPECT_EQ(m.screen.monochrome_mapping(r.in), s.maps ? r.mapped : r.in)
                << s.name << ": " << std::hex << int(r.in);
    }
}

TEST(Windows, ClearAndScrollThroughTheVideoService) {
    Machine m(config(3));
    for (int r = 0; r < 5; ++r) m.screen.write_text({static_cast<std::uint8_t>(r), 0}, "abcdef", 0x0F);
    // Both corners belong to the window, so rows 1 to 3 and columns 1 to 4 move. All rows hold the
    // same text, so a moved row looks as before and only row 3 turns blank, while column 5 and row
    // 4 show that the edges hold.
    m.screen.scroll_window({1, 1}, {3, 4}, 0x4F);
    EXPECT_EQ(m.cell(1, 1), word(0x0F, 'b'));  // rows moved up by one
    EXPECT_EQ(m.cell(3, 1), word(0x4F, ' '));  // new blank row in the given attribute
    EXPECT_EQ(m.cell(3, 4), word(0x4F, ' '));
    EXPECT_EQ(m.cell(3, 5), word(0x0F, 'f'));
    EXPECT_EQ(m.cell(4, 1), word(0x0F, 'b'));
    m.screen.clear_window({0, 2}, {4, 3}, 0x07);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(m.cell(r, 2), 0x0720) << r;
        EXPECT_EQ(m.cell(r, 3), 0x0720) << r;
        EXPECT_EQ(m.cell(r, 0), word(0x0F, 'a')) << r;
    }
}

TEST(Cursor, SetAndHideOnPageZero) {
    Machine m(config(3));
    m.screen.set_cursor({12, 34});
    // The data area keeps the cursor as two bytes, the column first and the row after it.
    EXPECT_EQ(m.pc.peek(bda::segment, bda::cursor_page0), 34);
    EXPECT_EQ(m.pc.peek(bda::segment, bda::cursor_page0 + 1), 12);
    m.screen.hide_cursor();
    EXPECT_EQ(m.pc.peek(bda::segment, bda::cursor_page0), 0);
    // Hiding means parking the cursor in row 25, one below the last visible row 24.
    EXPECT_EQ(m.pc.peek(bda::segment, bda::cursor_page0 + 1), 25);
}

TEST(Highlight, FieldAttributesOnly) {
    struct Case {
        const char* name;
        MachineConfig config;
        std::uint16_t segment;
        // The attribute of the highlighted field. On the two displays that are not colour it is
        // 0x70, which is what the monochrome mapping makes of 0x6F.
        std::uint8_t bar;
    } cases[] = {{"colour", config(3), 0xB800, 0x6F},
                 {"snow-free", config(3, true), 0xB800, 0x70},
                 {"monochrome", config(7), 0xB000, 0x70}};
    for (const Case& c : cases) {
        Machine m(c.config);
        m.screen.write_text({7, 20}, "ABCDEFGH", 0x0B);
        m.screen.field_position = {7, 21};
        // Columns 21 to 25, the letters B to F. A and G stand right beside the field and must keep
        // 0x0B.
        m.screen.field_width = 5;
        m.screen.highlight_field();
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t expected = i >= 1 && i <= 5 ? c.bar : 0x0B;
            EXPECT_EQ(m.cell(c.segment, 7, 20 + i), word(expected, static_cast<char>('A' + i))) << c.name << i;
        }
        m.screen.unhighlight_field();
        for (int i = 0; i < 8; ++i) {
            // Removing the highlight sets 0x0F and does not bring back the 0x0B the field had
            // before: the earlier attributes are not remembered. The characters are untouched by
            // both calls.
            const std::uint8_t expected = i >= 1 && i <= 5 ? 0x0F : 0x0B;
            EXPECT_EQ(m.cell(c.segment, 7, 20 + i), word(expected, static_cast<char>('A' + i))) << c.name << i;
        }
    }
}

}  // namespace
}  // namespace fincalc
