// fincalc solve WORKSHEET --help begins with the worksheet's help as its help
// screen shows it, line for line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// What a shell script gets on standard output from the program's command.
std::string command_output(const std::string& args) {
    std::string out;
    FILE* pipe = ::popen((std::string(FINCALC_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The help screen of a menu letter as text: its title, a blank line, and the
// rows inside its box up to the last that holds text.
std::string help_screen_text(char letter) {
    const std::string keys = std::string(1, letter) + (letter == 'D' ? "{F1}" : "?");
    const HeadlessRun run = run_headless(keys);
    std::string title = dump_text(run.out, 0, 2, 77);
    title = title.substr(title.find("Help: ") + 6);
    title = title.substr(0, title.find(" ─"));
    std::string text = title + "\n\n", rows;
    for (int row = 1; row <= 21; ++row) {
        std::string line = dump_columns(run.out, row, 2, 77);
        line.erase(line.find_last_not_of(' ') + 1);
        rows += line + "\n";
        if (!line.empty()) {
            text += rows;
            rows.clear();
        }
    }
    return text;
}

TEST(SolveHelp, BeginsWithTheWorksheetsHelpScreen) {
    const struct {
        const char* worksheet;
        char letter;
    } cases[] = {{"loan", 'J'},        {"savings", 'N'},      {"leasing", 'F'},  {"simple-interest", 'I'},
                 {"break-even", 'S'},  {"percent", 'C'},      {"bond", 'L'},     {"investment", 'R'},
                 {"depreciation", 'M'}, {"real-estate", 'O'}, {"ira", 'P'},      {"buy-or-lease", 'Q'},
                 {"irr", 'H'},         {"npv", 'K'},          {"stats", 'E'},    {"dates", 'D'},
                 {"metric", 'B'}};
    for (const auto& c : cases) {
        const std::string help = help_screen_text(c.letter);
        const std::string out = command_output(std::string("solve ") + c.worksheet + " --help");
        EXPECT_EQ(out.substr(0, help.size()), help) << c.worksheet;
        // The names of its lines follow, as before.
        EXPECT_NE(out.find("fincalc solve " + std::string(c.worksheet), help.size()), std::string::npos)
            << c.worksheet << ":\n" << out;
    }
}

TEST(SolveHelp, TheLoansHelpIsItsScreens) {
    const std::string out = command_output("solve loan --help");
    EXPECT_EQ(out.rfind("Loan amortization (J)\n\nLines\n  A. Loan Amount      what is borrowed\n", 0), 0U) << out;
}

}  // namespace
}  // namespace fincalc::test
