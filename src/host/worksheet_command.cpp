#include "host/worksheet_command.h"

#include <algorithm>
#include <span>

#include "app/worksheet_lines.h"
#include "host/csv_file.h"
#include "host/help_page.h"
#include "host/headless_host.h"
#include "host/shown_text.h"
#include "host/subcommand_args.h"
#include "host/subcommand_json.h"
#include "host/subcommand_keys.h"
#include "host/subcommand_plan.h"

namespace fincalc::host {

namespace {

// --- Help ---

// The label without its letter and its dots: "Loan Amount".
std::string plain_label(const WorksheetLine& line) {
    std::string_view text = line.label;
    if (text.size() > 3 && text[1] == '.' && text[2] == ' ') text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}

std::string line_help(const Request& r) {
    const WorksheetDescription& sheet = *r.sheet;
    std::string text = "fincalc " + std::string(r.table ? "table " : "solve ") + std::string(sheet.name) +
                       ": the worksheet of menu letter " + static_cast<char>(sheet.menu_letter) + "\n\n";
    // The names' column is as wide as the longest name and a blank.
    std::size_t name_width = 12;
    for (const WorksheetLine& l : sheet.lines) name_width = std::max(name_width, l.name.size() + 1);
    text += "  name" + std::string(name_width - 4, ' ') + "letter  line\n";
    for (const WorksheetLine& l : sheet.lines) {
        std::string row = "  " + std::string(l.name);
        row.resize(2 + name_width, ' ');
        row += l.letter;
        row.resize(2 + name_width + 8, ' ');
        row += plain_label(l);
        if (l.role == LineRole::given) row += " (given, never solved)";
        if (l.role == LineRole::result) row += " (shown only)";
        if (preset_line(sheet, l.slot)) {
            SavedWork fresh;
            row += " (preset: " + std::string(shown_line(sheet, l, fresh).text.c_str()) + ")";
        }
        text += row + "\n";
    }
    std::string choices;
    for (const WorksheetLine& l : sheet.lines)
        if (recomputable(sheet, l)) choices += (choices.empty() ? "" : ", ") + std::string(l.name);
    std::string solving = "The lines are typed in the screen's order, and the worksheet solves what the "
                          "screen solves: the line left without value.";
    if (!choices.empty())
        solving += " With every line known (presets count), --solve NAME chooses the line to recompute: " +
                   choices + ".";
    text += "\n" + wrapped(solving);
    if (sheet.table == WorksheetTable::depreciation)
        text += "fincalc table takes method=A,B,C,D: the schedules to print, in that order.\n";
    return text;
}

void general_help(std::ostream& out) {
    out << "usage: fincalc solve WORKSHEET [NAME=VALUE ...] [--precise] [--json]\n"
           "                     [--solve NAME]\n"
           "       fincalc table WORKSHEET [NAME=VALUE ...] [--precise] [--csv]\n"
           "                     [--solve NAME]\n"
        << wrapped("worksheets: " + names_of_worksheets() + ".")
        << "fincalc solve also takes irr, npv and stats (with lists of cells), dates and\n"
           "metric. fincalc solve WORKSHEET --help shows its help screen and the names of\n"
           "its lines.\n";
}

void grid_help(std::ostream& out, const std::string& name) {
    out << "fincalc solve " << name
        << (name == "irr"   ? " investment=V flows=\"V V ...\" [--json]\n"
            : name == "npv" ? " investment=V rate=V flows=\"V V ...\" [--json]\n"
                            : " values=\"V V ...\" [--json]\n")
        << "A list's items are separated by blanks or semicolons; an empty item between\n"
           "two semicolons is an absent cell. At most 88 cells, 15 characters each.\n";
}

// --- The worksheets of lines: solve and table ---

// The printer's bytes as text: CP437 as UTF-8, CR dropped (lines end with
// LF), form feeds kept.
std::string printed_text(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        if (c != '\r') text += c;
    return cp437_to_utf8(text);
}

// A worksheet that carries its values by itself solved what it shows that
// was not given and that a fresh run does not show (and the line --solve
// names).
void add_propagated(const Request& r, std::vector<const WorksheetLine*>& targets) {
    const WorksheetDescription& sheet = *r.sheet;
    for (const WorksheetLine& l : sheet.lines) {
        bool given = false;
        for (const Request::Entry& e : r.entries) given = given || e.line == &l;
        if (!given && !preset_line(sheet, l.slot) && l.role != LineRole::result) targets.push_back(&l);
    }
    if (r.solve != nullptr && std::find(targets.begin(), targets.end(), r.solve) == targets.end())
        targets.push_back(r.solve);
}

void write_sheet_text(std::ostream& out, const WorksheetDescription& sheet, SavedWork& work) {
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine s = shown_line(sheet, l, work);
        // The label, then the value in the column where the screen writes it
        // (the percent panel's fields, which stand elsewhere, from column 20).
        std::string row(l.label);
        if (s.shown) {
            const bool panel = sheet.moves == BarMoves::problems;
            const int column = panel ? 20 + s.start_column - l.left_limit : s.start_column;
            row.resize(std::max<std::size_t>(row.size(), static_cast<std::size_t>(column)), ' ');
            row += s.text.c_str();
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out << row << "\n";
    }
}

int solve(Request& r, std::ostream& out) {
    std::vector<const WorksheetLine*> targets = plan(r);
    DrivenRun run = run_driven(sheet_steps(r, targets), false, nullptr, r.precise);
    if (r.sheet->propagates) add_propagated(r, targets);
    if (r.json)
        write_sheet_json(out, *r.sheet, targets, run.work, r.precise);
    else
        write_sheet_text(out, *r.sheet, run.work);
    return 0;
}

int table(Request& r, std::ostream& out) {
    const WorksheetDescription& sheet = *r.sheet;
    if (sheet.table == WorksheetTable::none)
        throw Refusal{"fincalc table: " + std::string(sheet.name) + " has no table"};
    std::vector<DriveStep> steps = sheet_steps(r, plan(r));
    add_table_steps(r, steps);
    CsvFile csv;
    if (r.csv) csv.attach(out);
    DrivenRun run = run_driven(std::move(steps), !r.csv, r.csv ? &csv : nullptr, r.precise);
    if (!r.csv) out << printed_text(run.printed);
    return 0;
}

int exec_sheet(const std::vector<std::string>& args, std::ostream& out) {
    bool help = false;
    Request r = parse_sheet_command(args, help);
    if (help) {
        if (r.sheet == nullptr)
            general_help(out);
        else
            out << help_page(r.sheet->menu_letter) << "\n" << line_help(r);
        return 0;
    }
    return r.table ? table(r, out) : solve(r, out);
}

// --- The grid worksheets: irr, npv, stats ---

// The lines the grid's screen shows: the inputs, the cells, the results.
std::vector<GridRow> grid_rows(const GridRequest& r, const SavedWork& work, std::size_t& first_cell,
                               std::size_t& end_of_cells) {
    std::vector<GridRow> rows;
    if (r.sheet != GridSheet::statistics) rows.push_back({"investment", "Investment:", shown_grid_investment(work)});
    if (r.sheet == GridSheet::npv) rows.push_back({"rate", "Discount rate:", shown_grid_discount_rate(work)});
    first_cell = rows.size();
    for (std::size_t k = 0; k < r.flows.size(); ++k)
        rows.push_back({"", "Cell " + std::to_string(k + 1), shown_grid_cell(work, static_cast<int>(k))});
    end_of_cells = rows.size();
    if (r.sheet == GridSheet::irr) rows.push_back({"irr", "Internal rate of return:", shown_grid_result(work, r.sheet, 0)});
    if (r.sheet == GridSheet::npv) rows.push_back({"npv", "Net present value:", shown_grid_result(work, r.sheet, 0)});
    if (r.sheet == GridSheet::statistics) {
        rows.push_back({"mean", "Mean:", shown_grid_result(work, r.sheet, 0)});
        rows.push_back({"st-err", "St. Err.:", shown_grid_result(work, r.sheet, 1)});
    }
    return rows;
}

int exec_grid(const std::vector<std::string>& args, std::ostream& out) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            out << help_page(args[1] == "irr" ? 'H' : args[1] == "npv" ? 'K' : 'E') << "\n";
            grid_help(out, args[1]);
            return 0;
        }
    const GridRequest r = parse_grid_command(args);
    const SavedWork work = run_driven(grid_steps(r), false, nullptr, r.precise).work;
    std::size_t first_cell = 0, end_of_cells = 0;
    const std::vector<GridRow> rows = grid_rows(r, work, first_cell, end_of_cells);
    if (r.json) {
        write_grid_json(out, r, rows, first_cell, end_of_cells);
        return 0;
    }
    for (const GridRow& l : rows) {
        std::string row = l.label;
        if (l.line.shown) {
            row.resize(std::max<std::size_t>(row.size() + 1, 25), ' ');
            row += l.line.text.c_str();
        }
        out << row << "\n";
    }
    return 0;
}

// --- Dates and metric conversion ---

int exec_dates(const std::vector<std::string>& args, std::ostream& out) {
    const DatesRequest r = parse_dates_command(args);
    if (r.help) {
        out << help_page('D') << "\n"
            << "fincalc solve dates from=M-D-Y to=M-D-Y [--json]: the days between the two\n"
               "dates, as calendar days and by the 30/360 convention. A date is typed as on the\n"
               "screen: MONTH-DAY-YEAR, any one character between the numbers.\n";
        return 0;
    }
    DateCountTexts counts;
    date_counts(r.from, r.to, counts);
    if (r.json) {
        write_dates_json(out, r, counts);
        return 0;
    }
    // As the screen: each count right-aligned in the eight columns after its label.
    auto count_row = [](std::string label, const NumberText& count) {
        const std::size_t length = static_cast<std::size_t>(count.length);
        label.resize(std::max(label.size(), label.size() + 8 - std::min<std::size_t>(length, 8)), ' ');
        return label + count.c_str();
    };
    out << "First  Date (MONTH-DAY-YEAR): " << r.from << "\n"
        << "Second Date (MONTH-DAY-YEAR): " << r.to << "\n"
        << count_row("Actual number of days between:", counts.actual) << "\n"
        << count_row("30/360 number of days between:", counts.by_30_360) << "\n";
    return 0;
}

int exec_metric(const std::vector<std::string>& args, std::ostream& out) {
    const MetricRequest r = parse_metric_command(args);
    if (r.help) {
        out << help_page('B') << "\n"
            << "fincalc solve metric UNIT=VALUE [--json]: the value in every unit of UNIT's\ngroup.\n"
            << wrapped("units: " + metric_names());
        return 0;
    }
    const SavedWork work = run_driven(metric_steps(r), false, nullptr, r.precise).work;
    const int group = metric_group(r.slot);
    if (r.json) {
        write_metric_json(out, r, group, work);
        return 0;
    }
    out << metric_group_name(group) << ":\n";
    for (int s = 0; s < metric_slots; ++s) {
        if (metric_group(s) != group) continue;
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

// --- The table of subcommands ---

// A subcommand and the worksheet it takes: the first entry whose command
// is args[0] and whose worksheet is args[1] (or any, when empty) runs.
struct SubcommandEntry {
    std::string_view command;    // solve, table
    std::string_view worksheet;  // a screen of its own; empty: the worksheets of lines
    int (*exec)(const std::vector<std::string>& args, std::ostream& out);
};

constexpr SubcommandEntry kSubcommands[] = {
    {"solve", "dates", exec_dates}, {"solve", "metric", exec_metric}, {"solve", "irr", exec_grid},
    {"solve", "npv", exec_grid},    {"solve", "stats", exec_grid},    {"solve", "", exec_sheet},
    {"table", "", exec_sheet},
};

const SubcommandEntry* find_subcommand(const std::vector<std::string>& args) {
    for (const SubcommandEntry& entry : kSubcommands) {
        if (args.empty() || args[0] != entry.command) continue;
        if (entry.worksheet.empty() || (args.size() >= 2 && args[1] == entry.worksheet)) return &entry;
    }
    return nullptr;
}

}  // namespace

bool is_worksheet_command(const std::vector<std::string>& args) { return find_subcommand(args) != nullptr; }

int run_worksheet_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const SubcommandEntry* entry = find_subcommand(args);
        if (entry == nullptr) return 2;
        return entry->exec(args, out);
    } catch (const Refusal& refusal) {
        // The message quotes the command line's words: shown as text.
        err << shown(refusal.message) << "\n";
        return 2;
    }
}

}  // namespace fincalc::host
