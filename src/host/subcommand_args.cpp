/*
 * Turns the words and options of a subcommand into a request, or throws a Refusal with the message
 * at the first thing that does not fit. Each parse function takes the worksheet's name from
 * words[0], has output_of() check the shared options, reads the remaining words one by one as
 * NAME=VALUE, and last checks what only the whole command can show, such as a required value that
 * is missing. Numbers go through read_command_number() and a limit on their length; they stay text
 * here, as digits and a sign, and nothing is calculated.
 */
#include "host/subcommand_args.h"

#include <algorithm>

#include "host/command_date.h"
#include "host/command_number.h"
#include "host/shown_text.h"
#include "host/suggestion.h"
#include "host/worksheet_names.h"

namespace fincalc::host {

namespace {

// The longest number the calculator's entry takes.
constexpr std::size_t kEntryCapacity = 21;
// A value of the grid's field editor: a sign and at most 15 characters.
constexpr std::size_t kFieldCapacity = 15;

// The worksheets a subcommand takes, for its messages: fincalc table only
// those with a table, fincalc solve every one and the other screens.
std::string names_for(bool table) {
    // The other screens are spelled out here, while refuse_worksheet() takes its suggestions from
    // other_screens(): a screen added there has to be added to this text too.
    return table ? names_of_worksheets(true) : names_of_worksheets() + ", irr, npv, stats, dates, metric";
}

// With typed_only the result lines are left out, so that a refusal offers only names that
// read_entry() accepts.
std::string line_names(const WorksheetDescription& sheet, bool typed_only) {
    std::string names;
    for (const WorksheetLine& l : sheet.lines) {
        if (typed_only && l.role == LineRole::result) continue;
        if (!names.empty()) names += ", ";
        names += std::string(l.name);
    }
    return names;
}

// A value of the command line (see command_number.h) that the calculator's
// entry, or a field of capacity characters, can take.
void read_value(const std::string& command, const std::string& argument, std::string_view text, bool& negative,
                std::string& digits, std::size_t capacity = kEntryCapacity) {
    CommandNumber n;
    // An empty answer means the number was read; otherwise it is the reason, which goes into the
    // message as it is.
    const std::string why = read_command_number(text, n);
    if (!why.empty()) throw Refusal{command + ": " + quoted_argument(argument) + ": " + why};
    // The sign is held apart in n.negative and takes no room: a minus with 15 digits and points
    // still fits a field of 15. Both limits are checked before negative and digits are written, so
    // a refusal leaves them as they were.
    if (n.digits.size() > capacity)
        throw Refusal{command + ": " + quoted_argument(argument) + ": the value has more than " + std::to_string(capacity) +
                      " digits and points (" + (capacity == kEntryCapacity ? "the calculator's entry" : "the field") +
                      " holds " + std::to_string(capacity) + ")"};
    negative = n.negative;
    digits = n.digits;
}

// Only ASCII letters change, whatever the locale; the bytes of a UTF-8 character pass through
// untouched. The text is taken by value, so the caller keeps its own spelling for messages.
std::string lower_case(std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// " (did you mean NAME?)" among the lines a worksheet takes.
std::string nearest_line(const WorksheetDescription& sheet, std::string_view typed) {
    std::vector<std::string_view> names;
    for (const WorksheetLine& l : sheet.lines)
        if (l.role != LineRole::result) names.push_back(l.name);
    return did_you_mean(typed, names);
}

// method=A,B,C,D of the depreciation table: the schedules in that order.
void read_methods(const std::string& command, const std::string& a, const std::string& value, Request& r) {
    // r.methods serves as its own "given" mark: a call that returns has added at least one letter,
    // so text here means an earlier method=.
    if (!r.methods.empty()) throw Refusal{command + ": 'method' is given twice"};
    for (std::size_t k = 0; k < value.size(); ++k) {
        const char c = value[k];
        const char m = c >= 'a' && c <= 'd' ? static_cast<char>(c - 'a' + 'A') : c;
        // Letters stand at even places and commas at odd ones: "A,c" gives A, a comma and C, hence
        // "AC", while "AB" is refused at its second character.
        if (k % 2 == 1) {
            if (c != ',') throw Refusal{command + ": " + quoted_argument(a) + ": methods are A, B, C or D, separated by commas"};
            continue;
        }
        if (m < 'A' || m > 'D') throw Refusal{command + ": " + quoted_argument(a) + ": methods are A, B, C or D, separated by commas"};
        r.methods += m;
    }
    // An empty value never enters the loop and is caught by the first test, which also keeps
    // back() from being called on an empty string. "A," passes the loop, since its comma is at an
    // odd place, and is caught by the second.
    if (r.methods.empty() || value.back() == ',')
        throw Refusal{command + ": " + quoted_argument(a) + ": methods are A, B, C or D, separated by commas"};
}

// A line's NAME=VALUE (or the depreciation table's method=).
void read_entry(const std::string& command, const std::string& a, Request& r) {
    // The split is at the first '='; a later one stays in the value and is left for the number
    // reader to judge.
    const auto eq = a.find('=');
    if (eq == std::string::npos)
        throw Refusal{command + ": " + quoted_argument(a) + " is not NAME=VALUE (names: " + line_names(*r.sheet, true) + ")"};
    const std::string name = a.substr(0, eq), value = a.substr(eq + 1);
    // Elsewhere "method" is no special word: in a solve command, or for another table, it is
    // looked up as a line name like the rest.
    if (r.table && r.sheet->table == WorksheetTable::depreciation && lower_case(name) == "method") {
        read_methods(command, a, value, r);
        return;
    }
    const WorksheetLine* line = find_line(*r.sheet, name);
    if (line == nullptr)
        throw Refusal{command + " " + std::string(r.sheet->name) + ": unknown name " + quoted_argument(name) +
                      nearest_line(*r.sheet, name) + " (names: " + line_names(*r.sheet, true) + ")"};
    if (line->role == LineRole::result)
        throw Refusal{command + ": " + quoted_argument(a) + ": " + std::string(line->name) + " is a result, it cannot be given"};
    // Entries are compared by the line that was found, not by the text typed, so two spellings
    // that find_line() leads to one line count as the same. The earlier argument is kept whole in
    // its entry so that this message can quote it.
    for (const Request::Entry& e : r.entries)
        if (e.line == line)
            throw Refusal{command + ": " + quoted_argument(a) + ": " + std::string(line->name) + " is given twice (as " +
                          quoted_argument(e.argument) + ")"};
    Request::Entry e{line, a, "", false};
    read_value(command, a, value, e.negative, e.digits);
    r.entries.push_back(e);
}

// --solve NAME: a line the recompute prompt offers.
void check_solve(const std::string& command, const std::string& solve_name, Request& r) {
    // r.sheet must be set before this. A name can be found and still be refused below, because
    // only lines that recomputable() accepts can be solved for.
    r.solve = find_line(*r.sheet, solve_name);
    if (r.solve == nullptr)
        throw Refusal{command + ": --solve " + shown(quoted_argument(solve_name)) + ": unknown name" +
                      nearest_line(*r.sheet, solve_name) + " (names: " + line_names(*r.sheet, true) + ")"};
    if (!recomputable(*r.sheet, *r.solve))
        throw Refusal{command + ": --solve " + solve_name + ": " + std::string(r.solve->name) + " is never recomputed"};
}

// The depreciation table needs its methods, and method C the declining rate.
void check_methods(const std::string& command, const Request& r) {
    if (r.methods.empty())
        throw Refusal{command + " " + std::string(r.sheet->name) + ": give the schedules with method=A,B,C,D"};
    // Looked up once and compared by pointer with the entries. If the sheet had no such line the
    // pointer would be null and match none of them, as read_entry() stores only lines it found.
    const WorksheetLine* declining = find_line(*r.sheet, "rate");
    bool rate = false;
    for (const Request::Entry& e : r.entries) rate = rate || e.line == declining;
    if (r.methods.find('C') != std::string::npos && !rate)
        throw Refusal{command + " " + std::string(r.sheet->name) +
                      ": method C, the declining balance, needs the declining rate (rate=)"};
}

// argument is the whole NAME=VALUE and serves only the messages; text is the part after the '='
// that is read. The leading true marks the cell as present, which a default GridValue is not.
GridValue grid_value(const std::string& command, const std::string& argument, std::string_view text) {
    GridValue v{true, "", false};
    read_value(command, argument, text, v.negative, v.digits, kFieldCapacity);
    return v;
}

// The items of one piece of a list between semicolons, separated by blanks;
// none for an empty piece.
std::size_t grid_words(const std::string& command, const std::string& argument, std::string_view piece,
                       std::vector<GridValue>& items) {
    // The count goes back to grid_list(), for which 0 means that the piece held nothing but
    // blanks, or nothing at all.
    std::size_t words = 0;
    for (std::size_t i = 0; i < piece.size();) {
        while (i < piece.size() && (piece[i] == ' ' || piece[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < piece.size() && piece[j] != ' ' && piece[j] != '\t') ++j;
        // After trailing blanks i is at the end and j equals it, so no word is made of them. The
        // place in the message counts absent cells as well: in "5;;x" the bad x is item 3.
        if (j > i) {
            // A bad item is named with its place in the list.
            const std::string item = "item " + std::to_string(items.size() + 1) + " of " + quoted_argument(argument);
            GridValue v{true, "", false};
            CommandNumber n;
            const std::string why = read_command_number(piece.substr(i, j - i), n);
            if (!why.empty())
                throw Refusal{command + ": " + item + ", " + quoted_argument(piece.substr(i, j - i)) + ": " + why};
            if (n.digits.size() > kFieldCapacity)
                throw Refusal{command + ": " + item + ": the value has more than 15 digits and points (the field holds 15)"};
            v.negative = n.negative;
            v.digits = n.digits;
            items.push_back(v);
            ++words;
        }
        i = j;
    }
    return words;
}

// A list: items separated by semicolons or by blanks; an empty item between
// two semicolons is an absent cell.
std::vector<GridValue> grid_list(const std::string& command, const std::string& argument, std::string_view text) {
    std::vector<GridValue> items;
    std::size_t start = 0;
    for (;;) {
        // Without another semicolon find() gives npos, and min() turns that into the end of the
        // text, so the last piece needs no case of its own.
        const std::size_t end = std::min(text.find(';', start), text.size());
        // Blanks separate items without leaving a gap, semicolons can leave one: "1 2;;3" becomes
        // 1, 2, an absent cell and 3.
        if (grid_words(command, argument, text.substr(start, end - start), items) == 0) items.push_back({});
        // A text that ends in a semicolon goes round once more with start at its end, which adds
        // an absent cell; the trimming below takes it off again, so "1;" is one cell.
        if (end >= text.size()) break;
        start = end + 1;
    }
    // An empty list, or a last empty item, adds no cell.
    while (!items.empty() && !items.back().present) items.pop_back();
    // Counted after the trimming, so semicolons at the end do not use up cells. Absent cells in
    // front or between do count, as they hold their place in the grid. The message spells out the
    // 88 and has to change along with grid_cells.
    if (items.size() > static_cast<std::size_t>(grid_cells))
        throw Refusal{command + ": " + quoted_argument(argument) + ": more than 88 cells"};
    return items;
}

// One NAME=VALUE of a grid worksheet.
void read_grid_entry(const std::string& command, const std::string& names, const std::string& a, GridRequest& r) {
    // True for irr and npv. For stats, investment= therefore falls through to the unknown names
    // below, and rate= does so for irr as well as stats.
    const bool cash_flows = r.sheet != GridSheet::statistics;
    const auto eq = a.find('=');
    if (eq == std::string::npos) throw Refusal{command + ": " + quoted_argument(a) + " is not NAME=VALUE (names: " + names + ")"};
    const std::string name = lower_case(a.substr(0, eq));
    const std::string_view value = std::string_view(a).substr(eq + 1);
    if (name == "flows" || name == "values") {
        // A flag of its own is needed because "flows=" is accepted and leaves r.flows empty, so
        // emptiness cannot tell that the cells were given. flows and values are two names for the
        // same cells: one of each is also twice.
        if (r.flows_given) throw Refusal{command + ": " + quoted_argument(a) + ": the cells are given twice"};
        r.flows = grid_list(command, a, value);
        r.flows_given = true;
    } else if (name == "investment" && cash_flows) {
        if (r.investment) throw Refusal{command + ": " + quoted_argument(a) + ": investment is given twice"};
        r.investment = grid_value(command, a, value);
    } else if (name == "rate" && r.sheet == GridSheet::npv) {
        if (r.rate) throw Refusal{command + ": " + quoted_argument(a) + ": rate is given twice"};
        r.rate = grid_value(command, a, value);
    } else {
        // Precondition: r.name is already set to a name that find_other_screen() knows, since the
        // result is used at once. parse_grid_command() sets it before it reads the first entry.
        const OtherScreen* screen = find_other_screen(r.name);
        std::vector<std::string_view> known(screen->fixed.begin(), screen->fixed.end());
        throw Refusal{command + ": unknown name " + quoted_argument(name) + did_you_mean(name, known) + " (names: " + names + ")"};
    }
}

// One UNIT=VALUE of the metric conversion.
void read_metric_entry(const std::string& command, const std::string& a, MetricRequest& r) {
    const auto eq = a.find('=');
    if (eq == std::string::npos)
        throw Refusal{command + ": " + quoted_argument(a) + " is not UNIT=VALUE (units: " + metric_names() + ")"};
    const std::string name = lower_case(a.substr(0, eq));
    // Slot 0 can be a unit, so "not found" has to be a negative number; r.slot uses the same
    // convention for "no unit given yet".
    int found = -1;
    std::vector<std::string> units;
    for (int s = 0; s < metric_slots; ++s)
        if (!metric_gap(s)) {
            units.push_back(metric_name(s));
            if (units.back() == name) found = s;
        }
    if (found < 0) {
        // The views are made only once units is complete: a push_back() that makes the vector grow
        // moves its strings, and views taken earlier could be left dangling.
        const std::vector<std::string_view> names(units.begin(), units.end());
        throw Refusal{command + ": unknown unit " + quoted_argument(name) + did_you_mean(name, names) +
                      " (units: " + metric_names() + ")"};
    }
    // Any second entry is refused, even for the same unit. An unknown unit is reported before
    // this, so a misspelt second one is told as unknown.
    if (r.slot >= 0) throw Refusal{command + ": " + quoted_argument(a) + ": give one unit's value (the others are converted)"};
    r.slot = found;
    r.value.argument = a;
    read_value(command, a, std::string_view(a).substr(eq + 1), r.value.negative, r.value.digits, kFieldCapacity);
    // The sign is tested after the number has been read, so text that is no number gets the
    // reader's own reason instead of this one.
    if (r.value.negative) throw Refusal{command + ": " + quoted_argument(a) + ": the table takes no negative quantities"};
}

}  // namespace

// The comparison is exact, so "IRR" gives false; parse_grid_command() lowers the case of the name
// for itself.
bool is_grid(const std::string& name) { return name == "irr" || name == "npv" || name == "stats"; }

// The line's slot must be among the solvable ones of a section whose solved is 1, and the line
// must have a prompt key other than a blank. A match that fails on the key does not end the
// search: a later section may still be tried, and false comes only after the last.
bool recomputable(const WorksheetDescription& sheet, const WorksheetLine& line) {
    for (const WorksheetSection& section : sheet.sections)
        if (section.solved == 1)
            for (std::uint8_t s : section.solvable)
                if (s == line.slot && line.prompt_key() != ' ') return true;
    return false;
}

std::string names_of_worksheets(bool with_tables_only) {
    std::string names;
    for (const WorksheetDescription& w : worksheet_descriptions()) {
        if (with_tables_only && w.table == WorksheetTable::none) continue;
        if (!names.empty()) names += ", ";
        names += w.name;
    }
    return names;
}

// Splits at single blanks and fills each line as far as it goes. Newlines in the text are not
// treated specially and count as ordinary characters of a word.
std::string wrapped(std::string_view text) {
    std::string out, line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The 1 is the blank that would join the word: 70 characters and a word of 8 make 79 and
        // stay together, a word of 9 starts a new line. The test for an empty line lets a word
        // longer than 79 stand whole on its own line, without an empty line before it.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // The last word has no blank after it; npos + 1 would wrap round to 0, remove nothing and
        // keep the loop running for ever.
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    // The line still being filled is added here with its newline, so empty text gives one empty
    // line.
    return out + line + "\n";
}

Output output_of(const SubcommandArgs& args) {
    Output o;
    const std::string command = "fincalc " + args.command;
    // Kept only to find the clash with --precise below; on its own --classic leaves o.precise as
    // it is.
    bool classic = false;
    for (const SubcommandArgs::Given& g : args.options) {
        switch (g.option->id) {
        case SubOption::json: o.json = true; break;
        case SubOption::csv: o.csv = true; break;
        case SubOption::precise: o.precise = true; break;
        case SubOption::classic: classic = true; break;
        case SubOption::allow_degenerate: o.allow_degenerate = true; break;
        case SubOption::value:
            // A switch such as --json may be repeated, since it sets the same thing again, but a
            // second value would have to displace the first.
            if (o.value) throw Refusal{command + ": --value is given twice"};
            o.value = g.value;
            break;
        case SubOption::cases:
            if (o.cases) throw Refusal{command + ": --cases is given twice"};
            if (g.value.empty()) throw Refusal{command + ": --cases needs a file (or - for standard input)"};
            o.cases = g.value;
            break;
        // These are accepted without effect here, so that every parse function can share this
        // loop; parse_sheet_command() reads --solve itself, and the other parse functions refuse
        // it before they call this.
        case SubOption::solve:
        case SubOption::cents:  // the table's question (fincalc table loan, leasing)
        case SubOption::help: break;
        }
    }
    // Checked after the loop, so the order in which the two options were typed makes no
    // difference.
    if (o.precise && classic) throw Refusal{command + ": --precise and --classic go one without the other"};
    if (o.json && o.value) throw Refusal{command + ": --json and --value go one without the other"};
    return o;
}

// Since this never returns, parse_sheet_command() can use r.sheet after the call without a further
// test for null. The candidates for the suggestion follow table in the same way as the list from
// names_for().
[[noreturn]] void refuse_worksheet(const std::string& command, const std::string& name, bool table) {
    std::vector<std::string_view> names;
    for (const WorksheetDescription& w : worksheet_descriptions())
        if (!table || w.table != WorksheetTable::none) names.push_back(w.name);
    if (!table)
        for (const OtherScreen& o : other_screens()) names.push_back(o.name);
    throw Refusal{command + ": unknown worksheet " + quoted_argument(name) + did_you_mean(name, names) + " (one of " +
                  names_for(table) + ")"};
}

Request parse_sheet_command(const SubcommandArgs& args) {
    Request r;
    r.table = args.command == "table";
    const std::string command = "fincalc " + args.command;
    if (args.words.empty()) throw Refusal{command + ": name a worksheet (one of " + names_for(r.table) + ")"};
    const std::string& name = args.words[0];
    r.sheet = find_worksheet(name);
    // A screen such as irr is a known name that merely has no table, so it gets this answer
    // instead of "unknown worksheet".
    if (r.sheet == nullptr && r.table && find_other_screen(name) != nullptr)
        throw Refusal{command + ": " + lower_case(name) + " has no table"};
    if (r.sheet == nullptr) refuse_worksheet(command, name, r.table);
    // Called before the entries are read, so clashing options are reported ahead of a bad
    // NAME=VALUE. The value, cases and allow_degenerate of the result are not copied into the
    // request.
    const Output o = output_of(args);
    r.json = o.json;
    r.csv = o.csv;
    r.precise = o.precise;
    for (std::size_t i = 1; i < args.words.size(); ++i) read_entry(command, args.words[i], r);
    // The loop looks for a --solve whose value is a different object from the one found. It
    // compares addresses, not text, so the same name given twice is refused too.
    if (const std::string* solve_name = args.value_of(SubOption::solve)) {
        for (const SubcommandArgs::Given& g : args.options)
            if (g.option->id == SubOption::solve && &g.value != solve_name)
                throw Refusal{command + ": --solve is given twice"};
        check_solve(command, *solve_name, r);
    }
    // This has to wait for the last entry, as rate= may be typed after method=.
    if (r.table && r.sheet->table == WorksheetTable::depreciation) check_methods(command, r);
    return r;
}

// Precondition: args.words is not empty and its first word is one that is_grid() accepts once in
// lower case. Nothing here refuses another name: it would be read as stats.
GridRequest parse_grid_command(const SubcommandArgs& args) {
    GridRequest r;
    r.name = lower_case(args.words[0]);
    r.sheet = r.name == "irr" ? GridSheet::irr : r.name == "npv" ? GridSheet::npv : GridSheet::statistics;
    const std::string command = "fincalc solve " + r.name;
    const bool cash_flows = r.sheet != GridSheet::statistics;
    const std::string names = r.sheet == GridSheet::irr   ? "investment, flows (or values)"
                              : r.sheet == GridSheet::npv ? "investment, rate, flows (or values)"
                                                          : "values (or flows)";
    if (args.has(SubOption::solve)) throw Refusal{command + ": --solve goes with the worksheets of lines"};
    const Output o = output_of(args);
    r.json = o.json;
    r.precise = o.precise;
    for (std::size_t i = 1; i < args.words.size(); ++i) read_grid_entry(command, names, args.words[i], r);
    // Only the required single values are checked for irr and npv; a command without flows passes
    // here with r.flows empty.
    if (cash_flows && !r.investment) throw Refusal{command + ": too few lines to solve anything: investment must be given"};
    if (r.sheet == GridSheet::npv && !r.rate) throw Refusal{command + ": too few lines to solve anything: rate must be given"};
    // Cells that are merely absent do not count: "values=;;" is trimmed to an empty list and
    // refused just as if values had not been given.
    bool any = false;
    for (const GridValue& v : r.flows) any = any || v.present;
    if (!cash_flows && !any) throw Refusal{command + ": too few lines to solve anything: give the values with values=..."};
    return r;
}

DatesRequest parse_dates_command(const SubcommandArgs& args) {
    const std::string command = "fincalc solve dates";
    std::optional<std::string> from, to;
    DatesRequest r;
    if (args.has(SubOption::solve)) throw Refusal{command + ": --solve goes with the worksheets of lines"};
    const Output o = output_of(args);
    // The day counts are whole numbers: both modes give the same.
    r.json = o.json;
    r.precise = o.precise;
    for (std::size_t i = 1; i < args.words.size(); ++i) {
        const std::string& a = args.words[i];
        const auto eq = a.find('=');
        // A word without '=' is taken whole as the name, so that a bare "form" can still get a
        // suggestion in the refusal.
        const std::string name = lower_case(a.substr(0, eq == std::string::npos ? a.size() : eq));
        if (eq == std::string::npos || (name != "from" && name != "to"))
            throw Refusal{command + ": " + quoted_argument(a) + ": give from=DATE and to=DATE" +
                          did_you_mean(name, std::vector<std::string_view>{"from", "to"})};
        // The typed text is held in an optional until the end, so that a second from= or to= is
        // noticed even if the first was empty. The form for the screen goes straight into the
        // request, filled in by read_command_date().
        std::optional<std::string>& into = name == "from" ? from : to;
        if (into) throw Refusal{command + ": " + quoted_argument(a) + ": " + name + " is given twice"};
        into = a.substr(eq + 1);
        std::string& screen = name == "from" ? r.from_screen : r.to_screen;
        if (const std::string why = read_command_date(*into, screen); !why.empty())
            throw Refusal{command + ": " + quoted_argument(a) + ": " + why};
    }
    // from and to may come in either order, and which of the two dates is earlier is not looked at
    // here.
    if (!from || !to) throw Refusal{command + ": too few lines to solve anything: give from=DATE and to=DATE"};
    r.from = *from;
    r.to = *to;
    return r;
}

MetricRequest parse_metric_command(const SubcommandArgs& args) {
    const std::string command = "fincalc solve metric";
    MetricRequest r;
    if (args.has(SubOption::solve)) throw Refusal{command + ": --solve goes with the worksheets of lines"};
    const Output o = output_of(args);
    r.json = o.json;
    r.precise = o.precise;
    for (std::size_t i = 1; i < args.words.size(); ++i) read_metric_entry(command, args.words[i], r);
    // read_metric_entry() either sets the slot or throws, so it is still negative only when no
    // word followed the worksheet's name.
    if (r.slot < 0)
        throw Refusal{command + ": too few lines to solve anything: give UNIT=VALUE (units: " + metric_names() + ")"};
    return r;
}

}  // namespace fincalc::host
