#include "host/subcommand_keys.h"

#include "host/keys.h"

namespace fincalc::host {

namespace {

std::uint16_t key_of(char c) { return key_for_character(static_cast<unsigned char>(c)).value_or(0); }

// The keys that type a value into a field: a minus first starts from zero,
// and the number is taken negative.
void type_value(std::vector<std::uint16_t>& keys, bool negative, const std::string& digits) {
    if (negative) keys.push_back(key_of('-'));
    for (char c : digits) keys.push_back(key_of(c));
}

void type_grid_value(std::vector<std::uint16_t>& keys, const GridValue& v) { type_value(keys, v.negative, v.digits); }

int bar_position(const WorksheetDescription& sheet, int slot) {
    const int lines = static_cast<int>(sheet.bar_lines.size());
    for (int i = 0; i < lines; ++i)
        if (sheet.bar_lines[static_cast<std::size_t>(i)] == slot) return i;
    return 0;
}

const WorksheetSection* section_of(const WorksheetDescription& sheet, int slot) {
    for (const WorksheetSection& section : sheet.sections) {
        for (std::uint8_t s : section.required)
            if (s == slot) return &section;
        for (std::uint8_t s : section.solvable)
            if (s == slot) return &section;
    }
    return nullptr;
}

// The moves of the bar from where it stands (bar) to the line at position
// at; bar is then where ENTER leaves it.
void move_bar(const WorksheetDescription& sheet, int at, int& bar, std::vector<std::uint16_t>& keys) {
    const int lines = static_cast<int>(sheet.bar_lines.size());
    if (sheet.moves == BarMoves::problems) {
        // Right to the problem (keeping the blank), then Down to the blank.
        constexpr int problems = 7, blanks = 3;
        for (int moves = (at / blanks - bar / blanks + problems) % problems; moves > 0; --moves)
            keys.push_back(word::right);
        for (int moves = (at % blanks - bar % blanks + blanks) % blanks; moves > 0; --moves) keys.push_back(word::down);
        bar = at / blanks * blanks + (at % blanks + 1) % blanks;
    } else {
        for (int moves = (at - bar + lines) % lines; moves > 0; --moves) keys.push_back(word::down);
        bar = (at + 1) % lines;
    }
}

// The answer to the prompt after entry i: ESC, but at the last entry of a
// section the section's line to solve (a line solved earlier, before a
// preset line was given, is solved again with it) or the line --solve chose.
std::uint16_t prompt_answer(const Request& r, const std::vector<const WorksheetLine*>& targets, std::size_t i) {
    const WorksheetDescription& sheet = *r.sheet;
    const WorksheetSection* section = section_of(sheet, r.entries[i].line->slot);
    bool last_of_section = true;
    for (std::size_t j = i + 1; j < r.entries.size(); ++j)
        if (section_of(sheet, r.entries[j].line->slot) == section) last_of_section = false;
    // The section's line to solve, when a prompt can choose it.
    const WorksheetLine* chosen = nullptr;
    for (const WorksheetLine* t : targets)
        if (section_of(sheet, t->slot) == section && recomputable(sheet, *t)) chosen = t;
    if (r.solve != nullptr && section_of(sheet, r.solve->slot) == section) chosen = r.solve;
    const bool answer = last_of_section && chosen != nullptr;
    return answer ? key_of(chosen->prompt_key()) : word::esc;
}

}  // namespace

std::vector<DriveStep> sheet_steps(const Request& r, const std::vector<const WorksheetLine*>& targets) {
    const WorksheetDescription& sheet = *r.sheet;
    std::vector<DriveStep> steps;
    steps.push_back({{key_of(static_cast<char>(sheet.menu_letter))}});
    int bar = bar_position(sheet, sheet.start_line);
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Request::Entry& e = r.entries[i];
        DriveStep step;
        move_bar(sheet, bar_position(sheet, e.line->slot), bar, step.keys);
        type_value(step.keys, e.negative, e.digits);
        step.keys.push_back(word::enter);
        steps.push_back(step);
        steps.push_back({{prompt_answer(r, targets, i)}, true});
    }
    return steps;
}

void add_table_steps(const Request& r, std::vector<DriveStep>& steps) {
    steps.push_back({{word::left}});
    for (char m : r.methods) steps.push_back({{key_of(m)}});
    if (!r.methods.empty()) steps.push_back({{word::esc}});
}

std::vector<DriveStep> grid_steps(const GridRequest& r) {
    std::vector<DriveStep> steps;
    const char letter = r.sheet == GridSheet::irr ? 'H' : r.sheet == GridSheet::npv ? 'K' : 'E';
    steps.push_back({{key_of(letter)}});
    const bool cash_flows = r.sheet != GridSheet::statistics;
    if (r.sheet == GridSheet::irr) {
        // The cells first, from cell 1: the internal rate is searched again
        // at every entry once the Investment is there, so it is typed last
        // and searched once, over every cell (the same list, the same rate).
        steps.push_back({{word::home}});
    } else if (cash_flows) {
        // The Investment field first; the discounted cash flow's Enter then goes
        // to the Discount rate, and from it back to the Investment.
        DriveStep inputs;
        type_grid_value(inputs.keys, *r.investment);
        inputs.keys.push_back(word::enter);
        if (r.rate) {
            type_grid_value(inputs.keys, *r.rate);
            inputs.keys.push_back(word::enter);
        }
        inputs.keys.push_back(word::home);  // cell 1
        steps.push_back(inputs);
    }
    for (std::size_t k = 0; k < r.flows.size(); ++k) {
        DriveStep step;
        // A cash-flow column ends on the bottom line: Home and Right to the
        // top of the next one. The statistics worksheet walks on by itself.
        if (cash_flows && k > 0 && k % 22 == 0) {
            step.keys.push_back(word::home);
            for (std::size_t c = 0; c < k / 22; ++c) step.keys.push_back(word::right);
        }
        if (r.flows[k].present) {
            type_grid_value(step.keys, r.flows[k]);
            step.keys.push_back(word::enter);
        } else {
            step.keys.push_back(word::down);
        }
        steps.push_back(step);
    }
    if (r.sheet == GridSheet::irr) {
        // Cell 1, and Up from it to the Investment.
        DriveStep investment{{word::home, word::up}};
        type_grid_value(investment.keys, *r.investment);
        investment.keys.push_back(word::enter);
        steps.push_back(investment);
    }
    return steps;
}

std::vector<DriveStep> metric_steps(const MetricRequest& r) {
    // Down from the first unit to the one given, the value, and ENTER.
    std::vector<DriveStep> steps;
    steps.push_back({{key_of('B')}});
    DriveStep step;
    for (int s = 0; s != r.slot; s = metric_next_slot(s)) step.keys.push_back(word::down);
    type_value(step.keys, r.value.negative, r.value.digits);
    step.keys.push_back(word::enter);
    steps.push_back(step);
    return steps;
}

}  // namespace fincalc::host
