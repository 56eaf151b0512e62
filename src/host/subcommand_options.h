#pragma once
// The options of the subcommands (fincalc solve, fincalc table and the ones
// that share their conventions), in one table that the parser, the help
// and the completion scripts read. Options may stand before or after the
// subcommand, as --name VALUE or --name=VALUE; "--" ends them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/completion.h"

namespace fincalc::host {

// Which subcommands take an option.
namespace takes {
inline constexpr std::uint8_t solve = 1, table = 2, both = solve | table;
}  // namespace takes

enum class SubOption : std::uint8_t {
    help, json, value, solve, csv, cases, precise, classic, allow_degenerate, cents,
};

struct SubcommandOption {
    SubOption id;
    std::string_view name;        // "--json"
    OptionValue value;            // what follows it
    std::string_view value_name;  // "NAME", "FILE|-"
    std::uint8_t commands;        // takes::...
    std::string_view help;        // one line of --help
};

std::span<const SubcommandOption> subcommand_options();

// Whether a name is one of the subcommands, and which.
bool is_subcommand_name(std::string_view word);

// Where the subcommand's name stands in args: options of the subcommands
// may come before it. args.size() when args are no subcommand.
std::size_t subcommand_position(const std::vector<std::string>& args);

struct SubcommandArgs {
    std::string command;             // "solve"
    std::vector<std::string> words;  // the rest, options taken out: the worksheet, NAME=VALUE, ...
    struct Given {
        const SubcommandOption* option;
        std::string value;
    };
    std::vector<Given> options;  // in the order given
    bool has(SubOption id) const;
    // The value of an option (its last one), or null.
    const std::string* value_of(SubOption id) const;
};

// Splits args (with the subcommand at subcommand_position) into the
// subcommand, its words and its options. "" or the message of a bad
// option (unknown, with a "did you mean", a value missing or given to an
// option that takes none, an option of the other subcommand).
std::string split_subcommand(const std::vector<std::string>& args, SubcommandArgs& out);

// The options' lines of the subcommands' --help.
std::string subcommand_options_help();

// The completion table's options of one subcommand.
std::vector<CompletionOption> completion_options(std::uint8_t command);

}  // namespace fincalc::host
