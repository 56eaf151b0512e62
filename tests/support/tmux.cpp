#include "support/tmux.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "support/headless.h"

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

TmuxSession::TmuxSession(int columns, int rows)
    : socket_("fincalc-test-" + std::to_string(::getpid()) + "-" + std::to_string(++g_sessions)) {
    // fincalc keeps its work by default under XDG_STATE_HOME: the shell's
    // points into the test's scratch directory, never at the user's own work.
    state_home_ = temp_path(socket_ + "-state");
    run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " 'env -i HOME=\"$HOME\" PATH=\"$PATH\" XDG_STATE_HOME=" + state_home_ +
        " TERM=tmux-256color PS1=\"READY$ \" bash --norc --noprofile'");
    wait_for("READY$");
}

TmuxSession::~TmuxSession() { run("kill-server"); }

std::string TmuxSession::run(const std::string& args) {
    const std::string cmd = "tmux -L " + socket_ + " " + args + " 2>/dev/null";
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

}  // namespace fincalc::test
