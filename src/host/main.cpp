// fincalc: makes a host, the virtual PC on it and the program on the
// virtual PC, and runs it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "app/program.h"
#include "host/command_line.h"
#include "host/completion.h"
#include "host/csv_file.h"
#include "host/headless_host.h"
#include "host/key_tap.h"
#include "host/state_file.h"
#include "host/terminal_description.h"
#include "host/terminal_host.h"
#include "host/worksheet_command.h"

namespace {

// A standard descriptor that is closed would be taken by the first file
// fincalc opens (a port, the recording), and messages or dumps would land
// in it: each closed one is opened on /dev/null before anything else.
void open_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// The state file of a terminal run: --state FILE, or the default one unless
// --no-state. false after telling why the run cannot keep its work.
bool terminal_state_path(const fincalc::host::Options& options, std::optional<std::string>& path) {
    if (options.no_state) return true;
    std::string why;
    std::string file;
    if (options.state_file) {
        file = *options.state_file;
    } else if (!fincalc::host::default_state_path(file, why)) {
        std::cerr << "fincalc: " << why << "\n";
        return false;
    }
    if (!fincalc::host::check_state_path(file, !options.state_file, why)) {
        std::cerr << "fincalc: " << why << "\n";
        return false;
    }
    path = file;
    return true;
}

// Waits for Enter before the screen is taken, so that a message said at
// start is read before the full screen covers it.
void wait_for_enter() {
    std::cerr << "Press Enter to go on." << std::flush;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) break;  // a signal: the run ends as the signal says
        if (n <= 0 || c == '\n' || c == '\r') break;
    }
}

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
    // A second fincalc on this terminal leaves the first one's screen as it
    // is: the lock is asked before anything is opened or written.
    TerminalHost::install_signal_handlers();
    TerminalHost host;
    {
        std::string why;
        if (!host.take_active_lock(why)) {
            std::cerr << "fincalc: another fincalc is already running on this terminal (a stopped one comes back "
                         "with fg)\n";
            return 1;
        }
        if (!why.empty()) std::cerr << "fincalc: cannot tell whether fincalc already runs here: " << why << "\n";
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
    fincalc::host::CsvFile csv;
    if (options.csv_file) {
        std::string why;
        if (!csv.open(*options.csv_file, why)) {
            std::cerr << "fincalc: cannot write the tables: " << why << "\n";
            return 1;
        }
        host.set_table_copy(&csv);
    }
    std::optional<std::string> state_path;
    if (!terminal_state_path(options, state_path)) return 1;
    // A port file that cannot be used at all stops fincalc before the
    // screen is taken; a FIFO with no reader is a port that is not ready.
    if (!fincalc::host::install_ports(host.sinks(), options.ports, std::cerr, options.port_form)) return 1;
    fincalc::host::KeyTapHost keys(host, replay, recorder.is_open() ? &recorder : nullptr);
    auto pc = std::make_unique<fincalc::VirtualPC>(keys, options.machine);
    auto program = std::make_unique<fincalc::Program>(*pc, options.number_mode);
    std::unique_ptr<fincalc::host::StateKeeper> state;
    if (state_path) {
        state = std::make_unique<fincalc::host::StateKeeper>(*state_path);
        switch (fincalc::host::load_state_into(*state, *program, std::cerr)) {
        case fincalc::host::StateLoad::fresh:
        case fincalc::host::StateLoad::loaded:
            break;
        case fincalc::host::StateLoad::set_aside:
            wait_for_enter();
            break;
        case fincalc::host::StateLoad::unusable:
            return 1;
        }
    }
    const bool keep_state = state != nullptr;
    auto report_recording = [&] {
        if (!recorder.error().empty()) std::cerr << "fincalc: the recording lacks keys: " << recorder.error() << "\n";
        csv.finish();
        csv.report(std::cerr);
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
                fincalc::host::save_state_from(*state, *program, std::cerr);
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
    fincalc::host::report_unplayed_keys(keys.replay_keys_unread(static_cast<std::size_t>(program->unread_keys())),
                                        std::cerr);
    if (keep_state && !fincalc::host::save_state_from(*state, *program, std::cerr)) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    open_closed_standard_descriptors();
    // A port file that cannot grow (a file size limit) or whose reader went
    // away fails its write, as a printer's time-out does; it never ends fincalc.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (fincalc::host::is_worksheet_command(args))
        return fincalc::host::run_worksheet_command(args, std::cin, std::cout, std::cerr);
    const auto parsed = fincalc::host::parse_command_line(args);
    if (!parsed.error.empty()) {
        // The message and the usage lines, not the whole help, so that the
        // message stays in sight.
        const std::string_view usage = fincalc::host::usage_text();
        std::cerr << "fincalc: " << parsed.error << "\n"
                  << usage.substr(0, usage.find("\n\n") + 1) << "fincalc --help tells more.\n";
        return 2;
    }
    const auto& options = parsed.options;
    switch (options.mode) {
    case fincalc::host::RunMode::help:
        std::cout << fincalc::host::usage_text();
        return 0;
    case fincalc::host::RunMode::completion:
        std::cout << fincalc::host::completion_script(options.completion_shell,
                                                      fincalc::host::fincalc_completion_tables());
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
