#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/file_io.h"
#include "host/shown_text.h"
#include "host/state_file.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

// Creates the file or cuts it to nothing first, and writes the bytes unchanged. The stream is a
// temporary, closed at the end of the statement, so the next line of a test can already read the
// text back.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The saved work as text, from a state file.
std::string text_of(const SavedWork& work) { return state_file_text(work); }

// Work that differs from a default SavedWork in a memory and in the number base, so a load that
// fell back to defaults, or a merge that lost either one, shows in the text.
SavedWork some_work() {
    SavedWork w;
    w.calculator.memories[0] = k::hundred;
    w.calculator.memory_used[0] = true;
    w.calculator.number_base = 16;
    return w;
}

TEST(StateFile, ReadsBackWhatItWrites) {
    const std::string text = text_of(some_work());
    // The header is 14 characters of name and space, the version and a line end: 16 in all only
    // while the version has one digit.
    EXPECT_EQ(text.substr(0, 16), "fincalc-state " + std::to_string(saved_work_version) + "\n");
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
    SavedWork back;
    std::string why;
    ASSERT_TRUE(parse_state_file(text, back, why)) << why;
    // Writing the parsed work again must give the same bytes, which covers the items of the format
    // without naming them here.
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
        {"fincalc-state " + std::to_string(saved_work_version + 1) + "\nend\n",
         "it has version " + std::to_string(saved_work_version + 1) + ", not " + std::to_string(saved_work_version)},
        {good.substr(0, good.size() - 1), "the last line is cut short"},
        {good.substr(0, memories + 20), "the last line is cut short"},
        {good.substr(0, memories), "it ends before its end line (cut short?)"},
        {good + "sum K0000000081\n", "line " + std::to_string(std::stoi(end_line) + 1) + " comes after the end"},
        {good.substr(0, end) + "Sum K0000000081\nend\n", "line " + end_line + " has no item name"},
        {good.substr(0, end) + "number_base 16\r\nend\n", "line " + end_line + " (number_base): the item is given twice"},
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
    // No file is the normal first start: no message, and the load itself creates nothing.
    EXPECT_EQ(load_state_file(path, work, err), StateLoad::fresh);
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(std::filesystem::exists(path));

    // An empty file (a save stopped before it wrote) is a fresh start too, and stays.
    write(path, "");
    EXPECT_EQ(load_state_file(path, work, err), StateLoad::fresh);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(std::filesystem::exists(path));

    // Every file set aside is kept, each under a name of its own that the message gives.
    const std::string good = text_of(some_work());
    const auto memories = good.find("memories ");
    // Cuts out the memories line together with its line break. The rest is still well formed down
    // to its end line, so the fault can be found only by checking that the items are complete.
    const std::string lacking = good.substr(0, memories) + good.substr(good.find('\n', memories) + 1);
    // The order counts: the cases share one path, so each finds the names of the earlier ones
    // taken and gets the next suffix, from .bad to .bad.3.
    const struct {
        std::string text, why, aside;
    } bad_files[] = {
        {good.substr(0, 100), "the last line is cut short", ".bad"},
        {"fincalc-state 7\nend\n", "it has version 7, not " + std::to_string(saved_work_version), ".bad.1"},
        {"fincalc-state 1\nend\n", "it lacks the item simple_interest", ".bad.2"},
        {lacking, "it lacks the item memories", ".bad.3"},
    };
    for (const auto& bad : bad_files) {
        write(path, bad.text);
        std::ostringstream message;
        SavedWork fresh;
        EXPECT_EQ(load_state_file(path, fresh, message), StateLoad::set_aside) << bad.why;
        // After a file is set aside the run must hold default work, with nothing kept from the
        // part that could be read.
        EXPECT_EQ(text_of(fresh), text_of(SavedWork{}));
        // The bad file is moved, not copied, which leaves the path free for the next case.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(message.str(), "fincalc: cannot use the saved work (" + path + ": " + bad.why + "); it is set aside as " +
                                     path + bad.aside + " and fincalc starts afresh\n");
    }
    // Read only after the loop, so that a later file set aside over an earlier one would be
    // noticed.
    for (const auto& bad : bad_files) EXPECT_EQ(test::read_file(path + bad.aside), bad.text) << bad.aside;

    // A directory is no state file, and is left where it is.
    const std::string dir = test::temp_path("state-dir");
    std::filesystem::create_directory(dir);
    std::ostringstream message;
    // Unusable differs from set_aside: nothing is renamed, and the message names the directory.
    EXPECT_EQ(load_state_file(dir, work, message), StateLoad::unusable);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_NE(message.str().find(dir + " is a directory"), std::string::npos) << message.str();
}

// The temporary files a save made beside path.
std::vector<std::string> temporaries_of(const std::string& path) {
    // Matches names that begin with the file's own name and ".tmp-", so files of other tests in
    // the same directory do not count. The path needs a directory part, because directory_iterator
    // throws on an empty one.
    std::vector<std::string> found;
    const std::string prefix = std::filesystem::path(path).filename().string() + ".tmp-";
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// The callback given to save runs when the new text is complete but not yet renamed into place.
// SIGKILL cannot be caught, so no destructor or cleanup runs in the child, as in a real crash.
TEST(StateFile, KilledBetweenWriteAndRenameLeavesTheOldFileWholeAndTheNextSaveLeavesNoTemporaryFile) {
    const std::string path = test::temp_path("killed");
    const std::string old_text = text_of(SavedWork{});
    write(path, old_text);
    // Two rounds are needed: the second child starts with the first one's temporary file beside
    // the path and must remove it before it dies itself. That is why one file is left below and
    // not two.
    for (int kill = 0; kill < 2; ++kill) {
        // The child must not return into the test framework, or the remaining tests would run
        // twice; it ends by the signal or by _exit.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StateKeeper keeper(path);
            SavedWork work;
            std::ostringstream err;
            keeper.load(work, err);
            keeper.save(some_work(), err, [](void*) { ::kill(::getpid(), SIGKILL); });
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that got as far as _exit(0) would mean that save did not call the callback, and
        // the checks below would then prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_EQ(test::read_file(path), old_text);
    // The new text was written whole, beside the old file, under another
    // name; the second save removed what the first left.
    const std::vector<std::string> left = temporaries_of(path);
    ASSERT_EQ(left.size(), 1u);
    // The temporary file holds the complete new text, which places the kill after the write; the
    // old text under the path places it before the rename.
    for (const std::string& t : left) EXPECT_EQ(test::read_file(t), text_of(some_work()));
    // The next save removes what the killed ones left.
    StateKeeper keeper(path);
    SavedWork work;
    std::ostringstream err;
    // The leftover temporary file does not disturb a load, which takes the old file as it stands.
    // The kernel dropped the killed children's locks with their processes, so this save does not
    // wait for them.
    ASSERT_EQ(keeper.load(work, err), StateLoad::loaded);
    ASSERT_TRUE(keeper.save(some_work(), err)) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(test::read_file(path), text_of(some_work()));
    EXPECT_EQ(temporaries_of(path), std::vector<std::string>{});
}

// A file that another program made unusable since the load is set aside at
// the save, and this run's work is saved whole in its place; while the new
// text is written, the file named by the path is there and locked, so that
// another run that comes now waits for this save and then keeps its work.
TEST(StateFile, AFileMadeUnusableBeforeTheSaveIsSetAsideAndTheLockHeldOnItsSuccessor) {
    // Loading before the file exists gives a fresh start. The spoilt text is written after that,
    // so the save is the first to meet it.
    const std::string path = test::temp_path("spoilt");
    StateKeeper keeper(path);
    SavedWork work;
    std::ostringstream err;
    ASSERT_EQ(keeper.load(work, err), StateLoad::fresh);
    write(path, "not saved work\n");
    // The callback is a plain function pointer and its lambda can capture nothing, so what it sees
    // comes back through this struct, passed as the void pointer.
    struct Probe {
        std::string path;
        bool there = false, locked = false;
    } probe{path};
    const auto look = [](void* context) {
        Probe& p = *static_cast<Probe*>(context);
        // An flock lock belongs to the open file, not to the process. Opening the path again
        // therefore competes with the lock save holds, though both are in this process, and it
        // tests the file that the path names at this moment.
        const int fd = ::open(p.path.c_str(), O_RDONLY | O_CLOEXEC);
        p.there = fd >= 0;
        if (fd < 0) return;
        // LOCK_NB makes the call return instead of waiting for a lock that this same thread holds,
        // which would hang the test. Only EWOULDBLOCK counts as locked; another error does not.
        p.locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
    };
    ASSERT_TRUE(keeper.save(some_work(), err, look, &probe)) << err.str();
    EXPECT_TRUE(probe.there);
    EXPECT_TRUE(probe.locked);
    // The save succeeds and still reports, because the user has to learn where the other content
    // went.
    EXPECT_EQ(err.str(), "fincalc: the saved work in " + path +
                             " had become unusable (it is not a fincalc state file); it is set aside as " + path +
                             ".bad and this run's work is saved whole\n");
    EXPECT_EQ(test::read_file(path + ".bad"), "not saved work\n");
    EXPECT_EQ(test::read_file(path), text_of(some_work()));
    std::filesystem::remove(path + ".bad");
}

TEST(StateFile, ReplacingAFileKeepsItPrivateAndItsLinks) {
    const std::string path = test::temp_path("replaced");
    std::string why;
    ASSERT_TRUE(replace_file(path, "one\n", why)) << why;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. What is left must be reading and writing for the owner
    // and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link to the file stays a link; the file it names is replaced.
    const std::string link = test::temp_path("link");
    std::filesystem::create_symlink(path, link);
    // Renaming a new file over the link would replace the link itself, so replace_file has to work
    // on the file the link leads to.
    ASSERT_TRUE(replace_file(link, "two\n", why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::read_file(path), "two\n");
    // Where no file can be made, nothing is left behind and why says where.
    const std::string nowhere = test::temp_path("no-such-dir") + "/state";
    EXPECT_FALSE(replace_file(nowhere, "three\n", why));
    // Taking off the 6 characters of "/state" leaves the directory, which is what the message
    // names.
    EXPECT_NE(why.find("cannot make a new file in " + nowhere.substr(0, nowhere.size() - 6) + ": No such file or directory"),
              std::string::npos)
        << why;
}

// The whole path through the program: values typed as keys, saved at the end through the menu,
// read by another process and seen on its screens.
TEST(StateFile, WorkTypedInOneRunIsBackInTheNext) {
    const std::string state = test::temp_path("work");
    // A loan, savings and break-even values; cash flows; a memory; ten programmed keys.
    std::string keys =
        "J100000{ENTER}7.5{ENTER}12{ENTER}30{ENTER}{ESC}"
        "H1000{ENTER}200{ENTER}300{ENTER}{ESC}"
        "N{DOWN}{DOWN}250{ENTER}12{ENTER}10{ENTER}6{ENTER}{ESC}"
        "S{DOWN}{DOWN}1000{ENTER}{ESC}"
        "G2{F1}";
    // Programs F1 to F10, which fills the room for programmed keys; the second run can then show
    // by its refusal that they came back.
    for (int i = 1; i <= 10; ++i) keys += "M{F" + std::to_string(i) + "}";
    // The first ESC leaves the calculator for the menu and the second ends the program there,
    // which is what makes it save.
    keys += "{ESC}{ESC}";
    const test::HeadlessRun first = test::run_headless(keys, {"--state", state});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // DUMP prints each worksheet before ESC leaves it. The last keys ask to program one more key,
    // and the script stops on that screen.
    const test::HeadlessRun second =
        test::run_headless("J{DUMP}{ESC}N{DUMP}{ESC}S{DUMP}{ESC}H{DUMP}{ESC}GM{F1}", {"--state", state});
    ASSERT_EQ(second.status, 0) << second.err;
    // The payment is computed from the saved loan: 100,000 at 7.5% with 12 payments a year for 30
    // years is 0.625% a month over 360 months, or 699.21.
    for (const char* shown : {"E. Payment Amount...             699.21", "D. Number of years..             250.",
                              "F. Amount Accrued...              10.",
                              "C. Unit sales price.           1,000.", "\n 1.            200. 23.",
                              "\n 2.            300. 24.", "│ F1                    2. F2 │",
                              "No more room. Clear keys before programming."})
        EXPECT_NE(second.out.find(shown), std::string::npos) << shown << "\n" << second.out;
    // A run that does not end through the menu saves nothing.
    const std::string before = test::read_file(state);
    EXPECT_EQ(test::run_headless("G{C-S}", {"--state", state}).status, 0);
    // Compared byte for byte with the text read just before, so a rewrite with other content would
    // show.
    EXPECT_EQ(test::read_file(state), before);
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

// Work saved by a classic run and taken back by a precise one is said to
// hold values of the classic mode, its file named as every message names
// outside text: a control byte in the name stays harmless.
TEST(StateFile, WorkFromTheOtherModeIsSaidWithItsFileNameShownSafely) {
    const std::string state = test::temp_path("state\x1b]0;title\x07");
    ASSERT_EQ(test::run_headless("J100000{ENTER}{ESC}{ESC}", {"--state", state}).status, 0);
    const test::HeadlessRun precise = test::run_headless("{ESC}", {"--state", state, "--precise"});
    ASSERT_EQ(precise.status, 0) << precise.err;
    EXPECT_NE(precise.err.find("in " + shown(state) + ", the loan holds values saved from the classic number mode"),
              std::string::npos)
        << precise.err;
    EXPECT_EQ(precise.err.find('\x1b'), std::string::npos) << precise.err;
}

TEST(StateFile, TheSelectedPortComesBackOnlyWhereItIsInstalled) {
    const std::string state = test::temp_path("port");
    ASSERT_EQ(test::run_headless("AP{ESC}{ESC}", {"--state", state, "--lpt2", "/dev/null"}).status, 0);
    EXPECT_NE(test::read_file(state).find("\nselected_port LPT2\n"), std::string::npos) << test::read_file(state);
    EXPECT_NE(test::run_headless("A", {"--state", state, "--lpt2", "/dev/null"}).out.find("Printer is LPT2"),
              std::string::npos);
    EXPECT_NE(test::run_headless("A", {"--state", state, "--lpt1", "/dev/null"}).out.find("Printer is Off"),
              std::string::npos);
    // A run without the port leaves the choice in the file for the next run that has it.
    ASSERT_EQ(test::run_headless("{ESC}", {"--state", state, "--lpt1", "/dev/null"}).status, 0);
    EXPECT_NE(test::read_file(state).find("\nselected_port LPT2\n"), std::string::npos) << test::read_file(state);
    EXPECT_NE(test::run_headless("A", {"--state", state, "--lpt2", "/dev/null"}).out.find("Printer is LPT2"),
              std::string::npos);
    // ... but a port chosen in such a run is the choice it saves.
    ASSERT_EQ(test::run_headless("AP{ESC}{ESC}", {"--state", state, "--lpt1", "/dev/null"}).status, 0);
    EXPECT_NE(test::read_file(state).find("\nselected_port LPT1\n"), std::string::npos) << test::read_file(state);
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

// Saved work with one worksheet's first line known as value.
void set_first_line(SavedStateRef state, const Real40& value) {
    // The parameter is passed by value but refers to the worksheet's own arrays, so the caller's
    // SavedWork changes. Value and known flag are set together.
    state.values[0] = value;
    state.known[0] = 1;
}

// Each run holds the other's worksheet as it was at the load. A save that wrote its whole work
// would undo the other run's change, so the second save has to merge, whichever run it is.
TEST(StateFile, TwoRunsOnOneFileKeepEachOthersChangesInEitherOrder) {
    for (const bool loan_run_first : {true, false}) {
        SCOPED_TRACE(loan_run_first ? "the loan's run saves first" : "the savings' run saves first");
        // A path for each order, so the second round does not begin with the result of the first.
        const std::string path = test::temp_path(loan_run_first ? "shared-1" : "shared-2");
        write(path, text_of(some_work()));
        StateKeeper loan_run(path), savings_run(path);
        SavedWork loan_work, savings_work;
        std::ostringstream err;
        // Both loads come before either save, which gives the two runs the same starting point.
        ASSERT_EQ(loan_run.load(loan_work, err), StateLoad::loaded);
        ASSERT_EQ(savings_run.load(savings_work, err), StateLoad::loaded);
        set_first_line(loan_work.worksheets.loan.ref(), k::hundred);
        set_first_line(savings_work.worksheets.savings.ref(), k::one);
        StateKeeper& first = loan_run_first ? loan_run : savings_run;
        StateKeeper& second = loan_run_first ? savings_run : loan_run;
        ASSERT_TRUE(first.save(loan_run_first ? loan_work : savings_work, err)) << err.str();
        ASSERT_TRUE(second.save(loan_run_first ? savings_work : loan_work, err)) << err.str();
        EXPECT_EQ(err.str(), "");  // nothing replaced
        SavedWork next;
        ASSERT_EQ(StateKeeper(path).load(next, err), StateLoad::loaded);
        // The expected text is the common start plus both changes: the memory and the number base
        // that neither run touched must survive two saves.
        SavedWork both = some_work();
        set_first_line(both.worksheets.loan.ref(), k::hundred);
        set_first_line(both.worksheets.savings.ref(), k::one);
        EXPECT_EQ(text_of(next), text_of(both));
    }
}

TEST(StateFile, RunsSavingAtTheSameMomentEachKeepTheirChange) {
    // Eight runs read the same file, each changes another worksheet, and all
    // save at once: the lock orders the saves, and each reads what the one
    // before it wrote.
    const std::string path = test::temp_path("at-once");
    write(path, text_of(SavedWork{}));
    // Lambdas without captures turn into plain function pointers, one for each child. The
    // worksheets all differ, so no two saves compete for an item.
    SavedStateRef (*const sheets[])(SavedWork&) = {
        [](SavedWork& w) { return w.worksheets.loan.ref(); },     [](SavedWork& w) { return w.worksheets.savings.ref(); },
        [](SavedWork& w) { return w.worksheets.leasing.ref(); },  [](SavedWork& w) { return w.worksheets.bond.ref(); },
        [](SavedWork& w) { return w.worksheets.percent.ref(); },  [](SavedWork& w) { return w.worksheets.metric.ref(); },
        [](SavedWork& w) { return w.worksheets.ira.ref(); },      [](SavedWork& w) { return w.worksheets.real_estate.ref(); },
    };
    // The pipe is the starting gate. Nothing is written to it: a child's read returns 0 once the
    // last write end is closed. Each child closes its own copy first, because an open one would
    // keep the gate shut for good.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (auto sheet : sheets) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            StateKeeper keeper(path);
            SavedWork work;
            std::ostringstream err;
            // The exit status tells the parent which step failed: 2 the load, 3 the gate, 1 a save
            // that failed or printed a message.
            if (keeper.load(work, err) != StateLoad::loaded) ::_exit(2);
            set_first_line(sheet(work), k::hundred);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3);  // the end of the pipe: all go at once
            ::_exit(keeper.save(work, err) && err.str().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    // Every child is waited for before the file is read, so all eight saves are over by then.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SavedWork all;
    for (auto sheet : sheets) set_first_line(sheet(all), k::hundred);
    SavedWork next;
    std::ostringstream err;
    ASSERT_EQ(StateKeeper(path).load(next, err), StateLoad::loaded);
    // One lost change among the eight would make the texts differ.
    EXPECT_EQ(text_of(next), text_of(all));
    EXPECT_EQ(temporaries_of(path), std::vector<std::string>{});
}

// Merging goes by item. An item changed by one run alone is kept from that run; an item changed by
// both is taken from the later save and named in its message.
TEST(StateFile, WhereTwoRunsChangedOneItemTheLaterSaveWinsAndSaysWhichItReplaced) {
    const std::string path = test::temp_path("both-changed");
    StateKeeper one(path), two(path);
    SavedWork work_one, work_two;
    std::ostringstream err;
    ASSERT_EQ(one.load(work_one, err), StateLoad::fresh);
    ASSERT_EQ(two.load(work_two, err), StateLoad::fresh);
    set_first_line(work_one.worksheets.loan.ref(), k::hundred);
    // The two runs use different memories, 2 here and 0 below, but the memories are one item in
    // the file. They count as changed by both, and the later save replaces the whole set.
    work_one.calculator.memories[2] = k::one;
    work_one.calculator.memory_used[2] = true;
    work_one.calculator.number_base = 16;
    set_first_line(work_two.worksheets.loan.ref(), k::one);
    work_two.calculator.memories[0] = k::hundred;
    work_two.calculator.memory_used[0] = true;
    // Changed by this run alone, so the bond is merged without being named in the message.
    set_first_line(work_two.worksheets.bond.ref(), k::one);
    ASSERT_TRUE(one.save(work_one, err));
    EXPECT_EQ(err.str(), "");
    ASSERT_TRUE(two.save(work_two, err));
    EXPECT_EQ(err.str(), "fincalc: another run saved changes in " + path +
                             " since this run read it; this run's loan and memories replace that run's\n");
    SavedWork next;
    ASSERT_EQ(StateKeeper(path).load(next, err), StateLoad::loaded);
    // Beginning with the second run's work also states that the first run's loan and its memory 2
    // are gone.
    SavedWork expected = work_two;
    expected.calculator.number_base = 16;  // the first run's, which the second did not change
    EXPECT_EQ(text_of(next), text_of(expected));

    // A third run that changes the loan again replaces one item: said in the singular.
    StateKeeper three(path);
    SavedWork work_three;
    ASSERT_EQ(three.load(work_three, err), StateLoad::loaded);
    StateKeeper four(path);
    SavedWork work_four;
    // Loaded before the third run saves, so the fourth does not know of that change. The three
    // loan values differ: one in the file, then hundred, then largest.
    ASSERT_EQ(four.load(work_four, err), StateLoad::loaded);
    set_first_line(work_three.worksheets.loan.ref(), k::hundred);
    set_first_line(work_four.worksheets.loan.ref(), k::largest);
    ASSERT_TRUE(three.save(work_three, err));
    // A stream of its own, because err already holds the message about the loan and memories.
    std::ostringstream singular;
    ASSERT_TRUE(four.save(work_four, singular));
    EXPECT_EQ(singular.str(), "fincalc: another run saved changes in " + path +
                                  " since this run read it; this run's loan replaces that run's\n");
}

TEST(StateFile, ADanglingLinkGetsItsTargetMadeAndStaysALink) {
    const std::string dir = test::temp_path("links");
    std::filesystem::create_directories(dir + "/work");
    // A relative link to a link to a file not made yet.
    std::filesystem::create_symlink("work/second", dir + "/first");
    // A relative link is read from the directory it stands in: first leads to work/second, and
    // from there "state" means work/state, not a file beside first.
    std::filesystem::create_symlink("state", dir + "/work/second");
    const test::HeadlessRun run = test::run_headless("J100000{ENTER}{ESC}{ESC}", {"--state", dir + "/first"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/first"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/work/second"));
    // symlink_status does not follow links, so this proves that a real file stands at the end of
    // the chain.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir + "/work/state")));
    EXPECT_NE(test::read_file(dir + "/work/state").find("\nloan K"), std::string::npos);
    // A second run given the same first link must find the file and show the loan amount.
    EXPECT_NE(test::run_headless("J", {"--state", dir + "/first"}).out.find("100,000."), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A bad path has to be found before the user types anything, since at the end of the run the work
// would be lost. Each refusal gives status 1, one message and no screen.
TEST(StateFile, AStatePathThatCannotHoldTheWorkIsRefusedAtStart) {
    const std::string dir = test::temp_path("kinds");
    std::filesystem::create_directories(dir + "/directory");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    // A regular file, used below as if it were a directory to get the "Not a directory" error.
    write(dir + "/file", "");
    std::filesystem::create_symlink("fifo", dir + "/link-to-fifo");
    struct Case {
        std::string path;
        std::string why;  // empty: the path is good
    };
    std::vector<Case> cases = {
        {dir + "/directory", "it is a directory"},
        {dir + "/fifo", "it is a FIFO"},
        {dir + "/link-to-fifo", "it is a FIFO"},
        {"/dev/null", "it is a device"},
        {dir + "/missing/state", "cannot make a file in " + dir + "/missing: No such file or directory"},
        {dir + "/file/state", "Not a directory"},
        {dir + "/new", ""},
    };
    if (::geteuid() == 0) {
        // Permissions do not stop root; no file can be made in /proc.
        cases.push_back({"/proc/fincalc-test-state", "cannot make a file in /proc: No such file or directory"});
    } else {
        std::filesystem::create_directories(dir + "/read-only");
        // Reading and entering are allowed but not writing, so the directory can be looked at
        // while no file can be made in it.
        std::filesystem::permissions(dir + "/read-only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({dir + "/read-only/state", "cannot make a file in " + dir + "/read-only: Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const test::HeadlessRun run = test::run_headless("{ESC}", {"--state", c.path});
        // The good path shows that the refusals come from the kind of path: the same keys end with
        // status 0 and leave a regular file.
        if (c.why.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(std::filesystem::is_regular_file(c.path));
            continue;
        }
        EXPECT_EQ(run.status, 1);
        // For a link the message adds where it leads, because the FIFO is at the target and not at
        // the name the user gave.
        const std::string shown_path =
            c.path + (c.path == dir + "/link-to-fifo" ? " (a link to " + dir + "/fifo)" : std::string());
        EXPECT_EQ(run.err, "fincalc: cannot keep the work in " + shown_path + ": " + c.why + "\n");
        EXPECT_EQ(run.out, "");  // refused before the program ran
    }
    if (::geteuid() != 0) {
        // A file that cannot be read is neither used nor overwritten.
        write(dir + "/unreadable", "fincalc-state 1\n");
        std::filesystem::permissions(dir + "/unreadable", std::filesystem::perms::none);
        const test::HeadlessRun run = test::run_headless("{ESC}", {"--state", dir + "/unreadable"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "fincalc: cannot read the saved work: " + dir +
                               "/unreadable: Permission denied; fincalc leaves it as it is and stops\n");
        // Reading is allowed again so that the test itself can see that the content was not
        // touched.
        std::filesystem::permissions(dir + "/unreadable", std::filesystem::perms::owner_read);
        EXPECT_EQ(test::read_file(dir + "/unreadable"), "fincalc-state 1\n");
    }
    // The refused paths stay as they were, and the absent directory was not made on the way to the
    // refusal.
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/directory"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/fifo"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    // Gives the owner full rights again, so that remove_all can empty the tree.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    if (std::filesystem::exists(dir + "/read-only"))
        std::filesystem::permissions(dir + "/read-only", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir);
}

// Sets an environment variable for the life of the object (unset when value is null).
class ScopedEnvironment {
public:
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer from getenv. The name is kept as a pointer and has to outlive the object; the uses
    // here pass literals.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the old value, or removes the variable if it was not set before, since unset and
    // empty are different states.
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was not set; a variable set to an empty string is held as an empty
    // string.
    std::optional<std::string> old_;
};

TEST(StateFile, TheDefaultFileIsUnderXdgStateHomeOrTheHomeDirectory) {
    // A slash at the end is not doubled. An unset, empty or relative XDG_STATE_HOME gives way to
    // .local/state under HOME.
    const struct {
        const char* state_home;
        const char* home;
        const char* path;
    } cases[] = {
        {"/x/state", "/h", "/x/state/fincalc/state"},
        {"/x/state/", "/h", "/x/state/fincalc/state"},
        {nullptr, "/h", "/h/.local/state/fincalc/state"},
        {"", "/h/", "/h/.local/state/fincalc/state"},
        {"relative/state", "/h", "/h/.local/state/fincalc/state"},  // not absolute: not used
    };
    for (const auto& c : cases) {
        // Both objects end with the iteration, so a case does not see the values of the one before
        // it.
        ScopedEnvironment state_home("XDG_STATE_HOME", c.state_home);
        ScopedEnvironment home("HOME", c.home);
        std::string path, why;
        // Succeeds though /x and /h need not exist: this step works out the name, and making
        // directories is left to check_state_path.
        ASSERT_TRUE(default_state_path(path, why)) << why;
        EXPECT_EQ(path, c.path);
    }
    // The directories that lead to it are made, each private; nothing else is.
    const std::string base = test::temp_path("xdg");
    // The string behind c_str() lives until the end of this statement, which is enough because
    // setenv copies it. The variable then stays set to the end of the test.
    ScopedEnvironment state_home("XDG_STATE_HOME", (base + "/deep/state").c_str());
    std::string path, why;
    ASSERT_TRUE(default_state_path(path, why));
    ASSERT_TRUE(check_state_path(path, true, why)) << why;
    for (const std::string& d : {base, base + "/deep", base + "/deep/state", base + "/deep/state/fincalc"}) {
        struct stat st {};
        ASSERT_EQ(::stat(d.c_str(), &st), 0) << d;
        // Owner rights alone on each level, base included.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    // check_state_path makes the way to the file, not the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    // A headless run never uses it.
    ASSERT_EQ(test::run_headless("J100000{ENTER}{ESC}{ESC}").status, 0);
    // The run before this ended through the menu with a loan typed in and XDG_STATE_HOME still
    // set, so a save to the default path would have made the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace fincalc::host
