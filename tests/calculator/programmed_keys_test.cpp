// The programmed-key table: what M stores for a key, and what the key then
// types.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calculator/calculator.h"
#include "support/fake_host.h"
#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc {
using namespace test;
namespace {

// Runs the calculator inside the test process on a fake host, so that a test can look into
// calculator.lasting directly. Members are constructed in the order of their declaration, and
// those below the host are built from ones above them, so this order has to stay.
struct Machine {
    test::FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Screen screen{pc};
    KeyRing keys{pc};
    Printer printer{screen, keys};
    Calculator calculator{screen, keys, printer};
    Machine() {
        // The display kind and the printer ports are settled once per machine, before a test
        // starts a calculator on it.
        screen.decide_display_kind();
        printer.detect_ports();
    }
};

// A key word in the PC BIOS form: scan code in the high byte, character in the low byte. A
// function key has no character, so its low byte is 0, while the word for m, 0x326D, ends in 6D.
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
        // The table outlives a calculator run, so each case needs a new machine for the count to
        // be exactly 1.
        Machine m;
        for (char k : std::string(c.keys)) m.host.type(static_cast<std::uint8_t>(k));
        m.host.type(0x326D);  // m
        m.host.type(f5);
        // All keys are queued before the calculator starts. By the time this ESC is read the
        // dialogue has taken F5 and closed, so it ends the calculator and the call below returns.
        m.host.type(test::FakeHost::esc_key);
        run_four_function_calculator(m.calculator);
        ASSERT_EQ(m.calculator.lasting.programmed_key_count, 1) << c.why;
        EXPECT_EQ(m.calculator.lasting.programmed_keys[0].key_word, f5) << c.why;
        // What is stored is the text on the display, not a value: an empty display gives 0, and
        // Overflow is kept as text although the key later types nothing for it.
        EXPECT_STREQ(m.calculator.lasting.programmed_keys[0].text.data(), c.text) << c.why;
    }
}

TEST(ProgrammedKeys, CtrlCEmptiesTheTableAndEscAddsNothing) {
    Machine m;
    // M is pressed three times for two entries, because ESC in the dialogue just closes it. A
    // further ESC is needed to leave the calculator.
    m.host.type({0x326D, 0x1E61, 0x326D, 0x3062, 0x326D, 0x011B});  // M a, M b, M ESC
    m.host.type(test::FakeHost::esc_key);
    run_four_function_calculator(m.calculator);
    EXPECT_EQ(m.calculator.lasting.programmed_key_count, 2);
    EXPECT_EQ(m.calculator.lasting.programmed_keys[1].key_word, 0x3062);
    // The same machine goes on, so the two entries are still there when this run starts. Ctrl+C
    // empties the table and closes the dialogue as well, so a single ESC is enough to leave.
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
    // The scientific calculator is entered and left at once on the same Calculator object; a reset
    // of the table on the way in or out would show in the count.
    m.host.type(test::FakeHost::esc_key);
    run_scientific_calculator(m.calculator);
    EXPECT_EQ(m.calculator.lasting.programmed_key_count, 1);
}

// F5 programmed with 1,234.5 on the four-function calculator's display.
constexpr const char* program_f5 = "A1,234.5=M{F5}{ESC}";

TEST(ProgrammedKeys, AProgrammedKeyTypesItsTextInEveryRole) {
    struct Case {
        std::string keys;
        int row, from, to;
        const char* shown;
        const char* why;
    };
    // Some scripts store a number and clear it before the key brings it back: with -2.5 on the
    // display M{F5} stores it, {C-C} empties the calculator, F5 types -2.5 again and *2= gives -5.
    const Case cases[] = {
        {"A{F5}", 3, 42, 64, "1,234.5", "the four-function calculator shows the text as an entry"},
        {"A{F5}+1=", 3, 42, 64, "1,235.5", "... and computes with it"},
        {"A12{F5}=", 3, 42, 64, "1,234.5", "it replaces the number being typed"},
        {"A{F5}5", 3, 42, 64, "1,234.55", "typing goes on after it"},
        {"A2+{F5}=", 3, 42, 64, "1,236.5", "after an operator it is the second number"},
        {"A2+3={F5}+1=", 3, 42, 64, "1,235.5", "after = it starts a new calculation"},
        {"G{F5}*2=", 3, 42, 64, "2,469.", "the scientific calculator"},
        {"G{F5}", 20, 42, 60, "", "... where F5 no longer saves memory 3"},
        {"J{F5}{ENTER}", 1, 20, 38, "1,234.5", "a worksheet line takes it on ENTER"},
        {"C5M{F6}J{F6}{ENTER}", 1, 1, 16, "5.   is", "a key programmed in the percent worksheet"},
        {"A7+0=M{F5}J{F5}", 3, 42, 64, "7.", "a key programmed twice types its latest text"},
        {"A1/0=M{F5}{C-C}3{F5}", 3, 42, 64, "3", "Overflow types nothing"},
        {"A-2.5=M{F5}{C-C}{F5}*2=", 3, 42, 64, "-5.", "a negative number keeps its sign"},
        {"AM{C-C}{F5}", 3, 42, 64, "0", "Ctrl+C in the dialogue empties the list: F5 means nothing here again"},
        {"AM{C-C}{ESC}G7{F5}", 20, 42, 60, "7.", "... and saves memory 3 in the scientific calculator again"},
        {"A5=Mq2q", 3, 42, 64, "5", "a programmed letter types too, in place of its own meaning"},
    };
    for (const Case& c : cases) {
        // program_f5 ends on the menu, so the keys of a case start with a menu letter.
        const HeadlessRun run = run_headless(program_f5 + c.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(dump_text(run.out, c.row, c.from, c.to), c.shown) << c.keys << ": " << c.why;
    }
}

TEST(ProgrammedKeys, MStillOpensTheDialogueWhenItIsProgrammed) {
    // M programmed: pressing M again opens the dialogue, so the list can be emptied.
    const HeadlessRun run = run_headless(std::string(program_f5) + "AMmM");
    EXPECT_EQ(dump_text(run.out, 24, 0, 79),
              "Press the key to be programmed, ^C to clear all programmed keys, or ESC to exit");
}

TEST(ProgrammedKeys, SavedWorkKeepsThemWorkingInTheNextRun) {
    const std::string state = temp_path("programmed.state");
    // program_f5 already ends on the menu, so this extra ESC is pressed there and not in the
    // calculator.
    const HeadlessRun first = run_headless(std::string(program_f5) + "{ESC}", {"--state", state});
    ASSERT_EQ(first.status, 0) << first.err;
    // This script programs nothing, so F5 can have its text only from the state file.
    const HeadlessRun second = run_headless("J{F5}{ENTER}", {"--state", state});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump_text(second.out, 1, 20, 38), "1,234.5");
    std::remove(state.c_str());
}

}  // namespace
}  // namespace fincalc
