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
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Every worksheet of lines, each as a const WorksheetDescription&.
class WorksheetDescriptions {
public:
    explicit WorksheetDescriptions(std::span<const WorksheetDescription* const> sheets) : sheets_(sheets) {}
    struct Iterator {
        const WorksheetDescription* const* at;
        const WorksheetDescription& operator*() const { return **at; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {sheets_.data()}; }
    Iterator end() const { return {sheets_.data() + sheets_.size()}; }
    std::size_t size() const { return sheets_.size(); }

private:
    std::span<const WorksheetDescription* const> sheets_;
};

WorksheetDescriptions worksheet_descriptions();
// The worksheet of a name (either case), or null.
const WorksheetDescription* find_worksheet(std::string_view name);
// The line of a name or a letter, either case, or null.
const WorksheetLine* find_line(const WorksheetDescription& sheet, std::string_view name_or_letter);
// The line of a slot, or null.
const WorksheetLine* line_of_slot(const WorksheetDescription& sheet, int slot);
// Whether a fresh run has the line known (a preset, or a value the
// worksheet holds at the start of a run).
bool preset_line(const WorksheetDescription& sheet, int slot);

// A line as the screen shows it.
struct ShownLine {
    bool shown = false;     // false: the screen leaves the line empty
    bool overflow = false;  // the value does not fit its field: "Overflow"
    int start_column = 0;   // where the text begins on the row
    NumberText text;        // the text, with thousands separators ("Overflow" when overflow)
    Real40 value;           // the value shown, before any decimals are cut to fit
    std::uint8_t places = 2;  // the decimals the line shows it with
};
// The line of the worksheet's saved state in work (the worksheet's own values).
ShownLine shown_line(const WorksheetDescription& sheet, const WorksheetLine& line, SavedWork& work);

// The grid worksheets: the list of the data grid as their screens show it.
enum class GridSheet : std::uint8_t { irr, npv, statistics };
inline constexpr int grid_cells = 88;
// Cell 0-87 (cells 1 to 88), shown when present.
ShownLine shown_grid_cell(const SavedWork& work, int cell);
// The Investment and the Discount rate of the bottom line, shown when entered.
ShownLine shown_grid_investment(const SavedWork& work);
ShownLine shown_grid_discount_rate(const SavedWork& work);
// The results of the bottom line: the internal rate of return (IRR), the
// net present value (npv), the mean (index 0) and the St. Err. value (index
// 1, statistics).
ShownLine shown_grid_result(const SavedWork& work, GridSheet sheet, int index);

// The date screen keeps nothing: the day counts between two dates come from
// its own routines, on the texts as they are typed into its fields (at most
// date_text_capacity characters). false when the screen would not take a
// text as a date; the counts are texts as the screen shows them.
inline constexpr std::size_t date_text_capacity = 10;
struct DateCountTexts {
    NumberText actual, by_30_360;
};
bool date_counts(std::string_view first, std::string_view second, DateCountTexts& out);

// The metric conversion table: slots 0-30 (7 and 23 are no units), their
// labels and groups (0 distance, 1 volume, 2 area, 3 weight), the slot that
// Down goes to, and each value as the table shows it.
inline constexpr int metric_slots = 31;
bool metric_gap(int slot);
std::string_view metric_label(int slot);
int metric_group(int slot);
std::string_view metric_group_name(int group);
int metric_next_slot(int slot);
ShownLine shown_metric(const SavedWork& work, int slot);

}  // namespace fincalc
