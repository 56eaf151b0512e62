#pragma once
// Drives the real terminal host: a shell in a detached tmux session of its
// own (a private tmux server on a socket in the test's scratch directory),
// keys sent with send-keys, the pane read back with capture-pane.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/menu_letters.h"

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
    // Types a line and Enter, as at the shell's prompt or into a field.
    void enter_line(const std::string& line);
    // wait_for as an assertion: on failure, the pane as it is.
    ::testing::AssertionResult shows(const std::string& text);
    // Starts this build's fincalc in the pane, after the shell words of
    // before (assignments, "clear;"), with args (each after a blank) and
    // "; echo EXIT=$?" so that the pane shows how it ended; waits for the menu.
    ::testing::AssertionResult start_fincalc(const std::string& args = "", const std::string& before = "");
    // From a screen of the menu: ESC back to the menu, ESC out of fincalc,
    // and the shell's "EXIT=0".
    ::testing::AssertionResult quit_fincalc();
    // What stty says of echo and canonical mode in the pane's shell ("icanon
    // echo " in line mode), read back after the output's tag.
    std::string shell_tty_modes(const std::string& tag);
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

// A terminal test with a private directory (mode 0700) of its own for
// fincalc's lock and saved work, removed after the test; skipped where tmux
// is not installed.
class TmuxScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The shell assignments that keep fincalc's lock and saved work there.
    std::string scratch_environment() const { return "XDG_RUNTIME_DIR=" + scratch_ + " XDG_STATE_HOME=" + scratch_; }

    std::string scratch_;
};

}  // namespace fincalc::test
