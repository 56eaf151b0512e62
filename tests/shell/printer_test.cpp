// The printer ports, print lines and print jobs, and the tape lines, on a
// virtual PC whose host records every byte sent to each port.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>

#include "platform/virtual_pc.h"
#include "shell/cp437.h"
#include "shell/keyboard.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace fincalc {
namespace {

// The four ports are parallel arrays indexed by the PortId value; the tests use index 0 for LPT1
// and index 2 for COM1. Accepted bytes pile up in arrival order, so a test can compare a port's
// whole stream, control characters included.
class PortHost : public Host {
public:
    std::array<bool, 4> installed{};
    std::array<bool, 4> ready{true, true, true, true};
    std::array<std::string, 4> bytes;
    // Counts down with each accepted byte: 3 lets three bytes through and refuses the fourth and
    // those after it, 0 refuses at once. A negative value is never decremented, so it cannot run
    // into 0.
    int writes_before_failure = -1;  // -1: writes never fail
    std::deque<std::uint16_t> keys;

    // With no key queued this answers Enter (0x1C0D) at once, so code that waits for a key cannot
    // hang a test. That answer is not counted: keys_read counts just the keys a test queued
    // itself.
    std::uint16_t next_key() override {
        if (keys.empty()) return 0x1C0D;
        const std::uint16_t k = keys.front();
        keys.pop_front();
        ++keys_read;
        return k;
    }
    bool key_waiting() override { return !keys.empty(); }
    // Time moves on by one tick per call, so a loop that waits for the counter to change ends
    // without real time passing.
    std::uint32_t tick_count() override { return ++ticks; }
    bool port_installed(PortId p) const override { return installed[static_cast<int>(p)]; }
    bool port_ready(PortId p) override { return ready[static_cast<int>(p)]; }
    // The refusal is tested before anything is stored, so bytes holds exactly what was accepted.
    // The ready flags play no part here: a test that wants a write to fail must set
    // writes_before_failure.
    bool port_write(PortId p, std::uint8_t b) override {
        if (writes_before_failure == 0) return false;
        if (writes_before_failure > 0) --writes_before_failure;
        bytes[static_cast<int>(p)].push_back(static_cast<char>(b));
        return true;
    }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

    int keys_read = 0;
    std::uint32_t ticks = 0;
};

// A machine with the given ports installed, a screen, keys and the printer.
struct Machine {
    // Members are built in the order of declaration and each is handed references to earlier ones,
    // so this order must be kept: host, PC, screen, keys, printer.
    PortHost host;
    VirtualPC pc;
    Screen screen;
    KeyRing keys;
    Printer printer;
    explicit Machine(std::array<bool, 4> ports)
        : host(with_ports(ports)), pc(host, MachineConfig{}), screen(pc), keys(pc), printer(screen, keys) {
        screen.decide_display_kind();
        printer.detect_ports();
    }
    // Static because it runs in the constructor's initialiser list, before a member exists. The
    // ports are therefore already in place when the PC is built on the host.
    static PortHost with_ports(std::array<bool, 4> ports) {
        PortHost h;
        h.installed = ports;
        return h;
    }
    // Both ends are inclusive, and only characters are compared, as raw CP437 bytes without
    // attributes. Columns 16 to 19 give four characters, which is why the expected "Off " carries
    // a trailing blank.
    std::string row_text(int row, int from = 0, int to = 79) {
        std::string s;
        for (int c = from; c <= to; ++c)
            s.push_back(static_cast<char>(
                screen.read_cell({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(c)}).character));
        return s;
    }
    // Composes text into the print buffer, not onto the screen, by switching print-line mode on
    // just for this write. The buffer keeps the text after the mode is off again, and print_line()
    // still sends it. The row given is of no account in this mode.
    void put_line(const char* text, int column) {
        screen.print_line().active = true;
        screen.write_text({0, static_cast<std::uint8_t>(column)}, text, attr::value);
        screen.print_line().active = false;
    }
};

// The positions are PortId values, so true at 0 and 2 installs LPT1 and COM1 and leaves a gap
// between them for the port stepping to skip.
constexpr std::array<bool, 4> lpt1_and_com1{true, false, true, false};
constexpr std::array<bool, 4> lpt1_only{true, false, false, false};
constexpr std::array<bool, 4> no_ports{false, false, false, false};
// Top row of the tape window, column of the keypad's left border, and the cell of the display's
// last character. A top row of 25 lies below the 25-row screen and stands for having no tape
// window.
constexpr TapeGeometry calculator_tape{0, 41, {3, 62}};

TEST(PrinterPorts, PStepsThroughTheInstalledPortsAndOff) {
    Machine m(lpt1_and_com1);
    ASSERT_TRUE(m.printer.ports_present());
    EXPECT_EQ(m.printer.selected_port(), port::off);
    // Starting from off, the two ports that are not installed are passed over, and the fourth step
    // shows that off leads back to the first port.
    const char* expected[] = {"LPT1", "COM1", "Off ", "LPT1"};
    for (const char* name : expected) {
        m.printer.next_port(calculator_tape);
        EXPECT_STREQ(Printer::port_name(m.printer.selected_port()), name);
        // The name has a fixed field of four columns in the window's bottom border. The blank in
        // "Off " is needed to wipe the last character of "COM1".
        EXPECT_EQ(m.row_text(22, 16, 19), name);
    }
}

TEST(PrinterPorts, WithoutATapeWindowTheNameStandsOnThePrinterLine) {
    Machine m(lpt1_only);
    const TapeGeometry no_window{25, 41, {3, 62}};
    m.printer.draw_tape(no_window);
    // The 25 columns from 41 to 65 hold five blanks, then the text, with the name starting at
    // column 57. "Off" leaves one more blank at the right than "LPT1", so the rest of the line
    // does not shift.
    EXPECT_EQ(m.row_text(20, 41, 65), "     Printer is Off      ");
    m.printer.next_port(no_window);
    EXPECT_EQ(m.row_text(20, 41, 65), "     Printer is LPT1     ");
}

TEST(PrinterPorts, WithNoPortPDoesNothing) {
    Machine m(no_ports);
    EXPECT_FALSE(m.printer.ports_present());
    m.printer.draw_tape(calculator_tape);
    m.printer.next_port(calculator_tape);
    EXPECT_EQ(m.printer.selected_port(), port::off);
    // CP437_TEXT is needed for the comparison: a box character takes several bytes in UTF-8 but a
    // single byte in a screen cell, and the row read back is 24 bytes long.
    EXPECT_EQ(m.row_text(22, 0, 23), std::string(CP437_TEXT("└─── Printer is Off ───┘")));
}

TEST(PrinterBytes, The59thLineFeedIsPrecededByAFormFeed) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    ASSERT_TRUE(m.printer.send_byte(0x0C));  // the page starts here
    for (int i = 0; i < 58; ++i) ASSERT_TRUE(m.printer.send_byte(0x0A));
    // The form feed set the count to 0 and each line feed added 1, so 58 line feeds leave 58 and
    // nothing has been inserted yet.
    EXPECT_EQ(m.printer.line_counter(), 58);
    EXPECT_EQ(m.host.bytes[0], "\f" + std::string(58, '\n'));
    // The form feed goes out ahead of the line feed that would have been the 59th. The count ends
    // at 0, not 1: the line feed sent after the inserted form feed is not counted.
    ASSERT_TRUE(m.printer.send_byte(0x0A));
    EXPECT_EQ(m.host.bytes[0], "\f" + std::string(58, '\n') + "\f\n");
    EXPECT_EQ(m.printer.line_counter(), 0);
}

TEST(PrinterBytes, SerialPortsGoThroughTheSerialService) {
    Machine m(lpt1_and_com1);
    m.printer.set_selected_port(port::com1);
    EXPECT_TRUE(m.printer.port_ready());
    EXPECT_TRUE(m.printer.send_byte('A'));
    EXPECT_EQ(m.host.bytes[2], "A");
    m.host.ready[2] = false;
    EXPECT_FALSE(m.printer.port_ready());
    // Readiness and writing are separate answers of the host. Clearing ready makes port_ready()
    // false, but the refused byte needs this second setting.
    m.host.writes_before_failure = 0;
    EXPECT_FALSE(m.printer.send_byte('B'));
}

TEST(PrintLine, SendsUpToTheLastNonBlankThenCrLf) {
    struct Case {
        const char* text;
        int column;
        std::string sent;
    };
    // In the last case X lands in column 77, the two blanks in 78 and 79, and Y would need column
    // 80, so it is dropped. The blanks are then trailing ones and are trimmed too, leaving 77
    // spaces and X.
    const Case cases[] = {
        {"", 0, "\r\n"},                                  // 80 spaces: only CR LF
        {"ABC", 2, "  ABC\r\n"},                          // leading blanks kept
        {"X  Y", 77, std::string(77, ' ') + "X\r\n"},     // Y falls beyond column 79
    };
    for (const Case& c : cases) {
        Machine m(lpt1_only);
        m.printer.set_selected_port(port::lpt1);
        m.put_line(c.text, c.column);
        EXPECT_TRUE(m.printer.print_line()) << c.text;
        EXPECT_EQ(m.host.bytes[0], c.sent) << c.text;
        // The buffer is blank again after sending, otherwise a shorter next line would keep the
        // tail of this one. Reading it as a string relies on the terminator behind its 80
        // characters.
        EXPECT_EQ(std::string(m.screen.print_line().buffer.data()), std::string(80, ' '));
    }
}

TEST(PrintLine, ALetterIsDiscardedAndEscStops) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    m.put_line("HELLO", 0);
    m.host.keys = {0x2D78};  // x
    EXPECT_TRUE(m.printer.print_line());
    EXPECT_EQ(m.host.bytes[0], "HELLO\r\n");
    // The letter was taken out of the queue, not just looked at, so it cannot reach whatever reads
    // the keys next.
    EXPECT_FALSE(m.keys.key_waiting());

    m.host.bytes[0].clear();
    m.put_line("HELLO", 0);
    m.host.keys = {key::esc};
    // Esc is waiting before the line starts, yet H still goes out: one character is sent before
    // the stop takes effect. The line end follows it, so the paper is not left in the middle of a
    // line.
    EXPECT_FALSE(m.printer.print_line());
    EXPECT_EQ(m.host.bytes[0], "H\r\n");  // the stopped line still ends
    EXPECT_EQ(std::string(m.screen.print_line().buffer.data()), std::string(80, ' '));
}

TEST(PrintJob, ANotReadyPortGivesTheBusyMessageAndPrintsNothing) {
    Machine m(lpt1_and_com1);
    m.host.ready[0] = false;
    m.host.keys = {0x1E61};
    // The selected port is off, so the job tries the first installed port, LPT1. COM1 is ready but
    // is not tried instead: the choice goes by what is installed, not by what is ready.
    EXPECT_FALSE(m.printer.begin_printing(PrintJob::schedule_table));
    // The message is 43 characters long and fills columns 32 to 74. The queued key is the one that
    // answers it.
    EXPECT_EQ(m.row_text(23, 32, 74), "Printer is busy. Press any key to continue.");
    EXPECT_EQ(m.host.keys_read, 1);
    EXPECT_EQ(m.printer.selected_port(), port::off);  // the choice is given back
    EXPECT_FALSE(m.screen.print_line().active);
    EXPECT_TRUE(m.host.bytes[0].empty());
}

TEST(PrintJob, TheDepreciationTableSaysSoAtColumn20) {
    Machine m(lpt1_only);
    m.host.ready[0] = false;
    m.host.keys = {0x1E61};
    EXPECT_FALSE(m.printer.begin_printing(PrintJob::depreciation_table));
    EXPECT_EQ(m.row_text(23, 20, 62), "Printer is busy. Press any key to continue.");
}

TEST(PrintJob, WithNoPortNothingHappens) {
    Machine m(no_ports);
    EXPECT_FALSE(m.printer.begin_printing(PrintJob::schedule_table));
    EXPECT_EQ(m.host.keys_read, 0);
}

TEST(PrintJob, OffBorrowsTheFirstInstalledPortAndEndsWithAFormFeed) {
    // Only positions 2 and 3 are installed, so COM1 is the first port found.
    Machine m(std::array<bool, 4>{false, false, true, true});
    ASSERT_TRUE(m.printer.begin_printing(PrintJob::schedule_table));
    EXPECT_EQ(m.printer.selected_port(), port::com1);
    EXPECT_EQ(m.row_text(23, 40, 70), "Press ESC to cancel printing...");
    EXPECT_TRUE(m.screen.print_line().active);
    m.screen.write_text({5, 3}, "Row", attr::value);  // composed into the line, not the screen
    EXPECT_TRUE(m.printer.print_line());
    m.printer.end_printing();
    // The three leading blanks come from column 3; row 5 is ignored. print_line() has already
    // ended the line, so end_printing() adds just the form feed.
    EXPECT_EQ(m.host.bytes[2], "   Row\r\n\f");
    EXPECT_EQ(m.printer.selected_port(), port::off);
    EXPECT_FALSE(m.screen.print_line().active);
}

TEST(PrintJob, ACancelledJobEndsItsLineAndItsPage) {
    Machine m(lpt1_only);
    ASSERT_TRUE(m.printer.begin_printing(PrintJob::schedule_table));
    m.put_line("AB", 0);
    // put_line() leaves print-line mode off. It is switched on again here because a running job
    // has it on, and end_printing() is the one to end it.
    m.screen.print_line().active = true;
    m.host.keys = {key::esc};
    EXPECT_FALSE(m.printer.print_line());
    m.printer.end_printing();
    EXPECT_EQ(m.host.bytes[0], "A\r\n\f");
    EXPECT_EQ(m.host.keys_read, 1);  // no busy message wait
    EXPECT_EQ(m.printer.line_counter(), 0);
}

TEST(PrintJob, AByteFailingMidwayShowsTheBusyMessageBeforeTheJobEnds) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    ASSERT_TRUE(m.printer.begin_printing(PrintJob::schedule_table));
    // Set only after begin_printing(), so the three accepted bytes are the A, B and C of the line.
    m.host.writes_before_failure = 3;
    m.screen.write_text({0, 0}, "ABCDEF", attr::value);
    EXPECT_FALSE(m.printer.print_line());
    // Queued only now because print_line() also looks at the keys and would have discarded it,
    // leaving nothing to answer the busy message.
    m.host.keys = {0x1E61};
    m.printer.end_printing();
    // No line end and no form feed follow ABC, since the host goes on refusing. The paper is left
    // inside the cut line.
    EXPECT_EQ(m.host.bytes[0], "ABC");
    EXPECT_EQ(m.row_text(23, 32, 74), "Printer is busy. Press any key to continue.");
    EXPECT_EQ(m.row_text(23, 0, 31), std::string(32, ' '));
    EXPECT_EQ(m.host.keys_read, 1);
    // A port that was selected before the job stays selected, even after a failure. Only a
    // borrowed one goes back to off.
    EXPECT_EQ(m.printer.selected_port(), port::lpt1);
    EXPECT_FALSE(m.screen.print_line().active);
}

// A job cut by a failed byte leaves the paper in the cut line: the next job
// on that port ends that line and its page first, as a cancelled job does;
// when even that cannot be sent the job sends nothing more and fails.
TEST(PrintJob, TheJobAfterACutOneStartsOnAFreshPage) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    // Runs one whole job under a write limit and tells whether its row was printed.
    // begin_printing() must succeed even when the earlier cut line cannot be ended; that failure
    // shows up as false from print_line().
    const auto job = [&m](int writes_before_failure) {
        m.host.writes_before_failure = writes_before_failure;
        EXPECT_TRUE(m.printer.begin_printing(PrintJob::schedule_table));
        m.screen.write_text({0, 0}, "ROW", attr::value);
        const bool printed = m.printer.print_line();
        // After a job that prints whole this key is still queued. It is not Esc, so it cannot stop
        // the job that follows.
        m.host.keys = {0x1E61};  // for the busy message of a failed job
        m.printer.end_printing();
        return printed;
    };
    EXPECT_FALSE(job(2));  // cut after "RO"
    EXPECT_EQ(m.host.bytes[0], "RO");
    EXPECT_FALSE(job(1));  // the line end goes, its line feed fails: nothing more
    EXPECT_EQ(m.host.bytes[0], "RO\r");
    EXPECT_EQ(m.row_text(23, 32, 74), "Printer is busy. Press any key to continue.");
    EXPECT_TRUE(job(-1));
    // Read from the left: RO from the first job, a lone carriage return from the second, then CR,
    // LF and form feed to finish the cut line and its page, and last the new row with its own line
    // end and form feed.
    EXPECT_EQ(m.host.bytes[0], "RO\r\r\n\fROW\r\n\f");
    EXPECT_TRUE(job(-1));  // after a job printed whole, nothing is added
    EXPECT_EQ(m.host.bytes[0], "RO\r\r\n\fROW\r\n\fROW\r\n\f");
    EXPECT_EQ(m.printer.line_counter(), 0);
}

TEST(TapeWindow, IsDrawnFromTheTopRowToRow22) {
    Machine m(lpt1_only);
    // With top row 7 the top border is in row 7 and the bottom border in row 22, so tape lines
    // live in rows 8 to 21. Row 6 must stay blank.
    m.printer.draw_tape({7, 41, {3, 62}});
    EXPECT_EQ(m.row_text(7, 0, 23), std::string(CP437_TEXT("┌──────── Tape ────────┐")));
    EXPECT_EQ(m.row_text(21, 0, 23), std::string(CP437_TEXT("│                      │")));
    EXPECT_EQ(m.row_text(22, 0, 23), std::string(CP437_TEXT("└─── Printer is Off ───┘")));
    EXPECT_EQ(m.row_text(6, 0, 23), std::string(24, ' '));
}

// Columns 1-22 of a tape line: the character in column 1 and text from first_column on.
std::string tape_row(char character, const std::string& text, int first_column) {
    // Index 0 is screen column 1, hence the subtraction below. The text replaces as many blanks as
    // it has characters, so the row stays 22 long as long as the text ends by column 22.
    std::string row(22, ' ');
    if (character != 0) row[0] = character;
    row.replace(static_cast<std::size_t>(first_column - 1), text.size(), text);
    return row;
}

TEST(TapeLine, PutsThePointInColumn18AndSendsTheLine) {
    struct Case {
        const char* display;
        char character;
        std::string row21;
        const char* why;
    };
    // "1234.5" starts in column 14, so its four digits end in 17 and the point is in 18. "0.33333"
    // has its 0 in 17 and room for four decimals in 19 to 22. "12,345,678,901,234.56" after an
    // operator takes columns 2 to 19 for the integer part, which pushes the point to 20.
    const Case cases[] = {
        {"1234.5", 0, tape_row(0, "1234.5", 14), "the point in column 18"},
        {"1,234", '+', tape_row('+', "1,234.", 13), "a point is added to a whole number"},
        {"0.33333", 0, tape_row(0, "0.3333", 17), "digits right of column 22 are left out"},
        {"8", '=', tape_row('=', "8.", 17), "the operator in column 1"},
        {"-1234.5", '*', tape_row('*', "-1234.5", 13), "a sign is part of the integer"},
        {"FF", 0, tape_row(0, "FF.", 16), "base 16 digits are a number too"},
        // An integer part wider than columns 1 (or 2) to 17 is never cut:
        // the point moves right and the fraction gives way.
        {"123,456,789,012,345.", 0, tape_row(0, "123,456,789,012,345.", 1), "20 characters from column 1"},
        {"12,345,678,901,234.5", '+', tape_row('+', "12,345,678,901,234.5", 2),
         "the operator keeps column 1"},
        {"12,345,678,901,234.56", '+', tape_row('+', "12,345,678,901,234.56", 2), "point in column 20"},
        {"12345678901234567890", 0, tape_row(0, "12345678901234567890.", 1), "a 20-digit entry whole"},
        {"123456789012345678901", '+', tape_row('+', "123456789012345678901", 2),
         "21 digits fill the line: no room for the point"},
        {"123456789012345678901", 0, tape_row(0, "123456789012345678901.", 1), "... which there is without"},
        // Text that is not a number gets no point.
        {"Overflow  ", 0, tape_row(0, "Overflow", 10), "Overflow ends two columns left of the display end"},
        {"Overflow  ", '=', tape_row('=', "Overflow", 10), "... also after an operator"},
    };
    for (const Case& c : cases) {
        Machine m(lpt1_only);
        m.printer.set_selected_port(port::lpt1);
        m.printer.draw_tape(calculator_tape);
        // Right-aligns the text so that its last character is in column 62: "8" goes to column 62,
        // 21 digits start in column 42.
        m.screen.write_text({3, static_cast<std::uint8_t>(63 - std::string(c.display).size())}, c.display,
                            attr::value);
        m.printer.make_tape_line(static_cast<std::uint8_t>(c.character), calculator_tape);
        EXPECT_EQ(m.row_text(21, 1, 22), c.row21) << c.why;
        // The line feed comes before the text and only a carriage return after it, so the paper
        // stays on the line just printed. Unlike print_line(), trailing blanks are sent: all 22
        // columns go out.
        EXPECT_EQ(m.host.bytes[0], "\r\n" + c.row21 + "\r") << c.why;
    }
}

TEST(TapeLine, TheDisplayIsReadUpTo21Characters) {
    Machine m(lpt1_only);
    // The literal is split because a hex escape takes in every hex digit that follows it, so the 1
    // would otherwise become part of \xB3. The border byte lands in column 41 and the digits in 42
    // to 62.
    m.screen.write_text({3, 41}, "\xB3" "123456789012345678901", attr::value);  // the keypad border, then 21
    char text[81];
    EXPECT_EQ(m.printer.read_display(calculator_tape, text, sizeof text), 21);
    EXPECT_STREQ(text, "123456789012345678901");
    // The size includes the terminator, so 4 leaves room for three characters. The last ones are
    // kept, not the first.
    EXPECT_EQ(m.printer.read_display(calculator_tape, text, 4), 3);
    EXPECT_STREQ(text, "901");
}

TEST(TapeLine, DivisionAndRootGoOutAsSlashAndS) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    m.printer.draw_tape(calculator_tape);
    m.screen.write_text({3, 62}, "4", attr::value);
    m.printer.make_tape_line(0xF6, calculator_tape);
    m.printer.make_tape_line(0xFB, calculator_tape);
    // The first line was scrolled up from row 21 to row 20 by the second. The screen keeps the
    // CP437 signs; only the bytes sent to the port are replaced.
    EXPECT_EQ(m.row_text(20, 1, 1), "\xF6");
    EXPECT_EQ(m.row_text(21, 1, 1), "\xFB");
    EXPECT_EQ(m.host.bytes[0], "\r\n" + tape_row('/', "4.", 17) + "\r\r\n" + tape_row('S', "4.", 17) + "\r");
}

TEST(TapeLine, APortFoundNotReadyTurnsOffAndSaysSo) {
    Machine m(lpt1_only);
    m.printer.draw_tape(calculator_tape);
    m.printer.next_port(calculator_tape);
    ASSERT_EQ(m.row_text(22, 16, 19), "LPT1");
    m.host.ready[0] = false;
    m.screen.write_text({3, 62}, "5", attr::value);
    m.printer.make_tape_line(0, calculator_tape);
    EXPECT_EQ(m.printer.selected_port(), port::off);
    EXPECT_EQ(m.row_text(22, 16, 19), "Off ");
    EXPECT_EQ(m.row_text(21, 1, 22), tape_row(0, "5.", 17));  // still shown on the tape
    // Not even the leading CR LF was sent, so readiness is asked before the first byte.
    EXPECT_TRUE(m.host.bytes[0].empty());
}

TEST(TapeLine, AFailedByteTurnsThePortOff) {
    Machine m(lpt1_only);
    m.printer.draw_tape(calculator_tape);
    m.printer.next_port(calculator_tape);
    // A tape line is 25 bytes: CR, LF, 22 columns and CR. Five writes cover the CR LF and three
    // columns, so the failure falls inside the text.
    m.host.writes_before_failure = 5;
    m.screen.write_text({3, 62}, "5", attr::value);
    m.printer.make_tape_line(0, calculator_tape);
    EXPECT_EQ(m.printer.selected_port(), port::off);
    EXPECT_EQ(m.row_text(22, 16, 19), "Off ");
    EXPECT_EQ(m.host.bytes[0].size(), 5u);
}

TEST(TapeLine, NothingHappensWithoutATape) {
    Machine m(lpt1_only);
    m.printer.set_selected_port(port::lpt1);
    m.screen.write_text({3, 62}, "5", attr::value);
    // The top row of 25 alone holds the line back: a port is selected and ready and the display
    // has a number, yet nothing is sent.
    m.printer.make_tape_line(0, {25, 41, {3, 62}});
    EXPECT_TRUE(m.host.bytes[0].empty());
}

}  // namespace
}  // namespace fincalc
