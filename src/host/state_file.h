#pragma once
// The state file of --state: a run's saved work as text. The first line is
// "fincalc-state" and the version, then one "name value" line per item,
// and "end" last, so that a file cut short is known as such; lines that
// begin with "#" are comments.
#include <ostream>
#include <string>
#include <string_view>

#include "app/saved_work.h"

namespace fincalc {
class Program;
}

namespace fincalc::host {

std::string state_file_text(const SavedWork& work);

// Reads the text into work; false with why (work unchanged) when any line
// or item is not good.
bool parse_state_file(std::string_view text, SavedWork& work, std::string& why);

enum class StateLoad {
    fresh,      // no file yet: work as a new run has it
    loaded,     // work is the file's
    set_aside,  // the file could not be used and is now FILE.bad; work as a new run has it
    unusable,   // the file could not be used and not be set aside: it must not be overwritten
};

// Loads the file at path into work, telling on err what could not be used.
StateLoad load_state_file(const std::string& path, SavedWork& work, std::ostream& err);

// Writes work to path atomically (see replace_file); false with why.
bool save_state_file(const std::string& path, const SavedWork& work, std::string& why,
                     void (*between_write_and_rename)(void*) = nullptr, void* context = nullptr);

// --state at start: loads the file into the program; false when the run's
// work must not be saved there (the file is there but could not be set aside).
bool load_state_into(const std::string& path, Program& program, std::ostream& err);
// --state on the way out; false after telling err why the work was not saved.
bool save_state_from(const std::string& path, const Program& program, std::ostream& err);

}  // namespace fincalc::host
