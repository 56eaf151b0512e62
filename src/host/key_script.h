#pragma once
// The headless host's key scripts: every character is its own key, "{NAME}"
// a named key or the DUMP step; line breaks are skipped.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fincalc::host {

struct ScriptStep {
    bool dump = false;     // dump the screen here
    std::uint16_t key = 0; // otherwise the key word
    // WAIT: the next key is offered only once the program waits for one
    // with nothing else to do, not to a job that polls the keyboard while it
    // works (a print job, which a waiting key would cancel).
    bool wait = false;

    bool is_key() const { return !dump && !wait; }
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the script is good
};

ParsedScript parse_key_script(std::string_view script);

// Reads and parses a keys file. Returns 0, or the exit status of a failure
// with its message in why: 1 when the file cannot be read, 2 for a bad script.
int read_key_script_file(const std::string& path, std::vector<ScriptStep>& steps, std::string& why);

// The number of keys left when a script's program ended: a script that goes
// on after its end (more than one run recorded into one file, or keys typed
// after ESC on the menu) says so on err, since those keys are never played.
void report_unplayed_keys(std::size_t count, std::ostream& err);

}  // namespace fincalc::host
