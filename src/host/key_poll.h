#pragma once
// How often the terminal is looked at for keys while the program only asks
// whether one is waiting, as a print job does after every byte it sends: at
// most once a millisecond. ESC still stops a job within the line it is
// typed in, and the job no longer pays a system call for each byte. The
// clock itself is read only at every eighth ask, as reading it costs about
// as much as sending a byte; the program asks many times a millisecond
// wherever this matters.
#include <chrono>

namespace fincalc::host {

// Clock is std::chrono::steady_clock but in the tests, which give it a clock
// of their own to count the looks in a millisecond.
template <class Clock = std::chrono::steady_clock>
class BasicKeyPollRate {
public:
    static constexpr std::chrono::microseconds interval{1000};
    static constexpr int asks_per_clock_read = 8;

    // Whether the terminal is due to be looked at now; when it is, the next
    // look is due an interval later.
    bool due() {
        if (++asks_ < asks_per_clock_read) return false;
        asks_ = 0;
        const auto now = Clock::now();
        if (now - last_ < interval) return false;
        last_ = now;
        return true;
    }

private:
    typename Clock::time_point last_{};
    int asks_ = 0;
};

using KeyPollRate = BasicKeyPollRate<>;

// How often the screen is drawn while the program refreshes it, as it does
// at every look at the keyboard (after every byte of a print job): at most
// every 16 ms. The clock is read only at every 64th refresh, as reading it
// costs more than the rest of a refresh; a change still shows within a
// frame, the program refreshing many times a millisecond wherever it
// refreshes without waiting (when it waits for a key the screen is drawn at
// once, and a timed wait looks at the clock itself).
template <class Clock = std::chrono::steady_clock>
class BasicDrawRate {
public:
    static constexpr std::chrono::milliseconds interval{16};
    static constexpr int refreshes_per_clock_read = 64;

    // Whether the screen is due to be drawn at this refresh.
    bool due() {
        if (++refreshes_ < refreshes_per_clock_read) return false;
        refreshes_ = 0;
        return Clock::now() - last_ >= interval;
    }
    // Whether a frame has passed since the last draw, by the clock: for a
    // refresh that comes before a wait, where the next may be far off.
    bool due_now() const { return Clock::now() - last_ >= interval; }
    // The screen was drawn (at a refresh or anywhere else).
    void drawn() {
        last_ = Clock::now();
        refreshes_ = 0;
    }

private:
    typename Clock::time_point last_{};
    int refreshes_ = 0;
};

using DrawRate = BasicDrawRate<>;

}  // namespace fincalc::host
