#pragma once
// The terminal host: the virtual PC's text screen shown on a real terminal
// with ncursesw, keys read raw and turned into PC key words.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>

#include "host/key_poll.h"
#include "host/port_sink.h"
#include "host/terminal_keys.h"
#include "platform/host.h"

struct screen;  // ncurses' SCREEN

namespace fincalc::host {

class TerminalHost final : public Host {
public:
    TerminalHost();
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    std::array<PortSink, 4>& sinks() { return sinks_; }

    // Takes the per-user, per-terminal lock that stands for the calculator
    // screen being up; false when another fincalc holds it. The lock file is
    // removed again when the screen is given back.
    bool take_active_lock(std::string& why);

    // Gives the terminal back as it was (idempotent).
    void end_screen();

    std::uint16_t next_key() override;
    bool key_waiting() override;
    void idle() override;
    std::uint32_t tick_count() override;
    bool port_installed(PortId port) const override { return sinks_[index(port)].installed(); }
    bool port_left_mid_line(PortId port) const override { return sinks_[index(port)].left_mid_line(); }
    bool port_ready(PortId port) override { return sinks_[index(port)].ready(); }
    bool port_write(PortId port, std::uint8_t byte) override;
    TableCopy* table_copy() override { return table_copy_; }
    void set_table_copy(TableCopy* copy) { table_copy_ = copy; }
    void print_text(std::string_view text) override;
    void refresh(const VirtualPC& pc) override;
    void terminate() override { end_screen(); }

    // Thrown out of a wait when SIGTERM, SIGHUP or SIGINT arrived; carries
    // the signal (0: the screen could not be started).
    struct Interrupted {
        int signal;
    };
    // Thrown when the user quits with Ctrl+Q at the request to enlarge the terminal.
    struct Quit {};

    // Installs the handlers that give the terminal back on every way out.
    static void install_signal_handlers();

private:
    static std::size_t index(PortId p) { return static_cast<std::size_t>(p); }
    void start_screen();
    void draw();
    // Ctrl+Z: gives the terminal back and stops until the shell lets it go on.
    void suspend();
    // After a stop: puts back the terminal's modes and has the next draw
    // show everything anew.
    void take_terminal_again();
    // Reads what the terminal has (waiting up to timeout_ms) into the queue.
    void read_input(int timeout_ms);
    void check_signal() const;
    bool size_ok() const;
    void wait_for_size();
    void show_size_request();
    void release_active_lock();
    short colour_pair(int foreground, int background);

    std::array<PortSink, 4> sinks_;
    TableCopy* table_copy_ = nullptr;
    std::deque<std::uint16_t> queue_;
    KeyPollRate poll_rate_;  // key_waiting() looks at the terminal at most this often
    TerminalKeys keys_;
    const VirtualPC* pc_ = nullptr;
    ::screen* screen_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
    bool colour_terminal_ = false;   // at least the eight base colours
    bool alternate_screen_ = false;  // the terminal keeps the user's screen while fincalc's is up
    DrawRate draw_rate_;  // refresh() draws the screen at most this often
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::uint32_t last_tick_ = 0;  // the tick count tick_count() last gave
    std::array<std::array<short, 8>, 16> pairs_{};
    short next_pair_ = 1;
    int lock_fd_ = -1;
    std::string lock_path_;
    std::string pending_text_;
};

}  // namespace fincalc::host
