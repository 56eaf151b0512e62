#pragma once
// The command lines of fincalc solve and fincalc table, read into requests.
// Three grammars: a worksheet's lines as NAME=VALUE (with --solve and, for
// the depreciation table, method=), the grid worksheets' lists of cells,
// and the dates' and metric conversion's own. A bad command line is a
// Refusal carrying its message; nothing has run yet when one is thrown.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/worksheet_lines.h"
#include "host/subcommand_options.h"

namespace fincalc::host {

// A bad command line: the message and status 2.
struct Refusal {
    std::string message;
};

// What every subcommand's options ask, whatever its worksheet.
struct Output {
    bool json = false, csv = false, precise = false, allow_degenerate = false;
    std::optional<std::string> value;  // --value NAME
    std::optional<std::string> cases;  // --cases FILE|-
};

// The options of a split command line; a Refusal for --precise with
// --classic. command is "fincalc solve" or "fincalc table".
Output output_of(const SubcommandArgs& args);

// What the command line asks of a worksheet of lines.
struct Request {
    bool table = false;  // fincalc table
    const WorksheetDescription* sheet = nullptr;
    struct Entry {
        const WorksheetLine* line;
        std::string argument;  // NAME=VALUE as given
        std::string digits;    // the value without sign and commas
        bool negative = false;
    };
    std::vector<Entry> entries;  // in the screen's order once planned
    bool json = false, csv = false, precise = false;
    const WorksheetLine* solve = nullptr;  // --solve NAME
    std::string methods;                   // table depreciation: the methods' letters
};

// A value of the grid: absent (an empty item of a list), or a number.
struct GridValue {
    bool present = false;
    std::string digits;
    bool negative = false;
};

// What the command line asks of irr, npv or stats.
struct GridRequest {
    GridSheet sheet = GridSheet::irr;
    std::string name;
    std::optional<GridValue> investment, rate;
    std::vector<GridValue> flows;
    bool flows_given = false;
    bool json = false, precise = false;
};

// fincalc solve dates from=M-D-Y to=M-D-Y.
struct DatesRequest {
    std::string from, to;                // as given
    std::string from_screen, to_screen;  // as the date screen reads them
    bool json = false, precise = false;
};

// fincalc solve metric UNIT=VALUE.
struct MetricRequest {
    int slot = -1;
    Request::Entry value{nullptr, "", "", false};
    bool json = false, precise = false;
};

// Reads fincalc solve|table WORKSHEET NAME=VALUE ... from the split command
// line (its words: the worksheet, then the values).
Request parse_sheet_command(const SubcommandArgs& args);
// Reads fincalc solve irr|npv|stats ...
GridRequest parse_grid_command(const SubcommandArgs& args);
DatesRequest parse_dates_command(const SubcommandArgs& args);
MetricRequest parse_metric_command(const SubcommandArgs& args);

// "fincalc solve: unknown worksheet ..." with the names a subcommand
// takes and the nearest of them.
[[noreturn]] void refuse_worksheet(const std::string& command, const std::string& name, bool table);

// Whether a name is one of the grid worksheets (irr, npv, stats).
bool is_grid(const std::string& name);
// Whether the recompute prompt offers the line.
bool recomputable(const WorksheetDescription& sheet, const WorksheetLine& line);
// The names of the worksheets of lines, comma-separated (only those with a table).
std::string names_of_worksheets(bool with_tables_only = false);
// A paragraph of help broken between words to lines of at most 79 columns.
std::string wrapped(std::string_view text);

}  // namespace fincalc::host
