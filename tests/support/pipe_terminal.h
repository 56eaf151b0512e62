#pragma once
// A curses screen on a terminal description of choice, set up as the
// terminal host sets up its own, reading a pipe the caller writes to and
// writing to /dev/null: the terminal host's key reading without a terminal.
// For the tests and the benchmarks alike (no test framework here).
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include <clocale>
#include <cstdio>
#include <curses.h>
#include <string>
#include <unistd.h>

#include "host/terminal_keys.h"

namespace fincalc::test {

class PipeTerminal {
public:
    explicit PipeTerminal(const char* term) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        if (::pipe(fds_) != 0) return;
        in_ = ::fdopen(fds_[0], "r");
        out_ = std::fopen("/dev/null", "w");
        ::set_escdelay(host::escape_delay_ms);
        screen_ = ::newterm(term, out_, in_);
        if (screen_ == nullptr) return;
        ::set_term(screen_);
        ::raw();
        ::noecho();
        ::nonl();
        ::keypad(stdscr, TRUE);
        keys_.register_sequences();
    }
    ~PipeTerminal() {
        if (screen_ != nullptr) {
            ::endwin();
            ::delscreen(screen_);
        }
        if (in_ != nullptr) std::fclose(in_);
        if (out_ != nullptr) std::fclose(out_);
        ::close(fds_[1]);
    }
    PipeTerminal(const PipeTerminal&) = delete;
    PipeTerminal& operator=(const PipeTerminal&) = delete;

    bool ok() const { return screen_ != nullptr; }
    // Bytes as the terminal would send them: true when all went into the pipe.
    bool send(const std::string& bytes) {
        return ::write(fds_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    host::TerminalKeys& keys() { return keys_; }

private:
    int fds_[2] = {-1, -1};
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    SCREEN* screen_ = nullptr;
    host::TerminalKeys keys_;
};

}  // namespace fincalc::test
