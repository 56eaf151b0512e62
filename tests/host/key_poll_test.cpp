// How often a print job looks at the terminal for ESC: at least once a
// millisecond while it asks, and no more often, counted on a clock the test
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

}  // namespace
}  // namespace fincalc::host
