#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include "host/terminal_host.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "host/keys.h"
#include "host/screen_text.h"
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

// Leaves the alternate screen, shows the cursor and resets attributes.
constexpr char kRestoreSequence[] = "\033[0m\033[?25h\033[?1049l";

void on_stop_signal(int sig) { g_signal = sig; }

void on_fatal_signal(int sig) {
    // Only async-signal-safe calls: put the terminal back, then die as the signal says.
    if (g_screen_up) {
        ssize_t ignored = ::write(STDOUT_FILENO, kRestoreSequence, sizeof kRestoreSequence - 1);
        (void)ignored;
    }
    if (g_have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// PC colour number -> curses colour number, for the eight base colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// The sixteen PC colours as the nearest entries of a 256-colour palette.
constexpr short kPalette256[16] = {16, 19, 34, 37, 124, 127, 130, 145, 240, 63, 83, 87, 203, 207, 227, 231};

std::uint16_t word(std::uint8_t scan, std::uint8_t character) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

// The PC key word of a curses function key, or 0.
std::uint16_t function_key(int k) {
    if (k >= KEY_F(1) && k <= KEY_F(10)) return word(static_cast<std::uint8_t>(0x3B + (k - KEY_F(1))), 0);
    if (k >= KEY_F(13) && k <= KEY_F(22)) return word(static_cast<std::uint8_t>(0x54 + (k - KEY_F(13))), 0);
    switch (k) {
    case KEY_UP: return 0x4800;
    case KEY_DOWN: return 0x5000;
    case KEY_LEFT: return 0x4B00;
    case KEY_RIGHT: return 0x4D00;
    case KEY_HOME: return 0x4700;
    case KEY_END: return 0x4F00;
    case KEY_PPAGE: return 0x4900;
    case KEY_NPAGE: return 0x5100;
    case KEY_DC: return 0x5300;
    case KEY_BACKSPACE: return 0x0E08;
    case KEY_ENTER: return 0x1C0D;
    default: return 0;
    }
}

}  // namespace

TerminalHost::TerminalHost() {
    if (::tcgetattr(STDIN_FILENO, &g_saved_termios) == 0) g_have_termios = 1;
}

TerminalHost::~TerminalHost() {
    end_screen();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

void TerminalHost::install_signal_handlers() {
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) ::sigaction(sig, &stop, nullptr);
    struct sigaction fatal {};
    fatal.sa_handler = on_fatal_signal;
    sigemptyset(&fatal.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &fatal, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool TerminalHost::take_active_lock(std::string& why) {
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        dir = runtime;
    } else {
        dir = "/tmp/fincalc-" + std::to_string(::getuid());
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            why = dir + ": " + std::strerror(errno);
            return true;  // no lock can be had: run without one
        }
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            why = dir + " is not a directory of this user";
            return true;
        }
    }
    std::string tty = ::ttyname(STDIN_FILENO) != nullptr ? ::ttyname(STDIN_FILENO) : "notty";
    for (char& c : tty)
        if (c == '/') c = '_';
    const std::string path = dir + "/fincalc" + tty + ".lock";
    lock_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) {
        why = path + ": " + std::strerror(errno);
        return true;
    }
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
        return errno != EWOULDBLOCK;
    }
    return true;
}

void TerminalHost::start_screen() {
    if (started_ || ended_) return;
    std::setlocale(LC_ALL, "");
    // The screen is drawn in Unicode; without a UTF-8 locale ncursesw could
    // not show the box characters.
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    ::set_escdelay(25);
    if (::initscr() == nullptr) throw Interrupted{0};
    started_ = true;
    g_screen_up = 1;
    ::raw();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::meta(stdscr, TRUE);
    ::intrflush(stdscr, FALSE);
    if (::has_colors()) ::start_color();
}

void TerminalHost::end_screen() {
    if (started_ && !ended_) {
        ::endwin();
        g_screen_up = 0;
    }
    ended_ = true;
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

bool TerminalHost::size_ok() const { return LINES >= 25 && COLS >= 80; }

void TerminalHost::wait_for_size() {
    while (!size_ok()) {
        ::werase(stdscr);
        ::wattrset(stdscr, A_NORMAL);
        ::mvwaddstr(stdscr, 0, 0, "Please enlarge the terminal to at least 80 x 25.");
        ::wrefresh(stdscr);
        ::wtimeout(stdscr, 100);
        const int k = ::wgetch(stdscr);
        check_signal();
        (void)k;  // keys typed at a screen that cannot be seen are dropped
    }
    ::clearok(stdscr, TRUE);
}

short TerminalHost::colour_pair(int foreground, int background) {
    short& pair = pairs_[static_cast<std::size_t>(foreground)][static_cast<std::size_t>(background)];
    if (pair != 0 || next_pair_ >= COLOR_PAIRS) return pair;
    short fg, bg = kCursesColour[background];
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

void TerminalHost::draw() {
    if (pc_ == nullptr) return;
    start_screen();
    if (!size_ok()) wait_for_size();
    const bool mono = pc_->peek(bda::segment, bda::video_mode) == 7;
    const bool colours = ::has_colors() && !mono;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const ShownCell cell = shown_cell(*pc_, r, c);
            wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), L'\0'};
            attr_t attrs = A_NORMAL;
            short pair = 0;
            const int fg = cell.attribute & 0x0F, bg = (cell.attribute >> 4) & 0x07;
            if (colours) {
                pair = colour_pair(fg, bg);
                if (COLORS < 16 && (fg & 8) != 0) attrs |= A_BOLD;
            } else {
                // Monochrome: reverse video, bright and underline as the adapter shows them.
                if ((cell.attribute & 0x77) == 0x70) attrs |= A_REVERSE;
                else if ((cell.attribute & 0x77) == 0) text[0] = L' ';
                if ((fg & 8) != 0) attrs |= A_BOLD;
                if ((cell.attribute & 0x77) == 0x01) attrs |= A_UNDERLINE;
            }
            if ((cell.attribute & 0x80) != 0) attrs |= A_BLINK;
            cchar_t cc;
            ::setcchar(&cc, text, attrs, pair, nullptr);
            ::mvwadd_wch(stdscr, r, c, &cc);
        }
    }
    const int row = cursor_row(*pc_), col = cursor_column(*pc_);
    if (row < 25 && col < 80) {
        ::curs_set(1);
        ::wmove(stdscr, row, col);
    } else {
        ::curs_set(0);
    }
    ::wrefresh(stdscr);
    last_draw_ = std::chrono::steady_clock::now();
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
    if (std::chrono::steady_clock::now() - last_draw_ >= std::chrono::milliseconds(16)) draw();
}

void TerminalHost::read_input(int timeout_ms) {
    start_screen();
    ::wtimeout(stdscr, timeout_ms);
    for (;;) {
        wint_t ch = 0;
        const int kind = ::wget_wch(stdscr, &ch);
        check_signal();
        if (kind == ERR) return;
        ::wtimeout(stdscr, 0);  // take the rest of what is there without waiting
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_RESIZE) {
                ::clearok(stdscr, TRUE);
                draw();
                continue;
            }
            if (const std::uint16_t k = function_key(static_cast<int>(ch)); k != 0) queue_.push_back(k);
            continue;
        }
        if (ch == 0x7F) {
            queue_.push_back(0x0E08);  // the Backspace key of most terminals
        } else if (ch < 0x80) {
            if (const auto k = key_for_character(static_cast<unsigned char>(ch))) queue_.push_back(*k);
        } else {
            const int b = cp437_detail::from_unicode(static_cast<char32_t>(ch));
            if (b > 0) queue_.push_back(static_cast<std::uint16_t>(b));
        }
    }
}

std::uint16_t TerminalHost::next_key() {
    while (queue_.empty()) {
        draw();
        read_input(100);
    }
    const std::uint16_t k = queue_.front();
    queue_.pop_front();
    return k;
}

bool TerminalHost::key_waiting() {
    if (queue_.empty()) read_input(0);
    return !queue_.empty();
}

void TerminalHost::idle() {
    draw();
    if (queue_.empty()) read_input(50);
}

std::uint32_t TerminalHost::tick_count() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    return static_cast<std::uint32_t>(ms * 182 / 10000);
}

}  // namespace fincalc::host
