#pragma once
// Printer and serial output: the selected port, bytes and lines with page
// feeds, print jobs with their busy message, and the calculator's tape
// window with its tape lines.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace fincalc {

// The selected port: 0 LPT1, 1 LPT2, 2 COM1, 3 COM2, 4 Off.
namespace port {
inline constexpr std::uint8_t lpt1 = 0, lpt2 = 1, com1 = 2, com2 = 3, off = 4;
}

// Where the tape and the printer line stand on a calculator screen.
struct TapeGeometry {
    std::uint8_t top_row = 25;        // tape top row; 24 or more: no tape window
    std::uint8_t keypad_column = 41;  // the printer line stands at (20, keypad_column) without a window
    Position display{3, 62};          // display position: rightmost cell of the calculator display
};

// What a print job prints: they differ in the busy message column and in the
// "Press ESC to cancel printing..." line.
enum class PrintJob : std::uint8_t { schedule_table, depreciation_table };

class Printer {
public:
    Printer(Screen& screen, KeyRing& keys);

    Screen& screen() { return screen_; }

    // Start-up: finds the installed ports in the BIOS data area, selects Off
    // and zeroes the line counter.
    void detect_ports();
    bool ports_present() const { return ports_present_; }
    // Whether a table can be printed: a port is present, or the host keeps
    // a copy of the printed tables (the job then runs without a port).
    bool can_print() { return ports_present_ || table_copy() != nullptr; }
    // Whether the BIOS address word of a port (0-3) is nonzero.
    bool port_installed(std::uint8_t p) const;
    std::uint8_t selected_port() const { return selected_port_; }
    void set_selected_port(std::uint8_t p) { selected_port_ = p; }
    // The four-character name of a port ("LPT1" ... "Off ").
    static const char* port_name(std::uint8_t p);

    // Calculator key P: steps to the next installed port or Off and shows its
    // name. With no port present it shows the no-printer notice instead.
    void next_port(const TapeGeometry& g);

    // The no-printer notice: one line on the message row (row 23, as the busy
    // message) that says how to install a port, for a print job or a P that
    // has none. What the row held comes back with clear_notice, which the
    // calculator's key loop calls at the next key.
    void show_no_printer_notice();
    void clear_notice();
    bool notice_shown() const { return notice_shown_; }
    // Writes the selected port's name where the tape or printer line shows it.
    void show_port_name(const TapeGeometry& g);

    // Line accounting, then one byte to the selected port (a form feed first
    // when this line feed is the 59th since the last form feed). false when
    // the byte timed out. With the port Off nothing is sent and it reports ok.
    bool send_byte(std::uint8_t b);
    bool port_ready();
    std::uint16_t line_counter() const { return line_counter_; }
    void set_line_counter(std::uint16_t n) { line_counter_ = n; }

    // Sends the print-line buffer up to its last non-blank character, then CR
    // LF, polling the keyboard between characters (ESC stops, other keys are
    // dropped). false when stopped by ESC (the line still ends with CR LF) or
    // by a failed byte (nothing more is sent). The buffer is blank afterwards
    // in every case.
    bool print_line();

    // Starts a print job on the selected port (or on the first installed one
    // when Off). true when the job runs: the line counter is 0 and print-line
    // mode is on. A job on a port whose last job was cut by a failed byte
    // starts with CR LF and a form feed, as a cancelled job ends, so that it
    // is not glued onto the cut line; when those fail too, the job's lines
    // send nothing and it ends as failed. false when nothing is to be printed: no port (after the
    // no-printer notice), or the port
    // was not ready (after the busy message and a key); the selected port is
    // then already restored and end_printing must not be called.
    bool begin_printing(PrintJob job);
    // Ends a started job, printed to its end or cancelled with ESC: a form
    // feed follows when the line counter is not 0, so the next job starts on
    // a fresh page. When a byte failed during the job nothing more is sent,
    // the busy message is shown and a key awaited. Print-line mode goes off
    // and the remembered port comes back.
    void end_printing();
    bool printing() const { return job_active_; }
    // "Press ESC to cancel printing..." at (23, 40), on the screen also
    // while print-line mode is on: the schedule tables show it from the
    // start of their job, the depreciation table on its selection screen
    // while each chosen schedule prints.
    void show_cancel_hint();

    // A table of the running job begins: its column titles go to the host's
    // copy of the printed tables, when it keeps one.
    void begin_table_copy(std::span<const std::string_view> titles);
    // print_line for a row of that table: the numbers written into the
    // print-line buffer go to the copy as the row's cells first (a line
    // without numbers adds no row).
    bool print_table_row();

    // The tape window (or the printer line when there is none).
    void draw_tape(const TapeGeometry& g);
    // Scrolls the tape window up one line and sends CR LF to the port.
    void advance_tape(const TapeGeometry& g);
    // A new tape line: character (0 for none) in column 1 and the number read
    // off the calculator display with its point in column 18; the line goes
    // to the port too. A port found not ready becomes Off at once.
    void make_tape_line(std::uint8_t character, const TapeGeometry& g);

    // Reads the calculator display from g.display leftwards to the first
    // blank into out (left to right, NUL-terminated, at most capacity - 1
    // characters, the rightmost kept). Up to two blanks at the right end are
    // passed over ("Overflow" stands there), and at most 21 characters (what
    // the display holds) are read. Returns the length.
    int read_display(const TapeGeometry& g, char* out, int capacity);

private:
    TableCopy* table_copy();
    std::uint16_t bios_word(std::uint8_t p) const;
    // Writes the display's text (n characters) on the newest tape line, from
    // column `left` at most to column 22. A number has its point in column
    // 18 and its integer part is never cut: where the integer part is wider
    // than the columns from `left` to 17, the point moves right and the
    // fraction gives way (a whole line of integer digits goes without its
    // point); an integer part wider than the line shows "Overflow". Any
    // other text (the display's "Overflow") ends at column 17, no point.
    void write_tape_number(const char* text, int n, int left);

    Screen& screen_;
    KeyRing& keys_;
    bool ports_present_ = false;
    std::uint8_t selected_port_ = port::off;
    std::uint16_t line_counter_ = 0;
    // The print job in progress.
    bool job_active_ = false;
    bool job_failed_ = false;
    PrintJob job_ = PrintJob::schedule_table;
    std::uint8_t remembered_port_ = port::off;
    // Ports (0-3) whose last print job was cut by a failed byte midway: the
    // paper stands in the cut line.
    bool line_cut_[4] = {false, false, false, false};
    // The message row as it was before the no-printer notice covered it.
    bool notice_shown_ = false;
    std::array<Screen::Cell, 80> under_notice_{};
};

}  // namespace fincalc
