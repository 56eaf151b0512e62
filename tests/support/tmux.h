#pragma once
// Drives the real terminal host: a shell in a detached tmux session of its
// own (a private tmux server on a socket in the test's scratch directory),
// keys sent with send-keys, the pane read back with capture-pane.
#include <functional>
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
    // The pane with its wrapped lines joined, or with the escape sequences
    // of the cells' attributes.
    std::string capture_joined();
    std::string capture_with_attributes();
    // Waits (up to about 10 s) until the pane shows text; returns whether it did.
    bool wait_for(const std::string& text);
    // Waits (up to about 10 s) until done() holds; returns whether it did.
    static bool wait_until(const std::function<bool()>& done);
    // The process id of the shell in the pane.
    int shell_pid();
    // A tmux format of the pane ("#{cursor_flag}", "#{pane_tty}", ...).
    std::string format(const std::string& f);
    void resize(int columns, int rows);
    // Closes the pane as a user closing the terminal window: its programs get SIGHUP.
    void close_pane();
    // Sends bytes as they are (send-keys -H), as a terminal would send a sequence.
    void send_bytes(const std::string& bytes);

    // The XDG_STATE_HOME of the shell in the pane, in the test's scratch
    // directory: fincalc's default state file is state_home()/fincalc/state.
    const std::string& state_home() const { return state_home_; }

    // The fincalc binary of this build.
    static std::string binary();
    static bool available();

private:
    std::string run(const std::string& args);
    bool pane_session_running() const;
    std::string socket_;
    int pane_session_ = 0;
    std::string state_home_;
};

}  // namespace fincalc::test
