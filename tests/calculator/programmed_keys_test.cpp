// The programmed-key table: what M stores for a key.
#include <gtest/gtest.h>

#include <string>

#include "calculator/calculator.h"
#include "support/fake_host.h"

namespace fincalc {
namespace {

struct Machine {
    test::FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Screen screen{pc};
    KeyRing keys{pc};
    Printer printer{screen, keys};
    Calculator calculator{screen, keys, printer};
    Machine() {
        screen.decide_display_kind();
        printer.detect_ports();
    }
};

constexpr std::uint16_t f5 = 0x3F00;

TEST(ProgrammedKeys, TheKeyWordAndTheDisplayTextAreStored) {
    struct Case {
        const char* keys;
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"", "0", "an empty display"},
        {"12", "12", "the number being typed"},
        {"1234.5+0=", "1,234.5", "a result with its separators"},
        {"1/0=", "Overflow", "the overflow text"},
        {"1234567890123456789012", "123456789012345678901", "21 characters at most"},
    };
    for (const Case& c : cases) {
        Machine m;
        for (char k : std::string(c.keys)) m.host.type(static_cast<std::uint8_t>(k));
        m.host.type(0x326D);  // m
        m.host.type(f5);
        m.host.type(test::FakeHost::esc_key);
        run_four_function_calculator(m.calculator);
        ASSERT_EQ(m.calculator.lasting.programmed_key_count, 1) << c.why;
        EXPECT_EQ(m.calculator.lasting.programmed_keys[0].key_word, f5) << c.why;
        EXPECT_STREQ(m.calculator.lasting.programmed_keys[0].text.data(), c.text) << c.why;
    }
}

TEST(ProgrammedKeys, CtrlCEmptiesTheTableAndEscAddsNothing) {
    Machine m;
    m.host.type({0x326D, 0x1E61, 0x326D, 0x3062, 0x326D, 0x011B});  // M a, M b, M ESC
    m.host.type(test::FakeHost::esc_key);
    run_four_function_calculator(m.calculator);
    EXPECT_EQ(m.calculator.lasting.programmed_key_count, 2);
    EXPECT_EQ(m.calculator.lasting.programmed_keys[1].key_word, 0x3062);
    m.host.type({0x326D, 0x2E03});  // M Ctrl+C
    m.host.type(test::FakeHost::esc_key);
    run_four_function_calculator(m.calculator);
    EXPECT_EQ(m.calculator.lasting.programmed_key_count, 0);
}

TEST(ProgrammedKeys, TheTableSurvivesTheCalculatorScreens) {
    Machine m;
    m.host.type({0x326D, 0x1E61});
    m.host.type(test::FakeHost::esc_key);
    run_four_function_calculator(m.calculator);
    m.host.type(test::FakeHost::esc_key);
    run_scientific_calculator(m.calculator);
    EXPECT_EQ(m.calculator.lasting.programmed_key_count, 1);
}

}  // namespace
}  // namespace fincalc
