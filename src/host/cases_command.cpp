/*
 * Solves a table of plans, one a row, and writes an answer for each as CSV or JSON. The first row
 * names the columns, and a fault in it ends the run before any output. Later rows are read in
 * batches and turned into command words; those that can be solved go to the caller's function
 * together, and the answers are put back at their rows, so output keeps the order of the input. A
 * bad row is reported and does not stop the others. The status returned is that of the worst row.
 */
#include "host/cases_command.h"

#include <algorithm>

#include "host/cases_reader.h"
#include "host/csv_file.h"
#include "host/json_writer.h"
#include "host/shown_text.h"

namespace fincalc::host {

namespace {

// How bad a status is: a refused row is worse than a degenerate one.
int severity(int status) { return status == exit_status::degenerate ? 1 : status == exit_status::ok ? 0 : 2; }

// A list line's items, as shown or as numbers, joined by semicolons as
// the command line writes a list.
std::string joined(const ResultLine& line, bool numbers) {
    // A line that is no list gives its own text or number; an overflow has no number and leaves
    // the field empty.
    if (!line.list) return numbers ? (line.overflow ? "" : line.number) : line.text;
    std::string text;
    // An item that overflowed keeps its place as an empty one, so the n-th number still belongs to
    // the n-th text: "Overflow;3.5" goes with ";3.5".
    for (std::size_t i = 0; i < line.items.size(); ++i) {
        if (i > 0) text += ';';
        text += numbers ? (line.items[i].overflow ? "" : line.items[i].number) : line.items[i].text;
    }
    return text;
}

void write_csv_row(std::ostream& out, const std::vector<std::string>& inputs, std::size_t input_columns,
                   const CaseAnswer& answer, const CasesRun& run) {
    std::vector<std::string> fields(inputs);
    // A row may be shorter than the header; empty fields fill it up so that the status falls into
    // its own column.
    fields.resize(input_columns);
    fields.push_back(std::to_string(answer.status));
    for (const std::string& name : run.lines) {
        // A refused row has no lines to look up. A line that is missing or not shown still gets
        // its two empty fields, or the columns after it would shift.
        const ResultLine* line = answer.status == exit_status::bad_command_line ? nullptr : answer.result.find(name);
        fields.push_back(line != nullptr && line->shown ? joined(*line, false) : "");
        fields.push_back(line != nullptr && line->shown ? joined(*line, true) : "");
    }
    // The refusal comes first, then the diagnostics, parted by semicolons in one field.
    std::string diagnostics = answer.refusal;
    for (const Diagnostic& d : answer.result.diagnostics) diagnostics += (diagnostics.empty() ? "" : "; ") + d.message;
    fields.push_back(diagnostics);
    // The views point into fields, which must not change from here on.
    std::vector<std::string_view> views(fields.begin(), fields.end());
    out << csv_text_record(views);
}

// One JSON object a row: the row's number and status, then the answer's
// members (or the refusal).
void write_json_row(std::ostream& out, std::size_t row, const CaseAnswer& answer) {
    std::string head;
    JsonWriter w(head);
    // The object is left open here: a refusal closes it below, and an answer closes it with its
    // own last brace.
    w.begin_object().key("row").number(std::to_string(row)).key("status").number(std::to_string(answer.status));
    if (answer.status == exit_status::bad_command_line) {
        w.key("error").string(answer.refusal).end_object();
        out << head << "\n";
        return;
    }
    // The answer's own object, its opening brace replaced by the row's members.
    const std::string body = result_json(answer.result);
    // substr(1) drops the opening brace, so the text must begin with that brace and have at least
    // one member after it.
    out << head << ", " << body.substr(1);
}

}  // namespace

// Only a bad header returns early. After that, the faults of a row go to err and into its own
// output.
int run_cases(std::istream& in, const CasesRun& run, const SolveCases& solve, std::ostream& out, std::ostream& err) {
    CasesReader reader(in);
    CasesRow header;
    if (!reader.next(header)) {
        err << run.command << ": --cases: the file is empty: its first row names the lines of each plan\n";
        return exit_status::bad_command_line;
    }
    if (!header.error.empty()) {
        err << run.command << ": --cases: row 1: " << header.error << "\n";
        return exit_status::bad_command_line;
    }
    // The header names lines; a blank name (an empty last column) is no column.
    for (std::size_t i = 0; i < header.fields.size(); ++i) {
        const std::string& name = header.fields[i];
        // Names become words of the form NAME=VALUE, so an equals sign in a name would move the
        // split, and a leading dash would look like an option.
        if (name.find('=') != std::string::npos || name.rfind("-", 0) == 0) {
            err << run.command << ": --cases: row 1: " << quoted_argument(name) << " is no line's name\n";
            return exit_status::bad_command_line;
        }
        // Compares each name with those before it. Blank names may repeat, as their columns are
        // not used.
        for (std::size_t j = 0; j < i; ++j)
            if (!name.empty() && header.fields[j] == name) {
                err << run.command << ": --cases: row 1: the column " << quoted_argument(name) << " is there twice\n";
                return exit_status::bad_command_line;
            }
    }
    // The titles must follow the order in which write_csv_row adds its fields. JSON rows carry
    // their names themselves and need no title row.
    if (!run.json) {
        std::vector<std::string> titles(header.fields);
        titles.push_back("status");
        for (const std::string& name : run.lines) {
            titles.push_back(name + ".shown");
            titles.push_back(name + ".number");
        }
        titles.push_back("diagnostics");
        std::vector<std::string_view> views(titles.begin(), titles.end());
        out << csv_text_record(views);
    }
    int worst = exit_status::ok;
    // Each batch: the rows read, the good ones solved together, then every
    // row said and written in its order.
    for (bool more = true; more;) {
        // rows and answers run side by side, one entry a row. plans holds just the rows fit to
        // solve, and planned[k] is the row that plan k came from.
        std::vector<CasesRow> rows;
        std::vector<CaseAnswer> answers;
        std::vector<std::vector<std::string>> plans;
        std::vector<std::size_t> planned;
        // The size is tested before the read, so a full batch does not take a row and lose it. A
        // failed read sets more to false, which also ends the outer loop once this batch is
        // written.
        for (CasesRow row; rows.size() < cases_batch && (more = reader.next(row));) {
            CaseAnswer answer;
            if (!row.error.empty()) {
                answer.status = exit_status::bad_command_line;
                answer.refusal = row.error;
            } else if (row.fields.size() > header.fields.size()) {
                // Only a row longer than the header is refused; this also keeps header.fields[i]
                // within range in the branch below.
                answer.status = exit_status::bad_command_line;
                answer.refusal = "the row has " + std::to_string(row.fields.size()) + " fields, the header " +
                                 std::to_string(header.fields.size());
            } else {
                // The words common to all rows come first. An empty field adds no word: under the
                // header a,b the row "5," gives just a=5.
                std::vector<std::string> words = run.words;
                for (std::size_t i = 0; i < row.fields.size(); ++i)
                    if (!row.fields[i].empty() && !header.fields[i].empty())
                        words.push_back(header.fields[i] + "=" + row.fields[i]);
                plans.push_back(std::move(words));
                // Taken before the row is added, so it is the index this row is about to get.
                planned.push_back(rows.size());
            }
            rows.push_back(row);
            answers.push_back(answer);
        }
        if (!plans.empty()) {
            std::vector<CaseAnswer> solved = solve(plans);
            // Answers are matched to plans by position, so solve has to keep their order. If it
            // gives fewer, the rest keep their default answer.
            for (std::size_t k = 0; k < planned.size() && k < solved.size(); ++k) answers[planned[k]] = std::move(solved[k]);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            CaseAnswer& answer = answers[i];
            // Changed before the status is compared or written, so the row and the whole run both
            // count it as ok.
            if (answer.status == exit_status::degenerate && run.allow_degenerate) answer.status = exit_status::ok;
            if (!answer.refusal.empty()) err << run.command << ": row " << rows[i].number << ": " << answer.refusal << "\n";
            write_diagnostics(answer.result, err, "row " + std::to_string(rows[i].number) + ": ");
            // Compared by severity and not by the number of the status; among equals the first one
            // stays.
            if (severity(answer.status) > severity(worst)) worst = answer.status;
            if (run.json)
                write_json_row(out, rows[i].number, answer);
            else
                write_csv_row(out, rows[i].fields, header.fields.size(), answer, run);
        }
    }
    return worst;
}

}  // namespace fincalc::host
