#include "shell/printer.h"

#include "shell/cp437.h"
#include "shell/standing_texts.h"

namespace fincalc {

namespace {

constexpr std::uint8_t carriage_return = 0x0D, line_feed = 0x0A, form_feed = 0x0C;
constexpr std::uint8_t escape_character = 0x1B;
constexpr int display_capacity = 21;

inline constexpr auto tape_top = CP437_TEXT("┌──────── Tape ────────┐");
inline constexpr auto tape_bottom = CP437_TEXT("└─── Printer is Off ───┘");
inline constexpr auto tape_side = CP437_TEXT("│");
inline constexpr auto printer_line = CP437_TEXT("     Printer is Off      ");
inline constexpr auto busy_message = CP437_TEXT("Printer is busy. Press any key to continue.");
inline constexpr auto cancel_message = CP437_TEXT("Press ESC to cancel printing...");
// What to do for a printer: a table also goes to --csv, the tape only to a port.
inline constexpr auto no_printer_message = CP437_TEXT("No printer: start fincalc with --lpt1 FILE (or --csv FILE)");
inline constexpr auto no_tape_port_message = CP437_TEXT("No printer: start fincalc with --lpt1 FILE");
constexpr int notice_row = 23, notice_column = 20;
inline constexpr auto divide_sign = CP437_TEXT("÷");
inline constexpr auto root_sign = CP437_TEXT("√");


constexpr bool is_blank(std::uint8_t c) { return c == ' ' || c == 0; }

// Columns of the tape line (row 21): the point of a number, and the last.
constexpr int tape_point_column = 18, tape_last_column = 22;

// A text from the display is a number (an entry or a number's text, in base
// 10 or 16) when it holds nothing but digits, separators, points and a sign;
// "Overflow" is not one.
bool is_number_text(const char* text, int n) {
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!digit && c != ',' && c != '.' && c != '-') return false;
    }
    return true;
}

}  // namespace

Printer::Printer(Screen& screen, KeyRing& keys) : screen_(screen), keys_(keys) {}

std::uint16_t Printer::bios_word(std::uint8_t p) const {
    static constexpr std::uint16_t offsets[4] = {bda::lpt1, bda::lpt2, bda::com1, bda::com2};
    if (p > port::com2) return 0;
    return screen_.pc().peek_word(bda::segment, offsets[p]);
}

bool Printer::port_installed(std::uint8_t p) const { return bios_word(p) != 0; }

const char* Printer::port_name(std::uint8_t p) { return port_names[p <= port::off ? p : port::off].data(); }

void Printer::detect_ports() {
    ports_present_ = false;
    for (std::uint8_t p = port::lpt1; p <= port::com2; ++p) {
        if (port_installed(p)) ports_present_ = true;
        // An earlier run left the port in the middle of a line: the first job
        // ends that line and its page first, as after a job cut in this run.
        line_cut_[p] = port_installed(p) && screen_.pc().port_left_mid_line(p);
    }
    selected_port_ = port::off;
    line_counter_ = 0;
}

void Printer::show_port_name(const TapeGeometry& g) {
    const Position p = g.top_row <= 23 ? at(22, 16) : at(20, g.keypad_column + 16);
    screen_.write_text(p, port_name(selected_port_), screen_.monochrome_mapping(attr::tape));
}

void Printer::show_no_printer_notice() {
    if (!notice_shown_) {
        for (int c = 0; c < 80; ++c) under_notice_[static_cast<std::size_t>(c)] = screen_.read_cell(at(notice_row, c));
        notice_shown_ = true;
    }
    screen_.clear_window(at(notice_row, 0), at(notice_row, 79), attr::cleared);
    // The tape goes to a port only: with --csv, P names the port alone.
    const char* text = ports_present_ || table_copy() == nullptr ? no_printer_message : no_tape_port_message;
    screen_.write_text(at(notice_row, notice_column), text, attr::value);
}

void Printer::clear_notice() {
    if (!notice_shown_) return;
    notice_shown_ = false;
    for (int c = 0; c < 80; ++c) {
        const Screen::Cell cell = under_notice_[static_cast<std::size_t>(c)];
        screen_.write_cell(at(notice_row, c), cell.character, cell.attribute);
    }
}

void Printer::next_port(const TapeGeometry& g) {
    if (!ports_present_) {
        show_no_printer_notice();
        return;
    }
    do {
        selected_port_ = selected_port_ >= port::off ? port::lpt1 : static_cast<std::uint8_t>(selected_port_ + 1);
    } while (selected_port_ != port::off && !port_installed(selected_port_));
    show_port_name(g);
}

bool Printer::send_byte(std::uint8_t b) {
    if (b == form_feed) line_counter_ = 0;
    if (b == line_feed) ++line_counter_;
    if (line_counter_ >= 59 && !send_byte(form_feed)) return false;

    bool ok = true;
    VirtualPC& pc = screen_.pc();
    switch (selected_port_) {
        case port::lpt1:
        case port::lpt2:
            ok = (pc.printer_print(static_cast<std::uint8_t>(selected_port_ - port::lpt1), b) & 0x01) == 0;
            break;
        case port::com1:
        case port::com2:
            ok = (pc.serial_send(static_cast<std::uint8_t>(selected_port_ - port::com1), b) & 0x80) == 0;
            break;
        default:
            break;
    }
    if (!ok && job_active_) job_failed_ = true;
    return ok;
}

bool Printer::port_ready() {
    VirtualPC& pc = screen_.pc();
    switch (selected_port_) {
        case port::lpt1:
        case port::lpt2:
            return (pc.printer_status(static_cast<std::uint8_t>(selected_port_ - port::lpt1)) & 0x80) != 0;
        case port::com1:
        case port::com2:
            return (pc.serial_status(static_cast<std::uint8_t>(selected_port_ - port::com1)) & 0x20) != 0;
        default:
            return false;
    }
}

bool Printer::print_line() {
    PrintLine& line = screen_.print_line();
    if (job_active_ && job_failed_) {
        // The job could not start its page: nothing more goes to the port.
        line.reset();
        return false;
    }
    int last = 79;
    while (last >= 0 && is_blank(static_cast<std::uint8_t>(line.buffer[static_cast<std::size_t>(last)]))) --last;

    bool ok = true;
    bool cancelled = false;
    // A job without a port (only the tables' copy) sends its bytes nowhere:
    // they take no time, and the keyboard is polled between lines only.
    const bool polled = selected_port_ != port::off;
    for (int i = 0; ok && !cancelled && i <= last; ++i) {
        ok = send_byte(static_cast<std::uint8_t>(line.buffer[static_cast<std::size_t>(i)]));
        if (polled && ok && keys_.key_waiting() && key::character(keys_.read_key()) == escape_character)
            cancelled = true;
    }
    // A line stopped by ESC still ends, so the paper is left at the start of
    // a line; one stopped by a failed byte sends nothing more.
    ok = ok && send_byte(carriage_return) && send_byte(line_feed);
    line.reset();
    return ok && !cancelled;
}

TableCopy* Printer::table_copy() { return screen_.pc().table_copy(); }

void Printer::begin_table_copy(std::span<const std::string_view> titles) {
    if (TableCopy* copy = table_copy(); job_active_ && copy != nullptr) copy->begin_table(titles);
}

bool Printer::print_table_row() {
    PrintLine& line = screen_.print_line();
    TableCopy* copy = table_copy();
    if (job_active_ && copy != nullptr && line.cell_count > 0) {
        std::array<std::string_view, PrintLine::cell_capacity> cells;
        for (int i = 0; i < line.cell_count; ++i)
            cells[static_cast<std::size_t>(i)] = line.cells[static_cast<std::size_t>(i)].text.data();
        copy->row(std::span<const std::string_view>(cells.data(), static_cast<std::size_t>(line.cell_count)));
    }
    return print_line();
}

bool Printer::begin_printing(PrintJob job) {
    remembered_port_ = selected_port_;
    if (job == PrintJob::schedule_table) screen_.clear_window(at(23, 0), at(23, 79), attr::cleared);
    if (selected_port_ == port::off) {
        // With no port at all a job still runs when the host keeps a copy of
        // the tables: its bytes go nowhere, its rows to the copy.
        if (!ports_present_ && table_copy() == nullptr) {
            show_no_printer_notice();
            return false;
        }
        std::uint8_t p = port::lpt1;
        while (p < port::off && !port_installed(p)) ++p;
        selected_port_ = p;
    }
    line_counter_ = 0;
    job_ = job;
    if (selected_port_ != port::off && !port_ready()) {
        screen_.write_text(at(23, job == PrintJob::schedule_table ? 32 : 20), busy_message, attr::value);
        keys_.read_key();
        selected_port_ = remembered_port_;
        return false;
    }
    if (job == PrintJob::schedule_table) show_cancel_hint();
    job_active_ = true;
    job_failed_ = false;
    screen_.print_line().reset();
    screen_.print_line().active = true;
    if (selected_port_ < port::off && line_cut_[selected_port_]) {
        // The last job stopped in the middle of a line: end it and its page.
        if (send_byte(carriage_return) && send_byte(line_feed) && send_byte(form_feed))
            line_cut_[selected_port_] = false;
    }
    return true;
}

void Printer::show_cancel_hint() {
    PrintLine& line = screen_.print_line();
    const bool active = line.active;
    line.active = false;
    screen_.write_text(at(23, 40), cancel_message, attr::label);
    line.active = active;
}

void Printer::end_printing() {
    if (!job_active_) return;
    // A job printed to its end or cancelled with ESC ends its page, so the
    // next job starts on a fresh one; after a failed byte nothing more goes.
    if (!job_failed_ && line_counter_ != 0) send_byte(form_feed);
    screen_.print_line().active = false;
    screen_.print_line().reset();
    if (job_failed_) {
        if (selected_port_ < port::off) line_cut_[selected_port_] = true;
        // A byte timed out midway: say so as a job that could not start does,
        // in place of the cancel hint.
        screen_.clear_window(at(23, 0), at(23, 79), attr::cleared);
        screen_.write_text(at(23, job_ == PrintJob::schedule_table ? 32 : 20), busy_message, attr::value);
        keys_.read_key();
    }
    job_active_ = false;
    job_failed_ = false;
    selected_port_ = remembered_port_;
}

void Printer::draw_tape(const TapeGeometry& g) {
    const std::uint8_t a = screen_.monochrome_mapping(attr::tape);
    const int t = g.top_row;
    if (t >= 24) {
        screen_.write_text(at(20, g.keypad_column), printer_line, a);
    } else {
        screen_.write_text(at(t, 0), tape_top, a);
        for (int row = t + 1; row <= 21; ++row) {
            screen_.write_cell(at(row, 0), static_cast<std::uint8_t>(tape_side[0]), a);
            screen_.write_cell(at(row, 23), static_cast<std::uint8_t>(tape_side[0]), a);
        }
        screen_.write_text(at(22, 0), tape_bottom, a);
        if (t + 1 <= 21) screen_.clear_window(at(t + 1, 1), at(21, 22), attr::cleared);
    }
    show_port_name(g);
}

void Printer::advance_tape(const TapeGeometry& g) {
    if (g.top_row > 24) return;
    if (g.top_row + 1 <= 21) screen_.scroll_window(at(g.top_row + 1, 1), at(21, 22), attr::cleared);
    if (selected_port_ == port::off) return;
    if (!send_byte(carriage_return) || !send_byte(line_feed)) {
        // The tape cannot reach the port: stop sending to it, and say so.
        selected_port_ = port::off;
        show_port_name(g);
    }
}

int Printer::read_display(const TapeGeometry& g, char* out, int capacity) {
    // "Overflow" ends two columns left of the display's right end; a display
    // holds at most 21 characters (the keypad border may stand next to them).
    char reversed[display_capacity];
    int column = g.display.column;
    for (int skipped = 0; skipped < 2 && column > 0; ++skipped) {
        if (!is_blank(screen_.read_cell(at(g.display.row, column)).character)) break;
        --column;
    }
    int n = 0;
    for (; column >= 0 && n < display_capacity; --column) {
        const std::uint8_t c = screen_.read_cell(at(g.display.row, column)).character;
        if (is_blank(c)) break;
        reversed[n++] = static_cast<char>(c);
    }
    const int kept = n < capacity - 1 ? n : capacity - 1;
    for (int i = 0; i < kept; ++i) out[i] = reversed[kept - 1 - i];
    out[kept] = '\0';
    return kept;
}

void Printer::write_tape_number(const char* text, int n, int left) {
    const auto put = [this](int column, char c) {
        screen_.write_cell(at(21, column), static_cast<std::uint8_t>(c), attr::label);
    };
    if (!is_number_text(text, n)) {
        // Any other text stands where an integer part would, without a point.
        const int start = tape_point_column - n < left ? left : tape_point_column - n;
        for (int i = 0; i < n && start + i <= tape_last_column; ++i) put(start + i, text[i]);
        return;
    }
    int integer_length = n;
    for (int i = 0; i < n; ++i)
        if (text[i] == '.') {
            integer_length = i;  // the first point starts the fraction
            break;
        }
    // The point moves right as far as the integer part needs.
    const int point_column =
        left + integer_length > tape_point_column ? left + integer_length : tape_point_column;
    if (point_column > tape_last_column + 1) {
        write_tape_number(overflow_word.data(), static_cast<int>(overflow_word.size()), left);
        return;
    }
    for (int i = 0; i < integer_length; ++i) put(point_column - integer_length + i, text[i]);
    // A whole number that fills the line to its last column goes without.
    if (point_column > tape_last_column) return;
    put(point_column, '.');
    // Fraction digits right of the last column are cut.
    for (int i = integer_length + 1, column = point_column + 1; i < n && column <= tape_last_column; ++i, ++column)
        put(column, text[i]);
}

void Printer::make_tape_line(std::uint8_t character, const TapeGeometry& g) {
    if (g.top_row > 24) return;
    if (selected_port_ != port::off && !port_ready()) {
        selected_port_ = port::off;
        show_port_name(g);
    }
    advance_tape(g);
    if (character != 0) screen_.write_cell(at(21, 1), character, attr::cleared);

    char text[81];
    const int n = read_display(g, text, sizeof text);
    write_tape_number(text, n, character != 0 ? 2 : 1);

    if (selected_port_ == port::off) return;
    bool ok = true;
    for (int c = 1; ok && c <= 22; ++c) {
        std::uint8_t b = screen_.read_cell(at(21, c)).character;
        if (b == static_cast<std::uint8_t>(divide_sign[0])) b = '/';
        if (b == static_cast<std::uint8_t>(root_sign[0])) b = 'S';
        ok = send_byte(b);
    }
    ok = ok && send_byte(carriage_return);
    if (!ok) {
        selected_port_ = port::off;
        show_port_name(g);
    }
}

}  // namespace fincalc
