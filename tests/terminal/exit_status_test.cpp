// The exit status of every way out of fincalc, run from a shell in tmux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// What ends the run once the command is typed.
enum class End {
    by_itself,  // the command ends on its own
    escape,     // ESC on the menu
    sigterm,
    sighup,
    sigint,     // sent from outside, not typed
};

struct Case {
    const char* what;
    std::string arguments;  // after the binary; may redirect, never holds a single quote
    End end;
    int status;
    std::string message = {};  // when given: standard error holds it (and arguments do not redirect it)
    std::string before_end = {};  // a command run once the menu is up, before the end
};

TEST(ExitStatus, EveryWayOut) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const std::string keys = temp_path("keys.txt");
    const std::string bad_keys = temp_path("bad-keys.txt");
    const std::string errors = temp_path("errors.txt");
    // A directory that is a file by the time the work is saved.
    const std::string gone = temp_path("state-dir");
    std::filesystem::create_directory(gone);
    const std::string fifo = temp_path("record-fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = temp_path("record-link");
    std::filesystem::create_symlink(keys, link);
    const std::string unwritable = "cannot keep the work in /proc/fincalc-test-state: cannot make a file in /proc";
    {
        std::FILE* f = std::fopen(bad_keys.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{NOSUCHKEY}", f);
        std::fclose(f);
    }
    const Case cases[] = {
        {"ESC on the menu", "", End::escape, 0},
        {"help", "--help >/dev/null", End::by_itself, 0},
        {"version", "--version >/dev/null", End::by_itself, 0},
        {"headless script used up", "--headless --keys J >/dev/null", End::by_itself, 0},
        {"SIGTERM", "", End::sigterm, 128 + 15},
        {"SIGHUP", "", End::sighup, 128 + 1},
        {"SIGINT from outside", "", End::sigint, 128 + 2},
        {"standard input not a terminal", "</dev/null 2>/dev/null", End::by_itself, 1},
        {"standard output not a terminal", ">/dev/null 2>&1", End::by_itself, 1},
        {"keys file missing", "--headless --keys-file " + keys + ".none 2>/dev/null", End::by_itself, 1},
        {"replay file missing", "--replay " + keys + ".none 2>/dev/null", End::by_itself, 1},
        {"recording cannot be opened", "--record " + keys + ".none/x 2>/dev/null", End::by_itself, 1},
        {"recording is a FIFO that nobody reads", "--record " + fifo, End::by_itself, 1,
         "fincalc: cannot record the keys: " + fifo + " is a FIFO that no program reads; start its reader first\n"},
        {"recording is a symbolic link", "--record " + link, End::by_itself, 1,
         "fincalc: cannot record the keys: " + link + " is a symbolic link; the keys are recorded only into a file "
         "named itself, never through a link, which could lead anywhere\n"},
        {"port file cannot be opened", "--lpt1 " + keys + ".none/x 2>/dev/null", End::by_itself, 1},
        {"the work cannot be saved at the end", "--state " + gone + "/state", End::escape, 1,
         "fincalc: cannot save the work in " + gone + "/state: ", "mv " + gone + " " + gone + ".moved && touch " + gone},
        {"terminal: the --state file cannot be written", "--state /proc/fincalc-test-state", End::by_itself, 1,
         "fincalc: " + unwritable},
        {"headless: the --state file cannot be written",
         "--headless --keys \"{ESC}\" --state /proc/fincalc-test-state >/dev/null", End::by_itself, 1,
         "fincalc: " + unwritable},
        // The message, then the usage lines only, so the message stays in sight.
        {"unknown option", "--bogus", End::by_itself, 2,
         "fincalc: unknown option '--bogus'\nusage: fincalc [--mono]"},
        {"unknown option, the end of its message", "--bogus", End::by_itself, 2,
         "       fincalc -h | --help | --version\nfincalc --help tells more.\n"},
        {"option without its value", "--lpt1 2>/dev/null", End::by_itself, 2},
        {"unknown key name", "--headless --keys \"{NOSUCHKEY}\" 2>/dev/null", End::by_itself, 2},
        {"bad replay script", "--replay " + bad_keys + " 2>/dev/null", End::by_itself, 2},
    };
    TmuxSession t;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = "STATUS" + std::to_string(++n) + "=";
        // Under a bash -c of its own: the interactive shell would not go on to
        // the echo after a child that SIGINT ended.
        const std::string redirect = c.message.empty() ? "" : " 2>" + errors;
        t.enter_line("clear; bash -c '" + TmuxSession::binary() + " " + c.arguments + redirect + "; echo " + tag + "$?'");
        if (c.end != End::by_itself) {
            ASSERT_TRUE(t.shows(kMenuPrompt.data()));
            const char* signal = c.end == End::sigterm ? "TERM" : c.end == End::sighup ? "HUP" : "INT";
            if (!c.before_end.empty()) {
                ASSERT_EQ(std::system(c.before_end.c_str()), 0);
            }
            if (c.end == End::escape) {
                t.send_keys("Escape");
            } else {
                const std::string kill = std::string("pkill -") + signal + " -P $(pgrep -P " +
                                         std::to_string(t.shell_pid()) + ")";
                ASSERT_EQ(std::system(kill.c_str()), 0);
            }
        }
        ASSERT_TRUE(t.shows(tag));
        EXPECT_TRUE(t.shows(tag + std::to_string(c.status) + "\n"));
        if (!c.message.empty()) {
            EXPECT_NE(read_file(errors).find(c.message), std::string::npos) << read_file(errors);
        }
    }
    std::filesystem::remove_all(gone + ".moved");
    std::filesystem::remove(gone);
    std::filesystem::remove(fifo);
    std::filesystem::remove(link);
}

}  // namespace
}  // namespace fincalc::test
