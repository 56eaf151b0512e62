#pragma once
// Saved work: what a run keeps that a user wants back in the next run, as a
// list of named items. Each item is one line "name value" of the state file
// the host reads and writes; numbers are written as their five bytes in hex,
// so nothing is rounded. Reading checks every item into a copy and takes it
// only when all are good: a run never starts on half-read work.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "calculator/calculator.h"
#include "shell/printer.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

// The version of the item list. An item added takes the next version, which
// the item names as the one it came with: a list of an earlier version is
// read without it (it stays as a new run has it), while a list of its own
// version or later must hold it. An item no longer saved takes the next
// version too, which it names as the one it was dropped with. Any other
// change also takes a new version.
inline constexpr int saved_work_version = 4;

// For each item of saved work, one bit per word of its value (bit i, word
// i counted from 0): set where the word was last changed by a run in the
// precise mode. Only the items that hold values (the worksheets, the grid
// and the memories) have bits.
using PreciseWords = std::array<std::bitset<128>, 24>;

struct SavedWork {
    SavedStates worksheets;
    LastingState calculator;  // memories, SUM, programmed keys, number base
    std::uint8_t selected_port = port::off;  // Off again when the port is not installed in the new run
    // The number mode, a setting like the number base: the one a run takes
    // when its command line names none (work saved before there was a
    // choice: classic).
    NumberMode number_mode = NumberMode::classic;
    // Not saved: this run's mode was named on its command line, so that its
    // save makes the mode its change even where it is the one it read.
    bool number_mode_chosen = false;
    // Which values were computed in which mode, value by value, so that a
    // run in the other mode can say which of the values it takes back (as
    // they were saved) came from the other one, also after two runs in
    // different modes merged their work into one file.
    PreciseWords precise_words{};
};

struct SavedItem {
    std::string_view name;
    std::string_view value;
};

// Receives the items of saved work one at a time, in a fixed order.
class SavedItemSink {
public:
    virtual ~SavedItemSink() = default;
    virtual void item(std::string_view name, std::string_view value) = 0;
};

void write_saved_items(const SavedWork& work, SavedItemSink& sink);

// Why a list of items was refused: the index of the item, and the reason.
struct SavedItemsCheck {
    const char* reason = nullptr;  // null: every item is good
    std::size_t item = 0;
    bool ok() const { return reason == nullptr; }
};

// Reads items into work. On any bad item work is left as it was. Items not
// in the list keep what work had.
SavedItemsCheck read_saved_items(std::span<const SavedItem> items, SavedWork& work);

// The name of the first item that a list of this version must hold and
// items lacks, or null when it lacks none.
const char* missing_saved_item(std::span<const SavedItem> items, int version);

// Names of items, at most every item once.
struct SavedItemNames {
    std::array<std::string_view, 32> names{};
    std::size_t count = 0;
};

// The save of a run that shares its state file with other runs. into holds
// the file's work as it is now. Every item whose value in now differs from
// its value in read (the work this run read at start) is this run's change
// and is taken from now; every other item keeps into's, so what other runs
// saved meanwhile stays. replaced names the items taken over a change of
// another run: into's value differed from both read's and now's.
// The number mode is merged as a setting: taken from now only where this
// run chose its mode (number_mode_chosen), then also when it is the mode
// read. The values' modes go with the values.
void merge_saved_work(const SavedWork& read, const SavedWork& now, SavedWork& into, SavedItemNames& replaced);

// Marks in now every word of a value that differs from before (the work as
// the run took it back, or as a new run has it) as computed in mode; the
// others keep before's marks.
void mark_computed_values(const SavedWork& before, SavedWork& now, NumberMode mode);

// The items that hold values computed in the other mode than mode: a word
// that a new run does not have, that holds a number (a known line, a used
// memory, a result), last changed in the other mode.
SavedItemNames items_from_the_other_mode(const SavedWork& work, NumberMode mode);

}  // namespace fincalc
