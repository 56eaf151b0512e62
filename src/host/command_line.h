#pragma once
// fincalc's command line.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/port_sink.h"
#include "numeric/number_mode.h"
#include "platform/virtual_pc.h"

namespace fincalc::host {

enum class RunMode { terminal, headless, help, version, completion };

struct Options {
    RunMode mode = RunMode::terminal;
    MachineConfig machine;
    std::array<std::optional<std::string>, 4> ports;  // indexed by PortId
    PortForm port_form = PortForm::automatic;         // --port-text, --port-raw
    std::optional<std::string> state_file;  // the saved work, read at start and written on the way out
    std::optional<std::string> csv_file;    // every printed table is appended here as CSV
    bool no_state = false;                   // no saved work, not even the terminal's default file
    // Terminal only.
    std::optional<std::string> record_file;  // every key typed is appended here
    std::optional<std::string> replay_file;  // a key script played before the keyboard
    // Headless only.
    std::optional<std::string> keys;
    std::optional<std::string> keys_file;
    bool attrs = false;
    bool last_screen = false;  // dump the last screen shown also when the script ends the program
    // --completion SHELL: the shell whose completion script is printed.
    std::string completion_shell;
    // Both.
    // --precise or --classic; none: the mode of the saved work (classic for new work).
    std::optional<NumberMode> number_mode;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

ParsedOptions parse_command_line(const std::vector<std::string>& args);

const char* usage_text();

}  // namespace fincalc::host
