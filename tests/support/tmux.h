#pragma once
// Drives the real terminal host: a shell in a detached tmux session of its
// own (a private tmux server), keys sent with send-keys, the pane read back
// with capture-pane.
#include <string>

namespace fincalc::test {

class TmuxSession {
public:
    TmuxSession(int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux send-keys with its own key names ("Escape", "F1", "S-F1", "Enter").
    void send_keys(const std::string& keys);
    // Types text literally.
    void type(const std::string& text);
    std::string capture();
    // Waits (up to about 10 s) until the pane shows text; returns whether it did.
    bool wait_for(const std::string& text);
    // The process id of the shell in the pane.
    int shell_pid();

    // The fincalc binary of this build.
    static std::string binary();
    static bool available();

private:
    std::string run(const std::string& args);
    std::string socket_;
};

}  // namespace fincalc::test
