// fincalc: makes a host, the virtual PC on it and the program on the
// virtual PC, and runs it.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "app/program.h"
#include "host/command_line.h"
#include "host/headless_host.h"
#include "host/key_tap.h"
#include "host/state_file.h"
#include "host/terminal_description.h"
#include "host/terminal_host.h"

namespace {

int run_terminal(const fincalc::host::Options& options) {
    using fincalc::host::TerminalHost;
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::cerr << "fincalc: standard input and output must be a terminal; to run from a script or a pipe, "
                     "use --headless with --keys or --keys-file (see --help)\n";
        return 1;
    }
    if (const std::string refusal = fincalc::host::terminal_refusal(); !refusal.empty()) {
        std::cerr << refusal << "\n";
        return 1;
    }
    // Everything the command line names is opened before the terminal is touched.
    std::vector<fincalc::host::ScriptStep> replay;
    if (options.replay_file) {
        std::string why;
        if (const int status = fincalc::host::read_key_script_file(*options.replay_file, replay, why); status != 0) {
            std::cerr << "fincalc: " << why << "\n";
            return status;
        }
    }
    fincalc::host::KeyRecorder recorder;
    if (options.record_file) {
        std::string why;
        if (!recorder.open(*options.record_file, why)) {
            std::cerr << "fincalc: cannot record the keys: " << why << "\n";
            return 1;
        }
    }
    TerminalHost::install_signal_handlers();
    TerminalHost host;
    // A port file that cannot be used at all stops fincalc before the
    // screen is taken; a FIFO with no reader is a port that is not ready.
    if (!fincalc::host::install_ports(host.sinks(), options.ports, std::cerr)) return 1;
    fincalc::MachineConfig machine = options.machine;
    std::string why;
    if (!host.take_active_lock(why)) machine.already_active = true;
    if (!why.empty()) std::cerr << "fincalc: cannot tell whether fincalc already runs here: " << why << "\n";
    fincalc::host::KeyTapHost keys(host, replay, recorder.is_open() ? &recorder : nullptr);
    auto pc = std::make_unique<fincalc::VirtualPC>(keys, machine);
    auto program = std::make_unique<fincalc::Program>(
        *pc, options.precise ? fincalc::NumberMode::precise : fincalc::NumberMode::classic);
    const bool keep_state = options.state_file && fincalc::host::load_state_into(*options.state_file, *program, std::cerr);
    auto report_recording = [&] {
        if (!recorder.error().empty()) std::cerr << "fincalc: the recording lacks keys: " << recorder.error() << "\n";
    };
    try {
        program->run();
    } catch (const TerminalHost::Interrupted& stop) {
        host.end_screen();
        fincalc::host::finish_ports(host.sinks(), std::cerr);
        report_recording();
        if (stop.signal != 0) {
            // SIGTERM, SIGHUP and SIGINT end the run as ESC on the menu would; SIGQUIT leaves at once.
            if (keep_state && stop.signal != SIGQUIT) {
                program->keep_open_work();
                fincalc::host::save_state_from(*options.state_file, *program, std::cerr);
            }
            std::signal(stop.signal, SIG_DFL);
            std::raise(stop.signal);
        }
        std::cerr << "fincalc: cannot start the terminal screen\n";
        return 1;
    } catch (const TerminalHost::Quit&) {
        // Ctrl+Q at the request to enlarge the terminal: an ordinary end,
        // also for the work of a worksheet on the screen.
        program->keep_open_work();
    }
    host.end_screen();
    fincalc::host::finish_ports(host.sinks(), std::cerr);
    report_recording();
    if (keep_state && !fincalc::host::save_state_from(*options.state_file, *program, std::cerr)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A port file that cannot grow (a file size limit) or whose reader went
    // away fails its write, as a printer's time-out does; it never ends fincalc.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = fincalc::host::parse_command_line(args);
    if (!parsed.error.empty()) {
        std::cerr << "fincalc: " << parsed.error << "\n" << fincalc::host::usage_text();
        return 2;
    }
    const auto& options = parsed.options;
    switch (options.mode) {
    case fincalc::host::RunMode::help:
        std::cout << fincalc::host::usage_text();
        return 0;
    case fincalc::host::RunMode::version:
        std::cout << "fincalc " << fincalc::kVersion << "\n";
        return 0;
    case fincalc::host::RunMode::headless:
        return fincalc::host::run_headless(options, std::cout, std::cerr);
    case fincalc::host::RunMode::terminal:
        break;
    }
    return run_terminal(options);
}
