// The completion scripts, run in their shells: the words each offers for a
// few prefixes, from a small table of the same shape as fincalc's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/completion.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

// Checks completion at two levels: the parsing of help text into options, and the scripts
// generated from tables. A script and a half-typed command line go to a helper that writes both
// the script and a small driver to temporary files, runs the shell on them and returns the sorted
// replies for comparison. Bash is run against these small tables and against the script the built
// program prints, while fish and zsh are tried just where the machine has them.
CompletionTables sample() {
    CompletionTables t;
    t.options = {{"--mono", OptionValue::none}, {"--state", OptionValue::file}, {"--completion", OptionValue::shell_name}};
    CompletionSubcommand solve{"solve",
                               {{"--json", OptionValue::none}, {"--value", OptionValue::line_name}, {"--cases", OptionValue::file}},
                               {{"loan", {"amount", "rate", "periods"}, "", ""}, {"savings", {"amount", "deposit"}, "", ""}}};
    // The last two fields name a line that takes letters and the letters it accepts: method=
    // offers A to D here, while the worksheets of solve leave both empty.
    CompletionSubcommand table{"table",
                               {{"--csv", OptionValue::none}, {"--solve", OptionValue::line_name}},
                               {{"depreciation", {"book", "life"}, "method", "ABCD"}}};
    t.subcommands = {solve, table};
    return t;
}

// The shell's own lookup decides: command -v exits with 0 when it finds the name, and its output
// is discarded to keep the test log quiet.
bool have(const char* shell) {
    const std::string line = std::string("command -v ") + shell + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// The words the shell's completion offers for the command line typed so
// far, one a line, sorted.
std::string offered(const std::string& shell, const std::string& script, const std::string& typed) {
    const std::string file = test::temp_path("completion." + shell);
    const std::string driver = test::temp_path("driver." + shell);
    const std::string out = test::temp_path("offered");
    // The unnamed stream is closed at the end of this statement, so the script is whole on disk
    // before a shell sources it.
    std::ofstream(file) << script;
    std::ofstream d(driver);
    if (shell == "bash") {
        // No interactive bash is involved: the driver sets the variables that bash would set, with
        // the cursor at the end of the line, calls _fincalc directly and prints COMPREPLY. The
        // word breaks include "=", which is why replies after it leave out the option or line
        // name.
        d << "source '" << file << "'\nCOMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:'\n"
          << "COMP_LINE=\"$1\"; COMP_POINT=${#COMP_LINE}; _fincalc; printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    } else if (shell == "fish") {
        // Fish can be asked for its completions by command; it puts a description after a tab,
        // which is cut off to leave the bare word.
        d << "source '" << file << "'\ncomplete -C \"$argv[1]\" | string replace -r '\\t.*' ''\n";
    }
    // The driver has to be closed here, or its text could still be in the stream's buffer when the
    // shell starts.
    d.close();
    // Shell errors join the words, so a broken script shows up in the failed comparison. An empty
    // COMPREPLY still prints one blank line, which sed removes, giving "". The typed text sits in
    // single quotes and so must contain none.
    const std::string line = shell + " '" + driver + "' '" + typed + "' 2>&1 | sed '/^$/d' | sort >'" + out + "'";
    std::system(line.c_str());
    const std::string words = test::read_file(out);
    std::filesystem::remove(file);
    std::filesystem::remove(driver);
    std::filesystem::remove(out);
    return words;
}

// The prefixes typed and the words offered: bash splits words at "=", so
// its reply after "=" is the part after it.
const struct {
    // A trailing space matters: it starts a new, empty word, so everything possible there is
    // offered.
    const char* typed;
    const char* bash;
} kPrefixes[] = {
    {"fincalc s", "solve\n"},
    {"fincalc ", "solve\ntable\n"},
    {"fincalc --", "--completion\n--mono\n--state\n"},
    {"fincalc solve ", "loan\nsavings\n"},
    {"fincalc --json solve L", "loan\n"},
    {"fincalc table ", "depreciation\n"},
    {"fincalc solve loan a", "amount=\n"},
    {"fincalc solve Loan ", "amount=\nperiods=\nrate=\n"},
    {"fincalc solve loan amount=1 --", "--cases\n--json\n--value\n"},
    {"fincalc solve loan --value ", "amount\nperiods\nrate\n"},
    {"fincalc solve loan --value=r", "rate\n"},
    {"fincalc table depreciation method=", "A\nB\nC\nD\n"},
    {"fincalc table depreciation method=A,", "A,A\nA,B\nA,C\nA,D\n"},
    {"fincalc --completion ", "bash\nfish\nzsh\n"},
    {"fincalc solve loan --solve x", ""},
};

TEST(Completion, BashOffersTheWordsOfTheTables) {
    const std::string script = completion_script("bash", sample());
    // An empty script means the shell is not supported, and every row below would then fail for
    // that one reason.
    ASSERT_NE(script, "");
    for (const auto& p : kPrefixes) EXPECT_EQ(offered("bash", script, p.typed), p.bash) << p.typed;
    // A file after an option that takes one.
    const std::string dir = test::temp_path("plans");
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/cases.csv") << "amount\n";
    EXPECT_EQ(offered("bash", script, "fincalc solve loan --cases " + dir + "/ca"), dir + "/cases.csv\n");
    // The option joined by "=" gets the same reply as the separate word, the path alone.
    EXPECT_EQ(offered("bash", script, "fincalc solve loan --cases=" + dir + "/ca"), dir + "/cases.csv\n");
    std::filesystem::remove_all(dir);
}

// fincalc's own script, as the program writes it: its worksheets, their
// lines and the subcommands' options.
TEST(Completion, FincalcsOwnScriptInBash) {
    const std::string file = test::temp_path("fincalc.bash");
    const std::string line = std::string(FINCALC_BINARY) + " --completion bash >'" + file + "'";
    ASSERT_EQ(std::system(line.c_str()), 0);
    const std::string script = test::read_file(file);
    // The text is already in memory, and offered() writes its own copy for each call.
    std::filesystem::remove(file);
    EXPECT_EQ(offered("bash", script, "fincalc solve lo"), "loan\n");
    EXPECT_EQ(offered("bash", script, "fincalc table s"), "savings\nsimple-interest\n");
    EXPECT_EQ(offered("bash", script, "fincalc solve loan p"), "payment=\nperiods=\n");
    EXPECT_EQ(offered("bash", script, "fincalc solve metric square-f"), "square-feet=\n");
    EXPECT_EQ(offered("bash", script, "fincalc solve dates "), "from=\nto=\n");
    EXPECT_EQ(offered("bash", script, "fincalc table depreciation method=A,"), "A,A\nA,B\nA,C\nA,D\n");
    EXPECT_EQ(offered("bash", script, "fincalc solve loan --va"), "--value\n");
    // As the value of an option a line's name comes bare; typed as an argument it comes with "=",
    // as in payment= above.
    EXPECT_EQ(offered("bash", script, "fincalc solve loan --value b"), "balloon\n");
    EXPECT_EQ(offered("bash", script, "fincalc --comp"), "--completion\n");
    EXPECT_EQ(offered("bash", script, "fincalc --headl"), "--headless\n");
}

TEST(Completion, ZshAndFishWhereInstalled) {
    if (have("zsh")) {
        const std::string file = test::temp_path("_fincalc");
        std::ofstream(file) << completion_script("zsh", sample());
        // The script at least loads: its syntax is zsh's.
        EXPECT_EQ(std::system(("zsh -n '" + file + "'").c_str()), 0);
        std::filesystem::remove(file);
    }
    if (have("fish")) {
        const std::string script = completion_script("fish", sample());
        EXPECT_EQ(offered("fish", script, "fincalc solve "), "loan\nsavings\n");
        EXPECT_EQ(offered("fish", script, "fincalc solve loan a"), "amount=\n");
        // Fish replaces the whole word, so method= stays in each reply where bash gives just A,A.
        EXPECT_EQ(offered("fish", script, "fincalc table depreciation method=A,"), "method=A,A\nmethod=A,B\nmethod=A,C\nmethod=A,D\n");
    }
    if (!have("zsh") && !have("fish")) GTEST_SKIP() << "neither zsh nor fish is installed";
}

TEST(Completion, OptionsComeFromTheHelpText) {
    // Nine lines yield six options: the usage line, the deeply indented --not-an-option and the
    // second --mono add none. The word after an option decides its value's kind, so FILE|- still
    // counts as a file and N is plain text.
    const auto options = options_of_help(
        "usage: fincalc [--mono]\n"
        "  --mono            run on a monochrome adapter\n"
        "  --state FILE      keep the work in FILE\n"
        "                    --not-an-option here\n"
        "  --cases FILE|-    plans\n"
        "  --value NAME      one number\n"
        "  --video-mode N    the mode\n"
        "  --completion SHELL the script\n"
        "  --mono            again\n");
    ASSERT_EQ(options.size(), 6u);
    EXPECT_EQ(options[0].name, "--mono");
    EXPECT_EQ(options[0].value, OptionValue::none);
    EXPECT_EQ(options[1].value, OptionValue::file);
    EXPECT_EQ(options[2].value, OptionValue::file);
    EXPECT_EQ(options[3].value, OptionValue::line_name);
    EXPECT_EQ(options[4].value, OptionValue::text);
    EXPECT_EQ(options[5].value, OptionValue::shell_name);
    EXPECT_EQ(completion_script("tcsh", sample()), "");
}

}  // namespace
}  // namespace fincalc::host
