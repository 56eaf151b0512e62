#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include "host/terminal_host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host/keys.h"
#include "host/screen_text.h"
#include "host/short_screen.h"
#include "host/shown_text.h"
#include "host/terminal_description.h"
#include "platform/virtual_pc.h"
#include "shell/cp437.h"

namespace fincalc::host {

namespace {

// Signal state must be reachable from the handlers, so it lives here and
// holds nothing but what the handlers need.
volatile std::sig_atomic_t g_signal = 0;
struct termios g_saved_termios;
volatile std::sig_atomic_t g_have_termios = 0;
volatile std::sig_atomic_t g_screen_up = 0;
// What gives the terminal back (attributes off, cursor shown, keypad mode
// off, the user's screen back or this one cleared), composed from the
// terminal's description when the screen is taken.
char g_restore[512];
std::size_t g_restore_length = 0;
// The lock file to remove; empty when none is held.
char g_lock_path[4096];

// Set when the process goes on after a stop (Ctrl+Z, SIGTSTP, SIGSTOP):
// the shell had the terminal meanwhile and left it in its own modes.
volatile std::sig_atomic_t g_continued = 0;

void on_stop_signal(int sig) {
    g_signal = sig;
    // On its way out the program puts the terminal back, also from the
    // background: a job stopped with Ctrl+Z and ended with kill %1 goes on
    // there, and its first change of the terminal's modes or read of a key
    // would stop it again (SIGTTOU, SIGTTIN), so that it never ended nor
    // saved its work. Ignored, they let the change through and fail the read.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, nullptr);
    ::sigaction(SIGTTIN, &ignore, nullptr);
}

void on_continue_signal(int) { g_continued = 1; }

void on_fatal_signal(int sig) {
    // Only async-signal-safe calls: put the terminal back, then die as the signal says.
    if (g_screen_up) {
        ssize_t ignored = ::write(STDOUT_FILENO, g_restore, g_restore_length);
        (void)ignored;
    }
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    if (g_lock_path[0] != '\0') ::unlink(g_lock_path);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void compose_restore_sequence(bool alternate_screen) {
    std::string restore;
    for (const char* cap : {"sgr0", "cnorm", "rmkx", alternate_screen ? "rmcup" : "clear"})
        restore += capability_string(cap);
    if (restore.size() > sizeof g_restore) restore.clear();
    std::memcpy(g_restore, restore.data(), restore.size());
    g_restore_length = restore.size();
}

// PC colour number -> curses colour number, for the eight base colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// The sixteen PC colours as the nearest entries of a 256-colour palette.
constexpr short kPalette256[16] = {16, 19, 34, 37, 124, 127, 130, 145, 240, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

TerminalHost::TerminalHost() {
    if (::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = 1;
}

TerminalHost::~TerminalHost() { end_screen(); }

void TerminalHost::install_signal_handlers() {
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) ::sigaction(sig, &stop, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &fatal, nullptr);
    struct sigaction resume {};
    resume.sa_handler = on_continue_signal;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    ::sigaction(SIGCONT, &resume, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool TerminalHost::take_active_lock(std::string& why) {
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        dir = runtime;
    } else {
        dir = "/tmp/fincalc-" + std::to_string(::getuid());
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = shown(dir) + ": " + std::strerror(errno);
            return true;  // no lock can be had: run without one
        }
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            why = shown(dir) + " is not a directory of this user";
            return true;
        }
    }
    std::string tty = ::ttyname(STDIN_FILENO) != nullptr ? ::ttyname(STDIN_FILENO) : "notty";
    for (char& c : tty)
        if (c == '/') c = '_';
    const std::string path = dir + "/fincalc" + tty + ".lock";
    // The file is removed when the screen is given back, so a lock taken on
    // a file that was meanwhile removed (or replaced) guards nothing: take
    // it again on the file that is there now.
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = shown(path) + ": " + std::strerror(errno);
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return false;
            why = shown(path) + ": " + std::strerror(error);
            return true;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            lock_fd_ = fd;
            lock_path_ = path;
            if (path.size() < sizeof g_lock_path) std::memcpy(g_lock_path, path.c_str(), path.size() + 1);
            return true;
        }
        ::close(fd);
    }
}

void TerminalHost::release_active_lock() {
    if (lock_fd_ < 0) return;
    g_lock_path[0] = '\0';
    ::unlink(lock_path_.c_str());  // while still holding it: a second fincalc then locks a new file
    ::close(lock_fd_);
    lock_fd_ = -1;
}

void TerminalHost::start_screen() {
    if (started_ || ended_) return;
    std::setlocale(LC_ALL, "");
    // The screen is drawn in Unicode; without a UTF-8 locale ncursesw could
    // not show the box characters.
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    ::set_escdelay(escape_delay_ms);
    screen_ = ::newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw Interrupted{0};
    ::set_term(screen_);
    started_ = true;
    ::raw();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::meta(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    // NO_COLOR set and not empty: the screen is drawn as on a terminal
    // without colours (the application draws the same either way).
    const char* no_colour = std::getenv("NO_COLOR");
    if (::has_colors() && (no_colour == nullptr || *no_colour == '\0')) {
        ::start_color();
        colour_terminal_ = COLORS >= 8;
    }
    alternate_screen_ = !capability_string("smcup").empty();
    compose_restore_sequence(alternate_screen_);
    g_screen_up = 1;
    keys_.register_sequences();
}

void TerminalHost::end_screen() {
    if (started_ && !ended_) {
        if (!alternate_screen_) {
            // Nothing brings the user's screen back: clear this one, so that
            // the shell's prompt (on the last row, where the cursor is left)
            // is not written over the menu.
            ::wattrset(stdscr, A_NORMAL);
            ::wclear(stdscr);
            ::wrefresh(stdscr);
        }
        ::endwin();
        ::delscreen(screen_);
        screen_ = nullptr;
        g_screen_up = 0;
    }
    ended_ = true;
    release_active_lock();
    if (!pending_text_.empty()) {
        std::fwrite(pending_text_.data(), 1, pending_text_.size(), stdout);
        std::fflush(stdout);
        pending_text_.clear();
    }
}

void TerminalHost::print_text(std::string_view text) {
    if (started_ && !ended_) {
        pending_text_.append(text);  // shown once the terminal is given back
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TerminalHost::check_signal() const {
    if (g_signal != 0) throw Interrupted{g_signal};
}

// 24 rows are enough: the row the screen can spare is left out (see draw).
bool TerminalHost::size_ok() const { return LINES >= screen_rows - 1 && COLS >= screen_columns; }

void TerminalHost::show_size_request() {
    const std::string request = "fincalc needs 80 x 24; this terminal is " + std::to_string(COLS) + " x " +
                                std::to_string(LINES) + ". Enlarge it, or press Ctrl+Q to quit.";
    ::werase(stdscr);
    ::wattrset(stdscr, A_NORMAL);
    // Broken between words to fit the width.
    int row = 0;
    std::string line;
    std::size_t at = 0;
    while (at < request.size() && row < LINES) {
        std::size_t end = request.find(' ', at);
        if (end == std::string::npos) end = request.size();
        const std::string next = request.substr(at, end - at);
        if (!line.empty() && static_cast<int>(line.size() + 1 + next.size()) > COLS) {
            ::mvwaddnstr(stdscr, row++, 0, line.c_str(), COLS);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + next;
        at = end + 1;
    }
    if (row < LINES) ::mvwaddnstr(stdscr, row, 0, line.c_str(), COLS);
    ::wrefresh(stdscr);
}

void TerminalHost::wait_for_size() {
    // Keys typed at a screen that cannot be seen are dropped; Ctrl+Q quits
    // and Ctrl+Z stops as everywhere.
    ::curs_set(0);
    while (!size_ok()) {
        take_terminal_again();
        show_size_request();
        const TerminalKeys::Input input = keys_.read(100);
        check_signal();
        if (input.kind != TerminalKeys::Input::Kind::key) continue;
        if (input.word == word::ctrl_q) throw Quit{};
        if (input.word == word::ctrl_z) suspend();
        if (input.word == word::ctrl_l) ::clearok(stdscr, TRUE);
    }
    ::clearok(stdscr, TRUE);
}

short TerminalHost::colour_pair(int foreground, int background) {
    short& pair = pairs_[static_cast<std::size_t>(foreground)][static_cast<std::size_t>(background)];
    if (pair != 0 || next_pair_ >= COLOR_PAIRS) return pair;
    short fg = 0, bg = kCursesColour[background];
    if (COLORS >= 256) {
        fg = kPalette256[foreground];
        bg = kPalette256[background];
    } else if (COLORS >= 16) {
        fg = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
    } else {
        fg = kCursesColour[foreground & 7];
    }
    ::init_pair(next_pair_, fg, bg);
    pair = next_pair_++;
    return pair;
}

void TerminalHost::take_terminal_again() {
    if (g_continued == 0) return;
    g_continued = 0;
    // The program's modes (raw, no echo, the keypad's keys), the alternate
    // screen (another program may have left it), and all of the screen anew.
    ::reset_prog_mode();
    if (alternate_screen_) {
        const std::string enter = capability_string("smcup");
        ::putp(enter.c_str());
    }
    ::clearok(stdscr, TRUE);
}

void TerminalHost::suspend() {
    // Ctrl+Z stops fincalc as SIGTSTP from outside does. ncurses' handler
    // for it gives the terminal back, stops, and takes the terminal again
    // when the process goes on; where SIGTSTP is ignored (no shell with job
    // control to come back to) the key does nothing.
    struct sigaction current {};
    ::sigaction(SIGTSTP, nullptr, &current);
    if (current.sa_handler == SIG_IGN) return;
    if (current.sa_handler == SIG_DFL) ::endwin();  // no handler: give the terminal back here
    ::raise(SIGTSTP);
    g_continued = 1;
}

void TerminalHost::draw() {
    if (pc_ == nullptr || ended_) return;
    start_screen();
    take_terminal_again();
    if (!size_ok()) wait_for_size();
    const bool mono_adapter = pc_->peek(bda::segment, bda::video_mode) == 7;
    const bool colours = colour_terminal_ && !mono_adapter;
    const ScreenCells cells = screen_cells(*pc_);
    const int cursor_at_row = cursor_row(*pc_), col = cursor_column(*pc_);
    // A terminal of 24 rows leaves out the one row the screen can spare.
    const int left_out = LINES < screen_rows ? row_to_leave_out(cells, cursor_at_row) : screen_rows;
    for (int r = 0; r < screen_rows; ++r) {
        const int shown_at = terminal_row(r, left_out);
        if (shown_at < 0) continue;
        for (int c = 0; c < screen_columns; ++c) {
            const ShownCell cell = cells[static_cast<std::size_t>(r * screen_columns + c)];
            wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), L'\0'};
            attr_t attrs = A_NORMAL;
            short pair = 0;
            if (colours) {
                const int fg = cell.attribute & 0x0F, bg = (cell.attribute >> 4) & 0x07;
                pair = colour_pair(fg, bg);
                if (COLORS < 16 && (fg & 8) != 0) attrs |= A_BOLD;
                if ((cell.attribute & 0x80) != 0) attrs |= A_BLINK;
            } else {
                const MonochromeLook look = monochrome_look(cell.attribute, mono_adapter);
                if (!look.shown) text[0] = L' ';
                if (look.reverse) attrs |= A_REVERSE;
                if (look.bright) attrs |= A_BOLD;
                if (look.underline) attrs |= A_UNDERLINE;
                if (look.blink) attrs |= A_BLINK;
            }
            cchar_t cc;
            ::setcchar(&cc, text, attrs, pair, nullptr);
            ::mvwadd_wch(stdscr, shown_at, c, &cc);
        }
    }
    if (cursor_at_row < screen_rows && col < screen_columns && terminal_row(cursor_at_row, left_out) >= 0) {
        ::curs_set(1);
        ::wmove(stdscr, terminal_row(cursor_at_row, left_out), col);
    } else {
        ::curs_set(0);
    }
    ::wrefresh(stdscr);
    draw_rate_.drawn();
}

bool TerminalHost::port_write(PortId port, std::uint8_t byte) {
    // A port that makes a byte wait holds the program up for a while: show
    // the screen as it stands first ("Press ESC to cancel printing..."), as
    // the rate limit of refresh may have held back the last change.
    return sinks_[index(port)].write(
        byte, [](void* host) { static_cast<TerminalHost*>(host)->draw(); }, this);
}

void TerminalHost::refresh(const VirtualPC& pc) {
    pc_ = &pc;
    check_signal();
    if (draw_rate_.due()) draw();
}

void TerminalHost::read_input(int timeout_ms) {
    if (ended_) return;
    start_screen();
    using Kind = TerminalKeys::Input::Kind;
    for (TerminalKeys::Input input = keys_.read(timeout_ms); input.kind != Kind::nothing; input = keys_.read(0)) {
        check_signal();
        if (input.kind == Kind::resize) {
            ::clearok(stdscr, TRUE);
            draw();
        } else if (input.kind == Kind::key && input.word == word::ctrl_z) {
            suspend();
            draw();
        } else if (input.kind == Kind::key && input.word == word::ctrl_l) {
            // Something else wrote to the terminal: draw all of it anew.
            ::clearok(stdscr, TRUE);
            draw();
        } else if (input.kind == Kind::key) {
            queue_.push_back(input.word);
        }
    }
    check_signal();
}

std::uint16_t TerminalHost::next_key() {
    while (queue_.empty()) {
        if (ended_) return word::esc;  // the terminal is given back: leave every screen
        draw();
        read_input(100);
    }
    const std::uint16_t k = queue_.front();
    queue_.pop_front();
    return k;
}

bool TerminalHost::key_waiting() {
    if (queue_.empty() && poll_rate_.due()) read_input(0);
    return !queue_.empty();
}

void TerminalHost::idle() {
    // The program waits for a key and nothing is timed (a timed wait reads
    // the clock, which keeps the program from idling): what the ports have
    // collected goes out, and fincalc sleeps until a key, a signal or a
    // change of the terminal's size.
    flush_ports(sinks_);
    draw();
    // The signals that end the sleep are held from before the last look at
    // the keys and the signals until the sleep begins: ppoll() lets them in
    // as it starts, so that one that comes in between still ends it instead
    // of waiting for the next key.
    sigset_t wakers;
    sigemptyset(&wakers);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT, SIGWINCH}) sigaddset(&wakers, sig);
    struct HeldSignals {
        sigset_t before;
        explicit HeldSignals(const sigset_t& held) { ::sigprocmask(SIG_BLOCK, &held, &before); }
        ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }  // also when a signal ends the run
    };
    {
        const HeldSignals held(wakers);
        if (queue_.empty()) read_input(0);
        if (!queue_.empty() || ended_) return;
        // ppoll() ends on input and on every signal that has a handler (a
        // resize, SIGCONT, SIGTERM, ...); what came is read after it.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        ::ppoll(&p, 1, nullptr, &held.before);
    }
    read_input(0);
}

std::uint32_t TerminalHost::tick_count() {
    const auto ticks_now = [this] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
        return static_cast<std::uint32_t>(ms * 182 / 10000);
    };
    std::uint32_t now = ticks_now();
    if (now == last_tick_ && started_ && queue_.empty()) {
        // Read again within the same tick: the program is timing a wait.
        // Wait a millisecond for input instead of spinning, so the keys typed
        // meanwhile still reach the key ring at once; the screen shows what
        // the wait is for within a frame.
        if (draw_rate_.due_now()) draw();
        read_input(1);
        now = ticks_now();
    }
    last_tick_ = now;
    return now;
}

}  // namespace fincalc::host
