#include "host/subcommand_args.h"

#include <algorithm>

namespace fincalc::host {

namespace {

// The longest number the calculator's entry takes.
constexpr std::size_t kEntryCapacity = 21;
// A value of the grid's field editor: a sign and at most 15 characters.
constexpr std::size_t kFieldCapacity = 15;

// --json and --precise, which every worksheet's solve takes.
bool output_option(const std::string& argument, bool& json, bool& precise) {
    if (argument == "--json") {
        json = true;
    } else if (argument == "--precise") {
        precise = true;
    } else {
        return false;
    }
    return true;
}

// The worksheets a subcommand takes, for its messages: fincalc table only
// those with a table, fincalc solve every one and the other screens.
std::string names_for(bool table) {
    return table ? names_of_worksheets(true) : names_of_worksheets() + ", irr, npv, stats, dates, metric";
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

// Reads a value as the screens read a typed number: an optional "-",
// digits, one point, commas skipped.
bool read_value(std::string_view text, Request::Entry& e, std::string& why) {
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
    if (!digit) {
        why = "is not a number";
        return false;
    }
    if (e.digits.size() > kEntryCapacity) {
        why = "has more than 21 digits and points (the calculator's entry holds 21)";
        return false;
    }
    return true;
}

// method=A,B,C,D of the depreciation table: the schedules in that order.
void read_methods(const std::string& command, const std::string& a, const std::string& value, Request& r) {
    if (!r.methods.empty()) throw Refusal{command + ": 'method' is given twice"};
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
    if (r.methods.empty() || value.back() == ',')
        throw Refusal{command + ": '" + a + "': methods are A, B, C or D, separated by commas"};
}

// A line's NAME=VALUE (or the depreciation table's method=).
void read_entry(const std::string& command, const std::string& a, Request& r) {
    const auto eq = a.find('=');
    if (eq == std::string::npos)
        throw Refusal{command + ": '" + a + "' is not NAME=VALUE (names: " + line_names(*r.sheet, true) + ")"};
    const std::string name = a.substr(0, eq), value = a.substr(eq + 1);
    if (name == "method" && r.table && r.sheet->table == WorksheetTable::depreciation) {
        read_methods(command, a, value, r);
        return;
    }
    const WorksheetLine* line = find_line(*r.sheet, name);
    if (line == nullptr)
        throw Refusal{command + " " + std::string(r.sheet->name) + ": unknown name '" + name +
                      "' (names: " + line_names(*r.sheet, true) + ")"};
    if (line->role == LineRole::result)
        throw Refusal{command + ": '" + a + "': " + std::string(line->name) + " is a result, it cannot be given"};
    for (const Request::Entry& e : r.entries)
        if (e.line == line)
            throw Refusal{command + ": '" + a + "': " + std::string(line->name) + " is given twice (as '" +
                          e.argument + "')"};
    Request::Entry e{line, a, "", false};
    std::string why;
    if (!read_value(value, e, why)) throw Refusal{command + ": '" + a + "': the value " + why};
    r.entries.push_back(e);
}

// --solve NAME: a line the recompute prompt offers.
void check_solve(const std::string& command, const std::string& solve_name, Request& r) {
    r.solve = find_line(*r.sheet, solve_name);
    if (r.solve == nullptr)
        throw Refusal{command + ": --solve " + solve_name + ": unknown name (names: " + line_names(*r.sheet, true) +
                      ")"};
    if (!recomputable(*r.sheet, *r.solve))
        throw Refusal{command + ": --solve " + solve_name + ": " + std::string(r.solve->name) + " is never recomputed"};
}

// The depreciation table needs its methods, and method C the declining rate.
void check_methods(const std::string& command, const Request& r) {
    if (r.methods.empty())
        throw Refusal{command + " " + std::string(r.sheet->name) + ": give the schedules with method=A,B,C,D"};
    const WorksheetLine* declining = find_line(*r.sheet, "rate");
    bool rate = false;
    for (const Request::Entry& e : r.entries) rate = rate || e.line == declining;
    if (r.methods.find('C') != std::string::npos && !rate)
        throw Refusal{command + " " + std::string(r.sheet->name) +
                      ": method C, the declining balance, needs the declining rate (rate=)"};
}

void check_field_capacity(const std::string& command, const std::string& argument, const std::string& digits) {
    if (digits.size() > kFieldCapacity)
        throw Refusal{command + ": '" + argument + "': the value has more than 15 digits and points (the field holds 15)"};
}

GridValue grid_value(const std::string& command, const std::string& argument, std::string_view text) {
    Request::Entry e{nullptr, argument, "", false};
    std::string why;
    if (text.find(',') != std::string_view::npos)
        throw Refusal{command + ": '" + argument + "': write the value without commas"};
    if (!read_value(text, e, why)) throw Refusal{command + ": '" + argument + "': the value " + why};
    check_field_capacity(command, argument, e.digits);
    return {true, e.digits, e.negative};
}

// The items of one piece of a list between semicolons, separated by blanks;
// none for an empty piece.
std::size_t grid_words(const std::string& command, const std::string& argument, std::string_view piece,
                       std::vector<GridValue>& items) {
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
    return words;
}

// A list: items separated by semicolons or by blanks; an empty item between
// two semicolons is an absent cell.
std::vector<GridValue> grid_list(const std::string& command, const std::string& argument, std::string_view text) {
    std::vector<GridValue> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        if (grid_words(command, argument, text.substr(start, end - start), items) == 0) items.push_back({});
        if (end >= text.size()) break;
        start = end + 1;
    }
    // An empty list, or a last empty item, adds no cell.
    while (!items.empty() && !items.back().present) items.pop_back();
    if (items.size() > static_cast<std::size_t>(grid_cells))
        throw Refusal{command + ": '" + argument.substr(0, argument.find('=') + 1) + "...': more than 88 cells"};
    return items;
}

// One NAME=VALUE of a grid worksheet.
void read_grid_entry(const std::string& command, const std::string& names, const std::string& a, GridRequest& r) {
    const bool cash_flows = r.sheet != GridSheet::statistics;
    const auto eq = a.find('=');
    if (eq == std::string::npos) throw Refusal{command + ": '" + a + "' is not NAME=VALUE (names: " + names + ")"};
    const std::string name = a.substr(0, eq);
    const std::string_view value = std::string_view(a).substr(eq + 1);
    if (name == "flows" || name == "values") {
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

// One UNIT=VALUE of the metric conversion.
void read_metric_entry(const std::string& command, const std::string& a, MetricRequest& r) {
    const auto eq = a.find('=');
    if (eq == std::string::npos)
        throw Refusal{command + ": '" + a + "' is not UNIT=VALUE (units: " + metric_names() + ")"};
    const std::string name = a.substr(0, eq);
    int found = -1;
    for (int s = 0; s < metric_slots; ++s)
        if (!metric_gap(s) && metric_name(s) == name) found = s;
    if (found < 0) throw Refusal{command + ": unknown unit '" + name + "' (units: " + metric_names() + ")"};
    if (r.slot >= 0) throw Refusal{command + ": '" + a + "': give one unit's value (the others are converted)"};
    r.slot = found;
    r.value.argument = a;
    std::string why;
    if (!read_value(std::string_view(a).substr(eq + 1), r.value, why))
        throw Refusal{command + ": '" + a + "': the value " + why};
    if (r.value.negative) throw Refusal{command + ": '" + a + "': the table takes no negative quantities"};
    check_field_capacity(command, a, r.value.digits);
}

}  // namespace

bool is_grid(const std::string& name) { return name == "irr" || name == "npv" || name == "stats"; }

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

std::string wrapped(std::string_view text) {
    std::string out, line;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            out += line + "\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return out + line + "\n";
}

std::string metric_name(int slot) {
    std::string name(metric_label(slot));
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

std::string metric_names() {
    std::string text;
    for (int s = 0; s < metric_slots; ++s)
        if (!metric_gap(s)) text += (text.empty() ? "" : ", ") + metric_name(s);
    return text;
}

Request parse_sheet_command(const std::vector<std::string>& args, bool& help) {
    Request r;
    r.table = args[0] == "table";
    const std::string command = "fincalc " + args[0];
    help = false;
    if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
        help = true;
        return r;
    }
    if (args.size() < 2) throw Refusal{command + ": name a worksheet (one of " + names_for(r.table) + ")"};
    r.sheet = find_worksheet(args[1]);
    if (r.sheet == nullptr && r.table && (is_grid(args[1]) || args[1] == "dates" || args[1] == "metric"))
        throw Refusal{command + ": " + args[1] + " has no table"};
    if (r.sheet == nullptr)
        throw Refusal{command + ": unknown worksheet '" + args[1] + "' (one of " + names_for(r.table) + ")"};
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
            solve_name = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            throw Refusal{command + ": unknown option '" + a + "'"};
        } else {
            read_entry(command, a, r);
        }
    }
    if (solve_name) check_solve(command, *solve_name, r);
    if (r.table && r.sheet->table == WorksheetTable::depreciation) check_methods(command, r);
    return r;
}

GridRequest parse_grid_command(const std::vector<std::string>& args) {
    GridRequest r;
    r.name = args[1];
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
        read_grid_entry(command, names, a, r);
    }
    if (cash_flows && !r.investment) throw Refusal{command + ": too few lines to solve anything: investment must be given"};
    if (r.sheet == GridSheet::npv && !r.rate) throw Refusal{command + ": too few lines to solve anything: rate must be given"};
    bool any = false;
    for (const GridValue& v : r.flows) any = any || v.present;
    if (!cash_flows && !any) throw Refusal{command + ": too few lines to solve anything: give the values with values=..."};
    return r;
}

DatesRequest parse_dates_command(const std::vector<std::string>& args) {
    const std::string command = "fincalc solve dates";
    std::optional<std::string> from, to;
    DatesRequest r;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The day counts are whole numbers: both modes give the same.
        if (output_option(a, r.json, r.precise)) continue;
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a.rfind("--", 0) == 0) throw Refusal{command + ": unknown option '" + a + "'"};
        const auto eq = a.find('=');
        const std::string name = a.substr(0, eq == std::string::npos ? a.size() : eq);
        if (eq == std::string::npos || (name != "from" && name != "to"))
            throw Refusal{command + ": '" + a + "': give from=M-D-Y and to=M-D-Y"};
        std::optional<std::string>& into = name == "from" ? from : to;
        if (into) throw Refusal{command + ": '" + a + "': " + name + " is given twice"};
        into = a.substr(eq + 1);
    }
    if (!from || !to) throw Refusal{command + ": too few lines to solve anything: give from=M-D-Y and to=M-D-Y"};
    for (const std::string* date : {&*from, &*to}) {
        DateCountTexts check;
        if (!date_counts(*date, *date, check))
            throw Refusal{command + ": '" + (date == &*from ? "from=" : "to=") + *date +
                          "': not a date the screen takes (MONTH-DAY-YEAR, at most 10 characters)"};
    }
    r.from = *from;
    r.to = *to;
    return r;
}

MetricRequest parse_metric_command(const std::vector<std::string>& args) {
    const std::string command = "fincalc solve metric";
    MetricRequest r;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (output_option(a, r.json, r.precise)) continue;
        if (a == "--help" || a == "-h") {
            r.help = true;
            return r;
        }
        if (a.rfind("--", 0) == 0) throw Refusal{command + ": unknown option '" + a + "'"};
        read_metric_entry(command, a, r);
    }
    if (r.slot < 0)
        throw Refusal{command + ": too few lines to solve anything: give UNIT=VALUE (units: " + metric_names() + ")"};
    return r;
}

}  // namespace fincalc::host
