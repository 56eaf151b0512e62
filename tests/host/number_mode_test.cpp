// The number mode as a setting of the saved work: chosen by --precise or
// --classic, saved, taken by a run that names none; and two runs in
// different modes sharing one state file, whose saves merge the mode as a
// setting and each value with the mode it was computed in, so that what a
// later run says about the other mode is right in every order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/program.h"
#include "host/headless_host.h"
#include "host/key_script.h"
#include "host/state_file.h"
#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::host {
namespace {

constexpr char kLoan[] = "J200000{ENTER}6.5{ENTER}12{ENTER}30{ENTER}{ESC}{ESC}";
constexpr char kSavings[] = "N5{ENTER}365{ENTER}30{ENTER}100{ENTER}{ESC}{ESC}";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string mode_line(const std::string& path) {
    const std::string text = test::read_file(path);
    const auto at = text.find("\nnumber_mode ");
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// What a run on the file says about the other mode; its script ends before
// the run does, so that it saves nothing.
std::string message(const std::string& path, const char* mode_option) {
    std::vector<std::string> args{"--state", path};
    if (mode_option != nullptr) args.emplace_back(mode_option);
    return test::run_headless("A", args).err;
}

TEST(NumberModeSetting, ChosenSavedAndTakenByARunThatNamesNone) {
    const std::string path = test::temp_path("mode");
    // New work is classic, and says so in the file.
    test::HeadlessRun run = test::run_headless("A{ESC}{ESC}", {"--state", path});
    EXPECT_EQ(test::dump_text(run.out, 24, 72, 74), "");
    EXPECT_EQ(mode_line(path), "number_mode classic");
    // A chosen mode is saved even by a run that changes nothing else.
    ASSERT_EQ(test::run_headless("{ESC}", {"--state", path, "--precise"}).status, 0);
    EXPECT_EQ(mode_line(path), "number_mode precise");
    // A run that names none takes it, shows it, and keeps it.
    run = test::run_headless("A{DUMP}{ESC}{ESC}", {"--state", path});
    EXPECT_EQ(test::dump_text(run.out, 24, 72, 74), "PRE") << run.out;
    EXPECT_EQ(mode_line(path), "number_mode precise");
    ASSERT_EQ(test::run_headless("{ESC}", {"--state", path, "--classic"}).status, 0);
    EXPECT_EQ(mode_line(path), "number_mode classic");
    run = test::run_headless("A", {"--state", path});
    EXPECT_EQ(test::dump_text(run.out, 24, 72, 74), "");
    // The two flags go one without the other.
    const test::HeadlessRun both = test::run_headless("{ESC}", {"--precise", "--classic"});
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(has(both.err, "--precise and --classic go one without the other")) << both.err;
}

TEST(NumberModeSetting, WorkOfAnEarlierVersionWasComputedInTheModeItNames) {
    // A file of version 2 said only which mode its work was computed in.
    const std::string path = test::temp_path("version-2");
    ASSERT_EQ(test::run_headless(kLoan, {"--state", path, "--precise"}).status, 0);
    std::string text = test::read_file(path);
    ASSERT_TRUE(text.starts_with("fincalc-state " + std::to_string(saved_work_version) + "\n"));
    text.replace(0, 16, "fincalc-state 2\n");
    const auto line = text.find("\nprecise_values ");
    ASSERT_NE(line, std::string::npos);
    text.erase(line + 1, text.find('\n', line + 1) - line);
    text.insert(text.rfind("end\n"), "sum U0000000000\n");  // saved until version 3
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_TRUE(has(message(path, "--classic"), "the loan holds values saved from the precise number mode"));
    EXPECT_EQ(message(path, nullptr), "");  // it takes the precise mode
}

// A run of the program in this process on a state file shared with other
// runs: loaded when made, its keys played by play(), saved by save(), so
// that two runs read, work and save in any order.
class SharedRun {
public:
    SharedRun(const std::string& path, const std::string& keys, std::optional<NumberMode> mode)
        : host_(parse_key_script(keys).steps, false, out_), pc_(std::make_unique<VirtualPC>(host_, MachineConfig{})),
          program_(std::make_unique<Program>(*pc_, mode)), keeper_(path) {
        EXPECT_NE(load_state_into(keeper_, *program_, err_), StateLoad::unusable) << err_.str();
    }
    void play() { program_->run(); }  // the keys end with ESC on the menu
    void save() { EXPECT_TRUE(save_state_from(keeper_, *program_, err_)) << err_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::ostringstream out_, err_;
    HeadlessHost host_;
    std::unique_ptr<VirtualPC> pc_;
    std::unique_ptr<Program> program_;
    StateKeeper keeper_;
};

TEST(NumberModeMerge, TwoRunsInDifferentModesAreToldRightInEveryOrder) {
    for (const bool classic_chosen : {true, false}) {
        for (const bool precise_saves_first : {true, false}) {
            for (const bool loan_before : {false, true}) {
                SCOPED_TRACE(std::string(classic_chosen ? "--classic" : "classic taken from the file") +
                             (precise_saves_first ? ", the precise run saves first" : ", the classic run saves first") +
                             (loan_before ? ", on a classic loan" : ", on new work"));
                const std::string path = test::temp_path("shared");
                std::remove(path.c_str());
                // The loan worked out in classic first: the precise run works it again.
                if (loan_before) {
                    ASSERT_EQ(test::run_headless(kLoan, {"--state", path, "--classic"}).status, 0);
                }
                const std::string precise_keys =
                    loan_before ? "J{DOWN}{DOWN}{DOWN}30{ENTER}E{ESC}{ESC}" : kLoan;
                SharedRun precise(path, precise_keys, NumberMode::precise);
                SharedRun classic(path, kSavings,
                                  classic_chosen ? std::optional<NumberMode>(NumberMode::classic) : std::nullopt);
                precise.play();
                classic.play();
                SharedRun& first = precise_saves_first ? precise : classic;
                SharedRun& second = precise_saves_first ? classic : precise;
                first.save();
                second.save();
                // The mode: the later chosen one; a run that took it from the file leaves it.
                const bool classic_wins = classic_chosen && precise_saves_first;
                EXPECT_EQ(mode_line(path), classic_wins ? "number_mode classic" : "number_mode precise");
                // Its replacing another run's choice is said; nothing else is replaced.
                EXPECT_EQ(has(classic.err(), "number_mode replaces that run's"), classic_wins) << classic.err();
                EXPECT_FALSE(has(precise.err(), "replace")) << precise.err();
                // The values: the loan's from the precise run, the savings' from the classic one.
                const std::string to_classic = message(path, "--classic");
                EXPECT_TRUE(has(to_classic, "the loan holds values saved from the precise number mode")) << to_classic;
                // A precise run that re-entered a line of a classic loan still
                // finds the loan's amount as the classic run typed it.
                const std::string to_precise = message(path, "--precise");
                EXPECT_TRUE(has(to_precise, loan_before ? "the loan and savings hold values saved from the classic number mode"
                                                        : "the savings holds values saved from the classic number mode"))
                    << to_precise;
                // A run that names no mode takes the file's and is told of the values of the other.
                EXPECT_EQ(message(path, nullptr), classic_wins ? to_classic : to_precise);
            }
        }
    }
}

}  // namespace
}  // namespace fincalc::host
