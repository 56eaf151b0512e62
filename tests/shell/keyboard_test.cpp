// The key ring between the BIOS keyboard service and the program.
#include "shell/keyboard.h"

#include <gtest/gtest.h>

#include "support/fake_host.h"

namespace fincalc {
namespace {

using test::FakeHost;

std::uint16_t nth_key(int i) { return static_cast<std::uint16_t>(0x1E00 + 0x0100 * (i % 8) + 'a' + i); }

struct Keys {
    FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    KeyRing ring{pc};
};

TEST(KeyRing, SeventeenKeysBeforeTheFirstRead) {
    Keys k;
    for (int i = 0; i < 17; ++i) k.host.type(nth_key(i));
    EXPECT_TRUE(k.ring.key_waiting());
    EXPECT_EQ(k.ring.count(), 16);
    EXPECT_EQ(k.host.keys_left(), 1u);  // the seventeenth stays in the BIOS buffer
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(k.ring.read_key(), nth_key(i)) << i;
        // read_key polls only when the ring is empty.
        EXPECT_EQ(k.host.keys_left(), 1u) << i;
    }
    EXPECT_EQ(k.ring.read_key(), nth_key(16));
    EXPECT_EQ(k.ring.count(), 0);
    EXPECT_FALSE(k.ring.key_waiting());
    EXPECT_FALSE(k.host.ran_out);
}

TEST(KeyRing, KeyWaitingTakesNothing) {
    Keys k;
    EXPECT_FALSE(k.ring.key_waiting());
    k.host.type(key::esc);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(k.ring.key_waiting());
    EXPECT_EQ(k.ring.count(), 1);
    EXPECT_EQ(k.ring.read_key(), key::esc);
    EXPECT_FALSE(k.ring.key_waiting());
    EXPECT_FALSE(k.host.ran_out);
}

TEST(KeyRing, OrderIsKeptAcrossTheWrap) {
    Keys k;
    int typed = 0, read = 0;
    // Rounds of typing and reading that leave the positions at every place of the ring.
    const int rounds[][2] = {{10, 5}, {11, 12}, {16, 3}, {7, 20}, {16, 16}, {3, 7}};
    for (const auto& round : rounds) {
        for (int i = 0; i < round[0]; ++i) k.host.type(nth_key(typed++));
        for (int i = 0; i < round[1]; ++i) ASSERT_EQ(k.ring.read_key(), nth_key(read++)) << read;
        EXPECT_LE(k.ring.count(), 16);
    }
    EXPECT_EQ(read, typed);
    EXPECT_FALSE(k.ring.key_waiting());
    EXPECT_TRUE(k.pc.interrupts_enabled());
}

TEST(KeyRing, ReadKeyWaitsForTheNextKey) {
    Keys k;
    // No key typed: read_key polls until the host has one (the fake host
    // types ESC when the program idles on an empty queue).
    EXPECT_EQ(k.ring.read_key(), FakeHost::esc_key);
    EXPECT_TRUE(k.host.ran_out);
    EXPECT_GE(k.host.idle_calls, 1);
}

TEST(UpperCase, LettersOnly) {
    for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<std::uint8_t>(c);
        const std::uint8_t expected = c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : ch;
        EXPECT_EQ(upper_case(ch), expected) << c;
    }
    static_assert(upper_case('s') == 'S' && upper_case('S') == 'S' && upper_case('{') == '{' &&
                  upper_case(0x84) == 0x84 && upper_case(0) == 0);
}

}  // namespace
}  // namespace fincalc
