/*
 * Splits the words of a solve or table command line into the subcommand, its options and its
 * remaining words, all driven by one table of options. subcommand_position finds the subcommand,
 * split_subcommand lets getopt_long scan the rest and turns what it reports into entries or an
 * error message, and value_of and has then answer from those entries. The same table feeds the
 * help text and the completion list, so an option added there reaches all of them.
 */
#include "host/subcommand_options.h"

#include <getopt.h>

#include "host/shown_text.h"
#include "host/suggestion.h"

namespace fincalc::host {

namespace {

// The order matters: split_subcommand takes an entry by its id as the index, and -h as entry 0, so
// each row must stand at the position of its SubOption value, with help first. Each name must
// begin with "--" and be a string literal, because getopt_long gets a pointer just past the dashes
// and reads to the terminating zero.
constexpr SubcommandOption kOptions[] = {
    {SubOption::help, "--help", OptionValue::none, "", takes::both, "this help, or a worksheet's lines with WORKSHEET --help"},
    {SubOption::json, "--json", OptionValue::none, "", takes::solve, "(solve) the answer as one JSON object"},
    {SubOption::value, "--value", OptionValue::line_name, "NAME", takes::solve,
     "(solve) print only the line NAME's number, plain"},
    {SubOption::solve, "--solve", OptionValue::line_name, "NAME", takes::both,
     "the line to recompute when every line has a value"},
    {SubOption::csv, "--csv", OptionValue::none, "", takes::table, "(table) the table as CSV"},
    {SubOption::cases, "--cases", OptionValue::file, "FILE|-", takes::solve,
     "(solve) a plan a CSV row, the header naming lines (-: stdin)"},
    {SubOption::precise, "--precise", OptionValue::none, "", takes::both, "the worksheet in the precise mode"},
    {SubOption::classic, "--classic", OptionValue::none, "", takes::both, "the worksheet in the classic mode (the default)"},
    {SubOption::allow_degenerate, "--allow-degenerate", OptionValue::none, "", takes::both,
     "exit 0, not 3, when an answer is no result"},
    {SubOption::cents, "--cents", OptionValue::none, "", takes::table,
     "(table loan, leasing) as lenders round, to the cent (--cents=up: the payment up)"},
};

// Matches the whole name, dashes included; a null result means no such option.
const SubcommandOption* option_named(std::string_view name) {
    for (const SubcommandOption& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Without the dashes, as nearest_name is given the typed name with its dashes cut off too.
std::vector<std::string_view> option_names() {
    std::vector<std::string_view> names;
    for (const SubcommandOption& o : kOptions) names.push_back(o.name.substr(2));
    return names;
}

}  // namespace

std::span<const SubcommandOption> subcommand_options() { return kOptions; }

bool is_subcommand_name(std::string_view word) { return word == "solve" || word == "table"; }

// Returns args.size() when an unknown option or another word comes before any subcommand. Options
// may precede it, but only with their names in full.
std::size_t subcommand_position(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (is_subcommand_name(a)) return i;
        if (a == "-h") continue;
        const SubcommandOption* o = option_named(std::string_view(a).substr(0, a.find('=')));
        if (o == nullptr) return args.size();
        // The next word is this option's value, even if it reads like a subcommand: in "--value
        // solve table" the subcommand is table, at position 2. With "--value=solve" nothing more
        // is skipped.
        if (o->value != OptionValue::none && a.find('=') == std::string::npos) ++i;
    }
    return args.size();
}

bool SubcommandArgs::has(SubOption id) const { return value_of(id) != nullptr; }

// A repeated option counts with its last value. The pointer leads into options and holds only
// while that list is unchanged. An option given without a value yields an empty string, not null,
// which is what lets has work.
const std::string* SubcommandArgs::value_of(SubOption id) const {
    const std::string* found = nullptr;
    for (const Given& g : options)
        if (g.option->id == id) found = &g.value;
    return found;
}

// Returns an empty string on success, otherwise the message; out may then be partly filled.
// getopt_long keeps its position in globals, so two calls must not overlap.
std::string split_subcommand(const std::vector<std::string>& args, SubcommandArgs& out) {
    out = {};
    const std::size_t at = subcommand_position(args);
    if (at >= args.size()) return "no subcommand";
    out.command = args[at];
    const std::uint8_t command = out.command == "solve" ? takes::solve : takes::table;
    // getopt_long over a copy of the words, the subcommand's name left out:
    // "-" in the option string keeps the other words in their order, in
    // every environment (POSIXLY_CORRECT too).
    std::vector<std::string> words = {"fincalc"};
    for (std::size_t i = 0; i < args.size(); ++i)
        if (i != at) words.push_back(args[i]);
    // These pointers lead into words, which must not grow or change from here on.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<option> longs;
    // Ids are returned as 256 and up, clear of the character codes and of the 1 that marks a plain
    // word.
    for (const SubcommandOption& o : kOptions)
        // --cents alone or --cents=up: its value is optional.
        longs.push_back({o.name.data() + 2,
                         o.id == SubOption::cents       ? optional_argument
                         : o.value == OptionValue::none ? no_argument
                                                        : required_argument,
                         nullptr,
                         static_cast<int>(256 + static_cast<int>(o.id))});
    longs.push_back({nullptr, 0, nullptr, 0});
    // Keeps getopt_long from printing its own messages; the texts returned below replace them.
    opterr = 0;
    optind = 0;  // a fresh scan (GNU)
    const int argc = static_cast<int>(words.size());
    for (;;) {
        // The colon after "-" makes a missing value come back as ':' instead of '?', so the two
        // errors can be told apart.
        const int c = getopt_long(argc, argv.data(), "-:h", longs.data(), nullptr);
        if (c == -1) break;
        if (c == 1) {
            out.words.push_back(optarg);
            continue;
        }
        const std::string typed = argv[static_cast<std::size_t>(optind - 1)];
        if (c == '?' || c == ':') {
            const std::string name = typed.substr(0, typed.find('='));
            if (c == ':') return "option " + name + " needs a value";
            // getopt_long refuses a value given to an option that takes none.
            if (typed.find('=') != std::string::npos && option_named(name) != nullptr)
                return "option " + name + " takes no value";
            std::string text = "unknown option " + quoted_argument(name);
            if (name.rfind("--", 0) == 0) {
                const std::vector<std::string_view> names = option_names();
                const std::string_view near = nearest_name(std::string_view(name).substr(2), names);
                if (!near.empty()) text += " (did you mean --" + std::string(near) + "?)";
            }
            return text;
        }
        const SubcommandOption& o = c == 'h' ? kOptions[0] : kOptions[c - 256];
        // An option that fails this test belongs to the other subcommand alone, so the message can
        // name that one: --csv with solve is said to go with fincalc table.
        if ((o.commands & command) == 0)
            return "option " + std::string(o.name) + " goes with fincalc " + (command == takes::solve ? "table" : "solve");
        // The entry points into the static table and stays valid; optarg is null when no value was
        // given.
        out.options.push_back({&o, optarg != nullptr ? optarg : ""});
    }
    // Words after "--" are words, whatever they begin with.
    for (int i = optind; i < argc; ++i) out.words.push_back(argv[static_cast<std::size_t>(i)]);
    return "";
}

// Names fill a column of 20, with at least one space before the help. "  --allow-degenerate" is
// already 20 wide, so its first line of help starts one column further right than the rest.
std::string subcommand_options_help() {
    std::string text;
    for (const SubcommandOption& o : kOptions) {
        if (o.id == SubOption::help) continue;
        std::string row = "  " + std::string(o.name) + (o.value_name.empty() ? "" : " " + std::string(o.value_name));
        row.resize(std::max<std::size_t>(row.size() + 1, 20), ' ');
        // The help broken between words within 80 columns, under itself.
        std::string_view help = o.help;
        while (!help.empty()) {
            std::size_t cut = help.size();
            if (row.size() + cut > 79) {
                // The last space that keeps the line within 79 columns: after a 20-column indent,
                // at most 59 characters of help. If there is none, the rest goes out unbroken.
                cut = help.rfind(' ', 79 - row.size());
                if (cut == std::string_view::npos || cut == 0) cut = help.size();
            }
            text += row + std::string(help.substr(0, cut)) + "\n";
            // Drops the space at the break as well; min covers the last piece, which has none
            // after it.
            help.remove_prefix(std::min(help.size(), cut + 1));
            row = std::string(20, ' ');
        }
    }
    return text;
}

// command is a mask of takes bits, and an option is listed if it shares one. Unlike the help text,
// this list includes --help.
std::vector<CompletionOption> completion_options(std::uint8_t command) {
    std::vector<CompletionOption> options;
    for (const SubcommandOption& o : kOptions)
        if ((o.commands & command) != 0) options.push_back({std::string(o.name), o.value});
    return options;
}

}  // namespace fincalc::host
