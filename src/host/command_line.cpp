/*
 * Turns the words of a command line into an Options value or a message saying why they are
 * refused, and holds the usage text. One pass from left to right reads each option, with its value
 * where it takes one, and stops at the first word it cannot accept. Rules that tie options to each
 * other or to the run mode are checked after the pass, because options may come in any order. The
 * exceptions are the pairs that exclude each other by value, which are compared as they are met.
 */
#include "host/command_line.h"

#include "app/menu_letters.h"
#include "host/shown_text.h"

namespace fincalc::host {

namespace {

// The menu's range in the place of "@".
constexpr auto kUsage = with_menu_range(
    "usage: fincalc [--mono] [--state FILE | --no-state] [--precise | --classic]\n"
    "               [--csv FILE] [--record FILE] [--replay FILE]\n"
    "               [--lpt1 PATH] [--lpt2 PATH] [--com1 PATH] [--com2 PATH]\n"
    "               [--port-text | --port-raw]\n"
    "       fincalc --headless (--keys SCRIPT | --keys-file FILE) [--attrs]\n"
    "               [--last-screen] [--mono] [--video-mode N] [--snow-free]\n"
    "               [--dos-version X.Y] [--already-active]\n"
    "               [--state FILE | --no-state] [--precise | --classic]\n"
    "               [--csv FILE] [port options]\n"
    "       fincalc solve WORKSHEET [NAME=VALUE ...] [--json | --value NAME]\n"
    "               [--solve NAME] [--cases FILE|-] [--precise | --classic]\n"
    "               [--allow-degenerate]\n"
    "       fincalc table WORKSHEET [NAME=VALUE ...] [--solve NAME] [--csv]\n"
    "               [--precise | --classic] [--allow-degenerate]\n"
    "       fincalc table loan|leasing NAME=VALUE ... [from=P1 to=P2 | year=N]\n"
    "               [extra=AMOUNT [extra-from=P]] [lump=AMOUNT at=P] [--cents[=up]]\n"
    "       fincalc solve rates|xirr|xnpv NAME=VALUE ... [--json | --value NAME]\n"
    "       fincalc --completion bash|zsh|fish\n"
    "       fincalc -h | --help | --version\n"
    "\n"
    "A full-screen financial calculator. Choose a function on the main menu by its\n"
    "letter (@); ESC leaves a screen, and ESC on the menu ends fincalc.\n"
    "\n"
    "  --mono            run on a monochrome adapter (video mode 7)\n"
    "  --state FILE      keep the work in FILE: read at start, written at the end\n"
    "                    (without it: $XDG_STATE_HOME/fincalc/state, that is\n"
    "                    ~/.local/state/fincalc/state; headless: none)\n"
    "  --no-state        keep no work: read and write no state file\n"
    "  --precise         the precise number mode: every calculator operation and\n"
    "                    worksheet value the number nearest its exact answer; the\n"
    "                    mode is saved with the work for the runs that name none\n"
    "  --classic         the classic number mode, the default for new work; saved\n"
    "                    likewise\n"
    "  --csv FILE        append every table printed (left arrow) to FILE as CSV;\n"
    "                    the left arrow then prints also with no port installed\n"
    "  --record FILE     write every key typed to FILE as a key script (replaces\n"
    "                    FILE)\n"
    "  --replay FILE     play the key script in FILE, then read the keyboard\n"
    "  --lpt1 PATH       install printer port LPT1; its bytes are appended to PATH\n"
    "  --lpt2 PATH       likewise LPT2\n"
    "  --com1 PATH       install serial port COM1; likewise\n"
    "  --com2 PATH       likewise COM2\n"
    "  --port-text       every port gets UTF-8 text with LF line ends (the default\n"
    "                    for a regular file)\n"
    "  --port-raw        every port gets the printer's bytes: code page 437, CR LF\n"
    "                    (the default for a device or FIFO)\n"
    "  --headless        run with keys from a script and print screen dumps\n"
    "  --keys SCRIPT     the key script: a key per character, or {ESC}, {F1}, ...\n"
    "  --keys-file FILE  the key script from a file (line breaks are skipped)\n"
    "  --attrs           add the attribute bytes to each dump\n"
    "  --last-screen     dump the last screen shown when the script ends the program\n"
    "  --video-mode N    the video mode the machine starts in (0-7, default 3)\n"
    "  --snow-free       a snow-free colour adapter\n"
    "  --dos-version X.Y the DOS version reported (default 5.0)\n"
    "  --already-active  another calculator screen is already shown\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "fincalc solve runs a worksheet (loan, savings, leasing, simple-interest,\n"
    "break-even, percent, bond, investment, depreciation, real-estate, ira,\n"
    "buy-or-lease; irr, npv, stats, dates, metric) with the values given, as its\n"
    "screen would, and prints its lines; fincalc table prints its table as the\n"
    "printer gets it. Their options go before or after the subcommand, also as\n"
    "--OPTION=VALUE, and \"--\" ends them; names are taken in either case.\n"
    "fincalc solve WORKSHEET --help shows a worksheet's help screen and the names\n"
    "of its lines.\n"
    "  --json            (solve) the answer as one JSON object: each line as a\n"
    "                    number and as shown, the lines solved, the diagnostics\n"
    "  --value NAME      (solve) print only line NAME's number, plain (1580.17)\n"
    "  --cases FILE|-    (solve) one plan a CSV row, its header naming lines (-:\n"
    "                    standard input); CSV out, or JSON lines with --json\n"
    "  --solve NAME      the line to recompute when every line has a value\n"
    "  --csv             (table) the table as CSV\n"
    "  --precise         (both) the worksheet in the precise mode\n"
    "  --classic         (both) the classic mode, the default of solve and table\n"
    "  --allow-degenerate  (both) exit 0, not 3, when an answer is no result\n"
    "  --cents           (table loan, leasing) a lender's schedule: the payment to\n"
    "                    the cent (--cents=up: rounded up), each interest to the\n"
    "                    cent, the last payment trued up to a 0.00 balance\n"
    "  --completion SHELL  print the completion script for bash, zsh or fish\n"
    "\n"
    "Exit status: 0 after ESC on the menu, 1 when the terminal or a named file cannot\n"
    "be used, the work cannot be saved or another fincalc runs on this terminal, 2\n"
    "for a bad command line, key script or solve or table command (or a table\n"
    "that is not there), 3 when solve or table answered but a line is Overflow, a\n"
    "search found no value or a count is not above zero (the reasons on standard\n"
    "error), 128 + n after signal n. See fincalc(1).\n");

}  // namespace

// Points into a constant that lives as long as the program, so the caller neither frees nor copies
// it.
const char* usage_text() { return kUsage.data(); }

// The caller must look at error before options: on a refusal the options read up to that point are
// still filled in. With no words at all the result is a terminal run with every default.
ParsedOptions parse_command_line(const std::vector<std::string>& args) {
    ParsedOptions out;
    Options& o = out.options;
    // These two only remember that such an option was seen. Whether it was allowed depends on
    // --headless, which may still follow, as in "--attrs --headless --keys x".
    bool headless_only_used = false;
    bool terminal_only_used = false;
    auto fail = [&](std::string message) {
        out.error = std::move(message);
        return out;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the option's value and moves i past it, so the loop does not read
        // it again as an option. The word is taken whatever it looks like: "--keys --mono" makes
        // "--mono" the script. At the end of the words it returns false and leaves the target
        // alone.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        // Help, version and completion return at once, so words after them are not read and the
        // checks below the loop do not apply. A refused word before them still wins.
        if (a == "--help" || a == "-h") {
            o.mode = RunMode::help;
            return out;
        } else if (a == "--version") {
            o.mode = RunMode::version;
            return out;
        } else if (a == "--completion" || a.rfind("--completion=", 0) == 0) {
            // The shell may be joined or be the next word. For "--completion=zsh" the '=' is at
            // index 12, so v is the text from 13, "zsh"; nothing after the '=' leaves v empty,
            // which the list of shells refuses.
            const bool joined = a != "--completion";
            if (!joined && !value(v)) return fail("option --completion needs a shell: bash, zsh or fish");
            if (joined) v = a.substr(a.find('=') + 1);
            if (v != "bash" && v != "zsh" && v != "fish")
                return fail("--completion takes bash, zsh or fish, not " + quoted_argument(v));
            o.mode = RunMode::completion;
            o.completion_shell = v;
            return out;
        } else if (a == "--headless") {
            o.mode = RunMode::headless;
        } else if (a == "--precise" || a == "--classic") {
            const NumberMode mode = a == "--precise" ? NumberMode::precise : NumberMode::classic;
            // Repeating the same mode is harmless; only the other one is refused. number_mode
            // stays empty when neither is given, which is how a run that names no mode is told
            // from one that asks for classic.
            if (o.number_mode && *o.number_mode != mode) return fail("--precise and --classic go one without the other");
            o.number_mode = mode;
        } else if (a == "--mono") {
            // Shares its field with --video-mode, so the later of the two decides. Unlike
            // --video-mode it is also accepted in a terminal run.
            o.machine.video_mode = 7;
        } else if (a == "--attrs") {
            o.attrs = true;
            headless_only_used = true;
        } else if (a == "--last-screen") {
            o.last_screen = true;
            headless_only_used = true;
        } else if (a == "--snow-free") {
            o.machine.snow_free = true;
            headless_only_used = true;
        } else if (a == "--already-active") {
            o.machine.already_active = true;
            headless_only_used = true;
        } else if (a == "--keys" || a == "--keys-file") {
            // An empty script or file name is accepted here, unlike the file options below, and
            // counts as given in the check for exactly one of the two.
            if (!value(v)) return fail("option " + a + " needs a value");
            (a == "--keys" ? o.keys : o.keys_file) = v;
            headless_only_used = true;
        } else if (a == "--video-mode") {
            if (!value(v)) return fail("option --video-mode needs a value");
            // Exactly one character is allowed, so "07" is refused, and subtracting '0' gives a
            // number from 0 to 7.
            if (v.size() != 1 || v[0] < '0' || v[0] > '7')
                return fail("--video-mode takes a mode from 0 to 7, not '" + shown(v) + "'");
            o.machine.video_mode = static_cast<std::uint8_t>(v[0] - '0');
            headless_only_used = true;
        } else if (a == "--dos-version") {
            if (!value(v)) return fail("option --dos-version needs a value");
            const auto dot = v.find('.');
            // Reads one to three digits as a number that fits the machine's 8-bit field, or gives
            // -1. The length limit keeps n at 999 or less, so it cannot overflow before the test
            // against 255.
            auto digits = [](const std::string& s) {
                if (s.empty() || s.size() > 3) return -1;
                int n = 0;
                for (char c : s) {
                    if (c < '0' || c > '9') return -1;
                    n = n * 10 + (c - '0');
                }
                return n <= 255 ? n : -1;
            };
            // "3.30" splits into 3 and 30, while "3.3" gives minor 3, not 30. Without a point the
            // major part is the whole text and minor is -1, so "5" is refused; "3.3.1" is refused
            // too, as its minor part "3.1" holds a point.
            const int major = digits(v.substr(0, dot));
            const int minor = dot == std::string::npos ? -1 : digits(v.substr(dot + 1));
            if (major < 0 || minor < 0) return fail("--dos-version takes X.Y (for example 3.30), not '" + shown(v) + "'");
            o.machine.dos_major = static_cast<std::uint8_t>(major);
            o.machine.dos_minor = static_cast<std::uint8_t>(minor);
            headless_only_used = true;
        } else if (a == "--csv") {
            if (!value(v) || v.empty()) return fail("option --csv needs a file");
            o.csv_file = v;
        } else if (a == "--state" || a == "--record" || a == "--replay") {
            // Given twice, the last file wins. Only --record and --replay are tied to the
            // terminal; --state serves a headless run as well.
            if (!value(v) || v.empty()) return fail("option " + a + " needs a file");
            (a == "--state" ? o.state_file : a == "--record" ? o.record_file : o.replay_file) = v;
            if (a != "--state") terminal_only_used = true;
        } else if (a == "--no-state") {
            o.no_state = true;
        } else if (a == "--lpt1" || a == "--lpt2" || a == "--com1" || a == "--com2") {
            if (!value(v) || v.empty()) return fail("option " + a + " needs a path");
            // The index must follow the order of PortId, as the ports array is indexed by it.
            const int port = a == "--lpt1" ? 0 : a == "--lpt2" ? 1 : a == "--com1" ? 2 : 3;
            o.ports[static_cast<std::size_t>(port)] = v;
        } else if (a == "--port-text" || a == "--port-raw") {
            const PortForm form = a == "--port-text" ? PortForm::text : PortForm::raw;
            // automatic stands for "not chosen yet", so the first of the two options always passes
            // and a later one must agree with it.
            if (o.port_form != PortForm::automatic && o.port_form != form)
                return fail("--port-text and --port-raw go one without the other");
            o.port_form = form;
        } else if (a == "solve" || a == "table") {
            // This loop reads no subcommand. The word gets its own message because "unknown
            // option" would mislead someone who only put it in the wrong place.
            return fail(a + " comes first: fincalc " + a + " WORKSHEET [NAME=VALUE ...] [--precise]");
        } else {
            return fail("unknown option '" + shown(a) + "'");
        }
    }
    // Tests whether the options were given, not their order, so either one first is refused.
    if (o.no_state && o.state_file) return fail("--state and --no-state cannot go together");
    if (o.mode == RunMode::headless) {
        // The two sides are equal when both are given or neither is, and both cases are refused: a
        // headless run has one source of keys.
        if (o.keys.has_value() == o.keys_file.has_value())
            return fail("--headless needs exactly one of --keys SCRIPT and --keys-file FILE");
        if (terminal_only_used) return fail("--record and --replay go without --headless (use --keys-file)");
    } else if (headless_only_used) {
        // Only a terminal run can get here, since help, version and completion have already
        // returned. Refusing is better than ignoring: a script given without --headless would
        // otherwise open the full screen and wait for the keyboard.
        return fail("--keys, --keys-file, --attrs, --last-screen, --video-mode, --snow-free, --dos-version and "
                    "--already-active go with --headless");
    }
    return out;
}

}  // namespace fincalc::host
