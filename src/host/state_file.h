#pragma once
// The state file: a run's saved work as text. The first line is
// "fincalc-state" and the version, then one "name value" line per item,
// and "end" last, so that a file cut short is known as such; lines that
// begin with "#" are comments.
//
// Several runs may keep their work in one file. Each remembers what it read
// at start; at its save it takes the file's lock, reads the file again and
// writes back only the items it changed since, so that what another run
// saved meanwhile stays.
#include <memory>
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
// or item is not good, or an item of the file's version is missing.
bool parse_state_file(std::string_view text, SavedWork& work, std::string& why);

// Where the terminal host keeps the work when no file is named:
// $XDG_STATE_HOME/fincalc/state, or ~/.local/state/fincalc/state when
// XDG_STATE_HOME is not set (or not an absolute path). false with why when
// neither it nor the home directory is known.
bool default_state_path(std::string& path, std::string& why);

// At start: whether the work can be kept at path: what is there (after its
// symbolic links) is a regular file or nothing yet, and a file can be made
// beside it. make_directories makes the directories that lead to it (mode
// 0700) where they are missing. false with why ("cannot keep the work in ...").
bool check_state_path(const std::string& path, bool make_directories, std::string& why);

enum class StateLoad {
    fresh,      // no file yet, or an empty one: work as a new run has it
    loaded,     // work is the file's
    set_aside,  // the file could not be used and is set aside (see StateKeeper::set_aside_as); work as a new run has it
    unusable,   // the file could not be used and not be set aside: it must not be overwritten, and the run stops
};

// The saved work of one run in its state file.
class StateKeeper {
public:
    explicit StateKeeper(std::string path);
    ~StateKeeper();
    StateKeeper(const StateKeeper&) = delete;
    StateKeeper& operator=(const StateKeeper&) = delete;

    const std::string& path() const { return path_; }
    // The name the file was set aside under at load, or empty.
    const std::string& set_aside_as() const { return set_aside_as_; }

    // Loads the file into work (which holds a new run's work), telling on
    // err what could not be used, and remembers what it read.
    StateLoad load(SavedWork& work, std::ostream& err);

    // Saves work into the file, merged with what other runs saved since the
    // load (see above); tells err which items of theirs this run's replaced.
    // false after telling err why the work was not saved.
    // between_write_and_rename as for replace_file.
    bool save(const SavedWork& work, std::ostream& err, void (*between_write_and_rename)(void*) = nullptr,
              void* context = nullptr);

private:
    std::string path_;
    std::unique_ptr<SavedWork> read_;  // what the load read (a new run's work when there was none)
    std::string set_aside_as_;
};

// Loads the file at path into work, telling on err what could not be used.
StateLoad load_state_file(const std::string& path, SavedWork& work, std::ostream& err);

// Writes work whole to path atomically (see replace_file); false with why.
bool save_state_file(const std::string& path, const SavedWork& work, std::string& why,
                     void (*between_write_and_rename)(void*) = nullptr, void* context = nullptr);

// At start: loads the keeper's file into the program.
StateLoad load_state_into(StateKeeper& keeper, Program& program, std::ostream& err);
// On the way out; false after telling err why the work was not saved.
bool save_state_from(StateKeeper& keeper, const Program& program, std::ostream& err);

}  // namespace fincalc::host
