#pragma once
// The help screen: the help text of the screen shown (help_texts.h) in a
// box over the whole screen, opened by the help key of every screen that
// waits for a command and left by any key, the screen underneath then back
// cell for cell with its cursor.
#include <array>
#include <cstdint>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace fincalc {

class HelpScreen final : public KeyHelp {
public:
    HelpScreen(Screen& screen, KeyRing& keys) : screen_(screen), keys_(keys) {}

    // The screen whose help the key shows: a menu letter, 0 for the menu.
    void set_function(std::uint8_t letter) { letter_ = letter; }

    // ? on every screen but the dates screen, where ? may stand between the
    // numbers of a date and F1 is the help key.
    bool is_help_key(std::uint16_t word) const;
    bool offer(std::uint16_t word) override;

private:
    void draw();

    Screen& screen_;
    KeyRing& keys_;
    std::uint8_t letter_ = 0;
    std::array<Screen::Cell, 25 * 80> under_{};
};

}  // namespace fincalc
