#pragma once
// Saved work: what a run keeps that a user wants back in the next run, as a
// list of named items. Each item is one line "name value" of the state file
// the host reads and writes; numbers are written as their five bytes in hex,
// so nothing is rounded. Reading checks every item into a copy and takes it
// only when all are good: a run never starts on half-read work.
#include <array>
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
// version or later must hold it. Any other change also takes a new version.
inline constexpr int saved_work_version = 2;

struct SavedWork {
    SavedStates worksheets;
    LastingState calculator;  // memories, SUM, programmed keys, number base
    std::uint8_t selected_port = port::off;  // Off again when the port is not installed in the new run
    // The functions the work was computed with: the mode of the run that
    // saved it, or, where that run changed none of the work it took back,
    // the mode that work had (work saved before there was a choice: classic).
    // A run in the other mode takes the values back as they were saved.
    NumberMode number_mode = NumberMode::classic;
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
void merge_saved_work(const SavedWork& read, const SavedWork& now, SavedWork& into, SavedItemNames& replaced);

}  // namespace fincalc
