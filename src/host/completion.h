#pragma once
// Shell completion for fincalc: scripts for bash, zsh and fish, written from
// tables of the words the command line takes (its options, the subcommands,
// their worksheets and each worksheet's line names), the same tables the
// help is written from, so that the two cannot drift apart.
#include <string>
#include <string_view>
#include <vector>

namespace fincalc::host {

// What follows an option on the command line.
enum class OptionValue : unsigned char { none, file, line_name, shell_name, text };

struct CompletionOption {
    std::string name;  // "--state"
    OptionValue value = OptionValue::none;
};

struct CompletionSheet {
    std::string name;                // "loan"
    std::vector<std::string> lines;  // the names NAME=VALUE takes
    // A name whose value is a comma-separated list of letters (method=A,C).
    std::string letters_name;
    std::string letters;  // "ABCD"
};

struct CompletionSubcommand {
    std::string name;  // "solve"
    std::vector<CompletionOption> options;
    std::vector<CompletionSheet> sheets;
};

struct CompletionTables {
    std::vector<CompletionOption> options;  // of fincalc without a subcommand
    std::vector<CompletionSubcommand> subcommands;
};

// The completion script for shell ("bash", "zsh" or "fish"), or "" for
// another shell.
std::string completion_script(std::string_view shell, const CompletionTables& tables);

// The options of a help text: each line that begins with two blanks and
// "--", with the value its next word names (FILE or PATH a file, NAME a
// line, SHELL a shell, any other upper-case word some text).
std::vector<CompletionOption> options_of_help(std::string_view help);

}  // namespace fincalc::host

namespace fincalc::host {

// fincalc's own tables: the program's options from its --help, the
// subcommands' options from their table, the worksheets and their lines.
CompletionTables fincalc_completion_tables();

}  // namespace fincalc::host
