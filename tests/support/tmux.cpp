#include "support/tmux.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "support/headless.h"
#include "support/scratch.h"

namespace fincalc::test {

namespace {
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
int g_sessions = 0;
}  // namespace

std::string TmuxSession::binary() { return FINCALC_BINARY; }

bool TmuxSession::available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// The server's socket is in the test's scratch directory, and the shell's
// home, saved state, runtime (lock files) and temporary directories are the
// scratch directory too: no test reads or writes the user's own files.
TmuxSession::TmuxSession(int columns, int rows)
    : socket_(scratch_dir() + "/tmux-" + std::to_string(++g_sessions)) {
    // Each session's fincalc keeps its work by default in a state directory
    // of the session's own, made by fincalc when it first saves.
    state_home_ = socket_ + "-state";
    const std::string dir = quote(scratch_dir());
    const std::string shell = "env -i HOME=" + dir + " XDG_STATE_HOME=" + quote(state_home_) + " XDG_RUNTIME_DIR=" + dir +
                              " TMPDIR=" + dir + " HISTFILE=/dev/null" +
                              " PATH=\"$PATH\" TERM=tmux-256color PS1=\"READY$ \" bash --norc --noprofile";
    run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + quote(shell));
    wait_for("READY$");
    pane_session_ = shell_pid();
}

// The pane's shell leads a session of its own, which holds every program
// started in the pane.
bool TmuxSession::pane_session_running() const {
    if (pane_session_ <= 0) return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (command) state ppid pgrp session ...
        const auto paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream fields(stat.substr(paren + 1));
        char state = 0;
        long parent = 0, group = 0, session = 0;
        if (!(fields >> state >> parent >> group >> session)) continue;
        if (session == pane_session_ && state != 'Z' && state != 'X') return true;
    }
    return false;
}

// The pane's programs end on the hangup, some after saving their work in
// the scratch directory: the session waits for them, so that nothing is
// written there once the test is over.
TmuxSession::~TmuxSession() {
    run("kill-server");
    wait_until([this] { return !pane_session_running(); });
}

std::string TmuxSession::run(const std::string& args) {
    const std::string cmd = "tmux -f /dev/null -S " + quote(socket_) + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

void TmuxSession::send_keys(const std::string& keys) { run("send-keys -t 0 " + keys); }

void TmuxSession::type(const std::string& text) { run("send-keys -t 0 -l " + quote(text)); }

std::string TmuxSession::capture() { return run("capture-pane -p -t 0"); }
std::string TmuxSession::capture_joined() { return run("capture-pane -p -J -t 0"); }
std::string TmuxSession::capture_with_attributes() { return run("capture-pane -p -e -t 0"); }

bool TmuxSession::wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool TmuxSession::wait_for(const std::string& text) {
    return wait_until([&] { return capture().find(text) != std::string::npos; });
}

void TmuxSession::enter_line(const std::string& line) {
    type(line);
    send_keys("Enter");
}

::testing::AssertionResult TmuxSession::shows(const std::string& text) {
    if (wait_for(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" in the pane:\n" << capture();
}

::testing::AssertionResult TmuxSession::start_fincalc(const std::string& args, const std::string& before) {
    enter_line((before.empty() ? "" : before + " ") + binary() + args + "; echo EXIT=$?");
    return shows(kMenuPrompt.data());
}

::testing::AssertionResult TmuxSession::quit_fincalc() {
    send_keys("Escape");
    if (::testing::AssertionResult menu = shows(kMenuPrompt.data()); !menu) return menu;
    send_keys("Escape");
    return shows("EXIT=0");
}

std::string TmuxSession::shell_tty_modes(const std::string& tag) {
    // The tag is typed as two quoted halves, so that only the command's output
    // shows it whole and the wait cannot end on the command line itself.
    enter_line("stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(echo|icanon)$' | tr '\\n' ' '; echo " + tag.substr(0, 1) +
               "''" + tag.substr(1));
    EXPECT_TRUE(shows(tag + "\n"));
    const std::string pane = capture();
    const auto end = pane.rfind(tag + "\n");
    const auto start = pane.rfind('\n', end - 2);
    return pane.substr(start + 1, end - start - 1);
}

int TmuxSession::shell_pid() { return std::atoi(format("#{pane_pid}").c_str()); }

std::string TmuxSession::format(const std::string& f) {
    std::string out = run("display-message -p -t 0 " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void TmuxSession::resize(int columns, int rows) {
    run("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::close_pane() { run("kill-pane -t 0"); }

void TmuxSession::send_bytes(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string args = "send-keys -t 0 -H";
    for (unsigned char b : bytes) {
        args += ' ';
        args += kHex[b >> 4];
        args += kHex[b & 15];
    }
    run(args);
}

void TmuxScratchTest::SetUp() {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    scratch_ = temp_path("terminal-work");
    std::filesystem::create_directory(scratch_);
    ::chmod(scratch_.c_str(), 0700);
}

void TmuxScratchTest::TearDown() {
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
}

}  // namespace fincalc::test
