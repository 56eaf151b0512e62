// The words of fincalc's command line for the completion scripts, from the
// tables the help and the parsers read.
#include "app/worksheet_lines.h"
#include "host/command_line.h"
#include "host/completion.h"
#include "host/subcommand_options.h"
#include "host/worksheet_names.h"

namespace fincalc::host {

CompletionTables fincalc_completion_tables() {
    CompletionTables t;
    // The program's own options: the --help lines before the subcommands' paragraph.
    const std::string_view help = usage_text();
    t.options = options_of_help(help.substr(0, help.find("\nfincalc solve runs")));
    // The two that the usage lines give rather than the option list.
    t.options.push_back({"--help", OptionValue::none});
    t.options.push_back({"--completion", OptionValue::shell_name});
    for (const char* name : {"solve", "table"}) {
        const bool table = std::string_view(name) == "table";
        CompletionSubcommand sub{name, completion_options(table ? takes::table : takes::solve), {}};
        for (const WorksheetDescription& w : worksheet_descriptions()) {
            if (table && w.table == WorksheetTable::none) continue;
            CompletionSheet sheet{std::string(w.name), {}, "", ""};
            for (const WorksheetLine& l : w.lines)
                if (l.role != LineRole::result) sheet.lines.emplace_back(l.name);
            if (table && w.table == WorksheetTable::depreciation) {
                sheet.lines.emplace_back("method");
                sheet.letters_name = "method";
                sheet.letters = "ABCD";
            }
            sub.sheets.push_back(sheet);
        }
        if (!table)
            for (const OtherScreen& other : other_screens()) {
                CompletionSheet sheet{std::string(other.name), {}, "", ""};
                for (const std::string& n : other.names()) sheet.lines.push_back(n);
                sub.sheets.push_back(sheet);
            }
        t.subcommands.push_back(sub);
    }
    return t;
}

}  // namespace fincalc::host
