/*
 * Answers the solve and table subcommands. run_worksheet_command() splits the words, and run()
 * looks up the table row whose functions print the help, prepare a run or answer at once. A
 * prepared run is a list of key steps plus a closure: the steps are typed on the virtual machine
 * first, and the closure then reads the answer out of the work they left. The answer holds a
 * structured result beside ready text, and the output options choose which of the two is printed,
 * with the diagnostics going to the error stream. Bad input is thrown as a Refusal from any depth
 * and becomes one message and the bad-command-line status; the rows of a case file are the
 * exception, each keeping its own refusal.
 */
#include "host/worksheet_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>

#include "app/schedule_plan.h"
#include "app/worksheet_lines.h"
#include "host/answer_commands.h"
#include "host/cases_command.h"
#include "host/csv_file.h"
#include "host/headless_host.h"
#include "host/help_page.h"
#include "host/shown_text.h"
#include "host/subcommand_args.h"
#include "host/subcommand_keys.h"
#include "host/schedule_questions.h"
#include "host/subcommand_plan.h"
#include "host/suggestion.h"
#include "host/worksheet_names.h"
#include "host/worksheet_result.h"

namespace fincalc::host {

namespace {

// --- Help ---

// The label without its letter and its dots: "Loan Amount".
std::string plain_label(const WorksheetLine& line) {
    // "A. Loan Amount...." loses its first three characters, then the trailing dots, and gives
    // "Loan Amount". The size test comes first because it keeps text[1] and text[2] in range; a
    // label without that letter form keeps its start.
    std::string_view text = line.label;
    if (text.size() > 3 && text[1] == '.' && text[2] == ' ') text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.remove_suffix(1);
    return std::string(text);
}

// Lays out one row per worksheet line, then the rules for solving. Presets are shown with their
// values, and only the lines that recomputable() accepts are offered for --solve.
std::string line_help(const Request& r) {
    const WorksheetDescription& sheet = *r.sheet;
    std::string text = "fincalc " + std::string(r.table ? "table " : "solve ") + std::string(sheet.name) +
                       ": the worksheet of menu letter " + static_cast<char>(sheet.menu_letter) + "\n\n";
    // The names' column is as wide as the longest name and a blank.
    std::size_t name_width = 12;
    // Widening to the longest name matters because the rows are padded with resize(), which would
    // cut off a longer name.
    for (const WorksheetLine& l : sheet.lines) name_width = std::max(name_width, l.name.size() + 1);
    // With the least width of 12, "letter" starts at column 14 counted from zero, and "line" 8
    // columns later at 22. The resize() calls below pad each row to the same two columns, so a
    // change to this heading needs the same change there.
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
            // The preset is read through shown_line() from a newly made SavedWork, so the help
            // shows the value as it stands before any key is typed.
            SavedWork fresh;
            row += " (preset: " + std::string(shown_line(sheet, l, fresh).text.c_str()) + ")";
        }
        text += row + "\n";
    }
    std::string choices;
    // Stays empty for a worksheet where no line can be recomputed; the sentence about --solve is
    // then left out.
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
    if (sheet.name == "loan" || sheet.name == "leasing")
        text += wrapped("fincalc table also takes from=P1 to=P2 or year=N (those payments and their totals), "
                        "extra=AMOUNT from payment extra-from=P and lump=AMOUNT with payment at=P (extra payments), "
                        "and --cents or --cents=up (a lender's schedule in whole cents).");
    return text;
}

void general_help(std::ostream& out) {
    out << "usage: fincalc solve WORKSHEET [NAME=VALUE ...] [--json | --value NAME]\n"
           "                     [--solve NAME] [--cases FILE|-] [--precise | --classic]\n"
           "                     [--allow-degenerate]\n"
           "       fincalc table WORKSHEET [NAME=VALUE ...] [--csv] [--solve NAME]\n"
           "                     [--precise | --classic] [--allow-degenerate]\n"
        << wrapped("worksheets: " + names_of_worksheets() + ".")
        << "fincalc solve also takes irr, npv and stats (with lists of cells), dates and\n"
           "metric. fincalc solve WORKSHEET --help shows its help screen and the names of\n"
           "its lines. Options go before or after the subcommand, also as --OPTION=VALUE;\n"
           "\"--\" ends them. Values are numbers as a script writes them: 1,234,567.89, not\n"
           "6,5.\n"
        << subcommand_options_help()
        << "Exit status: 0 for an answer, 2 when nothing ran (a bad command line, or no\n"
           "table to print), 3 when the answer is no result (a line Overflow, a search\n"
           "that found nothing in its range, a count not above zero; the reasons on\n"
           "standard error).\n"
        << answer_commands_help();
}

// Serves three rows of the subcommand table. A name other than irr and npv takes the stats form,
// so a new grid screen needs a branch of its own in both choices here.
void grid_help(std::ostream& out, const std::string& name) {
    out << help_page(name == "irr" ? 'H' : name == "npv" ? 'K' : 'E') << "\n";
    out << "fincalc solve " << name
        << (name == "irr"   ? " investment=V flows=\"V V ...\" [--json]\n"
            : name == "npv" ? " investment=V rate=V flows=\"V V ...\" [--json]\n"
                            : " values=\"V V ...\" [--json]\n")
        << "A list's items are separated by blanks or semicolons; an empty item between\n"
           "two semicolons is an absent cell. At most 88 cells, 15 characters each.\n"
           "--value NAME prints one line's number (a list's items, one a line).\n";
}

void dates_help(std::ostream& out) {
    out << help_page('D') << "\n";
    out << "fincalc solve dates from=DATE to=DATE [--json]: the days between the two dates,\n"
           "as calendar days and by the 30/360 convention. A date is typed as on the\n"
           "screen, MONTH-DAY-YEAR with any one character between the numbers (a year of\n"
           "one or two digits is 1969 to 2068), or as ISO YEAR-MONTH-DAY (2027-01-04).\n";
}

void metric_help(std::ostream& out) {
    out << help_page('B') << "\n";
    out << "fincalc solve metric UNIT=VALUE [--json]: the value in every unit of UNIT's\ngroup.\n"
        << wrapped("units: " + metric_names());
}

// What a run answers: the result, and the text it prints without --json
// or --value (the screen's lines, or the printed table).
struct Answer {
    CommandResult result;
    std::string text;
    bool no_output_choice = false;  // a table: its text is the answer, whatever the options
};

// A run made ready: the keys that type it, and what makes its answer of
// the run's work.
struct Prepared {
    std::vector<DriveStep> steps;  // none: nothing to run (the dates)
    bool precise = false;
    // Called after the steps have been moved away, so it must hold what it needs by value. It is
    // meant for one call: the closure made by solve() adds lines to its own target list, and a
    // second call would add them again.
    std::function<Answer(DrivenRun&)> finish;
};

Answer run_prepared(Prepared p) {
    DrivenRun run;
    if (!p.steps.empty()) run = run_driven(std::move(p.steps), false, nullptr, p.precise);
    return p.finish(run);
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
    // Runs after the keys were typed, so the added lines change what is reported as solved and not
    // what is typed. Lines are compared by address, so the entries must point into this same
    // description's lines.
    const WorksheetDescription& sheet = *r.sheet;
    for (const WorksheetLine& l : sheet.lines) {
        bool given = false;
        for (const Request::Entry& e : r.entries) given = given || e.line == &l;
        if (!given && !preset_line(sheet, l.slot) && l.role != LineRole::result) targets.push_back(&l);
    }
    // The line named by --solve can be one the loop has just added, and it must not be listed
    // twice. If it was given a value or is a preset, the loop passed it over and it is added here.
    if (r.solve != nullptr && std::find(targets.begin(), targets.end(), r.solve) == targets.end())
        targets.push_back(r.solve);
}

// Rebuilds the worksheet's screen as plain text from the finished work. A line without a value
// still gives its label, so the text has one row for each line of the description.
std::string sheet_text(const WorksheetDescription& sheet, SavedWork& work) {
    std::string out;
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine s = shown_line(sheet, l, work);
        // The label, then the value in the column where the screen writes it
        // (the percent panel's fields, which stand elsewhere, from column 20).
        std::string row(l.label);
        if (s.shown) {
            const bool panel = sheet.moves == BarMoves::problems;
            // In the percent panel a field that starts at its left limit lands in column 20, and
            // one that starts 3 columns further right lands in 23. On the other worksheets the
            // screen's own column is used as it is.
            const int column = panel ? 20 + s.start_column - l.left_limit : s.start_column;
            // Taking the larger of the two sizes keeps the label whole: a label of 30 characters
            // with a value due at column 25 stays as it is, and the value follows directly after
            // it.
            row.resize(std::max<std::size_t>(row.size(), static_cast<std::size_t>(column)), ' ');
            row += s.text.c_str();
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row + "\n";
    }
    return out;
}

// Parsing and planning are done here, so a bad command line is refused before a key is typed. The
// request and the targets are then copied into the closure because it outlives this call.
Prepared solve(const SubcommandArgs& args) {
    Request r = parse_sheet_command(args);
    std::vector<const WorksheetLine*> targets = plan(r);
    Prepared p{sheet_steps(r, targets), r.precise, {}};
    p.finish = [r, targets](DrivenRun& run) mutable {
        // Must come before worksheet_result(), which takes the list of solved lines from targets.
        if (r.sheet->propagates) add_propagated(r, targets);
        return Answer{worksheet_result(*r.sheet, run.work, targets, r.precise), sheet_text(*r.sheet, run.work)};
    };
    return p;
}

// The rows a table copy takes, passed on to the CSV writer when there is
// one: a table of no rows is no table.
class CountedCopy final : public TableCopy {
public:
    // The wrapped copy is not owned and must outlive the run. Null is allowed: the rows are then
    // only counted.
    explicit CountedCopy(TableCopy* copy) : copy_(copy) {}
    void begin_table(std::span<const std::string_view> titles) override {
        if (copy_ != nullptr) copy_->begin_table(titles);
    }
    // Only rows count, not titles, so a table that printed its heading and nothing else still has
    // rows() at 0 and is refused by table().
    void row(std::span<const std::string_view> cells) override {
        ++rows_;
        if (copy_ != nullptr) copy_->row(cells);
    }
    std::size_t rows() const { return rows_; }

private:
    TableCopy* copy_;
    std::size_t rows_ = 0;
};

// Why a worksheet solved as asked has no table to print: the lines the
// table needs that have no value, or the counts that leave it no row.
std::string why_no_table(const WorksheetDescription& sheet, SavedWork& work, const CommandResult& result) {
    // Lines without a value come first as the reason, with the count messages in brackets after
    // them. Without such lines the count messages are the reason, and without those too a general
    // sentence stands.
    std::string missing;
    for (std::uint8_t slot : sheet.table_lines) {
        // A slot that no line of the worksheet stands for is passed over, as it has no name to
        // report.
        const WorksheetLine* line = line_of_slot(sheet, slot);
        if (line != nullptr && !shown_line(sheet, *line, work).shown)
            missing += (missing.empty() ? "" : ", ") + std::string(line->name);
    }
    std::string counts;
    for (const Diagnostic& d : result.diagnostics)
        if (d.kind == DiagnosticKind::count) counts += (counts.empty() ? "" : "; ") + d.message;
    if (!missing.empty())
        return "the table needs " + missing + ", which the worksheet leaves without a value" +
               (counts.empty() ? "" : " (" + counts + ")");
    return counts.empty() ? "the table has no rows for these values" : "the table has no rows: " + counts;
}

// The table's copy kept whole: its titles and rows.
class KeptTable final : public TableCopy {
public:
    // New titles replace the old ones but the rows keep adding up, so one object is meant for one
    // table.
    TableRows rows;
    void begin_table(std::span<const std::string_view> titles) override {
        rows.titles.assign(titles.begin(), titles.end());
    }
    void row(std::span<const std::string_view> cells) override { rows.rows.emplace_back(cells.begin(), cells.end()); }
};

// fincalc table loan or leasing with a range, extra payments or --cents:
// the worksheet solved and its table printed, then the question answered
// from the lines it solved.
Answer schedule_table(Request& r, const ScheduleQuestion& q) {
    // Needs the table in two forms, as printed text and as rows, because
    // answer_schedule_question() takes both. The run therefore prints and fills the copy at the
    // same time, even when CSV is asked for.
    const WorksheetDescription& sheet = *r.sheet;
    const std::string command = "fincalc table " + std::string(sheet.name);
    if (sheet.name != "loan" && sheet.name != "leasing")
        throw Refusal{command + ": from=, to=, year=, extra=, extra-from=, lump=, at= and --cents go with loan and leasing"};
    std::vector<const WorksheetLine*> targets = plan(r);
    std::vector<DriveStep> steps = sheet_steps(r, targets);
    add_table_steps(r, steps);
    KeptTable kept;
    DrivenRun run = run_driven(std::move(steps), true, &kept, r.precise);
    // The true sets no_output_choice, so answer() prints this text even when --json or --value is
    // given.
    Answer a{worksheet_result(sheet, run.work, targets, r.precise), "", true};
    a.result.command = "table";
    AmortizationPlan p;
    // The row test comes first, so schedule_plan() is not asked about a table that printed
    // nothing. Both failures share one refusal, worded from the solved lines and their
    // diagnostics.
    if (kept.rows.rows.empty() || !schedule_plan(sheet, run.work, r.precise ? NumberMode::precise : NumberMode::classic, p))
        throw Refusal{command + ": no table to print: " + why_no_table(sheet, run.work, a.result)};
    std::ostringstream text;
    std::string refusal;
    // The answer is gathered in a local stream. When the question is refused, that stream is
    // dropped with the exception and no half-written schedule reaches the output.
    if (answer_schedule_question(q, p, command, printed_text(run.printed), kept.rows, r.csv, text, refusal) != 0)
        throw Refusal{refusal};
    a.text = text.str();
    return a;
}

// Handles the plain table itself and passes a question about ranges, extra payments or cents on to
// schedule_table(). The arguments are copied first because the caller's are const, and the
// question's words are dealt with before the worksheet's own parser sees the list.
Answer table(const SubcommandArgs& given) {
    // The words and the option of a question beyond the table itself.
    SubcommandArgs args = given;
    ScheduleQuestion question;
    if (const std::string why = take_schedule_question(args.words, question); !why.empty())
        throw Refusal{"fincalc table: " + why};
    // The option alone makes a question, even without a range or extra payment. A bare --cents has
    // an empty value and, like --cents=nearest, leaves the rounding at its default; --cents=up
    // changes it, and other values are refused.
    if (const std::string* cents = args.value_of(SubOption::cents)) {
        question.asked = question.cents = true;
        if (*cents == "up")
            question.rounding = CentsRounding::up;
        else if (!cents->empty() && *cents != "nearest")
            throw Refusal{"fincalc table: --cents=" + quoted_argument(*cents) +
                          ": --cents rounds the payment to the nearest cent, --cents=up rounds it up"};
    }
    Request r = parse_sheet_command(args);
    // Goes ahead of the test for a worksheet without a table, since schedule_table() checks by
    // name which worksheets it accepts.
    if (question.asked) return schedule_table(r, question);
    const WorksheetDescription& sheet = *r.sheet;
    if (sheet.table == WorksheetTable::none)
        throw Refusal{"fincalc table: " + std::string(sheet.name) + " has no table"};
    std::vector<const WorksheetLine*> targets = plan(r);
    std::vector<DriveStep> steps = sheet_steps(r, targets);
    add_table_steps(r, steps);
    std::ostringstream text;
    // For CSV the rows pass through counted and csv into text, and the printer is left off.
    // Otherwise csv stays unattached, counted only counts, and the answer is what was printed. The
    // stream is declared before its writer so that it is destroyed after it.
    CsvFile csv;
    if (r.csv) csv.attach(text);
    CountedCopy counted(r.csv ? &csv : nullptr);
    DrivenRun run = run_driven(std::move(steps), !r.csv, &counted, r.precise);
    if (sheet.propagates) add_propagated(r, targets);
    Answer a{worksheet_result(sheet, run.work, targets, r.precise), "", true};
    a.result.command = "table";
    // Only the finished run shows whether the table had rows, so this refusal comes after the
    // solving and can name the lines that stayed without a value.
    if (counted.rows() == 0)
        throw Refusal{"fincalc table " + std::string(sheet.name) + ": no table to print: " +
                      why_no_table(sheet, run.work, a.result)};
    a.text = r.csv ? text.str() : printed_text(run.printed);
    return a;
}

// --- The grid worksheets: irr, npv, stats ---

// A line of a grid worksheet's output: its name, its label on the text
// output, and its value as the screen shows it.
struct GridRow {
    // The name is what --value and the JSON go by; it is left empty for the cells, which
    // grid_answer() gathers into one list.
    std::string name, label;
    ShownLine line;
};

// The lines the grid's screen shows: the inputs, the cells, the results.
std::vector<GridRow> grid_rows(const GridRequest& r, const SavedWork& work, std::size_t& first_cell,
                               std::size_t& end_of_cells) {
    // The cells take the half-open range from first_cell to end_of_cells. For npv with three
    // flows, investment is row 0, rate row 1, the cells rows 2 to 4 and the result row 5, so the
    // two come back as 2 and 5. For stats with two values they are 0 and 2.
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

// Builds the result and the text from the same rows. In the result the cells fold into one list
// line; in the text each cell keeps its own row.
Answer grid_answer(const GridRequest& r, const SavedWork& work) {
    std::size_t first_cell = 0, end_of_cells = 0;
    const std::vector<GridRow> rows = grid_rows(r, work, first_cell, end_of_cells);
    Answer a;
    a.result.worksheet = r.name;
    a.result.precise = r.precise;
    if (r.sheet == GridSheet::statistics)
        a.result.solved = {"mean", "st-err"};
    else
        a.result.solved = {r.sheet == GridSheet::irr ? "irr" : "npv"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The list goes in where the first cell would stand, and the cell rows are then skipped.
        // With no cells the range is empty: an empty list is added and the row at this index, a
        // result, is still added after it.
        if (i == first_cell) {
            ResultLine cells;
            cells.name = r.sheet == GridSheet::statistics ? "values" : "flows";
            cells.shown = cells.list = true;
            for (std::size_t k = first_cell; k < end_of_cells; ++k) cells.items.push_back(result_line("", rows[k].line));
            a.result.lines.push_back(cells);
        }
        if (i >= first_cell && i < end_of_cells) continue;
        a.result.lines.push_back(result_line(rows[i].name, rows[i].line));
        // The internal rate's search ends at a bound of its range when no rate fits.
        if (rows[i].name == "irr" && rows[i].line.shown && search_gave_up(rows[i].line.value))
            a.result.diagnose(DiagnosticKind::search_bound, "irr",
                              "irr is Overflow: its search ended at a bound of its range without a rate that fits");
    }
    if (end_of_cells == first_cell && first_cell == rows.size()) {
        ResultLine cells;
        cells.name = "values";
        cells.shown = cells.list = true;
        a.result.lines.push_back(cells);
    }
    // Adds to the screen's own irr and does not replace it. Without an investment on the command
    // line there is no such line.
    if (r.sheet == GridSheet::irr && r.investment) {
        // Every rate of return the flows have in the range the screen
        // searches, nearest zero first (the screen's value stays "irr").
        const GridList& list = work.worksheets.grid;
        std::vector<Real40> cells(list.cells.begin(), list.cells.end());
        std::vector<bool> present;
        // The flags cover all cell_count cells, not only those typed, and go along with the values
        // so that irr_rates_line() is told which cells are absent.
        for (int k = 0; k < grid_entry::cell_count; ++k) present.push_back(list.is_present(k));
        a.result.lines.push_back(
            irr_rates_line(list.investment, cells, present, r.precise ? NumberMode::precise : NumberMode::classic));
    }
    // Follows the last line added, because it has nothing but the result itself to go by.
    a.result.diagnose_overflows();
    for (const GridRow& l : rows) {
        std::string row = l.label;
        if (l.line.shown) {
            // The longest fixed label, "Internal rate of return:", has 24 characters, so 25 puts
            // the values in one column with a blank before them. The size plus one keeps that
            // blank should a label be longer.
            row.resize(std::max<std::size_t>(row.size() + 1, 25), ' ');
            row += l.line.text.c_str();
        }
        a.text += row + "\n";
    }
    return a;
}

// One function for irr, npv and stats: the parsed request says which screen it is, and its copy in
// the closure makes the answer once the keys have been typed.
Prepared grid(const SubcommandArgs& args) {
    const GridRequest r = parse_grid_command(args);
    return {grid_steps(r), r.precise, [r](DrivenRun& run) { return grid_answer(r, run.work); }};
}

// --- Dates and metric conversion ---

Answer dates_answer(const DatesRequest& r) {
    // Calls date_counts() directly instead of typing on the screen. The counts are made from the
    // from_screen and to_screen forms, while the answer shows r.from and r.to.
    DateCountTexts counts;
    date_counts(r.from_screen, r.to_screen, counts);
    Answer a;
    a.result.worksheet = "dates";
    a.result.precise = r.precise;
    a.result.solved = {"actual", "30-360"};
    ResultLine from{"from", true, false, r.from, "", {}, false, true}, to{"to", true, false, r.to, "", {}, false, true};
    a.result.lines = {from, to};
    // The pairs point into counts, so the two texts are read in place; counts must stay alive
    // through the loop.
    for (const auto& [name, count] : {std::pair<const char*, const NumberText*>{"actual", &counts.actual},
                                      {"30-360", &counts.by_30_360}}) {
        const std::string text = count->c_str();
        a.result.lines.push_back({name, true, false, text, plain_number(text), {}, false, false});
    }
    // As the screen: each count right-aligned in the eight columns after its label.
    auto count_row = [](std::string label, const NumberText& count) {
        const std::size_t length = static_cast<std::size_t>(count.length);
        // The label has 30 characters, so a count of "365" pads it to 30 + 8 - 3 = 35 and the
        // digits end at column 38. Capping the length at 8 keeps the unsigned subtraction from
        // wrapping for a longer count, which then follows the label directly.
        label.resize(std::max(label.size(), label.size() + 8 - std::min<std::size_t>(length, 8)), ' ');
        return label + count.c_str();
    };
    a.text = "First  Date (MONTH-DAY-YEAR): " + r.from + "\n" + "Second Date (MONTH-DAY-YEAR): " + r.to + "\n" +
             count_row("Actual number of days between:", counts.actual) + "\n" +
             count_row("30/360 number of days between:", counts.by_30_360) + "\n";
    return a;
}

Prepared dates(const SubcommandArgs& args) {
    const DatesRequest r = parse_dates_command(args);
    // The empty step list is what tells run_prepared() and the batch in cases() that there is
    // nothing to type.
    return {{}, r.precise, [r](DrivenRun&) { return dates_answer(r); }};
}

// Goes through all the slots and keeps those in the group of the unit that was given. That unit is
// listed with the others but not named as solved.
Answer metric_answer(const MetricRequest& r, const SavedWork& work) {
    const int group = metric_group(r.slot);
    Answer a;
    a.result.worksheet = "metric";
    a.result.precise = r.precise;
    a.result.extra = {{"group", std::string(metric_group_name(group))}};
    a.text = std::string(metric_group_name(group)) + ":\n";
    for (int s = 0; s < metric_slots; ++s) {
        if (metric_group(s) != group) continue;
        const ShownLine shown = shown_metric(work, s);
        a.result.lines.push_back(result_line(metric_name(s), shown));
        if (s != r.slot) a.result.solved.push_back(metric_name(s));
        // As the table: the value right-aligned in its 16 columns, the unit after.
        std::string row(static_cast<std::size_t>(shown.start_column - (s < 15 ? 0 : 40)), ' ');
        row += shown.text.c_str();
        row.resize(17, ' ');
        row += metric_label(s);
        a.text += row + "\n";
    }
    a.result.diagnose_overflows();
    return a;
}

Prepared metric(const SubcommandArgs& args) {
    const MetricRequest r = parse_metric_command(args);
    return {metric_steps(r), r.precise, [r](DrivenRun& run) { return metric_answer(r, run.work); }};
}

// --- Rate conversion and dated cash flows ---

template <CommandResult (*solve)(const SubcommandArgs&, std::string&)>
Answer answer_of(const SubcommandArgs& args) {
    // Fits functions that return the result and write their text through a reference to the form
    // the table's exec needs. As the function is a template argument, each use is a plain function
    // whose address can stand in a constexpr table.
    Answer a;
    a.result = solve(args, a.text);
    return a;
}

// --- The table of subcommands ---

// A subcommand and the worksheet it takes: the first entry whose command
// is the subcommand and whose worksheet is the first word (or any, when
// empty) runs.
struct SubcommandEntry {
    std::string_view command;    // solve, table
    std::string_view worksheet;  // a screen of its own; empty: the worksheets of lines
    // Each row of kSubcommands sets exactly one of prepare and exec. run() takes exec where there
    // is one, and cases() refuses a row without prepare, so the choice also decides whether the
    // subcommand can take --cases.
    Prepared (*prepare)(const SubcommandArgs& args);  // a run to make (solve), or
    Answer (*exec)(const SubcommandArgs& args);        // an answer made at once (table)
    void (*help)(std::ostream& out, const std::string& name);
};

// Declared ahead of its definition because the table below holds its address.
void sheet_help(std::ostream& out, const std::string& name);

// The order counts: a row with an empty worksheet takes any name, so it must come after the named
// rows of its command. "solve irr" stops at its own row, while "solve loan" runs down to the empty
// one. The last row is also what entry_of() falls back on.
constexpr SubcommandEntry kSubcommands[] = {
    {"solve", "dates", dates, nullptr, [](std::ostream& out, const std::string&) { dates_help(out); }},
    {"solve", "metric", metric, nullptr, [](std::ostream& out, const std::string&) { metric_help(out); }},
    {"solve", "irr", grid, nullptr, grid_help},
    {"solve", "npv", grid, nullptr, grid_help},
    {"solve", "stats", grid, nullptr, grid_help},
    {"solve", "rates", nullptr, answer_of<solve_rates>, answer_help},
    {"solve", "xirr", nullptr, answer_of<solve_xirr>, answer_help},
    {"solve", "xnpv", nullptr, answer_of<solve_xnpv>, answer_help},
    {"solve", "", solve, nullptr, sheet_help},
    {"table", "", nullptr, table, sheet_help},
};

// Changes only the letters A to Z, whatever the locale, so the bytes of UTF-8 characters pass
// through unchanged.
std::string lower(std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// Without words the name is empty and equals no named row, so the command's general row is found;
// its help then prints the general page.
const SubcommandEntry& entry_of(const SubcommandArgs& args) {
    const std::string sheet = args.words.empty() ? "" : lower(args.words[0]);
    for (const SubcommandEntry& entry : kSubcommands)
        if (args.command == entry.command && (entry.worksheet.empty() || sheet == entry.worksheet)) return entry;
    return kSubcommands[std::size(kSubcommands) - 1];
}

// --- What the answer prints, and its status ---

// --value NAME: the line's number alone; a list's items one a line.
int print_value(const Answer& a, const std::string& name, const SubcommandArgs& args, std::ostream& out,
                std::ostream& err, bool allow_degenerate) {
    // Looks the name up without regard to upper case, then as a worksheet letter. An unknown name
    // is an error of the command line and prints nothing on the output.
    const std::string command = "fincalc " + args.command + " " + a.result.worksheet;
    const ResultLine* line = nullptr;
    std::vector<std::string_view> names;
    // The names are collected during the search because a failed one needs them all, for the
    // suggestion and for the list in the message.
    for (const ResultLine& l : a.result.lines) {
        names.push_back(l.name);
        if (lower(name) == l.name) line = &l;
    }
    // A line's letter names it too (the worksheets of lines).
    if (line == nullptr && name.size() == 1)
        if (const WorksheetDescription* sheet = find_worksheet(a.result.worksheet))
            if (const WorksheetLine* l = find_line(*sheet, name)) line = a.result.find(l->name);
    if (line == nullptr) {
        std::string all;
        for (std::string_view n : names) all += (all.empty() ? "" : ", ") + std::string(n);
        err << command << ": --value " << quoted_argument(name) << ": unknown name" << did_you_mean(name, names)
            << " (names: " << all << ")\n";
        return exit_status::bad_command_line;
    }
    // A copy, since the answer is const and a line without a value adds a diagnostic that must
    // count in the exit status.
    CommandResult result = a.result;
    std::string text;
    // A list gives one output line per item, even where an item's number is empty, so positions
    // hold for a script. An Overflow prints nothing and adds no diagnostic here; only a line that
    // is neither overflowing nor filled is reported as having no value.
    if (line->list) {
        for (const ResultLine& item : line->items) text += item.number + "\n";
    } else if (line->text_value) {
        text = line->text + "\n";
    } else if (line->shown && !line->overflow && !line->number.empty()) {
        text = line->number + "\n";
    } else if (!line->overflow) {
        result.diagnose(DiagnosticKind::no_value, line->name, line->name + " has no value");
    }
    out << text;
    write_diagnostics(result, err);
    return result_status(result, allow_degenerate);
}

// no_output_choice outranks both options, and --value outranks --json. The status comes from the
// result, so it is the same for JSON and for text.
int answer(const Answer& a, const Output& o, const SubcommandArgs& args, std::ostream& out, std::ostream& err) {
    if (o.value && !a.no_output_choice) return print_value(a, *o.value, args, out, err, o.allow_degenerate);
    if (o.json && !a.no_output_choice)
        out << result_json(a.result);
    else
        out << a.text;
    write_diagnostics(a.result, err);
    return result_status(a.result, o.allow_degenerate);
}

// --cases: the rows of the file (or standard input) as plans.
int cases(const SubcommandEntry& entry, const SubcommandArgs& args, const Output& o, std::istream& in,
          std::ostream& out, std::ostream& err) {
    // Refuses what cannot go with a case file before any row is read. It then fixes the names of
    // the answer's lines and gives run_cases() a function that solves a batch of rows.
    const std::string command = "fincalc solve " + (args.words.empty() ? "" : lower(args.words[0]));
    if (args.command != "solve") throw Refusal{"fincalc table: --cases goes with fincalc solve"};
    if (o.value) throw Refusal{command + ": --cases and --value go one without the other"};
    if (entry.prepare == nullptr) throw Refusal{command + ": --cases goes with the worksheets, the grid screens and dates"};
    // The plan's lines: those of a fresh answer's shape, from the worksheet.
    CasesRun run{args.words, {}, command, o.json, o.allow_degenerate};
    // The line names come from descriptions, not from a first answer, so they are known even if
    // each row is refused. For the grid screens and dates, the fixed input names are followed by
    // the names of the results.
    if (const WorksheetDescription* sheet = args.words.empty() ? nullptr : find_worksheet(args.words[0])) {
        for (const WorksheetLine& l : sheet->lines) run.lines.emplace_back(l.name);
    } else if (args.words.empty()) {
        throw Refusal{"fincalc solve: name a worksheet"};
    } else if (const OtherScreen* other = find_other_screen(args.words[0])) {
        if (other->units) throw Refusal{command + ": --cases goes with the worksheets, the grid screens and dates"};
        for (std::string_view n : other->fixed) run.lines.emplace_back(n);
        if (other->name == "irr") run.lines.emplace_back("irr");
        if (other->name == "npv") run.lines.emplace_back("npv");
        if (other->name == "stats") run.lines.insert(run.lines.end(), {"mean", "st-err"});
        if (other->name == "dates") run.lines.insert(run.lines.end(), {"actual", "30-360"});
    } else {
        refuse_worksheet("fincalc solve", args.words[0], false);
    }
    // A batch of rows: each made ready (or refused), the runs typed on one
    // machine one after another, then each answered.
    auto solve_rows = [&](const std::vector<std::vector<std::string>>& rows) {
        // answers and ready run parallel to rows, while plans holds only the rows that have keys
        // to type; planned leads from a plan back to its row.
        std::vector<CaseAnswer> answers(rows.size());
        std::vector<Prepared> ready(rows.size());
        std::vector<std::vector<DriveStep>> plans;
        std::vector<std::size_t> planned;  // the row of each plan
        bool precise = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Only the words change from row to row; the options stay those of the command line.
            SubcommandArgs row = args;
            row.words = rows[i];
            // Caught row by row, so that a refused row gets its own message and status and the
            // rest of the batch still runs.
            try {
                ready[i] = entry.prepare(row);
                // One flag serves the whole batch, because the rows share the same options.
                precise = ready[i].precise;
                if (!ready[i].steps.empty()) {
                    plans.push_back(std::move(ready[i].steps));
                    planned.push_back(i);
                }
            } catch (const Refusal& refusal) {
                // The message without its "fincalc solve ...: ", which the row's own replaces.
                std::string message = shown(refusal.message);
                // "fincalc solve loan: unknown name" is cut after the first colon and blank and
                // leaves "unknown name". A message without that start is kept whole.
                const std::size_t colon = message.find(": ");
                answers[i].status = exit_status::bad_command_line;
                answers[i].refusal =
                    message.rfind("fincalc ", 0) == 0 && colon != std::string::npos ? message.substr(colon + 2) : message;
            }
        }
        std::vector<DrivenRun> runs = run_driven_plans(std::move(plans), precise);
        std::vector<DrivenRun*> run_of(rows.size(), nullptr);
        // With rows 0, 1 and 2 and row 1 refused, planned is {0, 2}: run 0 belongs to row 0 and
        // run 1 to row 2. This needs the runs to come back in the order of the plans. The pointers
        // hold because runs is not changed afterwards.
        for (std::size_t k = 0; k < planned.size(); ++k) run_of[planned[k]] = &runs[k];
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A refused row has no finish function, and calling an empty std::function would
            // throw.
            if (answers[i].status == exit_status::bad_command_line) continue;
            // Stands in for rows that typed no keys, such as dates.
            DrivenRun none;
            Answer a = ready[i].finish(run_of[i] != nullptr ? *run_of[i] : none);
            answers[i].result = std::move(a.result);
            answers[i].result.command = args.command;
            // The status is taken strictly here; the --allow-degenerate choice travels in the
            // CasesRun given to run_cases().
            answers[i].status = result_status(answers[i].result, false);
        }
        return answers;
    };
    return run_cases(in, run, solve_rows, out, err);
}

int run(const SubcommandArgs& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const SubcommandEntry& entry = entry_of(args);
    // Help is answered before the output options are read, so it does not depend on those being
    // usable.
    if (args.has(SubOption::help)) {
        entry.help(out, args.words.empty() ? "" : lower(args.words[0]));
        return exit_status::ok;
    }
    const Output o = output_of(args);
    if (o.cases) {
        // A single dash reads the stream the caller passed in; another value is opened as a file.
        // A file that cannot be opened has a status of its own and is not thrown as a Refusal.
        if (*o.cases == "-") return cases(entry, args, o, in, out, err);
        std::ifstream file(*o.cases, std::ios::binary);
        if (!file) {
            err << "fincalc solve: --cases: cannot read " << quoted_argument(*o.cases) << ": " << std::strerror(errno)
                << "\n";
            return exit_status::unusable;
        }
        return cases(entry, args, o, file, out, err);
    }
    Answer a = entry.exec != nullptr ? entry.exec(args) : run_prepared(entry.prepare(args));
    // Set before printing, because the JSON output and the messages of --value are made from the
    // result.
    a.result.command = args.command;
    return answer(a, o, args, out, err);
}

void sheet_help(std::ostream& out, const std::string& name) {
    if (name.empty()) {
        general_help(out);
        return;
    }
    SubcommandArgs args;
    args.command = "solve";
    args.words = {name};
    // Parsing the name alone, without values, yields the worksheet's description. A Refusal from
    // it passes up through run() and is reported like any other.
    const Request r = parse_sheet_command(args);
    out << help_page(r.sheet->menu_letter) << "\n" << line_help(r);
}

}  // namespace

// subcommand_position() gives the size of the list when there is no subcommand, so a smaller value
// means one was found.
bool is_worksheet_command(const std::vector<std::string>& args) { return subcommand_position(args) < args.size(); }

int run_worksheet_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                          std::ostream& err) {
    const std::size_t at = subcommand_position(args);
    // The prefix for errors in splitting the words. The index is tested because this function can
    // also be called without a subcommand, and args[at] would then lie past the end.
    const std::string command = at < args.size() ? "fincalc " + args[at] : "fincalc";
    try {
        SubcommandArgs split;
        // split_subcommand() reports trouble as text; throwing it here gives it the same way out
        // as the refusals of the parsers and the runs.
        if (const std::string why = split_subcommand(args, split); !why.empty()) throw Refusal{command + ": " + why};
        return run(split, in, out, err);
    } catch (const Refusal& refusal) {
        // The message quotes the command line's words: shown as text.
        err << shown(refusal.message) << "\n";
        return exit_status::bad_command_line;
    }
}

int run_worksheet_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // An empty stream takes the place of standard input, so --cases - meets the end of its input
    // at once instead of waiting.
    std::istringstream none;
    return run_worksheet_command(args, none, out, err);
}

}  // namespace fincalc::host
