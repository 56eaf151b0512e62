#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/file_io.h"
#include "host/state_file.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The saved work as text, from a state file.
std::string text_of(const SavedWork& work) { return state_file_text(work); }

SavedWork some_work() {
    SavedWork w;
    w.calculator.memories[0] = k::hundred;
    w.calculator.memory_used[0] = true;
    w.calculator.number_base = 16;
    return w;
}

TEST(StateFile, ReadsBackWhatItWrites) {
    const std::string text = text_of(some_work());
    EXPECT_EQ(text.substr(0, 16), "fincalc-state 1\n");
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
    SavedWork back;
    std::string why;
    ASSERT_TRUE(parse_state_file(text, back, why)) << why;
    EXPECT_EQ(text_of(back), text);
}

TEST(StateFile, AFileThatIsNotWholeOrNotOursIsRefused) {
    const std::string good = text_of(some_work());
    const auto memories = good.find("memories ");
    const auto end = good.rfind("end\n");
    const std::string end_line = std::to_string(std::count(good.begin(), good.begin() + static_cast<long>(end), '\n') + 1);
    struct Case {
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"", "it is empty"},
        {"hello\n", "it is not a fincalc state file"},
        {"fincalc-state 2\nend\n", "it has version 2, not 1"},
        {good.substr(0, good.size() - 1), "the last line is cut short"},
        {good.substr(0, memories + 20), "the last line is cut short"},
        {good.substr(0, memories), "it ends before its end line (cut short?)"},
        {good + "sum K0000000081\n", "line " + std::to_string(std::stoi(end_line) + 1) + " comes after the end"},
        {good.substr(0, end) + "Sum K0000000081\nend\n", "line " + end_line + " has no item name"},
        {good.substr(0, end) + "sum K0000000081\r\nend\n", "line " + end_line + " (sum): the item is given twice"},
        {"fincalc-state 1\n# a comment\n\nsum K00000000\nend\n", "line 4 (sum): a value is not K or U and ten hex digits"},
    };
    for (const Case& c : cases) {
        SavedWork work = some_work();
        std::string why;
        EXPECT_FALSE(parse_state_file(c.text, work, why)) << c.why;
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(text_of(work), good) << c.why;  // nothing taken
    }
}

TEST(StateFile, AMissingFileStartsFreshAndABadOneIsSetAside) {
    const std::string path = test::temp_path("state");
    std::ostringstream err;
    SavedWork work = some_work();
    EXPECT_EQ(load_state_file(path, work, err), StateLoad::fresh);
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string cut = text_of(some_work()).substr(0, 100);
    for (const std::string& bad : {cut, std::string("fincalc-state 7\nend\n")}) {
        write(path, bad);
        std::ostringstream message;
        SavedWork fresh;
        EXPECT_EQ(load_state_file(path, fresh, message), StateLoad::set_aside);
        EXPECT_EQ(text_of(fresh), text_of(SavedWork{}));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(test::read_file(path + ".bad"), bad);
        EXPECT_NE(message.str().find("it is set aside as " + path + ".bad and fincalc starts afresh"), std::string::npos)
            << message.str();
    }

    // A directory is no state file, and is left where it is.
    const std::string dir = test::temp_path("state-dir");
    std::filesystem::create_directory(dir);
    std::ostringstream message;
    EXPECT_EQ(load_state_file(dir, work, message), StateLoad::unusable);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_NE(message.str().find("is not a regular file"), std::string::npos) << message.str();
}

TEST(StateFile, KilledBetweenWriteAndRenameLeavesTheOldFileWhole) {
    const std::string path = test::temp_path("killed");
    const std::string old_text = text_of(SavedWork{});
    write(path, old_text);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        save_state_file(path, some_work(), why, [](void*) { ::kill(::getpid(), SIGKILL); });
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(test::read_file(path), old_text);
    // The new text was written whole, beside the old file, under another name.
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        if (entry.path().filename().string().rfind("killed.tmp-", 0) != 0) continue;
        ++temporaries;
        EXPECT_EQ(test::read_file(entry.path().string()), text_of(some_work()));
        std::filesystem::remove(entry.path());
    }
    EXPECT_EQ(temporaries, 1);
}

TEST(StateFile, ReplacingAFileKeepsItPrivateAndItsLinks) {
    const std::string path = test::temp_path("replaced");
    std::string why;
    ASSERT_TRUE(replace_file(path, "one\n", why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link to the file stays a link; the file it names is replaced.
    const std::string link = test::temp_path("link");
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(replace_file(link, "two\n", why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::read_file(path), "two\n");
    // Where no file can be made, nothing is left behind and why says where.
    const std::string nowhere = test::temp_path("no-such-dir") + "/state";
    EXPECT_FALSE(replace_file(nowhere, "three\n", why));
    EXPECT_NE(why.find("cannot make a new file in " + nowhere.substr(0, nowhere.size() - 6) + ": No such file or directory"),
              std::string::npos)
        << why;
}

TEST(StateFile, WorkTypedInOneRunIsBackInTheNext) {
    const std::string state = test::temp_path("work");
    // A loan, savings and break-even values; cash flows; a memory; ten programmed keys.
    std::string keys =
        "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}{ESC}"
        "H1000{ENTER}200{ENTER}300{ENTER}{ESC}"
        "N{DOWN}{DOWN}250{ENTER}12{ENTER}10{ENTER}6{ENTER}{ESC}"
        "S{DOWN}{DOWN}1000{ENTER}{ESC}"
        "G2{F1}";
    for (int i = 1; i <= 10; ++i) keys += "M{F" + std::to_string(i) + "}";
    keys += "{ESC}{ESC}";
    const test::HeadlessRun first = test::run_headless(keys, {"--state", state});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const test::HeadlessRun second =
        test::run_headless("J{DUMP}{ESC}N{DUMP}{ESC}S{DUMP}{ESC}H{DUMP}{ESC}GM{F1}", {"--state", state});
    ASSERT_EQ(second.status, 0) << second.err;
    for (const char* shown : {"E. Payment Amount...             699.21", "D. Number of years..             250.",
                              "F. Amount Accrued...              10.",
                              "C. Unit sales price.           1,000.", "\n 1.            200. 23.",
                              "\n 2.            300. 24.", "│ F1                    2. F2 │",
                              "No more room. Clear keys before programming."})
        EXPECT_NE(second.out.find(shown), std::string::npos) << shown << "\n" << second.out;
    // A run that does not end through the menu saves nothing.
    const std::string before = test::read_file(state);
    EXPECT_EQ(test::run_headless("G{C-S}", {"--state", state}).status, 0);
    EXPECT_EQ(test::read_file(state), before);
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

TEST(StateFile, TheSelectedPortComesBackOnlyWhereItIsInstalled) {
    const std::string state = test::temp_path("port");
    ASSERT_EQ(test::run_headless("AP{ESC}{ESC}", {"--state", state, "--lpt2", "/dev/null"}).status, 0);
    EXPECT_NE(test::read_file(state).find("\nselected_port LPT2\n"), std::string::npos) << test::read_file(state);
    EXPECT_NE(test::run_headless("A", {"--state", state, "--lpt2", "/dev/null"}).out.find("Printer is LPT2"),
              std::string::npos);
    EXPECT_NE(test::run_headless("A", {"--state", state, "--lpt1", "/dev/null"}).out.find("Printer is Off"),
              std::string::npos);
}

}  // namespace
}  // namespace fincalc::host
