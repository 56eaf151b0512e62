// How often a print job looks at the terminal for ESC: at least once a
// millisecond while it asks, and no more often; and how often its
// refreshes draw the screen: once a frame. Counted on a clock the test
// moves by hand.
#include <gtest/gtest.h>

#include <chrono>

#include "host/key_poll.h"

namespace fincalc::host {
namespace {

struct HandClock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<HandClock>;
    static constexpr bool is_steady = true;
    static inline time_point at{std::chrono::hours(1)};
    static time_point now() { return at; }
};

// The looks of `asks` asks spread evenly over `micros` microseconds.
int looks(BasicKeyPollRate<HandClock>& rate, int asks, int micros) {
    int n = 0;
    for (int i = 0; i < asks; ++i) {
        HandClock::at += std::chrono::microseconds(micros) / asks;
        if (rate.due()) ++n;
    }
    return n;
}

TEST(KeyPoll, ATerminalIsLookedAtOnceAMillisecondWhileAJobAsks) {
    BasicKeyPollRate<HandClock> rate;
    // A job that asks after every byte asks thousands of times a millisecond:
    // the first look comes within the first eight asks ...
    EXPECT_EQ(looks(rate, 8, 8), 1);
    // ... then one a millisecond, however often it asks, for ten of them.
    EXPECT_EQ(looks(rate, 10000, 10000), 10);
    // A job that asks only every 100 microseconds reads the clock every 800
    // and is looked at every 1,600.
    EXPECT_EQ(looks(rate, 80, 8000), 5);
    // No look before a millisecond has passed since the last, and one as soon
    // as it has.
    BasicKeyPollRate<HandClock> fresh;
    ASSERT_EQ(looks(fresh, 8, 8), 1);
    EXPECT_EQ(looks(fresh, 992, 992), 0);
    EXPECT_EQ(looks(fresh, 8, 8), 1);
}

// The refreshes of `refreshes` spread evenly over `micros` microseconds
// that draw the screen.
int draws(BasicDrawRate<HandClock>& rate, int refreshes, int micros) {
    int n = 0;
    for (int i = 0; i < refreshes; ++i) {
        HandClock::at += std::chrono::microseconds(micros) / refreshes;
        if (rate.due()) {
            rate.drawn();
            ++n;
        }
    }
    return n;
}

TEST(DrawRate, TheScreenIsDrawnOnceAFrameWhileAJobRefreshes) {
    BasicDrawRate<HandClock> rate;
    // A job refreshing after every byte: the first draw within 64
    // refreshes, then one every 16 ms, for ten frames.
    EXPECT_EQ(draws(rate, 64, 64), 1);
    EXPECT_EQ(draws(rate, 160000, 160000), 10);
    // A draw elsewhere (the program waits) starts the frame again: none for
    // the next 16 ms, one as soon as they have passed.
    rate.drawn();
    EXPECT_EQ(draws(rate, 15936, 15936), 0);
    EXPECT_EQ(draws(rate, 64, 64), 1);
    // Refreshes far apart read the clock only at every 64th.
    BasicDrawRate<HandClock> slow;
    EXPECT_EQ(draws(slow, 63, 63000), 0);
    EXPECT_EQ(draws(slow, 1, 1000), 1);
}

}  // namespace
}  // namespace fincalc::host
