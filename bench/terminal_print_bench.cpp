// A print job's keyboard checks and screen refreshes: a loan table of 12,000
// rows (about 0.9 MB) printed with the keyboard looked at after every byte,
// as the program asks, through the terminal host's check (a curses screen
// reading a pipe, as the terminal host reads its terminal), once on every
// ask and once at the host's rate, and through the headless host's check
// (its script), all in one run. The program refreshes the screen at every
// ask too: the terminal variants go through the terminal host's refresh,
// which draws the screen into curses (and out to /dev/null) at its rate,
// as the terminal host draws it; the headless one through the headless
// host's, which does nothing. The bytes go into memory, so that only the
// checks and the refreshes differ.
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
#include "host/short_screen.h"
#include "host/terminal_keys.h"
#include "numeric/convert.h"
#include "platform/virtual_pc.h"
#include "support/pipe_terminal.h"
#include "support/worksheet_machine.h"
#include "shell/cp437.h"
#include "shell/printer.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/tvm/schedule.h"

namespace {

using namespace fincalc;

enum class Check { headless, terminal_every_ask, terminal_at_rate };

class PrintHost : public Host {
public:
    PrintHost(Check check, test::PipeTerminal& terminal) : check_(check), terminal_(terminal) {}
    std::string paper;
    long looks = 0;  // times the terminal was looked at
    long draws = 0;  // times the screen was drawn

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
    void refresh(const VirtualPC& pc) override {
        if (check_ == Check::headless) return;
        if (draw_rate_.due()) draw(pc);
    }
    void terminate() override {}

private:
    // The screen's cells into curses and out, as the terminal host draws.
    void draw(const VirtualPC& pc) {
        const host::ScreenCells cells = host::screen_cells(pc);
        for (int r = 0; r < host::screen_rows - 1; ++r) {
            for (int c = 0; c < host::screen_columns; ++c) {
                const host::ShownCell cell = cells[static_cast<std::size_t>(r * host::screen_columns + c)];
                wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.character)), L'\0'};
                cchar_t cc;
                ::setcchar(&cc, text, (cell.attribute & 0x08) != 0 ? A_BOLD : A_NORMAL, 0, nullptr);
                ::mvwadd_wch(stdscr, r, c, &cc);
            }
        }
        ::wrefresh(stdscr);
        ++draws;
        draw_rate_.drawn();
    }

    bool look() {
        ++looks;
        return terminal_.keys().read(0).kind == host::TerminalKeys::Input::Kind::key;
    }
    Check check_;
    test::PipeTerminal& terminal_;
    host::KeyPollRate rate_;
    host::DrawRate draw_rate_;
    std::uint32_t ticks_ = 0;
};

// The loan worksheet's lines: 1,000 at 12 % a year, monthly, for 1,000 years.
struct LoanPrinter : test::WorksheetMachine<PrintHost> {
    LoanPrinter(Check check, test::PipeTerminal& terminal) : WorksheetMachine(check, terminal) {
        build();
        lines(function::loan, {"1000", "12", "12", "1000", "10", "0"});
    }
};

void print_job(benchmark::State& state, Check check) {
    // A curses screen on a pipe nobody writes to: every look finds no key.
    test::PipeTerminal terminal("xterm");
    LoanPrinter p(check, terminal);
    for (auto _ : state) {
        p.host.paper.clear();
        print_schedule_table(*p.ws);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.host.paper.size()));
    state.counters["looks_per_job"] =
        benchmark::Counter(static_cast<double>(p.host.looks), benchmark::Counter::kAvgIterations);
    state.counters["draws_per_job"] =
        benchmark::Counter(static_cast<double>(p.host.draws), benchmark::Counter::kAvgIterations);
}

void BM_PrintJobHeadless(benchmark::State& state) { print_job(state, Check::headless); }
void BM_PrintJobTerminalEveryAsk(benchmark::State& state) { print_job(state, Check::terminal_every_ask); }
void BM_PrintJobTerminalAtRate(benchmark::State& state) { print_job(state, Check::terminal_at_rate); }

BENCHMARK(BM_PrintJobHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintJobTerminalEveryAsk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintJobTerminalAtRate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
