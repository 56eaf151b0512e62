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

// The version of the item list. Items may be added under the same version
// (a file without them leaves them as a new run has them); any other change
// takes a new one.
inline constexpr int saved_work_version = 1;

struct SavedWork {
    SavedStates worksheets;
    std::array<Real40, 5> memories{};
    std::array<bool, 5> memory_used{};
    Real40 sum{};
    bool sum_used = false;
    std::array<ProgrammedKey, 10> programmed_keys{};
    int programmed_key_count = 0;
    std::uint8_t number_base = 10;
    std::uint8_t selected_port = port::off;  // Off again when the port is not installed in the new run
    // The functions the work was computed with: the mode of the run that
    // saved it (work saved before there was a choice: classic). A run in the
    // other mode takes the values back as they were saved.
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

// Reads items into work. On any bad item work is left as it was.
SavedItemsCheck read_saved_items(std::span<const SavedItem> items, SavedWork& work);

}  // namespace fincalc
