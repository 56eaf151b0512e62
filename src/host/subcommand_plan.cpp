/*
 * Works out which worksheet lines are to be solved from the lines given and the presets, or throws
 * a Refusal that carries the message. plan sorts the entries, then hands the sections one by one
 * to plan_section, which compares the number of solvable lines without a value with the number the
 * section solves. The sections share the list of targets, which grows in section order, and a flag
 * that --solve was put to use, which is checked once they have all been through.
 */
#include "host/subcommand_plan.h"

#include <algorithm>
#include <span>

namespace fincalc::host {

namespace {

using Lines = std::vector<const WorksheetLine*>;

bool given(const Request& r, int slot) {
    for (const Request::Entry& e : r.entries)
        if (e.line->slot == slot) return true;
    return false;
}

// A preset makes a line known but not given: it can fill a section, yet cannot by itself mark one
// as touched in plan_section.
bool known(const Request& r, int slot) { return given(r, slot) || preset_line(*r.sheet, slot); }

std::string names(const Lines& lines) {
    std::string text;
    for (const WorksheetLine* l : lines) text += (text.empty() ? "" : ", ") + std::string(l->name);
    return text;
}

Lines lines_of(const WorksheetDescription& sheet, std::span<const std::uint8_t> slots) {
    Lines lines;
    for (std::uint8_t s : slots) lines.push_back(line_of_slot(sheet, s));
    return lines;
}

// The entries in the order the bar visits their lines.
void sort_entries(Request& r) {
    const WorksheetDescription& sheet = *r.sheet;
    // A line that is not among bar_lines gets the position past the end, so it sorts after those
    // the bar visits.
    auto position = [&](const Request::Entry& e) {
        for (std::size_t i = 0; i < sheet.bar_lines.size(); ++i)
            if (sheet.bar_lines[i] == e.line->slot) return i;
        return sheet.bar_lines.size();
    };
    std::sort(r.entries.begin(), r.entries.end(),
              [&](const Request::Entry& a, const Request::Entry& b) { return position(a) < position(b); });
}

// A section with every line known: the line the recompute prompt is to
// choose, which --solve names.
void recompute_choice(const std::string& command, const Request& r, const WorksheetSection& section, bool in_section,
                      Lines& empty) {
    bool prompts = false;
    for (std::uint8_t s : section.solvable) prompts = prompts || recomputable(*r.sheet, *line_of_slot(*r.sheet, s));
    if (!prompts) throw Refusal{command + ": give all but one of " + names(lines_of(*r.sheet, section.solvable))};
    if (!in_section)
        throw Refusal{command + ": every line has a value (presets count): choose the line to recompute "
                                "with --solve NAME"};
    // Here in_section is true, which plan_section sets only for a non-null r.solve, so no null
    // gets into the targets.
    empty.push_back(r.solve);
}

// The lines a section solves, added to targets; false for a section left
// as it is.
bool plan_section(const std::string& command, const Request& r, const WorksheetSection& section, Lines& targets,
                  bool& solve_used) {
    const WorksheetDescription& sheet = *r.sheet;
    bool touched = false;
    for (std::uint8_t s : section.required) touched = touched || given(r, s);
    for (std::uint8_t s : section.solvable) touched = touched || given(r, s);
    // Among several sections, one without a given line is skipped even when presets fill it. A
    // lone section is planned regardless, so its missing lines are reported.
    if (!touched && sheet.sections.size() > 1) return false;
    Lines missing, empty;
    for (std::uint8_t s : section.required)
        if (!known(r, s)) missing.push_back(line_of_slot(sheet, s));
    for (std::uint8_t s : section.solvable)
        if (!known(r, s)) empty.push_back(line_of_slot(sheet, s));
    if (!missing.empty())
        throw Refusal{command + ": too few lines to solve anything: " + names(missing) +
                      (missing.size() == 1 ? " must" : " must all") + " be given"};
    // With three solvable lines and solved == 1, two known leave one empty, which becomes the
    // target; one known leaves two, which is refused; three known leave none, and --solve has to
    // choose.
    const std::size_t solved = section.solved;
    bool in_section = false;
    for (std::uint8_t s : section.solvable) in_section = in_section || (r.solve != nullptr && r.solve->slot == s);
    if (empty.size() > solved)
        throw Refusal{command + ": too few lines to solve anything: " + names(empty) + " have no value (give " +
                      (solved == 1 ? "all but one" : "one") + " of them)"};
    if (empty.size() == solved) {
        // --solve may name an empty line, but not one that has a value while another is empty. The
        // search compares pointers, so r.solve must be the very object that line_of_slot returns.
        if (in_section && std::find(empty.begin(), empty.end(), r.solve) == empty.end())
            throw Refusal{command + ": --solve " + std::string(r.solve->name) + ": " + names(empty) +
                          (empty.size() == 1 ? " has" : " have") + " no value, so " +
                          (empty.size() == 1 ? "it is" : "they are") + " the line solved"};
        solve_used = solve_used || in_section;
    } else if (solved == 1) {
        // Every line known: the recompute prompt's choice.
        recompute_choice(command, r, section, in_section, empty);
        solve_used = true;
    } else {
        throw Refusal{command + ": give only one of " + names(lines_of(sheet, section.solvable))};
    }
    targets.insert(targets.end(), empty.begin(), empty.end());
    return true;
}

}  // namespace

std::vector<const WorksheetLine*> plan(Request& r) {
    const WorksheetDescription& sheet = *r.sheet;
    const std::string command = std::string(r.table ? "fincalc table " : "fincalc solve ") + std::string(sheet.name);
    sort_entries(r);
    if (r.entries.empty()) throw Refusal{command + ": too few lines to solve anything: give the lines with NAME=VALUE"};
    // Comes after the sort and the test for no entries, so such a sheet still gets its entries in
    // bar order and still refuses an empty request.
    if (sheet.propagates) return {};
    Lines targets;
    bool planned = false;
    bool solve_used = r.solve == nullptr;
    // The call stands left of || so that it runs for every section; the other way round, sections
    // after the first planned one would be neither checked nor solved.
    for (const WorksheetSection& section : sheet.sections)
        planned = plan_section(command, r, section, targets, solve_used) || planned;
    if (!planned) throw Refusal{command + ": too few lines to solve anything: give the lines with NAME=VALUE"};
    // Reached when --solve names a line of a section that was skipped, or of none.
    if (!solve_used) throw Refusal{command + ": --solve " + std::string(r.solve->name) + ": its lines are not given"};
    return targets;
}

}  // namespace fincalc::host
