/*
 * Checks VirtualPC from the outside, with a FakeHost standing in for keys, clock and ports. Each
 * test builds its own host, then a machine on it, drives services through method calls and port or
 * memory writes, and reads the result back with peek or from the host's records. The BIOS data
 * area is the shared state: the start-up tests read what the configuration left there, and the
 * scroll test changes the mode and page in it to steer the next call. Host settings that shape the
 * start are made before the machine is built.
 */
#include "platform/virtual_pc.h"

#include <ostream>
#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace fincalc {
namespace {

using test::FakeHost;

// The BIOS data area each starting configuration leaves.
struct StartCase {
    // Also becomes the suffix of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    MachineConfig config;
    std::uint8_t mode;
    std::uint16_t columns, crtc_port;
    std::uint8_t mode_select, palette;
};
// A case is shown by its name in test output, not as its bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class VirtualPCStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(VirtualPCStart, BiosDataArea) {
    const StartCase& c = GetParam();
    FakeHost host;
    VirtualPC pc(host, c.config);
    EXPECT_EQ(pc.peek(bda::segment, bda::video_mode), c.mode);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::columns), c.columns);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::crtc_port), c.crtc_port);
    EXPECT_EQ(pc.peek(bda::segment, bda::mode_select), c.mode_select);
    EXPECT_EQ(pc.peek(bda::segment, bda::palette), c.palette);
    EXPECT_EQ(pc.peek(bda::segment, bda::active_page), 0);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::active_word), 0);
    // The same bytes are seen through segment 0.
    EXPECT_EQ(pc.peek(0, 0x400 + bda::video_mode), c.mode);
    // This byte is 0 without the start flags; StartFlags expects 0x51 here once they are set.
    EXPECT_EQ(pc.peek(0xF000, 0xFFEF), 0x00);
}

// Whatever is not set here keeps its MachineConfig default. The mono flag matters for mode 5,
// which the hercules case turns into an 80-column screen on port 0x3B4.
MachineConfig mode(std::uint8_t m, bool mono = false) {
    MachineConfig c;
    c.video_mode = m;
    c.monochrome_adapter = mono;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Modes, VirtualPCStart,
                         ::testing::Values(StartCase{"mode3", mode(3), 3, 80, 0x3D4, 0x29, 0x30},
                                           StartCase{"mode7", mode(7), 7, 80, 0x3B4, 0x29, 0x30},
                                           StartCase{"mode0", mode(0), 0, 40, 0x3D4, 0x2C, 0x30},
                                           StartCase{"mode1", mode(1), 1, 40, 0x3D4, 0x28, 0x30},
                                           StartCase{"mode4", mode(4), 4, 40, 0x3D4, 0x2A, 0x30},
                                           StartCase{"mode6", mode(6), 6, 80, 0x3D4, 0x1E, 0x3F},
                                           StartCase{"hercules", mode(5, true), 5, 80, 0x3B4, 0x8A, 0x30}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(VirtualPC, StartFlags) {
    FakeHost host;
    MachineConfig c;
    c.snow_free = true;
    c.already_active = true;
    VirtualPC pc(host, c);
    EXPECT_EQ(pc.peek(0xF000, 0xFFEF), 0x51);
    // The mask picks out bit 15, so the test says nothing about the other 15 bits.
    EXPECT_EQ(pc.peek_word(bda::segment, bda::active_word) & 0x8000, 0x8000);
}

TEST(VirtualPC, PortAddressesOfInstalledPorts) {
    FakeHost host;
    // Installed before the machine is built, because the address table is read right after
    // construction with no service call between.
    host.installed[FakeHost::index(PortId::lpt1)] = true;
    host.installed[FakeHost::index(PortId::com2)] = true;
    VirtualPC pc(host, MachineConfig{});
    EXPECT_EQ(pc.peek_word(bda::segment, bda::lpt1), 0x378);
    // A missing port leaves 0 in its own slot, and later ports do not move up: COM2 keeps its
    // place while COM1 reads 0.
    EXPECT_EQ(pc.peek_word(bda::segment, bda::lpt2), 0);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::com1), 0);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::com2), 0x2F8);
}

TEST(VirtualPC, MemoryMap) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    // The user's screen starts as grey blanks on both adapters.
    EXPECT_EQ(pc.peek_word(0xB800, 0), 0x0720);
    // 3998 is the last cell of a 25 by 80 screen: (24 * 80 + 79) * 2. The word 0x0720 is attribute
    // 0x07 over a space, 0x20.
    EXPECT_EQ(pc.peek_word(0xB000, 3998), 0x0720);
    // The last byte of the 64K segment, far beyond the visible text, must be backed by memory too.
    pc.poke(0xB800, 0xFFFF, 0x12);
    pc.poke(0xB000, 0x0000, 0x34);
    EXPECT_EQ(pc.adapter_memory(0xB800)[0xFFFF], 0x12);
    EXPECT_EQ(pc.adapter_memory(0xB000)[0], 0x34);
    EXPECT_NE(pc.peek(0xB800, 0), 0x34);  // separate memories
    // Words are stored low byte first, so 0xEF lands at 0x10 and 0xBE at 0x11.
    pc.poke_word(bda::segment, 0x10, 0xBEEF);
    EXPECT_EQ(pc.peek(bda::segment, 0x10), 0xEF);
    EXPECT_EQ(pc.peek(bda::segment, 0x11), 0xBE);
    // Unmapped addresses read 0 and ignore writes.
    pc.poke(0x1234, 0, 0x55);
    EXPECT_EQ(pc.peek(0x1234, 0), 0);
    // 0x100 is the first offset past the 256 bytes of the data area.
    pc.poke(bda::segment, 0x100, 0x55);
    EXPECT_EQ(pc.peek(bda::segment, 0x100), 0);
}

TEST(VirtualPC, StatusPortRetraceBitAlternates) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    // This first read counts too: with the seven in the loop it makes the eight expected below.
    // Because bit 0 flips on each read, a loop waiting for either value soon ends.
    std::uint8_t previous = pc.in(0x3DA);
    for (int i = 1; i < 8; ++i) {
        const std::uint8_t next = pc.in(0x3DA);
        EXPECT_NE(next & 1, previous & 1) << i;
        previous = next;
    }
    EXPECT_EQ(pc.status_port_reads(), 8u);
    // Clearing the write log also resets the separate count of status reads.
    pc.clear_port_log();
    EXPECT_EQ(pc.status_port_reads(), 0u);
}

TEST(VirtualPC, CrtcRegistersAndPortLog) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    // The first port selects a register and the next one up carries its value. Register 9 is
    // written on both adapters with different values to show that they keep separate register
    // sets.
    pc.out(0x3D4, 9);
    pc.out(0x3D5, 0x07);
    pc.out(0x3B4, 9);
    pc.out(0x3B5, 0x0D);
    pc.out(0x3D8, 0x29);
    EXPECT_EQ(pc.crtc_register(false, 9), 0x07);
    EXPECT_EQ(pc.crtc_register(true, 9), 0x0D);
    pc.out(0x3D4, 9);
    EXPECT_EQ(pc.in(0x3D5), 0x07);
    // Five writes above plus the repeated index write make six; the read of 0x3D5 is not logged.
    // ASSERT stops the test here, since the loop below indexes the log.
    ASSERT_EQ(pc.port_log_size(), 6u);
    const PortWrite expected[] = {{0x3D4, 9}, {0x3D5, 7}, {0x3B4, 9}, {0x3B5, 0x0D}, {0x3D8, 0x29}, {0x3D4, 9}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pc.port_log(i).port, expected[i].port) << i;
        EXPECT_EQ(pc.port_log(i).value, expected[i].value) << i;
    }
}

TEST(VirtualPC, InterruptFlag) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    EXPECT_TRUE(pc.interrupts_enabled());
    pc.disable_interrupts();
    EXPECT_FALSE(pc.interrupts_enabled());
    pc.enable_interrupts();
    EXPECT_TRUE(pc.interrupts_enabled());
}

// Fills rows with their own letter: row r holds 'A' + r, attribute r.
void fill_rows(VirtualPC& pc, std::uint16_t segment) {
    for (unsigned r = 0; r < 25; ++r)
        for (unsigned c = 0; c < 80; ++c) {
            // A cell takes two bytes, character first and attribute after it, so row 3 reads back
            // as the word 0x0344.
            const auto off = static_cast<std::uint16_t>((r * 80 + c) * 2);
            pc.poke(segment, off, static_cast<std::uint8_t>('A' + r));
            pc.poke(segment, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(r));
        }
}

// Looks at page 0 only, whatever page is active.
std::uint16_t cell(VirtualPC& pc, std::uint16_t segment, unsigned r, unsigned c) {
    return pc.peek_word(segment, static_cast<std::uint16_t>((r * 80 + c) * 2));
}

TEST(VirtualPC, ScrollUpClearsAndScrollsAWindow) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    fill_rows(pc, 0xB800);
    // One line, blank attribute 0x4F, then top row, left column, bottom row and right column, both
    // ends included: rows 2 to 4, columns 10 to 20.
    pc.video_scroll_up(1, 0x4F, 2, 10, 4, 20);
    EXPECT_EQ(cell(pc, 0xB800, 2, 10), 0x0300 + 'D');  // row 3 moved up
    EXPECT_EQ(cell(pc, 0xB800, 3, 20), 0x0400 + 'E');
    EXPECT_EQ(cell(pc, 0xB800, 4, 15), 0x4F20);       // new blank line
    EXPECT_EQ(cell(pc, 0xB800, 2, 9), 0x0200 + 'C');  // outside untouched
    EXPECT_EQ(cell(pc, 0xB800, 2, 21), 0x0200 + 'C');
    EXPECT_EQ(cell(pc, 0xB800, 5, 15), 0x0500 + 'F');

    // A count of 0 blanks the whole window instead of leaving it alone.
    pc.video_scroll_up(0, 0x07, 0, 0, 24, 79);
    for (unsigned r = 0; r < 25; ++r) EXPECT_EQ(cell(pc, 0xB800, r, 40), 0x0720) << r;
}

TEST(VirtualPC, ScrollUpFollowsModeAndPage) {
    FakeHost host;
    VirtualPC pc(host, mode(7));
    // Filling the colour memory while mode 7 is set shows that the scroll goes to 0xB000 and
    // leaves this segment as it was.
    fill_rows(pc, 0xB800);
    pc.video_scroll_up(0, 0x70, 0, 0, 0, 79);
    EXPECT_EQ(cell(pc, 0xB000, 0, 0), 0x7020);
    EXPECT_EQ(cell(pc, 0xB800, 0, 0), 0x0000 + 'A');

    // Mode and page are changed in the data area alone, so the scroll has to look them up there
    // when called.
    pc.poke(bda::segment, bda::video_mode, 3);
    pc.poke(bda::segment, bda::active_page, 1);
    pc.video_scroll_up(0, 0x1F, 0, 0, 0, 0);
    // Page 1 starts at 4096, not at 4000 where the 80 * 25 * 2 bytes of page 0 end.
    EXPECT_EQ(pc.peek_word(0xB800, 4096), 0x1F20);
    EXPECT_EQ(cell(pc, 0xB800, 0, 0), 0x0000 + 'A');
}

TEST(VirtualPC, SetCursorOnPageZero) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    // Row 25 is one below the last visible row and must be stored as given, not clamped. The
    // column goes in the low byte, the row in the high one.
    pc.video_set_cursor(25, 0);
    EXPECT_EQ(pc.peek(bda::segment, bda::cursor_page0), 0);
    EXPECT_EQ(pc.peek(bda::segment, bda::cursor_page0 + 1), 25);
    pc.video_set_cursor(12, 34);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::cursor_page0), 12 * 256 + 34);
}

TEST(VirtualPC, KeyboardService) {
    FakeHost host;
    host.type({0x1E61, 0x011B});
    VirtualPC pc(host, MachineConfig{});
    EXPECT_TRUE(pc.keyboard_waiting());
    EXPECT_TRUE(pc.keyboard_waiting());  // waiting takes nothing
    EXPECT_EQ(pc.keyboard_read(), 0x1E61);
    EXPECT_EQ(pc.keyboard_read(), 0x011B);
    EXPECT_FALSE(pc.keyboard_waiting());
    EXPECT_GT(host.refreshes, 0);
}

TEST(VirtualPC, LongIdlePollingLetsTheHostWait) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    // The bound turns a host that is never asked to wait into a failure instead of an endless
    // loop.
    int polls = 0;
    while (!pc.keyboard_waiting()) ASSERT_LT(++polls, 1000);
    // Many empty polls lead to a single idle call, in which the fake host types ESC and sets
    // ran_out.
    EXPECT_EQ(host.idle_calls, 1);
    EXPECT_TRUE(host.ran_out);
    EXPECT_EQ(pc.keyboard_read(), FakeHost::esc_key);
}

TEST(VirtualPC, DosServices) {
    FakeHost host;
    MachineConfig c;
    c.dos_major = 3;
    c.dos_minor = 30;
    VirtualPC pc(host, c);
    EXPECT_EQ(pc.dos_version().major, 3);
    EXPECT_EQ(pc.dos_version().minor, 30);
    // DOS strings end at the dollar sign, which is not printed, nor is what follows it.
    pc.dos_print_string("fincalc\r\n$not this");
    EXPECT_EQ(host.printed, "fincalc\r\n");
    EXPECT_FALSE(pc.terminated());
    pc.dos_terminate();
    EXPECT_TRUE(pc.terminated());
    EXPECT_TRUE(host.terminated);
}

TEST(VirtualPC, TimerTicksAreStoredInTheDataArea) {
    FakeHost host;
    host.ticks = 0x1234FFFF;
    VirtualPC pc(host, MachineConfig{});
    // The fake clock moves on by one for each call, so 0x1234FFFF becomes 0x12350000. The start
    // value is chosen so that the carry crosses from the low stored word into the high one.
    EXPECT_EQ(pc.timer_ticks(), 0x12350000u);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::timer_ticks), 0x0000);
    EXPECT_EQ(pc.peek_word(bda::segment, bda::timer_ticks + 2), 0x1235);
    EXPECT_EQ(pc.timer_ticks(), 0x12350001u);
}

TEST(VirtualPC, PrinterAndSerialWithoutPorts) {
    FakeHost host;
    VirtualPC pc(host, MachineConfig{});
    EXPECT_EQ(pc.printer_print(0, 'A') & 0x01, 0x01);  // time-out
    EXPECT_EQ(pc.printer_status(1), 0x00);
    EXPECT_EQ(pc.serial_send(0, 'A') & 0x80, 0x80);  // time-out
    EXPECT_EQ(pc.serial_status(1), 0x00);
    for (const std::string& w : host.written) EXPECT_TRUE(w.empty());
}

TEST(VirtualPC, PrinterAndSerialWithPorts) {
    FakeHost host;
    // In PortId order: LPT1 and COM2 are present, which is why their output is found in written[0]
    // and written[3].
    host.installed = {true, false, false, true};
    VirtualPC pc(host, MachineConfig{});
    EXPECT_EQ(pc.printer_status(0), 0x90);
    EXPECT_EQ(pc.printer_print(0, 'P'), 0x90);
    EXPECT_EQ(pc.printer_print(1, 'x') & 0x01, 0x01);
    EXPECT_EQ(pc.serial_status(1), 0x60);
    EXPECT_EQ(pc.serial_send(1, 'S'), 0x60);
    EXPECT_EQ(host.written[0], "P");
    EXPECT_EQ(host.written[3], "S");

    // Readiness changes after the machine is built, so the status has to be asked of the host
    // again on each call.
    host.ready[0] = false;
    EXPECT_EQ(pc.printer_status(0), 0x10);            // busy
    EXPECT_EQ(pc.printer_print(0, 'Q') & 0x01, 0x01);  // failed write is a time-out
    host.ready[3] = false;
    EXPECT_EQ(pc.serial_status(1), 0x00);
    EXPECT_EQ(pc.serial_send(1, 'T') & 0x80, 0x80);
    // The refused 'Q' must not have reached the host's output.
    EXPECT_EQ(host.written[0], "P");
}

}  // namespace
}  // namespace fincalc
