#include "support/tmux.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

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
    run("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " 'env -i HOME=\"$HOME\" PATH=\"$PATH\" TERM=tmux-256color PS1=\"READY$ \" bash --norc --noprofile'");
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

bool TmuxSession::wait_for(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (capture().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int TmuxSession::shell_pid() { return std::atoi(run("display-message -p -t 0 '#{pane_pid}'").c_str()); }

}  // namespace fincalc::test
