// A print job's keyboard checks: a loan table of 12,000 rows (about 0.9 MB)
// printed with the keyboard looked at after every byte, as the program
// asks, through the terminal host's check (a curses screen reading a pipe,
// as the terminal host reads its terminal), once on every ask and once at
// the host's rate, and through the headless host's check (its script), all
// in one run. The bytes go into memory, so that only the checks differ.
#define NCURSES_NOMACROS 1
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <curses.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "calculator/calculator.h"
#include "host/key_poll.h"
#include "host/terminal_keys.h"
#include "numeric/convert.h"
#include "platform/virtual_pc.h"
#include "shell/printer.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/tvm/schedule.h"

namespace {

using namespace fincalc;

enum class Check { headless, terminal_every_ask, terminal_at_rate };

// A curses screen on a pipe nobody writes to: every look finds no key.
class PipeTerminal {
public:
    PipeTerminal() {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        if (::pipe(fds_) != 0) return;
        in_ = ::fdopen(fds_[0], "r");
        out_ = std::fopen("/dev/null", "w");
        screen_ = ::newterm("xterm", out_, in_);
        if (screen_ == nullptr) return;
        ::set_term(screen_);
        ::raw();
        ::noecho();
        ::nonl();
        ::keypad(stdscr, TRUE);
        keys.register_sequences();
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
    host::TerminalKeys keys;

private:
    int fds_[2] = {-1, -1};
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    ::screen* screen_ = nullptr;
};

class PrintHost : public Host {
public:
    PrintHost(Check check, PipeTerminal& terminal) : check_(check), terminal_(terminal) {}
    std::string paper;
    long looks = 0;  // times the terminal was looked at

    std::uint16_t next_key() override { return 0x011B; }
    bool key_waiting() override {
        switch (check_) {
        case Check::headless: return false;
        case Check::terminal_every_ask: return look();
        case Check::terminal_at_rate: return rate_.due() && look();
        }
        return false;
    }
    std::uint32_t tick_count() override { return ++ticks_; }
    bool port_installed(PortId p) const override { return p == PortId::lpt1; }
    bool port_ready(PortId) override { return true; }
    bool port_write(PortId, std::uint8_t byte) override {
        paper.push_back(static_cast<char>(byte));
        return true;
    }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

private:
    bool look() {
        ++looks;
        return terminal_.keys.read(0).kind == host::TerminalKeys::Input::Kind::key;
    }
    Check check_;
    PipeTerminal& terminal_;
    host::KeyPollRate rate_;
    std::uint32_t ticks_ = 0;
};

// The loan worksheet's lines: 1,000 at 12 % a year, monthly, for 1,000 years.
struct LoanPrinter {
    PrintHost host;
    std::unique_ptr<VirtualPC> pc;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<KeyRing> keys;
    std::unique_ptr<Printer> printer;
    std::unique_ptr<Calculator> calculator;
    std::unique_ptr<Worksheets> ws;

    LoanPrinter(Check check, PipeTerminal& terminal) : host(check, terminal) {
        pc = std::make_unique<VirtualPC>(host, MachineConfig{});
        screen = std::make_unique<Screen>(*pc);
        keys = std::make_unique<KeyRing>(*pc);
        printer = std::make_unique<Printer>(*screen, *keys);
        printer->detect_ports();
        calculator = std::make_unique<Calculator>(*screen, *keys, *printer);
        ws = std::make_unique<Worksheets>(*calculator);
        calculator->function_number = function::loan;
        const char* lines[] = {"1000", "12", "12", "1000", "10", "0"};
        for (int slot = 0; slot < 6; ++slot) ws->variables.set(slot, text_to_number(lines[slot], 10));
    }
};

void print_job(benchmark::State& state, Check check) {
    PipeTerminal terminal;
    LoanPrinter p(check, terminal);
    for (auto _ : state) {
        p.host.paper.clear();
        print_schedule_table(*p.ws);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.host.paper.size()));
    state.counters["looks_per_job"] =
        benchmark::Counter(static_cast<double>(p.host.looks), benchmark::Counter::kAvgIterations);
}

void BM_PrintJobHeadless(benchmark::State& state) { print_job(state, Check::headless); }
void BM_PrintJobTerminalEveryAsk(benchmark::State& state) { print_job(state, Check::terminal_every_ask); }
void BM_PrintJobTerminalAtRate(benchmark::State& state) { print_job(state, Check::terminal_at_rate); }

BENCHMARK(BM_PrintJobHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintJobTerminalEveryAsk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintJobTerminalAtRate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
