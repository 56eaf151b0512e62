#pragma once
// The program of one run: owns every piece of application state and runs
// start-up, the main menu and its dispatch.
#include <optional>

#include "app/help_screen.h"
#include "app/saved_work.h"
#include "calculator/calculator.h"
#include "platform/virtual_pc.h"
#include "shell/keyboard.h"
#include "shell/printer.h"
#include "shell/screen.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

// The one place the version is written: CMakeLists.txt reads it from here.
inline constexpr const char* kVersion = "0.1.0";

// Told of the screen as the program last showed it, when ESC on the menu
// ends the run and before the user's screen is given back.
class LastScreenWatcher {
public:
    virtual void last_screen(const VirtualPC& pc) = 0;

protected:
    ~LastScreenWatcher() = default;
};

class Program {
public:
    // mode: the run's number mode, classic or precise, for the whole run,
    // as its command line chose it; none: the mode of the saved work taken
    // back (classic for a new run).
    explicit Program(VirtualPC& pc, std::optional<NumberMode> mode = std::nullopt);
    NumberMode number_mode() const { return calculator_.number_mode; }
    // Start-up, the calculator screen, and the end through DOS.
    void run();

    // The work a user wants back in the next run, as it stands now.
    SavedWork saved_work() const;
    // Stores the lines of a worksheet still on the screen as its ESC would,
    // for a run that is ended from outside (a signal) so that saved_work()
    // holds them too.
    void keep_open_work() { worksheets_.keep_open_work(); }
    // Takes saved work back before run(); the selected port is taken at
    // start-up, when the ports are known (Off when it is not installed), and
    // the number mode where the command line chose none.
    void restore_saved_work(const SavedWork& work);
    void watch_last_screen(LastScreenWatcher* watcher) { last_screen_watcher_ = watcher; }
    // Keys the keyboard handed over that the program never read (its ring
    // holds up to 16 ahead).
    int unread_keys() const { return keys_.count(); }

private:
    void run_calculator_screen();
    void main_menu();
    void draw_menu();
    // Runs the function of a menu letter; false when the letter has none.
    bool dispatch(std::uint8_t letter);
    bool run_function(std::uint8_t letter);

    VirtualPC& pc_;
    Screen screen_;
    KeyRing keys_;
    Printer printer_;
    Calculator calculator_;
    Worksheets worksheets_;  // the worksheet variables and every saved state
    HelpScreen help_;        // the help key's screen, over whatever screen is shown
    std::uint8_t restored_port_ = port::off;
    bool mode_chosen_ = false;
    // The work as it was taken back (or as a new run has it): the values
    // this run changes from it are marked with this run's mode when saved.
    SavedWork before_{};
    LastScreenWatcher* last_screen_watcher_ = nullptr;
};

}  // namespace fincalc
