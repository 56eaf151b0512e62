/*
 * Builds the shell scripts that complete fincalc's command line, and reads an option list out of a
 * help text. completion_script flattens the nested tables into rows of a key and its words, writes
 * each group of rows as a lookup function in the shell's syntax, and appends a fixed script body
 * that calls those functions. The body walks the words before the cursor to learn the subcommand,
 * the worksheet and whether a value is due, and builds its lookup keys from them. Key formats,
 * function names and kind words are therefore shared between the C++ code and the script texts,
 * and must change together. options_of_help works apart from this and gives options in the form
 * the tables hold.
 */
#include "host/completion.h"

namespace fincalc::host {

namespace {

// Puts one blank between words and none at the ends; an empty list gives an empty string. The
// scripts split the text at blanks again, so a word that held a blank would come out as two
// candidates.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// Keeps the order of the options and drops their value kinds, which rows_of writes to a table of
// their own.
std::vector<std::string> option_names(const std::vector<CompletionOption>& options) {
    std::vector<std::string> names;
    for (const CompletionOption& o : options) names.push_back(o.name);
    return names;
}

// These words are what the case and switch branches of all three scripts test, so a word changed
// here must be changed there too. An empty word means that no value follows.
const char* kind_word(OptionValue value) {
    switch (value) {
    case OptionValue::file: return "file";
    case OptionValue::line_name: return "line";
    case OptionValue::shell_name: return "shell";
    case OptionValue::text: return "text";
    case OptionValue::none: break;
    }
    return "";
}

// One table of a script: what a key (the subcommand, or the subcommand and
// worksheet, or the subcommand and an option) stands for. The same rows
// are written in each shell's syntax.
struct Row {
    // The words are separated by blanks. Key and words are both written between single quotes, so
    // neither may hold a single quote.
    std::string key, words;
};

// Each field becomes one lookup function. Sheets and options are keyed by the subcommand alone,
// kinds by subcommand and option, lines and letters by subcommand and worksheet, the two parts
// joined by a colon.
struct Tables {
    std::vector<Row> sheets, options, kinds, lines, letters;
};

// Flattens the nested tables so that a script needs a single lookup by a key it can put together
// from the words typed so far.
Tables rows_of(const CompletionTables& t) {
    Tables rows;
    // The empty key stands for a command line on which no subcommand has been seen: the scripts'
    // sub variable is still empty then.
    rows.options.push_back({"", joined(option_names(t.options))});
    // With no subcommand the key begins with the colon: --completion, which takes a shell name,
    // gives the key ":--completion" and the word "shell". Options without a value get no row;
    // their lookup comes back empty, and the scripts then read the next word as an ordinary one.
    for (const CompletionOption& o : t.options)
        if (o.value != OptionValue::none) rows.kinds.push_back({":" + o.name, kind_word(o.value)});
    std::vector<std::string> subs;
    for (const CompletionSubcommand& s : t.subcommands) {
        subs.push_back(s.name);
        std::vector<std::string> sheets;
        for (const CompletionSheet& sheet : s.sheets) {
            sheets.push_back(sheet.name);
            rows.lines.push_back({s.name + ":" + sheet.name, joined(sheet.lines)});
            // The name and its letters share one row, as in "method ABCD", and the scripts cut it
            // at the first blank, so the name may hold none. A worksheet without such a name gets
            // no row, and the empty answer sends the scripts on to the line names.
            if (!sheet.letters_name.empty())
                rows.letters.push_back({s.name + ":" + sheet.name, sheet.letters_name + " " + sheet.letters});
        }
        rows.sheets.push_back({s.name, joined(sheets)});
        rows.options.push_back({s.name, joined(option_names(s.options))});
        // Kinds are kept for each subcommand, because the scripts look an option up under the
        // subcommand seen so far. The program's own rows answer only for options typed before it.
        for (const CompletionOption& o : s.options)
            if (o.value != OptionValue::none) rows.kinds.push_back({s.name + ":" + o.name, kind_word(o.value)});
    }
    // The subcommands' names are the words of the empty key, complete only after the loop. The
    // scripts both offer them and test a typed word against them.
    rows.sheets.push_back({"", joined(subs)});
    return rows;
}

// A shell function that sets a variable to the words of its key: "case" in
// bash and zsh, "switch" in fish.
std::string posix_table(const std::string& function, const std::vector<Row>& rows) {
    // The quotes around the key make the shell compare it literally rather than as a pattern.
    std::string text = function + "() {\n    case \"$1\" in\n";
    for (const Row& r : rows) text += "    '" + r.key + "') _fincalc_words='" + r.words + "' ;;\n";
    // The variable is shared by all the lookups, so an unknown key must clear it; otherwise the
    // words of the lookup before would be taken as the answer.
    return text + "    *) _fincalc_words= ;;\n    esac\n}\n";
}

// The fish function prints its words for a command substitution to catch, instead of setting a
// variable. It needs no default branch, since an unknown key prints nothing.
std::string fish_table(const std::string& function, const std::vector<Row>& rows) {
    std::string text = "function " + function + "\n    switch $argv[1]\n";
    for (const Row& r : rows) text += "        case '" + r.key + "'\n            echo '" + r.words + "'\n";
    return text + "    end\nend\n";
}

// The bash and zsh bodies call these five functions by name.
std::string posix_tables(const Tables& t) {
    return posix_table("_fincalc_sheets", t.sheets) + posix_table("_fincalc_options", t.options) +
           posix_table("_fincalc_kind", t.kinds) + posix_table("_fincalc_lines", t.lines) +
           posix_table("_fincalc_letters", t.letters);
}

// The words before the cursor, walked as the command line reads them: the
// subcommand (solve or table, also after options), the worksheet after it,
// and whether the last word is an option that takes a value.
constexpr const char* kBash = R"(
_fincalc() {
    local line=${COMP_LINE:0:COMP_POINT}
    local -a words
    read -ra words <<<"$line"
    local cur=
    if [[ -n $line && $line != *[[:space:]] && ${#words[@]} -gt 1 ]]; then
        cur=${words[${#words[@]}-1]}
        unset "words[${#words[@]}-1]"
    fi
    local sub= sheet= kind= w i
    for ((i = 1; i < ${#words[@]}; i++)); do
        w=${words[i]}
        if [[ -n $kind ]]; then kind=; continue; fi
        case $w in
        --) ;;
        -*=*) ;;
        -*) _fincalc_kind "$sub:$w"; kind=$_fincalc_words ;;
        *)
            if [[ -z $sub ]]; then
                _fincalc_sheets ''
                [[ " $_fincalc_words " == *" ${w,,} "* ]] && sub=${w,,}
            elif [[ -z $sheet ]]; then
                sheet=${w,,}
            fi ;;
        esac
    done
    local prefix= value=$cur
    if [[ -z $kind && $cur == --*=* ]]; then
        _fincalc_kind "$sub:${cur%%=*}"; kind=$_fincalc_words
        prefix=${cur%%=*}=; value=${cur#*=}
    fi
    local -a reply=()
    case $kind in
    file)
        compopt -o filenames 2>/dev/null
        mapfile -t reply < <(compgen -f -- "$value") ;;
    line)
        _fincalc_lines "$sub:$sheet"
        mapfile -t reply < <(compgen -W "$_fincalc_words" -- "${value,,}") ;;
    shell) mapfile -t reply < <(compgen -W "bash zsh fish" -- "$value") ;;
    text) ;;
    *)
        if [[ $cur == -* ]]; then
            _fincalc_options "$sub"
            mapfile -t reply < <(compgen -W "$_fincalc_words" -- "$cur")
        elif [[ -z $sub ]]; then
            _fincalc_sheets ''
            mapfile -t reply < <(compgen -W "$_fincalc_words" -- "${cur,,}")
        elif [[ -z $sheet ]]; then
            _fincalc_sheets "$sub"
            mapfile -t reply < <(compgen -W "$_fincalc_words" -- "${cur,,}")
        else
            _fincalc_letters "$sub:$sheet"
            local letters_name=${_fincalc_words%% *} letters=${_fincalc_words#* } l
            if [[ -n $letters_name && ${cur,,} == "$letters_name="* ]]; then
                prefix=${cur%%=*}=; value=${cur#*=}
                local done=${value%"${value##*,}"}
                for ((i = 0; i < ${#letters}; i++)); do reply+=("$done${letters:i:1}"); done
                compopt -o nospace 2>/dev/null
            else
                _fincalc_lines "$sub:$sheet"
                for w in $_fincalc_words; do
                    [[ $w == "${cur,,}"* ]] && reply+=("$w=")
                done
                compopt -o nospace 2>/dev/null
            fi
        fi ;;
    esac
    # bash splits words at "=": the reply then stands for the part after it.
    if [[ -n $prefix && $COMP_WORDBREAKS != *=* ]]; then
        for i in "${!reply[@]}"; do reply[i]=$prefix${reply[i]}; done
    fi
    COMPREPLY=("${reply[@]}")
}
complete -F _fincalc fincalc
)";

// The words array starts at 1 with the command itself, so the walk begins at 2 and stops before
// the word under the cursor. Candidates are matched against what compset leaves: for "method=A,C"
// it strips up to the last "=" or comma and leaves "C". The empty suffix given with -S keeps the
// shell from adding a blank where a value or a comma may follow. The last line serves both ways of
// loading: run as the autoloaded function _fincalc it completes at once, otherwise it registers
// the function.
constexpr const char* kZsh = R"(
_fincalc() {
    local cur=${words[CURRENT]} sub= sheet= kind= w i
    for ((i = 2; i < CURRENT; i++)); do
        w=${words[i]}
        if [[ -n $kind ]]; then kind=; continue; fi
        case $w in
        --) ;;
        -*=*) ;;
        -*) _fincalc_kind "$sub:$w"; kind=$_fincalc_words ;;
        *)
            if [[ -z $sub ]]; then
                _fincalc_sheets ''
                [[ " $_fincalc_words " == *" ${w:l} "* ]] && sub=${w:l}
            elif [[ -z $sheet ]]; then
                sheet=${w:l}
            fi ;;
        esac
    done
    if [[ -z $kind && $cur == --*=* ]]; then
        _fincalc_kind "$sub:${cur%%=*}"; kind=$_fincalc_words
        [[ -n $kind ]] && compset -P '*='
    fi
    case $kind in
    file) _files; return ;;
    line) _fincalc_lines "$sub:$sheet"; compadd -- ${=_fincalc_words}; return ;;
    shell) compadd -- bash zsh fish; return ;;
    text) return ;;
    esac
    if [[ $cur == -* ]]; then
        _fincalc_options "$sub"; compadd -- ${=_fincalc_words}
    elif [[ -z $sub ]]; then
        _fincalc_sheets ''; compadd -M 'm:{A-Z}={a-z}' -- ${=_fincalc_words}
    elif [[ -z $sheet ]]; then
        _fincalc_sheets "$sub"; compadd -M 'm:{A-Z}={a-z}' -- ${=_fincalc_words}
    else
        _fincalc_letters "$sub:$sheet"
        local letters_name=${_fincalc_words%% *} letters=${_fincalc_words#* }
        if [[ -n $letters_name && ${cur:l} == $letters_name=* ]]; then
            compset -P '*[=,]'
            compadd -S '' -- ${(s::)letters}
        else
            _fincalc_lines "$sub:$sheet"
            compadd -M 'm:{A-Z}={a-z}' -S '' -- ${^=_fincalc_words}=
        fi
    fi
}
if [[ $funcstack[1] == _fincalc ]]; then _fincalc "$@"; else compdef _fincalc fincalc; fi
)";

// A fish candidate stands for the whole word under the cursor, so whatever precedes the completed
// part is printed again with each one: the option and its "=" before a value, or "method=A,"
// before each letter when "method=A,C" is typed. The candidates are printed unfiltered where
// bash's are narrowed by compgen, as fish matches them against the word itself. The -f at the end
// turns off fish's own file names, so the file branch has to ask for paths explicitly.
constexpr const char* kFish = R"(
function __fincalc_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l sub ''
    set -l sheet ''
    set -l kind ''
    for w in $words[2..-1]
        if test -n "$kind"
            set kind ''
            continue
        end
        switch $w
            case '--'
            case '-*=*'
            case '-*'
                set kind (__fincalc_kind "$sub:$w")
            case '*'
                set -l lw (string lower -- $w)
                if test -z "$sub"
                    if contains -- $lw (string split ' ' -- (__fincalc_sheets ''))
                        set sub $lw
                    end
                else if test -z "$sheet"
                    set sheet $lw
                end
        end
    end
    set -l prefix ''
    set -l value $cur
    if test -z "$kind"; and string match -q -- '--*=*' $cur
        set -l option (string split -m 1 '=' -- $cur)
        set kind (__fincalc_kind "$sub:$option[1]")
        set prefix "$option[1]="
        set value $option[2]
    end
    switch "$kind"
        case file
            for f in (__fish_complete_path $value)
                echo $prefix$f
            end
            return
        case line
            string split ' ' -- (__fincalc_lines "$sub:$sheet") | string replace -r '^' -- $prefix
            return
        case shell
            printf '%s\n' $prefix'bash' $prefix'zsh' $prefix'fish'
            return
        case text
            return
    end
    if string match -q -- '-*' $cur
        string split ' ' -- (__fincalc_options "$sub")
    else if test -z "$sub"
        string split ' ' -- (__fincalc_sheets '')
    else if test -z "$sheet"
        string split ' ' -- (__fincalc_sheets "$sub")
    else
        set -l letters (string split -m 1 ' ' -- (__fincalc_letters "$sub:$sheet"))
        if test -n "$letters[1]"; and string match -q -- "$letters[1]=*" (string lower -- $cur)
            set -l done (string replace -r '[^=,]*$' '' -- $cur)
            for l in (string split '' -- $letters[2])
                echo $done$l
            end
        else
            for w in (string split ' ' -- (__fincalc_lines "$sub:$sheet"))
                echo $w=
            end
        end
    end
end
complete -c fincalc -f -a '(__fincalc_complete)'
)";

}  // namespace

std::string completion_script(std::string_view shell, const CompletionTables& tables) {
    const Tables rows = rows_of(tables);
    if (shell == "bash")
        return "# bash completion for fincalc (written by fincalc --completion bash)\n" + posix_tables(rows) + kBash;
    // The #compdef line has to stay the very first, because zsh's completion system reads only
    // that line to learn which command the file serves. The tables must stand before the body,
    // whose last line may call _fincalc while the file is being loaded.
    if (shell == "zsh")
        return "#compdef fincalc\n# zsh completion for fincalc (written by fincalc --completion zsh)\n" +
               posix_tables(rows) + kZsh;
    // The function names carry two underscores here, as the fish body calls them.
    if (shell == "fish")
        return "# fish completion for fincalc (written by fincalc --completion fish)\n" +
               fish_table("__fincalc_sheets", rows.sheets) + fish_table("__fincalc_options", rows.options) +
               fish_table("__fincalc_kind", rows.kinds) + fish_table("__fincalc_lines", rows.lines) +
               fish_table("__fincalc_letters", rows.letters) + kFish;
    // The names are compared exactly, so "Bash" ends here as well.
    return "";
}

std::vector<CompletionOption> options_of_help(std::string_view help) {
    std::vector<CompletionOption> options;
    while (!help.empty()) {
        const std::size_t end = help.find('\n');
        std::string_view line = help.substr(0, end);
        // A last line without a line end takes the whole rest, so the loop comes to an end.
        help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
        // Exactly two blanks are asked for, so a line indented further, such as a continued
        // description, is passed over even if it mentions an option.
        if (line.substr(0, 4) != "  --") continue;
        line.remove_prefix(2);
        const std::size_t blank = line.find(' ');
        CompletionOption o{std::string(line.substr(0, blank)), OptionValue::none};
        if (blank != std::string_view::npos) {
            std::string_view rest = line.substr(blank + 1);
            // When two or more blanks follow the option, its description is set off from it: the
            // rest then begins with a blank, the word is empty and the option takes no value.
            const std::string_view word = rest.substr(0, rest.find(' '));
            // A value's name is in capitals throughout, which tells it from a description one
            // blank away, such as "Show". The point, bar and hyphen admit names like "FILE|-", but
            // the first character must be a letter, so a lone "-" does not count.
            const bool upper = !word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ.|-") == std::string_view::npos &&
                               word[0] >= 'A' && word[0] <= 'Z';
            if (upper)
                o.value = word == "FILE" || word == "PATH" || word == "FILE|-" ? OptionValue::file
                          : word == "NAME"                                   ? OptionValue::line_name
                          : word == "SHELL"                                  ? OptionValue::shell_name
                                                                             : OptionValue::text;
        }
        // The first mention of an option decides its value; a later line with the same name is
        // dropped, even if it names another kind.
        bool known = false;
        for (const CompletionOption& seen : options) known = known || seen.name == o.name;
        if (!known) options.push_back(o);
    }
    return options;
}

}  // namespace fincalc::host
