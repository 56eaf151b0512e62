#pragma once
// What every subcommand answers, in one shape: the lines (each as the screen
// shows it and as a number), the line or lines solved, and the diagnostics
// of a result that is no result. From it come the plain text's exit status,
// the messages on standard error, --json and --value, so that every
// subcommand speaks to scripts alike.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/real40.h"

namespace fincalc::host {

// The exit statuses of the subcommands.
namespace exit_status {
inline constexpr int ok = 0;
inline constexpr int unusable = 1;          // a named file cannot be read or written
inline constexpr int bad_command_line = 2;  // nothing was run, or there is nothing to answer
inline constexpr int degenerate = 3;        // answered, but a line is no result (diagnostics on stderr)
}  // namespace exit_status

// Why a result is no result.
enum class DiagnosticKind : unsigned char {
    overflow,      // a line shows "Overflow"
    search_bound,  // a search ended at a bound of its range without fitting
    count,         // a count the worksheet needs positive is zero or negative
    no_value,      // a line asked for (--value) shows no value
};
std::string_view diagnostic_kind_name(DiagnosticKind kind);  // "overflow", "search-bound", ...

struct Diagnostic {
    DiagnosticKind kind = DiagnosticKind::overflow;
    std::string line;     // the line's name
    std::string message;  // "payment is Overflow: ..."
};

struct ResultLine {
    std::string name;
    bool shown = false;         // false: the screen leaves the line empty (null in JSON)
    bool overflow = false;      // shown as "Overflow" (null as a number)
    std::string text;           // as the screen shows it, separators and all
    std::string number;         // the value as a plain decimal number ("-17.6"), "" when none
    std::vector<ResultLine> items;  // a list (the grid's cells): then the line is a JSON array
    bool list = false;
    bool text_value = false;  // the value is a text (a date): a JSON string among the numbers too
};

struct CommandResult {
    std::string command;    // "solve", for messages
    std::string worksheet;  // "loan"
    bool precise = false;
    std::vector<std::string> solved;  // the lines solved, in order
    std::vector<ResultLine> lines;    // in the screen's order
    std::vector<Diagnostic> diagnostics;
    // Members of its own a worksheet adds to the JSON object after "mode"
    // (the metric group): name and text.
    std::vector<std::pair<std::string, std::string>> extra;

    const ResultLine* find(std::string_view name) const;
    // The diagnostics of every line shown as Overflow (but those said already).
    void diagnose_overflows();
    void diagnose(DiagnosticKind kind, std::string line, std::string message);
};

// The value rounded to places decimals, as a plain number: no separators,
// no trailing point or zeros, "0" for a zero of either sign.
std::string plain_number(const Real40& value, int places);
// The same from a text the screen shows ("1,234.50", "-17."): "" for no number.
std::string plain_number(std::string_view shown);

// The JSON object of a result, one line, with its line end.
std::string result_json(const CommandResult& result);

// The exit status of a result: 3 with diagnostics, unless they are allowed.
int result_status(const CommandResult& result, bool allow_degenerate);

// One line a diagnostic on err: "fincalc solve loan: MESSAGE".
void write_diagnostics(const CommandResult& result, std::ostream& err, std::string_view where = "");

}  // namespace fincalc::host
