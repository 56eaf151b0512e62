/*
 * Writes a solve's answer to the stream piece by piece, keeping no state between calls. Each of
 * the four writers starts with json_head, which leaves the object open, then adds its own members
 * and a nested "lines" object, and closes both with "}}" and a newline. Names and values pass
 * through quoted, so a number goes out as a string with the digits the screen shows.
 */
#include "host/subcommand_json.h"

namespace fincalc::host {

namespace {

// text in quotes, its quotes and backslashes escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The start of a solve's JSON object: the worksheet and the number mode.
void json_head(std::ostream& out, std::string_view worksheet, bool precise) {
    out << "{\"worksheet\": " << quoted(worksheet) << ", \"mode\": \"" << (precise ? "precise" : "classic") << "\"";
}

// Reads exactly text.length characters and drops only commas: "1,234.50" becomes "1234.50", with
// sign and decimal point kept.
std::string without_separators(const NumberText& text) {
    std::string out;
    for (int i = 0; i < text.length; ++i)
        if (text.chars[static_cast<std::size_t>(i)] != ',') out += text.chars[static_cast<std::size_t>(i)];
    return out;
}

}  // namespace

// "solved" changes shape with the number of targets that show a value: null for none, a plain
// string for one, an array for two or more. A reader of the output has to accept all three.
void write_sheet_json(std::ostream& out, const WorksheetDescription& sheet,
                      const std::vector<const WorksheetLine*>& targets, SavedWork& work, bool precise) {
    std::vector<std::string> solved;
    for (const WorksheetLine* t : targets)
        if (shown_line(sheet, *t, work).shown) solved.push_back(quoted(t->name));
    std::string solved_text = solved.empty() ? "null" : solved.size() == 1 ? solved[0] : "[";
    // With several names solved_text already holds the opening bracket, so names a and b give
    // ["a", "b"].
    if (solved.size() > 1) {
        for (std::size_t i = 0; i < solved.size(); ++i) solved_text += (i == 0 ? "" : ", ") + solved[i];
        solved_text += "]";
    }
    json_head(out, sheet.name, precise);
    out << ", \"solved\": " << solved_text << ", \"lines\": {";
    bool first = true;
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine s = shown_line(sheet, l, work);
        out << (first ? "" : ", ") << quoted(l.name) << ": "
            << (s.shown ? quoted(without_separators(s.text)) : "null");
        first = false;
    }
    out << "}}\n";
}

// The cells become one list at the place of the first cell, and the other rows keep their order
// around it. With first_cell 2 and end_of_cells 5, rows 0 and 1 come first, then the list of rows
// 2 to 4, then row 5 onwards.
void write_grid_json(std::ostream& out, const GridRequest& r, const std::vector<GridRow>& rows,
                     std::size_t first_cell, std::size_t end_of_cells) {
    const bool cash_flows = r.sheet != GridSheet::statistics;
    auto json_value = [](const ShownLine& l) { return l.shown ? quoted(without_separators(l.text)) : "null"; };
    json_head(out, r.name, r.precise);
    out << ", \"solved\": ";
    if (r.sheet == GridSheet::statistics)
        out << "[\"mean\", \"st-err\"]";
    else
        out << quoted(r.sheet == GridSheet::irr ? "irr" : "npv");
    out << ", \"lines\": {";
    bool first = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == first_cell) {
            out << (first ? "" : ", ") << "\"" << (cash_flows ? "flows" : "values") << "\": [";
            for (std::size_t k = first_cell; k < end_of_cells; ++k)
                out << (k == first_cell ? "" : ", ") << json_value(rows[k].line);
            out << "]";
            first = false;
        }
        // The cells are already in the list. When the range is empty nothing is skipped here: the
        // row at first_cell still follows the empty list under its own name.
        if (i >= first_cell && i < end_of_cells) continue;
        out << (first ? "" : ", ") << quoted(rows[i].name) << ": " << json_value(rows[i].line);
        first = false;
    }
    out << "}}\n";
}

void write_dates_json(std::ostream& out, const DatesRequest& r, const DateCountTexts& counts) {
    json_head(out, "dates", r.precise);
    out << ", \"solved\": [\"actual\", \"30-360\"], \"lines\": {\"from\": " << quoted(r.from)
        << ", \"to\": " << quoted(r.to) << ", \"actual\": " << quoted(without_separators(counts.actual))
        << ", \"30-360\": " << quoted(without_separators(counts.by_30_360)) << "}}\n";
}

// Slots of other groups are passed over, so the slot number can't tell whether a comma is due; the
// flag first does.
void write_metric_json(std::ostream& out, const MetricRequest& r, int group, const SavedWork& work) {
    json_head(out, "metric", r.precise);
    out << ", \"group\": " << quoted(metric_group_name(group)) << ", \"lines\": {";
    bool first = true;
    for (int s = 0; s < metric_slots; ++s) {
        if (metric_group(s) != group) continue;
        out << (first ? "" : ", ") << quoted(metric_name(s)) << ": "
            << quoted(without_separators(shown_metric(work, s).text));
        first = false;
    }
    out << "}}\n";
}

}  // namespace fincalc::host
