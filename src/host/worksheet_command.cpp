/*
 * Answers the solve and table commands by running the calculator program itself on a virtual PC,
 * typing into it what a user would, and printing what its worksheet then shows. The command's
 * words become a request, a plan refuses input that solves nothing and puts the entries in screen
 * order, and the key steps built next depend on that order. A scripted host feeds the steps
 * whenever the program waits and ends the run by an exception. Grids, dates and metric units have
 * their own parsers, and dates need no run. Bad input is thrown as a Refusal and ends in status 2.
 */
#include "host/worksheet_command.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "app/program.h"
#include "app/worksheet_lines.h"
#include "host/csv_file.h"
#include "host/keys.h"
#include "host/screen_text.h"
#include "host/shown_text.h"
#include "platform/virtual_pc.h"

namespace fincalc::host {

namespace {

// The longest number the calculator's entry takes.
constexpr std::size_t kEntryCapacity = 21;
// The row of the recompute prompts.
constexpr int kPromptRow = 23;

// A bad command line: the message and status 2.
struct Refusal {
    // Quotes words of the command line as they were given; they are converted for display only
    // where run_worksheet_command prints the message.
    std::string message;
};

// What the command line asks for.
struct Request {
    bool table = false;  // fincalc table
    // Stays null until parse has found the worksheet, so a help request that comes before a
    // worksheet name reaches the caller with a null here.
    const WorksheetDescription* sheet = nullptr;
    struct Entry {
        // Points into the worksheet's own lines, because later steps compare entries by this
        // address. It is null in the entries that the grid and metric parsers use only to read a
        // number.
        const WorksheetLine* line;
        std::string argument;  // NAME=VALUE as given
        std::string digits;    // the value without sign and commas
        bool negative = false;
    };
    std::vector<Entry> entries;  // in the screen's order once planned
    // parse accepts json for solve only and csv for table only; precise goes with both and picks
    // the number mode of the run.
    bool json = false, csv = false, precise = false;
    const WorksheetLine* solve = nullptr;  // --solve NAME
    // Letters in upper case, in the order given and without the commas: method=a,C is kept as
    // "AC".
    std::string methods;                   // table depreciation: the methods' letters
};

// A key per step of a worksheet's driving: keys typed when the program
// waits, or the answer to a recompute prompt when one is asked.
struct Step {
    // Handed over together at one wait of the program. Keys that must wait until the program has
    // dealt with earlier ones belong in a step of their own.
    std::vector<std::uint16_t> keys;
    bool prompt_answer = false;  // keys[0] answers a prompt; without a prompt the step is passed over
};

// A character without a key gives 0. Callers pass menu and prompt letters, method letters, or
// digits, points and the minus sign that read_value has already let through.
std::uint16_t key_of(char c) { return key_for_character(static_cast<unsigned char>(c)).value_or(0); }

// The keys that type a value into a field: a minus first starts from zero,
// and the number is taken negative.
void type_value(std::vector<std::uint16_t>& keys, bool negative, const std::string& digits) {
    if (negative) keys.push_back(key_of('-'));
    for (char c : digits) keys.push_back(key_of(c));
}

// --json and --precise, which every worksheet's solve takes.
bool output_option(const std::string& argument, bool& json, bool& precise) {
    // Returns false for a word that is neither option, so that the caller goes on to test it as an
    // unknown option or as NAME=VALUE.
    if (argument == "--json") {
        json = true;
    } else if (argument == "--precise") {
        precise = true;
    } else {
        return false;
    }
    return true;
}

// The start of a solve's JSON object: the worksheet and the number mode.
void json_head(std::ostream& out, std::string_view worksheet, bool precise);

// The host of a driven run: keys come from the steps, each step once the
// program waits; port LPT1 (when installed) collects the printed bytes.
class DrivenHost final : public Host {
public:
    // The VirtualPC is built on this host, so the host exists first and learns of the machine
    // later through set_pc.
    explicit DrivenHost(std::vector<Step> steps) : steps_(std::move(steps)) {}

    // Thrown when the program waits and no step is left: the driving is done.
    struct Done {};

    void install_printer() { printer_ = true; }
    const std::string& printed() const { return printed_; }
    void set_table_copy(TableCopy* copy) { copy_ = copy; }
    void set_pc(const VirtualPC* pc) { pc_ = pc; }

    // Either returns a key or leaves by Done: refill comes back only with at least one key in the
    // queue, so front() is never read from an empty one.
    std::uint16_t next_key() override {
        if (queue_.empty()) refill();
        const std::uint16_t k = queue_.front();
        queue_.pop_front();
        return k;
    }
    // Reports only keys already queued and takes no new step. A program that polls finds nothing
    // here until it calls idle, which loads the next step; a step therefore starts at a wait and
    // not in the middle of the program's work.
    bool key_waiting() override { return !queue_.empty(); }
    void idle() override {
        if (queue_.empty()) refill();
    }
    // Time is the number of calls: each one moves the count on by one, so a run does not depend on
    // the real clock and code that waits for a later tick still gets there.
    std::uint32_t tick_count() override { return ++ticks_; }
    // LPT1 is the one port that can exist, and only after install_printer. Without it port_write
    // refuses the byte and printed_ stays empty.
    bool port_installed(PortId port) const override { return printer_ && port == PortId::lpt1; }
    bool port_ready(PortId port) override { return port_installed(port); }
    bool port_write(PortId port, std::uint8_t byte) override {
        if (!port_installed(port)) return false;
        printed_ += static_cast<char>(byte);
        return true;
    }
    // Null unless the table command was given --csv.
    TableCopy* table_copy() override { return copy_; }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

private:
    // A recompute prompt waits with the cursor on the prompt row; every
    // other wait of a worksheet hides it.
    bool prompt_shown() const { return pc_ != nullptr && cursor_row(*pc_) == kPromptRow; }
    void refill() {
        // Walks forward until a step yields keys. A prompt answer is passed over when no prompt is
        // on the screen, and the same call goes on to the next step: after an Enter that raises no
        // prompt, the ESC meant for it is skipped and the next entry's keys are loaded. Typing
        // that ESC anyway would send it to the worksheet.
        while (next_ < steps_.size()) {
            const Step& step = steps_[next_++];
            if (step.prompt_answer && !prompt_shown()) continue;
            queue_.insert(queue_.end(), step.keys.begin(), step.keys.end());
            if (!queue_.empty()) return;
        }
        // Leaves through the program's own run loop, up to the catch in drive. This is the normal
        // end of a run, since no step asks the program to quit.
        throw Done{};
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::deque<std::uint16_t> queue_;
    // While this is null prompt_shown is false, and prompt answers would be skipped; drive sets it
    // before the program starts.
    const VirtualPC* pc_ = nullptr;
    std::uint32_t ticks_ = 0;
    bool printer_ = false;
    std::string printed_;
    TableCopy* copy_ = nullptr;
};

// Under solve these names go to the grid parser. Under table they only serve to word the refusal
// better than "unknown worksheet".
bool is_grid(const std::string& name) { return name == "irr" || name == "npv" || name == "stats"; }

// Whether the recompute prompt offers the line.
bool recomputable(const WorksheetDescription& sheet, const WorksheetLine& line) {
    // Two conditions must hold: the line is solvable in a section that solves exactly one line,
    // and it has a prompt key, a blank meaning none. plan and drive_steps rely on this to know
    // whether a prompt can be answered with the line's key.
    for (const WorksheetSection& section : sheet.sections)
        if (section.solved == 1)
            for (std::uint8_t s : section.solvable)
                if (s == line.slot && line.prompt_key() != ' ') return true;
    return false;
}

std::string names_of_worksheets() {
    std::string names;
    for (const WorksheetDescription& w : worksheet_descriptions()) {
        if (!names.empty()) names += ", ";
        names += w.name;
    }
    return names;
}

std::string line_names(const WorksheetDescription& sheet, bool typed_only) {
    std::string names;
    for (const WorksheetLine& l : sheet.lines) {
        if (typed_only && l.role == LineRole::result) continue;
        if (!names.empty()) names += ", ";
        names += std::string(l.name);
    }
    return names;
}

// The label without its letter and its dots: "Loan Amount".
std::string plain_label(const WorksheetLine& line) {
    // A label such as "A. Loan Amount...." loses its first three characters, then the dots and
    // blanks at its end. The size test keeps the looks at characters 1 and 2 inside the text.
    std::string_view text = line.label;
    if (text.size() > 3 && text[1] == '.' && text[2] == ' ') text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}

std::string line_help(const Request& r) {
    const WorksheetDescription& sheet = *r.sheet;
    std::string text = "fincalc " + std::string(r.table ? "table " : "solve ") + std::string(sheet.name) +
                       ": the worksheet of menu letter " + static_cast<char>(sheet.menu_letter) + "\n\n" +
                       "  name        letter  line\n";
    for (const WorksheetLine& l : sheet.lines) {
        // resize places the columns: the name starts at column 2, the letter stands at 14 and the
        // label starts at 22. It cuts as well as pads, so a name has 12 columns.
        std::string row = "  " + std::string(l.name);
        row.resize(14, ' ');
        row += l.letter;
        row.resize(22, ' ');
        row += plain_label(l);
        if (l.role == LineRole::given) row += " (given, never solved)";
        if (l.role == LineRole::result) row += " (shown only)";
        if (preset_line(sheet, l.slot)) {
            // An untouched SavedWork holds what a new run would show, so the preset printed in the
            // help comes from the same shown_line as the results do.
            SavedWork fresh;
            row += " (preset: " + std::string(shown_line(sheet, l, fresh).text.c_str()) + ")";
        }
        text += row + "\n";
    }
    std::string choices;
    for (const WorksheetLine& l : sheet.lines)
        if (recomputable(sheet, l)) choices += (choices.empty() ? "" : ", ") + std::string(l.name);
    text += "\nThe lines are typed in the screen's order, and the worksheet solves what the\n"
            "screen solves: the line left without value.";
    if (!choices.empty())
        text += " With every line known (presets\n"
                "count), --solve NAME chooses the line to recompute: " + choices + ".";
    text += "\n";
    if (sheet.table == WorksheetTable::depreciation)
        text += "fincalc table takes method=A,B,C,D: the schedules to print, in that order.\n";
    return text;
}

// Reads a value as the screens read a typed number: an optional "-",
// digits, one point, commas skipped.
bool read_value(std::string_view text, Request::Entry& e, std::string& why) {
    // Appends to e.digits without clearing it, so the entry must come in fresh. "-1,234.50" sets
    // negative and leaves "1234.50"; "1.2.3" fails at its second point. On failure the entry may
    // be half filled, and the callers throw it away.
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        e.negative = true;
        ++i;
    }
    bool point = false, digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',') continue;
        if (c == '.') {
            if (point) {
                why = "has a second point";
                return false;
            }
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            why = "is not a number";
            return false;
        }
        e.digits += c;
    }
    // Catches an empty value and also "-", "." and ",", which pass the loop without a single
    // digit.
    if (!digit) {
        why = "is not a number";
        return false;
    }
    // Counted after the commas and the sign are gone, but with the point: 20 digits and a point
    // just fit.
    if (e.digits.size() > kEntryCapacity) {
        why = "has more than 21 digits and points (the calculator's entry holds 21)";
        return false;
    }
    return true;
}

Request parse(const std::vector<std::string>& args, bool& help) {
    Request r;
    // Needs at least one word; is_worksheet_command, which tests for an empty list, is the check
    // to make first.
    r.table = args[0] == "table";
    const std::string command = "fincalc " + args[0];
    help = false;
    if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
        help = true;
        return r;
    }
    if (args.size() < 2)
        throw Refusal{command + ": name a worksheet (one of " + names_of_worksheets() + ")"};
    r.sheet = find_worksheet(args[1]);
    // Worksheets that solve knows but that have no table get their own message. The test comes
    // after find_worksheet, so it speaks only for names the lookup did not find.
    if (r.sheet == nullptr && r.table && (is_grid(args[1]) || args[1] == "dates" || args[1] == "metric"))
        throw Refusal{command + ": " + args[1] + " has no table"};
    if (r.sheet == nullptr)
        throw Refusal{command + ": unknown worksheet '" + args[1] + "' (one of " + names_of_worksheets() +
                      (r.table ? "" : ", irr, npv, stats, dates, metric") + ")"};
    std::optional<std::string> solve_name;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
            return r;
        } else if (a == "--precise") {
            r.precise = true;
        } else if (a == "--json" && !r.table) {
            r.json = true;
        } else if (a == "--csv" && r.table) {
            r.csv = true;
        } else if (a == "--solve") {
            if (i + 1 >= args.size()) throw Refusal{command + ": --solve needs the name of a line"};
            if (solve_name) throw Refusal{command + ": --solve is given twice"};
            // Takes the next word whatever it looks like and steps over it. The name is looked up
            // after the loop, so an error in a later word is reported before an unknown --solve
            // name.
            solve_name = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            // Also reached by --json under table and --csv under solve, as their branches above
            // test the command too.
            throw Refusal{command + ": unknown option '" + a + "'"};
        } else {
            const auto eq = a.find('=');
            if (eq == std::string::npos)
                throw Refusal{command + ": '" + a + "' is not NAME=VALUE (names: " + line_names(*r.sheet, true) +
                              ")"};
            const std::string name = a.substr(0, eq), value = a.substr(eq + 1);
            // Tested before the line lookup, since method is not a line of the worksheet but a
            // list of letters typed later, when the table is asked for.
            if (name == "method" && r.table && r.sheet->table == WorksheetTable::depreciation) {
                if (!r.methods.empty()) throw Refusal{command + ": 'method' is given twice"};
                // Letters stand at even places and commas at odd ones. In "a,C" place 0 gives A,
                // place 1 must be the comma and place 2 gives C; "AB" fails at place 1. Order and
                // repeats are kept, and each letter becomes one step of the table run.
                for (std::size_t k = 0; k < value.size(); ++k) {
                    const char c = value[k];
                    const char m = c >= 'a' && c <= 'd' ? static_cast<char>(c - 'a' + 'A') : c;
                    if (k % 2 == 1) {
                        if (c != ',') throw Refusal{command + ": '" + a + "': methods are A, B, C or D, separated by commas"};
                        continue;
                    }
                    if (m < 'A' || m > 'D') throw Refusal{command + ": '" + a + "': methods are A, B, C or D, separated by commas"};
                    r.methods += m;
                }
                // The loop accepts "A,", whose comma stands at an odd place, so a comma at the end
                // is caught here. Testing for no letters first also keeps back() away from an
                // empty value.
                if (r.methods.empty() || value.back() == ',')
                    throw Refusal{command + ": '" + a + "': methods are A, B, C or D, separated by commas"};
                continue;
            }
            const WorksheetLine* line = find_line(*r.sheet, name);
            if (line == nullptr)
                throw Refusal{command + " " + std::string(r.sheet->name) + ": unknown name '" + name +
                              "' (names: " + line_names(*r.sheet, true) + ")"};
            if (line->role == LineRole::result)
                throw Refusal{command + ": '" + a + "': " + std::string(line->name) +
                              " is a result, it cannot be given"};
            // Compared by the line found and not by the name typed, so any two spellings that
            // find_line takes to the same line count as one. The message quotes the earlier word
            // to show which one it was.
            for (const Request::Entry& e : r.entries)
                if (e.line == line)
                    throw Refusal{command + ": '" + a + "': " + std::string(line->name) + " is given twice (as '" +
                                  e.argument + "')"};
            Request::Entry e{line, a, "", false};
            std::string why;
            if (!read_value(value, e, why)) throw Refusal{command + ": '" + a + "': the value " + why};
            r.entries.push_back(e);
        }
    }
    if (solve_name) {
        r.solve = find_line(*r.sheet, *solve_name);
        if (r.solve == nullptr)
            throw Refusal{command + ": --solve " + *solve_name + ": unknown name (names: " +
                          line_names(*r.sheet, true) + ")"};
        // Refused here because no prompt offers the line, so drive_steps would have no key with
        // which to choose it.
        if (!recomputable(*r.sheet, *r.solve))
            throw Refusal{command + ": --solve " + *solve_name + ": " + std::string(r.solve->name) +
                          " is never recomputed"};
    }
    if (r.table && r.sheet->table == WorksheetTable::depreciation) {
        if (r.methods.empty())
            throw Refusal{command + " " + std::string(r.sheet->name) + ": give the schedules with method=A,B,C,D"};
        // Null on a worksheet without a line called rate; no entry matches then, and method C is
        // refused as if the rate had been left out.
        const WorksheetLine* declining = find_line(*r.sheet, "rate");
        bool rate = false;
        for (const Request::Entry& e : r.entries) rate = rate || e.line == declining;
        if (r.methods.find('C') != std::string::npos && !rate)
            throw Refusal{command + " " + std::string(r.sheet->name) +
                          ": method C, the declining balance, needs the declining rate (rate=)"};
    }
    return r;
}

// The lines to solve, from the lines given and the presets, section by
// section; a refusal when the worksheet could not solve anything. A
// section with no line given is left as it is.
std::vector<const WorksheetLine*> plan(Request& r) {
    // Sorts r.entries in place as well as returning the targets. drive_steps must run after it: it
    // walks the entries in this order and finds the last one of each section by it.
    const WorksheetDescription& sheet = *r.sheet;
    const std::string command = std::string(r.table ? "fincalc table " : "fincalc solve ") + std::string(sheet.name);
    // The place of the entry's line in the bar's path; a line the bar does not visit gets the
    // number past the end and sorts last.
    auto position = [&](const Request::Entry& e) {
        for (std::size_t i = 0; i < sheet.bar_lines.size(); ++i)
            if (sheet.bar_lines[i] == e.line->slot) return i;
        return sheet.bar_lines.size();
    };
    std::sort(r.entries.begin(), r.entries.end(),
              [&](const Request::Entry& a, const Request::Entry& b) { return position(a) < position(b); });
    auto given = [&](int slot) {
        for (const Request::Entry& e : r.entries)
            if (e.line->slot == slot) return true;
        return false;
    };
    // A preset line counts as having a value although nobody typed it, which is why a worksheet
    // can be fully known with fewer entries than lines.
    auto known = [&](int slot) { return given(slot) || preset_line(sheet, slot); };
    auto names = [&](const std::vector<const WorksheetLine*>& lines) {
        std::string text;
        for (const WorksheetLine* l : lines) text += (text.empty() ? "" : ", ") + std::string(l->name);
        return text;
    };
    if (r.entries.empty()) throw Refusal{command + ": too few lines to solve anything: give the lines with NAME=VALUE"};
    // A propagating worksheet computes whatever follows from any entry, so nothing can be planned;
    // solve works out afterwards which lines to report. --solve is not checked against the entries
    // in this case.
    if (sheet.propagates) return {};
    std::vector<const WorksheetLine*> targets;
    bool planned = false;
    // Becomes true once the section of the --solve line has been dealt with, and starts true
    // without --solve. If it is still false at the end, that line lies in a section for which
    // nothing was given.
    bool solve_used = r.solve == nullptr;
    for (const WorksheetSection& section : sheet.sections) {
        // Only typed lines touch a section; presets do not. A worksheet with a single section is
        // checked even when untouched, so the refusal can name the lines it lacks.
        bool touched = false;
        for (std::uint8_t s : section.required) touched = touched || given(s);
        for (std::uint8_t s : section.solvable) touched = touched || given(s);
        if (!touched && sheet.sections.size() > 1) continue;
        std::vector<const WorksheetLine*> missing, empty;
        for (std::uint8_t s : section.required)
            if (!known(s)) missing.push_back(line_of_slot(sheet, s));
        for (std::uint8_t s : section.solvable)
            if (!known(s)) empty.push_back(line_of_slot(sheet, s));
        if (!missing.empty())
            throw Refusal{command + ": too few lines to solve anything: " + names(missing) +
                          (missing.size() == 1 ? " must" : " must all") + " be given"};
        const std::size_t solved = section.solved;
        bool in_section = false;
        for (std::uint8_t s : section.solvable) in_section = in_section || (r.solve != nullptr && r.solve->slot == s);
        // With four solvable lines of which one is solved, two given leave two empty, and 2 > 1 is
        // refused. Three given leave one empty, which the worksheet solves by itself. Four given
        // leave none, and the choice must then come from --solve.
        if (empty.size() > solved)
            throw Refusal{command + ": too few lines to solve anything: " + names(empty) + " have no value (give " +
                          (solved == 1 ? "all but one" : "one") + " of them)"};
        // The empty lines are the ones the worksheet will solve, so --solve may name one of them
        // but no other.
        if (empty.size() == solved) {
            if (in_section && std::find(empty.begin(), empty.end(), r.solve) == empty.end())
                throw Refusal{command + ": --solve " + std::string(r.solve->name) + ": " + names(empty) +
                              (empty.size() == 1 ? " has" : " have") + " no value, so " +
                              (empty.size() == 1 ? "it is" : "they are") + " the line solved"};
            solve_used = solve_used || in_section;
        } else if (solved == 1) {
            // Every line known: the recompute prompt's choice.
            bool prompts = false;
            // A section whose lines have no prompt key cannot be told what to recompute, so a full
            // set of values is refused whatever --solve says.
            for (std::uint8_t s : section.solvable) prompts = prompts || recomputable(sheet, *line_of_slot(sheet, s));
            if (!prompts) {
                std::vector<const WorksheetLine*> lines;
                for (std::uint8_t s : section.solvable) lines.push_back(line_of_slot(sheet, s));
                throw Refusal{command + ": give all but one of " + names(lines)};
            }
            if (!in_section)
                throw Refusal{command + ": every line has a value (presets count): choose the line to recompute "
                                        "with --solve NAME"};
            // in_section has just been tested, so r.solve is not null here and is one of this
            // section's solvable lines.
            empty.push_back(r.solve);
            solve_used = true;
        } else {
            std::vector<const WorksheetLine*> lines;
            for (std::uint8_t s : section.solvable) lines.push_back(line_of_slot(sheet, s));
            // Sections that solve more than one line have no recompute prompt. With three lines of
            // which two are solved, giving two leaves one empty, fewer than the two to be solved.
            throw Refusal{command + ": give only one of " + names(lines)};
        }
        targets.insert(targets.end(), empty.begin(), empty.end());
        planned = true;
    }
    if (!planned) throw Refusal{command + ": too few lines to solve anything: give the lines with NAME=VALUE"};
    if (!solve_used)
        throw Refusal{command + ": --solve " + std::string(r.solve->name) + ": its lines are not given"};
    return targets;
}

// The keys that type the entries, each in its line (in the order the bar
// visits them), and answer the recompute prompts: ESC, but at the last
// entry of a section the section's line to solve (a line solved earlier,
// before a preset line was given, is solved again with it) or the line
// --solve chose.
std::vector<Step> drive_steps(const Request& r, const std::vector<const WorksheetLine*>& targets) {
    const WorksheetDescription& sheet = *r.sheet;
    std::vector<Step> steps;
    // The first step picks the worksheet from the menu, and the steps after it type into that
    // worksheet.
    steps.push_back({{key_of(static_cast<char>(sheet.menu_letter))}});
    const int lines = static_cast<int>(sheet.bar_lines.size());
    auto position = [&](int slot) {
        for (int i = 0; i < lines; ++i)
            if (sheet.bar_lines[static_cast<std::size_t>(i)] == slot) return i;
        return 0;
    };
    auto section_of = [&](int slot) -> const WorksheetSection* {
        for (const WorksheetSection& section : sheet.sections) {
            for (std::uint8_t s : section.required)
                if (s == slot) return &section;
            for (std::uint8_t s : section.solvable)
                if (s == slot) return &section;
        }
        return nullptr;
    };
    // Follows where the bar stands after each Enter, starting from the line on which the worksheet
    // opens. The number of Down or Right keys is the distance from here, so a wrong value would
    // send every later entry to the wrong line.
    int bar = position(sheet.start_line);
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const Request::Entry& e = r.entries[i];
        Step step;
        const int at = position(e.line->slot);
        if (sheet.moves == BarMoves::problems) {
            // Right to the problem (keeping the blank), then Down to the blank.
            constexpr int problems = 7, blanks = 3;
            for (int moves = (at / blanks - bar / blanks + problems) % problems; moves > 0; --moves)
                step.keys.push_back(word::right);
            for (int moves = (at % blanks - bar % blanks + blanks) % blanks; moves > 0; --moves)
                step.keys.push_back(word::down);
            bar = at / blanks * blanks + (at % blanks + 1) % blanks;
        } else {
            // Adding lines before the remainder keeps the distance from going negative when the
            // target is above the bar. With five lines, from 3 to 1 is (1 - 3 + 5) % 5 = 3 Downs,
            // around the bottom.
            for (int moves = (at - bar + lines) % lines; moves > 0; --moves) step.keys.push_back(word::down);
            bar = (at + 1) % lines;
        }
        type_value(step.keys, e.negative, e.digits);
        step.keys.push_back(word::enter);
        steps.push_back(step);
        const WorksheetSection* section = section_of(e.line->slot);
        // A prompt can come up after any entry once the section is full. Answering with a line
        // before the last entry would recompute from values that are not all typed yet, so earlier
        // prompts get ESC.
        bool last_of_section = true;
        for (std::size_t j = i + 1; j < r.entries.size(); ++j)
            if (section_of(r.entries[j].line->slot) == section) last_of_section = false;
        // The section's line to solve, when a prompt can choose it.
        const WorksheetLine* chosen = nullptr;
        for (const WorksheetLine* t : targets)
            if (section_of(t->slot) == section && recomputable(sheet, *t)) chosen = t;
        // The command line's choice wins over a target. It also serves worksheets that propagate,
        // for which plan returned no targets.
        if (r.solve != nullptr && section_of(r.solve->slot) == section) chosen = r.solve;
        const bool answer = last_of_section && chosen != nullptr;
        // Marked as a prompt answer, so it is typed only if a prompt is up and otherwise dropped;
        // one such step can therefore follow every entry without knowing whether a prompt will
        // come.
        steps.push_back({{answer ? key_of(chosen->prompt_key()) : word::esc}, true});
    }
    return steps;
}

struct RunResult {
    SavedWork work;
    std::string printed;
};

// One run of the program on the virtual PC, driven by the steps, in the
// number mode of the command line (precise: --precise).
RunResult drive(std::vector<Step> steps, bool printer, TableCopy* copy, bool precise = false) {
    // Host, machine and program are declared in the order they depend on each other, so they are
    // destroyed in reverse: the program goes before its machine and the machine before its host.
    DrivenHost host(std::move(steps));
    if (printer) host.install_printer();
    host.set_table_copy(copy);
    // The machine and the program are large fixed-size objects: keep them off the stack.
    auto pc = std::make_unique<VirtualPC>(host, MachineConfig{});
    // Must come before run(): without the machine the host cannot see the cursor and would skip
    // the prompt answers.
    host.set_pc(pc.get());
    // The run's number mode, chosen here for the whole run, as --precise
    // chooses it for a screen.
    auto program = std::make_unique<Program>(*pc, precise ? NumberMode::precise : NumberMode::classic);
    try {
        program->run();
    } catch (const DrivenHost::Done&) {
        // The run was cut off with the worksheet still open, so its state is kept first and
        // saved_work is read only after that.
        program->keep_open_work();
    }
    // Both parts are stored by value, as the program and the host end with this function.
    return {program->saved_work(), host.printed()};
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void json_head(std::ostream& out, std::string_view worksheet, bool precise) {
    // Leaves the object open. Each caller adds its members, starting with a comma, and writes the
    // closing braces.
    out << "{\"worksheet\": " << json_string(worksheet) << ", \"mode\": \"" << (precise ? "precise" : "classic") << "\"";
}

std::string without_separators(const NumberText& text) {
    // Gives JSON a plain number text: "1,234.50" becomes "1234.50". Only the first length
    // characters are read.
    std::string out;
    for (int i = 0; i < text.length; ++i)
        if (text.chars[static_cast<std::size_t>(i)] != ',') out += text.chars[static_cast<std::size_t>(i)];
    return out;
}

// The printer's bytes as text: CP437 as UTF-8, CR dropped (lines end with
// LF), form feeds kept.
std::string printed_text(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        if (c != '\r') text += c;
    return cp437_to_utf8(text);
}

int solve(Request& r, std::ostream& out) {
    // Planned before anything is written, so a refusal leaves the output empty. The call also
    // sorts the entries for drive_steps.
    std::vector<const WorksheetLine*> targets = plan(r);
    RunResult run = drive(drive_steps(r, targets), false, nullptr, r.precise);
    const WorksheetDescription& sheet = *r.sheet;
    // The targets of a propagating worksheet are known only now: each line that was neither typed
    // nor preset nor a pure result. Lines that stayed empty are among them and are left out when
    // the solved list is built.
    if (sheet.propagates) {
        // What the worksheet computed: the lines it shows that were not given
        // and that a fresh run does not show.
        for (const WorksheetLine& l : sheet.lines) {
            bool given = false;
            for (const Request::Entry& e : r.entries) given = given || e.line == &l;
            if (!given && !preset_line(sheet, l.slot) && l.role != LineRole::result) targets.push_back(&l);
        }
        // A line that was typed and then recomputed through --solve was left out above as given,
        // but it was solved all the same, so it is added once.
        if (r.solve != nullptr && std::find(targets.begin(), targets.end(), r.solve) == targets.end())
            targets.push_back(r.solve);
    }
    if (r.json) {
        std::vector<std::string> solved;
        for (const WorksheetLine* t : targets)
            if (shown_line(sheet, *t, run.work).shown) solved.push_back(json_string(t->name));
        // The form depends on the count: none gives null, one gives a bare string, and two or more
        // give an array, whose opening bracket is written here and closed below.
        std::string solved_text = solved.empty() ? "null" : solved.size() == 1 ? solved[0] : "[";
        if (solved.size() > 1) {
            for (std::size_t i = 0; i < solved.size(); ++i) solved_text += (i == 0 ? "" : ", ") + solved[i];
            solved_text += "]";
        }
        json_head(out, sheet.name, r.precise);
        out << ", \"solved\": " << solved_text << ", \"lines\": {";
        bool first = true;
        for (const WorksheetLine& l : sheet.lines) {
            // Each line of the worksheet appears in the object. One that shows nothing gets null,
            // and values are strings, which keep the digits as the screen has them.
            const ShownLine s = shown_line(sheet, l, run.work);
            out << (first ? "" : ", ") << json_string(l.name) << ": "
                << (s.shown ? json_string(without_separators(s.text)) : "null");
            first = false;
        }
        out << "}}\n";
        return 0;
    }
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine s = shown_line(sheet, l, run.work);
        // The label, then the value in the column where the screen writes it
        // (the percent panel's fields, which stand elsewhere, from column 20).
        std::string row(l.label);
        if (s.shown) {
            const bool panel = sheet.moves == BarMoves::problems;
            // A panel field that starts 5 columns right of its left limit goes to column 25.
            // Elsewhere the screen's own column is used. The row is then padded up to that column
            // but never cut, so a longer label pushes the value to the right.
            const int column = panel ? 20 + s.start_column - l.left_limit : s.start_column;
            row.resize(std::max<std::size_t>(row.size(), static_cast<std::size_t>(column)), ' ');
            row += s.text.c_str();
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out << row << "\n";
    }
    return 0;
}

int table(Request& r, std::ostream& out) {
    const WorksheetDescription& sheet = *r.sheet;
    if (sheet.table == WorksheetTable::none)
        throw Refusal{"fincalc table: " + std::string(sheet.name) + " has no table"};
    // plan(r) is an argument here and so is finished, with the entries sorted, before the body of
    // drive_steps reads r.
    std::vector<Step> steps = drive_steps(r, plan(r));
    // Left asks for the table once the entries are in. For depreciation the method letters follow,
    // each as a step of its own so that it is typed only when the program waits again, and ESC
    // ends the choice.
    steps.push_back({{word::left}});
    for (char m : r.methods) steps.push_back({{key_of(m)}});
    if (!r.methods.empty()) steps.push_back({{word::esc}});
    CsvFile csv;
    // The table leaves by one way only: with --csv it goes through this object, attached to the
    // output, and no printer is installed; otherwise the printer's bytes are collected and written
    // after the run.
    if (r.csv) csv.attach(out);
    RunResult run = drive(std::move(steps), !r.csv, r.csv ? &csv : nullptr, r.precise);
    if (!r.csv) out << printed_text(run.printed);
    return 0;
}

// --- The grid worksheets: irr, npv, stats ---

// A value of the grid's field editor: a sign and at most 15 characters.
constexpr std::size_t kFieldCapacity = 15;

void check_field_capacity(const std::string& command, const std::string& argument, const std::string& digits) {
    // Stricter than the limit in read_value: a number of 16 digits passes there, where 21 are
    // allowed, and is refused here.
    if (digits.size() > kFieldCapacity)
        throw Refusal{command + ": '" + argument + "': the value has more than 15 digits and points (the field holds 15)"};
}

struct GridValue {
    // False for an absent cell, which is stepped over when the grid is typed; that differs from a
    // cell holding 0.
    bool present = false;
    std::string digits;
    bool negative = false;
};

struct GridRequest {
    GridSheet sheet = GridSheet::irr;
    std::string name;
    std::optional<GridValue> investment, rate;
    std::vector<GridValue> flows;
    bool flows_given = false;
    bool json = false, precise = false;
};

GridValue grid_value(const std::string& command, const std::string& argument, std::string_view text) {
    Request::Entry e{nullptr, argument, "", false};
    std::string why;
    // read_value skips commas, so without this test a list written "1,2" would quietly become the
    // single value 12.
    if (text.find(',') != std::string_view::npos)
        throw Refusal{command + ": '" + argument + "': write the value without commas"};
    if (!read_value(text, e, why)) throw Refusal{command + ": '" + argument + "': the value " + why};
    check_field_capacity(command, argument, e.digits);
    return {true, e.digits, e.negative};
}

// A list: items separated by semicolons or by blanks; an empty item between
// two semicolons is an absent cell.
std::vector<GridValue> grid_list(const std::string& command, const std::string& argument, std::string_view text) {
    std::vector<GridValue> items;
    std::size_t start = 0;
    for (;;) {
        // Each turn handles the text up to the next semicolon. "10 20;;30;" gives 10 and 20 from
        // the first piece, an absent cell from the second, 30 from the third and an absent one
        // from the empty rest, which is trimmed below: four cells.
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string_view piece = text.substr(start, end - start);
        std::size_t words = 0;
        for (std::size_t i = 0; i < piece.size();) {
            while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < piece.size() && piece[j] != ' ' && piece[j] != '\t') ++j;
            if (j > i) {
                items.push_back(grid_value(command, argument, piece.substr(i, j - i)));
                ++words;
            }
            i = j;
        }
        if (words == 0) items.push_back({});
        if (end >= text.size()) break;
        start = end + 1;
    }
    // An empty list, or a last empty item, adds no cell.
    while (!items.empty() && !items.back().present) items.pop_back();
    // Counted after the trimming, so empty items at the end do not use up cells. The message cuts
    // the argument after its equals sign, as the list can be very long.
    if (items.size() > static_cast<std::size_t>(grid_cells))
        throw Refusal{command + ": '" + argument.substr(0, argument.find('=') + 1) + "...': more than 88 cells"};
    return items;
}

GridRequest parse_grid(const std::vector<std::string>& args) {
    GridRequest r;
    r.name = args[1];
    // Expects one of the three grid names, which the caller has tested; whatever is not irr or npv
    // is taken as statistics.
    r.sheet = r.name == "irr" ? GridSheet::irr : r.name == "npv" ? GridSheet::npv : GridSheet::statistics;
    const std::string command = "fincalc solve " + r.name;
    const bool cash_flows = r.sheet != GridSheet::statistics;
    const std::string names = r.sheet == GridSheet::irr   ? "investment, flows (or values)"
                              : r.sheet == GridSheet::npv ? "investment, rate, flows (or values)"
                                                          : "values (or flows)";
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (output_option(a, r.json, r.precise)) continue;
        if (a.rfind("--", 0) == 0) throw Refusal{command + ": unknown option '" + a + "'"};
        const auto eq = a.find('=');
        if (eq == std::string::npos) throw Refusal{command + ": '" + a + "' is not NAME=VALUE (names: " + names + ")"};
        const std::string name = a.substr(0, eq);
        const std::string_view value = std::string_view(a).substr(eq + 1);
        if (name == "flows" || name == "values") {
            // A flag rather than a look at the list, because flows= with nothing after it is
            // accepted and leaves the list empty. The two names mean the same cells, so flows= and
            // values= together are refused too.
            if (r.flows_given) throw Refusal{command + ": '" + a + "': the cells are given twice"};
            r.flows = grid_list(command, a, value);
            r.flows_given = true;
        } else if (name == "investment" && cash_flows) {
            if (r.investment) throw Refusal{command + ": '" + a + "': investment is given twice"};
            r.investment = grid_value(command, a, value);
        } else if (name == "rate" && r.sheet == GridSheet::npv) {
            if (r.rate) throw Refusal{command + ": '" + a + "': rate is given twice"};
            r.rate = grid_value(command, a, value);
        } else {
            throw Refusal{command + ": unknown name '" + name + "' (names: " + names + ")"};
        }
    }
    if (cash_flows && !r.investment) throw Refusal{command + ": too few lines to solve anything: investment must be given"};
    if (r.sheet == GridSheet::npv && !r.rate) throw Refusal{command + ": too few lines to solve anything: rate must be given"};
    // Statistics need at least one real value. The cash-flow sheets may run without cells, as only
    // the investment, and for npv the rate, must be given.
    bool any = false;
    for (const GridValue& v : r.flows) any = any || v.present;
    if (!cash_flows && !any) throw Refusal{command + ": too few lines to solve anything: give the values with values=..."};
    return r;
}

void type_grid_value(std::vector<std::uint16_t>& keys, const GridValue& v) { type_value(keys, v.negative, v.digits); }

std::vector<Step> grid_steps(const GridRequest& r) {
    std::vector<Step> steps;
    const char letter = r.sheet == GridSheet::irr ? 'H' : r.sheet == GridSheet::npv ? 'K' : 'E';
    steps.push_back({{key_of(letter)}});
    const bool cash_flows = r.sheet != GridSheet::statistics;
    if (cash_flows) {
        // The Investment field first; the discounted cash flow's Enter then goes
        // to the Discount rate, and from it back to the Investment.
        Step inputs;
        // parse_grid has made sure that the investment is there for both cash-flow sheets, and
        // that a rate is there exactly for npv.
        type_grid_value(inputs.keys, *r.investment);
        inputs.keys.push_back(word::enter);
        if (r.rate) {
            type_grid_value(inputs.keys, *r.rate);
            inputs.keys.push_back(word::enter);
        }
        if (r.sheet == GridSheet::npv) inputs.keys.push_back(word::home);  // cell 1
        steps.push_back(inputs);
    }
    for (std::size_t k = 0; k < r.flows.size(); ++k) {
        Step step;
        // A cash-flow column ends on the bottom line: Home and Right to the
        // top of the next one. The statistics worksheet walks on by itself.
        if (cash_flows && k > 0 && k % 22 == 0) {
            // The keys count from the first column each time: for k = 44, the 45th cell, Home and
            // two Rights lead to the top of the third column.
            step.keys.push_back(word::home);
            for (std::size_t c = 0; c < k / 22; ++c) step.keys.push_back(word::right);
        }
        if (r.flows[k].present) {
            type_grid_value(step.keys, r.flows[k]);
            step.keys.push_back(word::enter);
        } else {
            // Down leaves the cell without typing into it, so it stays absent and the cells after
            // it keep their places.
            step.keys.push_back(word::down);
        }
        steps.push_back(step);
    }
    return steps;
}

int solve_grid(const GridRequest& r, std::ostream& out) {
    const SavedWork work = drive(grid_steps(r), false, nullptr, r.precise).work;
    struct Shown {
        std::string name, label;
        ShownLine line;
    };
    std::vector<Shown> lines;
    const bool cash_flows = r.sheet != GridSheet::statistics;
    if (cash_flows) lines.push_back({"investment", "Investment:", shown_grid_investment(work)});
    if (r.sheet == GridSheet::npv) lines.push_back({"rate", "Discount rate:", shown_grid_discount_rate(work)});
    // The cells take the places from here up to end_of_cells. For npv with three flows that is 2
    // to 4, after investment and rate and before the result at 5.
    const std::size_t first_cell = lines.size();
    for (std::size_t k = 0; k < r.flows.size(); ++k)
        lines.push_back({"", "Cell " + std::to_string(k + 1), shown_grid_cell(work, static_cast<int>(k))});
    const std::size_t end_of_cells = lines.size();
    if (r.sheet == GridSheet::irr) lines.push_back({"irr", "Internal rate of return:", shown_grid_result(work, r.sheet, 0)});
    if (r.sheet == GridSheet::npv) lines.push_back({"npv", "Net present value:", shown_grid_result(work, r.sheet, 0)});
    if (r.sheet == GridSheet::statistics) {
        lines.push_back({"mean", "Mean:", shown_grid_result(work, r.sheet, 0)});
        lines.push_back({"st-err", "St. Err.:", shown_grid_result(work, r.sheet, 1)});
    }
    auto json_value = [](const ShownLine& l) { return l.shown ? json_string(without_separators(l.text)) : "null"; };
    if (r.json) {
        json_head(out, r.name, r.precise);
        out << ", \"solved\": ";
        if (r.sheet == GridSheet::statistics)
            out << "[\"mean\", \"st-err\"]";
        else
            out << json_string(r.sheet == GridSheet::irr ? "irr" : "npv");
        out << ", \"lines\": {";
        bool first = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Writes the cells as one array when the loop reaches their first place; the test
            // below then skips them one by one. Without cells this place belongs to the result
            // line: an empty array is written and the result follows in the same turn. A result
            // line must therefore always come after the cells.
            if (i == first_cell) {
                out << (first ? "" : ", ") << "\"" << (cash_flows ? "flows" : "values") << "\": [";
                for (std::size_t k = first_cell; k < end_of_cells; ++k)
                    out << (k == first_cell ? "" : ", ") << json_value(lines[k].line);
                out << "]";
                first = false;
            }
            if (i >= first_cell && i < end_of_cells) continue;
            out << (first ? "" : ", ") << json_string(lines[i].name) << ": " << json_value(lines[i].line);
            first = false;
        }
        out << "}}\n";
        return 0;
    }
    for (const Shown& l : lines) {
        std::string row = l.label;
        if (l.line.shown) {
            // Column 25 leaves one blank after the longest label, "Internal rate of return:" with
            // its 24 characters.
            row.resize(std::max<std::size_t>(row.size() + 1, 25), ' ');
            row += l.line.text.c_str();
        }
        out << row << "\n";
    }
    return 0;
}

// --- Dates and metric conversion ---

int solve_dates(const std::vector<std::string>& args, std::ostream& out) {
    const std::string command = "fincalc solve dates";
    std::optional<std::string> from, to;
    bool json = false, precise = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The day counts are whole numbers: both modes give the same.
        if (output_option(a, json, precise)) continue;
        if (a.rfind("--", 0) == 0) throw Refusal{command + ": unknown option '" + a + "'"};
        const auto eq = a.find('=');
        // A word without an equals sign is taken whole as the name, and the next test refuses it.
        const std::string name = a.substr(0, eq == std::string::npos ? a.size() : eq);
        if (eq == std::string::npos || (name != "from" && name != "to"))
            throw Refusal{command + ": '" + a + "': give from=M-D-Y and to=M-D-Y"};
        std::optional<std::string>& into = name == "from" ? from : to;
        if (into) throw Refusal{command + ": '" + a + "': " + name + " is given twice"};
        into = a.substr(eq + 1);
    }
    if (!from || !to) throw Refusal{command + ": too few lines to solve anything: give from=M-D-Y and to=M-D-Y"};
    DateCountTexts counts;
    for (const std::string* date : {&*from, &*to}) {
        DateCountTexts check;
        // Each date is counted against itself first. That tests one date at a time, so the message
        // can say which of the two was not accepted.
        if (!date_counts(*date, *date, check))
            throw Refusal{command + ": '" + (date == &*from ? "from=" : "to=") + *date +
                          "': not a date the screen takes (MONTH-DAY-YEAR, at most 10 characters)"};
    }
    date_counts(*from, *to, counts);
    if (json) {
        json_head(out, "dates", precise);
        out << ", \"solved\": [\"actual\", \"30-360\"], \"lines\": {\"from\": "
            << json_string(*from) << ", \"to\": " << json_string(*to)
            << ", \"actual\": " << json_string(without_separators(counts.actual))
            << ", \"30-360\": " << json_string(without_separators(counts.by_30_360)) << "}}\n";
        return 0;
    }
    // As the screen: each count right-aligned in the eight columns after its label.
    auto count_row = [](std::string label, const NumberText& count) {
        const std::size_t length = static_cast<std::size_t>(count.length);
        // A count of three characters after the 30-character label gets 5 blanks and ends at
        // column 38. One of eight or more follows the label directly and is not cut.
        label.resize(std::max(label.size(), label.size() + 8 - std::min<std::size_t>(length, 8)), ' ');
        return label + count.c_str();
    };
    out << "First  Date (MONTH-DAY-YEAR): " << *from << "\n"
        << "Second Date (MONTH-DAY-YEAR): " << *to << "\n"
        << count_row("Actual number of days between:", counts.actual) << "\n"
        << count_row("30/360 number of days between:", counts.by_30_360) << "\n";
    return 0;
}

// A unit's name: its label in lower case, blanks as "-".
std::string metric_name(int slot) {
    std::string name(metric_label(slot));
    // Blanks become hyphens so that a unit can be typed as one word without quotes. Names are
    // matched exactly, so a unit typed in upper case is not found.
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

int solve_metric(const std::vector<std::string>& args, std::ostream& out) {
    const std::string command = "fincalc solve metric";
    auto names = [] {
        std::string text;
        for (int s = 0; s < metric_slots; ++s)
            if (!metric_gap(s)) text += (text.empty() ? "" : ", ") + metric_name(s);
        return text;
    };
    int slot = -1;
    Request::Entry value{nullptr, "", "", false};
    bool json = false, precise = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (output_option(a, json, precise)) continue;
        if (a == "--help" || a == "-h") {
            out << "fincalc solve metric UNIT=VALUE [--json]: the value in every unit of UNIT's group.\nunits: "
                << names() << "\n";
            return 0;
        }
        if (a.rfind("--", 0) == 0) throw Refusal{command + ": unknown option '" + a + "'"};
        const auto eq = a.find('=');
        if (eq == std::string::npos) throw Refusal{command + ": '" + a + "' is not UNIT=VALUE (units: " + names() + ")"};
        const std::string name = a.substr(0, eq);
        int found = -1;
        // Gaps in the table have no unit and are passed over, both here and in the list of names.
        for (int s = 0; s < metric_slots; ++s)
            if (!metric_gap(s) && metric_name(s) == name) found = s;
        if (found < 0) throw Refusal{command + ": unknown unit '" + name + "' (units: " + names() + ")"};
        // Comes before read_value, which adds to the digits already in value; a second unit never
        // gets that far.
        if (slot >= 0) throw Refusal{command + ": '" + a + "': give one unit's value (the others are converted)"};
        slot = found;
        value.argument = a;
        std::string why;
        if (!read_value(std::string_view(a).substr(eq + 1), value, why))
            throw Refusal{command + ": '" + a + "': the value " + why};
        // The sign alone decides, so even -0 is refused.
        if (value.negative) throw Refusal{command + ": '" + a + "': the table takes no negative quantities"};
        check_field_capacity(command, a, value.digits);
    }
    if (slot < 0) throw Refusal{command + ": too few lines to solve anything: give UNIT=VALUE (units: " + names() + ")"};
    // Down from the first unit to the one given, the value, and ENTER.
    std::vector<Step> steps;
    steps.push_back({{key_of('B')}});
    Step step;
    // Follows the table's own order of slots from slot 0 and presses Down once for each move, so a
    // unit two moves away gets two Downs. The loop ends only if metric_next_slot leads to the
    // slot, so every unit that can be named must be reachable that way.
    for (int s = 0; s != slot; s = metric_next_slot(s)) step.keys.push_back(word::down);
    type_value(step.keys, value.negative, value.digits);
    step.keys.push_back(word::enter);
    steps.push_back(step);
    const SavedWork work = drive(std::move(steps), false, nullptr, precise).work;
    const int group = metric_group(slot);
    if (json) {
        json_head(out, "metric", precise);
        out << ", \"group\": " << json_string(metric_group_name(group)) << ", \"lines\": {";
        bool first = true;
        for (int s = 0; s < metric_slots; ++s) {
            if (metric_group(s) != group) continue;
            out << (first ? "" : ", ") << json_string(metric_name(s)) << ": "
                << json_string(without_separators(shown_metric(work, s).text));
            first = false;
        }
        out << "}}\n";
        return 0;
    }
    out << metric_group_name(group) << ":\n";
    for (int s = 0; s < metric_slots; ++s) {
        if (metric_group(s) != group) continue;
        // Slots from 15 on stand in the right half of the screen, so 40 is taken off their column
        // and both halves print alike: a value starting at column 50 there gets 10 blanks, as one
        // at column 10 on the left does. The unit then starts at column 17.
        const ShownLine shown = shown_metric(work, s);
        // As the table: the value right-aligned in its 16 columns, the unit after.
        std::string row(static_cast<std::size_t>(shown.start_column - (s < 15 ? 0 : 40)), ' ');
        row += shown.text.c_str();
        row.resize(17, ' ');
        row += metric_label(s);
        out << row << "\n";
    }
    return 0;
}

}  // namespace

bool is_worksheet_command(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "solve" || args[0] == "table");
}

int run_worksheet_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // dates and metric are caught first, then the grids, since their arguments are not the
        // lines of a described worksheet. With table these names go on to parse, which refuses
        // them.
        if (args.size() >= 2 && args[0] == "solve" && args[1] == "dates") return solve_dates(args, out);
        if (args.size() >= 2 && args[0] == "solve" && args[1] == "metric") return solve_metric(args, out);
        if (args.size() >= 2 && is_grid(args[1]) && args[0] == "solve") {
            // The whole command is searched before it is parsed, so --help works here even after a
            // word that would be refused.
            for (const std::string& a : args)
                if (a == "--help" || a == "-h") {
                    out << "fincalc solve " << args[1]
                        << (args[1] == "irr"   ? " investment=V flows=\"V V ...\" [--json]\n"
                            : args[1] == "npv" ? " investment=V rate=V flows=\"V V ...\" [--json]\n"
                                               : " values=\"V V ...\" [--json]\n")
                        << "A list's items are separated by blanks or semicolons; an empty item between\n"
                           "two semicolons is an absent cell. At most 88 cells, 15 characters each.\n";
                    return 0;
                }
            const GridRequest grid = parse_grid(args);
            return solve_grid(grid, out);
        }
        bool help = false;
        Request r = parse(args, help);
        if (help) {
            // A null worksheet means that help was asked for before one was named, so the general
            // usage is printed instead of the worksheet's lines.
            if (r.sheet == nullptr) {
                out << "usage: fincalc solve WORKSHEET [NAME=VALUE ...] [--precise] [--json] [--solve NAME]\n"
                       "       fincalc table WORKSHEET [NAME=VALUE ...] [--precise] [--csv]\n"
                       "worksheets: "
                    << names_of_worksheets() << "\n"
                    << "fincalc solve also takes irr, npv and stats (with lists of cells), dates and metric.\n"
                       "fincalc solve WORKSHEET --help lists the names of its lines.\n";
            } else {
                out << line_help(r);
            }
            return 0;
        }
        return r.table ? table(r, out) : solve(r, out);
    } catch (const Refusal& refusal) {
        // The message quotes the command line's words: shown as text.
        err << shown(refusal.message) << "\n";
        // Refusals are thrown before a command writes its result, so with status 2 the normal
        // output has received nothing. Other exceptions are not caught here and pass to the
        // caller.
        return 2;
    }
}

}  // namespace fincalc::host
