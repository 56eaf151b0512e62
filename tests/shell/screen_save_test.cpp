// Taking the user's screen over and giving it back, in every video mode the
// adapters may be left in.
#include <ostream>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/virtual_pc.h"
#include "shell/screen.h"
#include "support/fake_host.h"

namespace fincalc {
namespace {

using test::FakeHost;
using Row = std::array<std::uint8_t, 16>;

// The 6845 register values each adapter and mode group needs, R0-R15.
constexpr Row kColour40 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0};
// R1 is the number of characters shown in a row: 0x50 is 80 here, against 0x28, or 40, in the row
// above.
constexpr Row kColour80 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0};
// R6 counts the character rows shown and R9 the scan lines in each, less one. 0x64 rows of two
// lines make 100 x 2 = 200 lines.
constexpr Row kColourGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                 0x02, 0x01, 0x06, 0x07, 0,    0,    0,    0};
// 25 rows (R6 = 0x19) of 14 scan lines (R9 = 0x0D) make 350 lines.
constexpr Row kMonoText = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C, 0, 0, 0, 0};
// 87 rows (R6 = 0x57) of four scan lines (R9 = 0x03) make 348 lines.
constexpr Row kHercules = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00, 0, 0, 0, 0};

// The PC is built in the mode under test and the display kind is decided at once, before a test
// paints the user's picture or changes the data area.
struct Machine {
    FakeHost host;
    VirtualPC pc;
    Screen screen;
    explicit Machine(const MachineConfig& config) : pc(host, config), screen(pc) { screen.decide_display_kind(); }
};

// Mode 5 together with a monochrome adapter is how the tests describe a screen left in Hercules
// graphics; mode 5 without it is a CGA mode.
MachineConfig config(std::uint8_t mode, bool mono_adapter = false, bool snow_free = false) {
    MachineConfig c;
    c.video_mode = mode;
    c.monochrome_adapter = mono_adapter;
    c.snow_free = snow_free;
    return c;
}

// Everything of the machine that the user could see or that a later program
// relies on: the BIOS data area and both adapter memories.
struct Snapshot {
    // These are copies, so a snapshot keeps its values while the machine changes. The index into
    // bios equals the offset in the BIOS data area, which lets a test look up an old value as
    // before.bios[bda::palette].
    std::vector<std::uint8_t> bios, mono, colour;
    explicit Snapshot(const VirtualPC& pc)
        : mono(pc.adapter_memory(0xB000), pc.adapter_memory(0xB000) + 0x10000),
          colour(pc.adapter_memory(0xB800), pc.adapter_memory(0xB800) + 0x10000) {
        for (unsigned i = 0; i < 256; ++i) bios.push_back(pc.peek(bda::segment, static_cast<std::uint16_t>(i)));
    }
};

// Returns the index of the first differing byte, or -1.
long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Only the length of a is checked, so b must be at least as long. Two snapshots have equal
    // sizes.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// A user's picture: every byte of both adapter memories differs from its neighbours.
void paint_user_screen(VirtualPC& pc) {
    // The factor alone would repeat every 256 bytes; adding i >> 8 makes the blocks differ as
    // well. In colour memory bytes 0, 1 and 256 are 11, 48 and 12, so a copy that is shifted by a
    // cell or a page shows up.
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        pc.adapter_memory(0xB800)[i] = static_cast<std::uint8_t>(i * 37 + (i >> 8) + 11);
        pc.adapter_memory(0xB000)[i] = static_cast<std::uint8_t>(i * 53 + (i >> 8) + 3);
    }
    pc.poke_word(bda::segment, bda::cursor_page0, 0x0C22);  // row 12, column 34
}

std::vector<PortWrite> port_log(const VirtualPC& pc) {
    std::vector<PortWrite> log;
    for (std::size_t i = 0; i < pc.port_log_size(); ++i) log.push_back(pc.port_log(i));
    return log;
}

std::vector<PortWrite> crtc_writes(std::uint16_t index_port, const Row& row) {
    std::vector<PortWrite> w;
    // The 6845 is reached through two ports: the register number goes to the index port, then its
    // value to the port after it. Sixteen registers give 32 writes, and their order counts in the
    // comparison.
    for (std::uint8_t n = 0; n < 16; ++n) {
        w.push_back({index_port, n});
        w.push_back({static_cast<std::uint16_t>(index_port + 1), row[n]});
    }
    return w;
}

std::string describe(const std::vector<PortWrite>& log) {
    std::string s;
    char buf[16];
    for (const PortWrite& w : log) {
        std::snprintf(buf, sizeof buf, "%03X:%02X ", w.port, w.value);
        s += buf;
    }
    return s;
}

void expect_log(const VirtualPC& pc, const std::vector<PortWrite>& expected) {
    const std::vector<PortWrite> actual = port_log(pc);
    // Comparing the sizes first also keeps the loop from reading past the end of the expected
    // list. On a mismatch both logs are printed in full, since a single differing entry says
    // little about a wrong sequence.
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].port == expected[i].port && actual[i].value == expected[i].value;
    EXPECT_TRUE(same) << "written:  " << describe(actual) << "\nexpected: " << describe(expected);
}

void expect_cleared_text(const VirtualPC& pc, std::uint16_t segment) {
    // 4000 bytes are 80 x 25 cells of two bytes, and 0x0720 is a blank with attribute 7. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    for (std::uint16_t off = 0; off < 4000; off += 2)
        ASSERT_EQ(pc.peek_word(segment, off), 0x0720) << "offset " << off;
}

// What the calculator screen does in between: some text, a window, the hidden cursor.
void use_the_screen(Screen& screen) {
    screen.write_text({0, 0}, "CALC\rLINE", 0x0F);
    screen.clear_window({10, 10}, {14, 60}, 0x1F);
    // The bottom right cell is the last word of the saved 4000 bytes, at offset 3998, so a restore
    // that stops one cell short is noticed.
    screen.write_cell({24, 79}, 'Z', 0x6F);
    screen.hide_cursor();
}

struct ModeCase {
    const char* name;
    std::uint8_t mode;
    bool mono_adapter;
    std::uint8_t palette;  // the user's palette value (0: as the BIOS set it)
    // Graphics path: the text mode taken and the 6845 rows on the way in and out.
    bool graphics;
    std::uint8_t text_mode;
    // Both pointers are null in the cases with graphics false and are followed only where it is
    // true. The 40-column text modes count as graphics here, because they too need the 6845
    // reprogrammed.
    const Row* text_row;
    const Row* saved_row;
};
// A case is shown by its name in test output, not as its bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ScreenSaveRestore : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ScreenSaveRestore, TakesOverAndGivesBackExactly) {
    const ModeCase& c = GetParam();
    Machine m(config(c.mode, c.mono_adapter));
    VirtualPC& pc = m.pc;
    paint_user_screen(pc);
    // Poked before the snapshot, so it counts as the user's own value and must come back.
    if (c.palette != 0) pc.poke(bda::segment, bda::palette, c.palette);
    const Snapshot before(pc);
    // The other adapter ports follow from the index port: 3D4h gives mode control 3D8h and colour
    // select 3D9h, 3B4h gives 3B8h and 3B9h.
    const std::uint16_t index = pc.peek_word(bda::segment, bda::crtc_port);
    const auto mode_control = static_cast<std::uint16_t>(index + 4);
    const auto colour_select = static_cast<std::uint16_t>(index + 5);
    const std::uint16_t segment = c.mono_adapter || c.mode == 7 ? 0xB000 : 0xB800;

    pc.clear_port_log();
    m.screen.save_screen();
    EXPECT_TRUE(pc.interrupts_enabled());

    if (!c.graphics) {
        // A text mode that already has 80 columns is used as it stands: no register is written and
        // the data area, cursor included, is unchanged by saving.
        expect_log(pc, {});
        EXPECT_EQ(first_difference(Snapshot(pc).bios, before.bios), -1);
    } else {
        // The video goes off first, the 32 register writes follow, and only then is it switched on
        // again, so the timing registers change while nothing is displayed. That makes 35 writes
        // in all.
        std::vector<PortWrite> expected{{mode_control, 0x00}};
        for (const PortWrite& w : crtc_writes(index, *c.text_row)) expected.push_back(w);
        expected.push_back({mode_control, 0x29});
        expected.push_back({colour_select, 0x30});
        expect_log(pc, expected);
        EXPECT_EQ(pc.status_port_reads(), 0u);  // the video is off: no retrace waits
        EXPECT_EQ(pc.peek(bda::segment, bda::video_mode), c.text_mode);
        EXPECT_EQ(pc.peek(bda::segment, bda::mode_select), 0x29);
        EXPECT_EQ(pc.peek(bda::segment, bda::palette), 0x30);
        EXPECT_EQ(pc.peek_word(bda::segment, bda::columns), 80);
        for (int n = 0; n < 16; ++n) EXPECT_EQ(pc.crtc_register(index == 0x3B4, n), (*c.text_row)[n]) << n;
    }
    expect_cleared_text(pc, segment);
    // Nothing beyond the text screen is touched.
    const Snapshot during(pc);
    const auto& memory = segment == 0xB000 ? during.mono : during.colour;
    const auto& user = segment == 0xB000 ? before.mono : before.colour;
    // Saving may clear only the first 4000 bytes. The rest of the user's picture is expected to
    // stay in adapter memory, and the next check covers the other adapter.
    EXPECT_TRUE(std::equal(memory.begin() + 4000, memory.end(), user.begin() + 4000));
    EXPECT_EQ(first_difference(segment == 0xB000 ? during.colour : during.mono,
                               segment == 0xB000 ? before.colour : before.mono),
              -1);

    use_the_screen(m.screen);
    // Drops the writes logged while saving, so the list below holds those of restoring alone.
    pc.clear_port_log();
    m.screen.restore_screen();
    EXPECT_TRUE(pc.interrupts_enabled());

    if (!c.graphics) {
        expect_log(pc, {});
    } else {
        std::vector<PortWrite> expected{{mode_control, 0x00}};
        for (const PortWrite& w : crtc_writes(index, *c.saved_row)) expected.push_back(w);
        // The user's mode and colour values are taken from the old data area, not from constants,
        // because they differ from case to case.
        expected.push_back({mode_control, before.bios[bda::mode_select]});
        expected.push_back({colour_select, before.bios[bda::palette]});
        // Hercules graphics needs three more writes: the card's configuration port 3BFh first,
        // then 3B8h twice. The second value is the first with bit 3 set, which turns the video on.
        if (c.mode == 5 && c.mono_adapter) {
            expected.push_back({0x3BF, 0x03});
            expected.push_back({0x3B8, 0x82});
            expected.push_back({0x3B8, 0x8A});
        }
        expect_log(pc, expected);
        for (int n = 0; n < 16; ++n) EXPECT_EQ(pc.crtc_register(index == 0x3B4, n), (*c.saved_row)[n]) << n;
    }
    const Snapshot after(pc);
    // This also covers the cursor, which use_the_screen() hid, and the active mode bytes that the
    // graphics path had changed.
    EXPECT_EQ(first_difference(after.bios, before.bios), -1);  // mode, columns, values, cursor
    EXPECT_EQ(first_difference(after.mono, before.mono), -1);
    EXPECT_EQ(first_difference(after.colour, before.colour), -1);
}

// Only cga_320 has a palette of its own. 0x31 differs from the 0x30 written while saving, so a
// restore that leaves the calculator's value behind fails there.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScreenSaveRestore,
    ::testing::Values(ModeCase{"colour_text_80", 3, false, 0, false, 3, nullptr, nullptr},
                      ModeCase{"colour_text_80_bw", 2, false, 0, false, 2, nullptr, nullptr},
                      ModeCase{"monochrome_text", 7, false, 0, false, 7, nullptr, nullptr},
                      ModeCase{"cga_320", 4, false, 0x31, true, 3, &kColour80, &kColourGraphics},
                      ModeCase{"cga_320_bw", 5, false, 0, true, 3, &kColour80, &kColourGraphics},
                      ModeCase{"cga_640", 6, false, 0, true, 3, &kColour80, &kColourGraphics},
                      ModeCase{"colour_text_40_bw", 0, false, 0, true, 3, &kColour80, &kColour40},
                      ModeCase{"colour_text_40", 1, false, 0, true, 3, &kColour80, &kColour40},
                      ModeCase{"hercules_graphics", 5, true, 0, true, 7, &kMonoText, &kHercules}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Retrace waits: a colour adapter that snows is read cell by cell at the
// start of a retrace; the snow-free kind and mode 7 never look at 3DAh.
struct SyncCase {
    const char* name;
    MachineConfig config;
    DisplayKind kind;
    // True where each cell access must wait for a retrace, which the test sees as reads of the
    // status port.
    bool synchronised;
};
// A case is shown by its name in test output, not as its bytes.
void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class ScreenSaveSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(ScreenSaveSync, StatusPortReads) {
    const SyncCase& c = GetParam();
    Machine m(c.config);
    EXPECT_EQ(m.screen.display_kind(), c.kind);
    paint_user_screen(m.pc);
    const Snapshot before(m.pc);
    m.pc.clear_port_log();
    m.screen.save_screen();
    // Taken before use_the_screen(), whose own cell accesses wait as well and would add to the
    // count.
    const std::size_t save_reads = m.pc.status_port_reads();
    use_the_screen(m.screen);
    m.pc.clear_port_log();
    m.screen.restore_screen();
    const std::size_t restore_reads = m.pc.status_port_reads();
    if (c.synchronised) {
        // At least one read for each of the two waits of each of the 2000 accesses.
        EXPECT_GE(save_reads, 4000u);
        EXPECT_GE(restore_reads, 4000u);
    } else {
        EXPECT_EQ(save_reads, 0u);
        EXPECT_EQ(restore_reads, 0u);
    }
    // Waiting only reads the status port, so even the synchronised case writes to no port at all.
    EXPECT_EQ(m.pc.port_log_size(), 0u);
    EXPECT_EQ(first_difference(Snapshot(m.pc).colour, before.colour), -1);
    EXPECT_EQ(first_difference(Snapshot(m.pc).mono, before.mono), -1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScreenSaveSync,
                         ::testing::Values(SyncCase{"colour", config(3), DisplayKind::colour, true},
                                           SyncCase{"snow_free", config(3, false, true), DisplayKind::snow_free,
                                                    false},
                                           SyncCase{"monochrome", config(7), DisplayKind::monochrome, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ScreenSave, TextModeSavesTheActivePage) {
    Machine m(config(3));
    paint_user_screen(m.pc);
    // Only the data area byte changes. It is set before the snapshot, so page 1 is part of the
    // state to be given back.
    m.pc.poke(bda::segment, bda::active_page, 1);
    const Snapshot before(m.pc);
    m.screen.save_screen();
    for (std::uint16_t off = 0; off < 4000; off += 2) {
        // Text pages are 4096 bytes apart although a page uses just 4000, so the active page 1
        // starts at 4096 and not at 4000.
        ASSERT_EQ(m.pc.peek_word(0xB800, static_cast<std::uint16_t>(4096 + off)), 0x0720) << off;
        ASSERT_EQ(m.pc.peek(0xB800, off), before.colour[off]) << off;  // page 0 untouched
    }
    use_the_screen(m.screen);
    m.screen.restore_screen();
    EXPECT_EQ(first_difference(Snapshot(m.pc).colour, before.colour), -1);
    EXPECT_EQ(first_difference(Snapshot(m.pc).bios, before.bios), -1);
}

// A graphics screen left with another page active: the calculator draws in
// page 0, the part that is saved and shown, and the page comes back at the end.
TEST(ScreenSave, GraphicsWithAnotherActivePageDrawsInPageZero) {
    Machine m(config(4));
    paint_user_screen(m.pc);
    m.pc.poke(bda::segment, bda::active_page, 1);
    const Snapshot before(m.pc);
    m.screen.save_screen();
    EXPECT_EQ(m.pc.peek(bda::segment, bda::active_page), 0);
    m.screen.write_cell({0, 0}, 'X', 0x0F);
    // Offset 0 shows that the cell went to page 0. With page 1 still active it would have landed
    // at 4096, beyond the 4000 bytes that are saved, and the user's picture would lose it.
    EXPECT_EQ(m.pc.peek_word(0xB800, 0), 0x0F00 + 'X');
    m.screen.restore_screen();
    EXPECT_EQ(m.pc.peek(bda::segment, bda::active_page), 1);
    EXPECT_EQ(first_difference(Snapshot(m.pc).colour, before.colour), -1);
    EXPECT_EQ(first_difference(Snapshot(m.pc).bios, before.bios), -1);
}

}  // namespace
}  // namespace fincalc
