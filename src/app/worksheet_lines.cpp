/*
 * Looks up worksheets and their lines by name, letter or slot, and turns values in saved work into
 * the text and columns a screen shows. The functions that show a value first decide whether there
 * is one, giving back a default ShownLine if not. They then hand the value, its field's right end
 * and left limit and the saved number base to shown_value, where the layout and the overflow case
 * are handled for all of them. Date counts take their own path, from two typed dates to two texts.
 */
#include "app/worksheet_lines.h"

#include "calculator/calculator.h"
#include "shell/standing_texts.h"
#include "worksheets/analysis/bond.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/analysis/investment.h"
#include "worksheets/personal/personal_worksheets.h"
#include "worksheets/tvm/break_even.h"
#include "worksheets/tvm/tvm_worksheets.h"
#include "worksheets/utility/dates.h"
#include "worksheets/utility/metric.h"
#include "worksheets/utility/percent.h"

namespace fincalc {

namespace {

// In the menu's order of the command line's names.
constexpr const WorksheetDescription* kWorksheets[] = {
    &percent_description,    &loan_description,       &savings_description, &leasing_description,
    &simple_interest_description, &break_even_description, &bond_description, &investment_description,
    &depreciation_description, &real_estate_description, &ira_description,    &buy_or_lease_description,
};

// Raises only a to z and leaves every other character alone, whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

WorksheetDescriptions worksheet_descriptions() { return WorksheetDescriptions{kWorksheets}; }

// Names are matched without regard to case: "Loan" is the loan.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Equal lengths, checked first, keep the index inside both names.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

const WorksheetDescription* find_worksheet(std::string_view name) {
    for (const WorksheetDescription* w : kWorksheets)
        if (same_name(w->name, name)) return w;
    return nullptr;
}

// Lines are tried in sheet order, each by full name and then by letter, so an earlier line's
// letter wins over a later line's one-character name.
const WorksheetLine* find_line(const WorksheetDescription& sheet, std::string_view name) {
    for (const WorksheetLine& line : sheet.lines) {
        if (same_name(line.name, name)) return &line;
        // A blank letter marks a line without one, so a typed blank must not match it. Only the
        // typed character is raised: a letter has to be stored in upper case to be found.
        if (name.size() == 1 && line.letter != ' ' && upper(name[0]) == line.letter) return &line;
    }
    return nullptr;
}

const WorksheetLine* line_of_slot(const WorksheetDescription& sheet, int slot) {
    for (const WorksheetLine& line : sheet.lines)
        if (line.slot == slot) return &line;
    return nullptr;
}

bool preset_line(const WorksheetDescription& sheet, int slot) {
    // Default-constructed states are what a new run starts with, so a line already known there is
    // a preset. The caller's own work plays no part.
    SavedStates fresh;
    const SavedStateRef state = sheet.state(fresh);
    // A slot outside the sheet's lines, negative included, answers false before the flags are
    // indexed.
    return slot >= 0 && static_cast<std::size_t>(slot) < state.known.size() &&
           state.known[static_cast<std::size_t>(slot)] != 0;
}

namespace {

// A value laid out as show_number_in_field lays it out.
ShownLine shown_value(const Real40& value, int right_end, int left_limit, int places, int base, bool worksheet) {
    ShownLine out;
    out.shown = true;
    FieldLayout layout;
    layout_field(value, right_end, left_limit, places, base, worksheet, layout);
    out.overflow = layout.overflow;
    out.value = value;
    out.places = static_cast<std::uint8_t>(places);
    out.start_column = layout.start_column;
    // On overflow the text and start column come from overflow_place instead of the layout, with
    // the word cut to the length that place allows. The value itself stays in the result, so a
    // caller can still read the number that did not fit.
    if (layout.overflow) {
        const OverflowPlace place = overflow_place(right_end, left_limit);
        out.text = {};
        overflow_word.copy(out.text.chars.data(), static_cast<std::size_t>(place.length));
        out.text.length = place.length;
        out.start_column = place.start_column;
    } else {
        out.text = layout.text;
    }
    return out;
}

}  // namespace

ShownLine shown_grid_cell(const SavedWork& work, int cell) {
    const GridList& list = work.worksheets.grid;
    if (cell < 0 || cell >= grid_entry::cell_count || !list.is_present(cell)) return {};
    // The cells run down columns of 22, each 20 screen columns apart. Cell 50 is in column 50 / 22
    // = 2, so its field ends at 18 + 40 = 58 and its left limit is 42.
    const int right_end = 18 + 20 * (cell / 22);
    return shown_value(list.cells[static_cast<std::size_t>(cell)], right_end, right_end - 16, 4, work.calculator.number_base,
                       false);
}

ShownLine shown_grid_investment(const SavedWork& work) {
    const GridList& list = work.worksheets.grid;
    if (!list.is_present(grid_entry::investment)) return {};
    return shown_value(list.investment, 23, 12, 2, work.calculator.number_base, false);
}

ShownLine shown_grid_discount_rate(const SavedWork& work) {
    const GridList& list = work.worksheets.grid;
    if (!list.is_present(grid_entry::discount_rate)) return {};
    return shown_value(list.discount_rate, 44, 40, 2, work.calculator.number_base, false);
}

// The index matters only for the statistics: 0 gives the mean, any other value the standard error.
ShownLine shown_grid_result(const SavedWork& work, GridSheet sheet, int index) {
    const GridList& list = work.worksheets.grid;
    switch (sheet) {
    case GridSheet::irr:
        // No Investment, no rate; the rate that stands for "no answer" is a
        // whole "Overflow" reaching over the "%".
        if (!list.is_present(grid_entry::investment)) return {};
        if (list.discount_rate == k::largest) return shown_value(list.discount_rate, 58, 49, 2, work.calculator.number_base, false);
        return shown_value(list.discount_rate, 54, 50, 2, work.calculator.number_base, false);
    // These results have no presence flag to test, so they are shown whatever they hold, zero
    // included.
    case GridSheet::npv:
        return shown_value(list.result, 78, 67, 2, work.calculator.number_base, false);
    case GridSheet::statistics:
        return index == 0 ? shown_value(list.mean, 16, 5, 4, work.calculator.number_base, false)
                          : shown_value(list.standard_error, 60, 49, 4, work.calculator.number_base, false);
    }
    return {};
}

bool date_counts(std::string_view first, std::string_view second, DateCountTexts& out) {
    if (first.size() > date_text_capacity || second.size() > date_text_capacity) return false;
    // A string_view need not end in a zero, but parse_date gets only a pointer. The extra, zeroed
    // character ends even a date of full capacity.
    char a[date_text_capacity + 1] = {}, b[date_text_capacity + 1] = {};
    first.copy(a, first.size());
    second.copy(b, second.size());
    DateRecord d1, d2;
    // Both dates must parse before anything is stored, so out is unchanged when the answer is
    // false.
    if (!parse_date(a, d1) || !parse_date(b, d2)) return false;
    const DayCounts counts = days_between(d1, d2);
    auto text = [](std::uint32_t count, NumberText& into) {
        CountText t;
        count_to_text(count, t);
        into = {};
        // Copied by length into a cleared text, so nothing of an earlier count remains behind a
        // shorter one.
        for (int i = 0; i < t.length; ++i) into.chars[static_cast<std::size_t>(i)] = t.chars[static_cast<std::size_t>(i)];
        into.length = t.length;
    };
    text(counts.actual, out.actual);
    text(counts.by_30_360, out.by_30_360);
    return true;
}

bool metric_gap(int slot) { return is_metric_gap(slot); }
// The gap test comes first, so metric_unit is asked only about slots that have a unit.
std::string_view metric_label(int slot) { return metric_gap(slot) ? "" : metric_unit(slot).label; }
int metric_group(int slot) { return metric_gap(slot) ? -1 : metric_unit(slot).group; }
std::string_view metric_group_name(int group) {
    constexpr std::string_view names[] = {"Distance", "Volume", "Area", "Weight"};
    return group >= 0 && group < 4 ? names[group] : "";
}
int metric_next_slot(int slot) { return next_metric_slot(slot); }

ShownLine shown_metric(const SavedWork& work, int slot) {
    if (metric_gap(slot)) return {};
    const Real40& value = work.worksheets.metric.value(static_cast<std::size_t>(slot));
    // Slots 0 to 14 are in the left half, the rest in the right: slot 20 gets the field from 40 to
    // 55. The decimal places depend on the value, unlike the fixed places of the grid.
    const int left = slot < 15 ? 0 : 40;
    return shown_value(value, left + 15, left, metric_decimal_places(value), work.calculator.number_base, false);
}

ShownLine shown_line(const WorksheetDescription& sheet, const WorksheetLine& line, SavedWork& work) {
    const SavedStateRef state = sheet.state(work.worksheets);
    Real40 value;
    // A computed line takes its value from its function, in the mode of the saved work, and its
    // slot is not looked at. False from the function means there is nothing to show.
    if (line.compute != nullptr) {
        if (!line.compute(work.worksheets, work.number_mode, value)) return {};
    } else {
        if (line.slot >= state.values.size()) return {};
        // Such a line ignores its own known flag and waits for the sheet's bar lines: one of them
        // unknown is enough to keep it hidden.
        if (line.shown_when_complete) {
            for (std::uint8_t s : sheet.bar_lines)
                if (state.known[s] == 0) return {};
        } else if (state.known[line.slot] == 0) {
            return {};
        }
        value = state.values[line.slot];
    }
    // Functions numbered 2 and up ask for the worksheet layout; lower ones are laid out like the
    // grid and metric values above.
    return shown_value(value, line.right_end, line.left_limit, line.places, work.calculator.number_base,
                       sheet.function_number >= 2);
}

}  // namespace fincalc
