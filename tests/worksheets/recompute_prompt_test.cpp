// The recompute prompt driven directly on a virtual PC with a fake host: what
// stands on row 23 while a slow line (a rate) is being solved, which the
// screen dumps never see because the solve has ended by the next key.
#include <gtest/gtest.h>

#include <string>

#include "calculator/calculator.h"
#include "platform/virtual_pc.h"
#include "shell/printer.h"
#include "support/fake_host.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc::test {
namespace {

// The machine and the worksheet state a prompt works on, every line known.
struct Rig {
    Rig() {
        for (int slot = 0; slot < 16; ++slot) ws.variables.set_known(slot);
    }
    // Row 23 from column from to column to: its characters, or its
    // attributes as hex digits.
    std::string row_23(int from, int to, bool attributes) {
        static const char hex[] = "0123456789ABCDEF";
        std::string s;
        for (int c = from; c <= to; ++c) {
            const Screen::Cell cell = screen.read_cell({23, static_cast<std::uint8_t>(c)});
            if (attributes) {
                s += hex[cell.attribute >> 4];
                s += hex[cell.attribute & 15];
            } else {
                s.push_back(static_cast<char>(cell.character));
            }
        }
        return s;
    }

    FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Screen screen{pc};
    KeyRing keys{pc};
    Printer printer{screen, keys};
    Calculator calculator{screen, keys, printer};
    Worksheets ws{calculator};
};

constexpr RecomputeChoice kLoanChoices[] = {{'A', 0}, {'B', 1, true}, {'D', 3}, {'E', 4}, {'F', 5}};
constexpr RecomputeChoice kLeaseChoices[] = {{'G', 11}, {'H', 12, true}, {'J', 14}, {'K', 15}};

TEST(RecomputePrompt, RefusedKeysThenTheRateWithItsWorkingNote) {
    struct Case {
        const char* list;
        std::span<const RecomputeChoice> choices;
        const char* refused;  // typed first: ignored, the wait goes on
        char letter;          // then the rate's letter, in lower case
        int slot;
        int cursor;  // one column after the list's colon
    } cases[] = {
        {"(A,B,D,E,F):", kLoanChoices, "cCgG1\r", 'b', 1, 41},
        {"(G,H,J,K):", kLeaseChoices, "iIaA", 'h', 12, 39},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.host.type(0x4B00);  // Left arrow: no character code
        rig.host.type_text(c.refused);
        rig.host.type_text(std::string(1, c.letter));
        ASSERT_TRUE(recompute_prompt(rig.ws, c.list, c.choices)) << c.list;
        EXPECT_EQ(rig.host.keys_left(), 0u);
        EXPECT_FALSE(rig.ws.variables.is_known(c.slot)) << c.list;
        EXPECT_EQ(rig.ws.variables.count_known(0, 15), 15) << "only the chosen line is emptied";
        const std::string upper(1, static_cast<char>(c.letter - 'a' + 'A'));
        EXPECT_EQ(rig.row_23(0, c.cursor + 11, false),
                  " Enter the line to recompute " + std::string(c.list) + upper + " Working...");
        EXPECT_EQ(rig.row_23(c.cursor, c.cursor + 12, true), "0F070B0B0B0B0B0B0B0B0B0B07") << c.list;
    }
}

TEST(RecomputePrompt, EscapeChangesNothing) {
    Rig rig;
    rig.host.type_text("c");
    rig.host.type(FakeHost::esc_key);
    EXPECT_FALSE(recompute_prompt(rig.ws, "(A,B,D,E,F):", kLoanChoices));
    EXPECT_EQ(rig.ws.variables.count_known(0, 15), 16);
    EXPECT_EQ(rig.row_23(41, 52, false), std::string(12, ' '));
}

}  // namespace
}  // namespace fincalc::test
