#pragma once
// The lines of the calculator-driven worksheets as a program outside the
// screen names them: each line's name, letter and label, where the screen
// shows its value, and which lines the worksheet presets, counts and
// solves. With it a host drives a worksheet by its keys and reads back the
// worksheet's own values, shown as the screen shows them.
#include <cstdint>
#include <span>
#include <string_view>

#include "app/saved_work.h"
#include "numeric/convert.h"

namespace fincalc {

enum class LineRole : std::uint8_t {
    solvable,  // typed, and solved when it is the empty one
    given,     // typed, never solved (the periods per year)
    result,    // only shown (the minimum payment, the effective rate, the leverage)
};

struct WorksheetLine {
    std::string_view name;   // a short name derived from the label
    char letter = ' ';       // as on the screen; ' ' for a line without one
    std::string_view label;  // the screen's label, 20 characters
    std::uint8_t slot = 0;
    LineRole role = LineRole::solvable;
    // A result shown when every counted line is known (the leverage),
    // rather than when its own flag is set.
    bool shown_when_complete = false;
    std::uint8_t row = 1, right_end = 38, left_limit = 20, places = 2;
};

// What the left arrow prints.
enum class WorksheetTable : std::uint8_t { none, schedule, depreciation };

struct WorksheetDescription {
    std::string_view name;        // the command line's name: "loan", "break-even", ...
    std::uint8_t menu_letter = 0;
    std::uint8_t function_number = 0;
    std::span<const WorksheetLine> lines;  // in the screen's order
    std::uint8_t last_line = 5;   // the bar visits 0..last_line, the dispatch counts them
    std::uint8_t start_line = 0;  // where the bar stands when the screen is drawn
    bool needs_periods_per_year = true;  // line 2 known before anything is solved
    std::string_view choices;     // the recompute prompt's letters
    WorksheetTable table = WorksheetTable::none;
    std::uint8_t table_lines = 6;  // lines 0..table_lines-1 known: the arrows show or print the table
    SavedStateRef (*state)(SavedStates&) = nullptr;
};

std::span<const WorksheetDescription> worksheet_descriptions();
// The worksheet of a name, or null.
const WorksheetDescription* find_worksheet(std::string_view name);
// The line of a name or a letter (either case), or null.
const WorksheetLine* find_line(const WorksheetDescription& sheet, std::string_view name_or_letter);
// The line of a slot, or null.
const WorksheetLine* line_of_slot(const WorksheetDescription& sheet, int slot);
// Whether a fresh run has the line known (a preset).
bool preset_line(const WorksheetDescription& sheet, int slot);

// A line as the screen shows it.
struct ShownLine {
    bool shown = false;     // false: the screen leaves the line empty
    bool overflow = false;  // the value does not fit its field: "Overflow"
    int start_column = 0;   // where the text begins on the row
    NumberText text;        // the text, with thousands separators ("Overflow" when overflow)
};
// The line of the worksheet's saved state in work (the worksheet's own values).
ShownLine shown_line(const WorksheetDescription& sheet, const WorksheetLine& line, SavedWork& work);

}  // namespace fincalc
