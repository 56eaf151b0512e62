// The calculator's lasting state (memories, SUM, programmed keys, number
// base) goes into saved work whole and comes back whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/saved_items.h"
#include "support/fake_host.h"

namespace fincalc {
namespace {

struct Machine {
    test::FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Program program{pc};
};

TEST(LastingState, RestoreOfSaveIsTheIdentity) {
    // A run that leaves every part of the lasting state other than a new
    // run's: memory 2, the SUM, two programmed keys and base 16.
    auto first = std::make_unique<Machine>();
    first->host.type_text("G7");
    first->host.type(0x3D00);  // F3: memory 2
    first->host.type_text("5UU");
    first->host.type_text("M");
    first->host.type(0x3F00);  // F5 gets "5."
    first->host.type_text("12Ma");
    first->host.type_text("H");
    first->host.type({test::FakeHost::esc_key, test::FakeHost::esc_key});
    first->program.run();
    const SavedWork saved = first->program.saved_work();
    const LastingState& kept = saved.calculator;
    ASSERT_TRUE(kept.memory_used[1]);
    EXPECT_TRUE(kept.sum_used);
    ASSERT_EQ(kept.programmed_key_count, 2);
    EXPECT_STREQ(kept.programmed_keys[1].text.data(), "12");
    EXPECT_EQ(kept.number_base, 16);
    ASSERT_FALSE(kept == LastingState{});

    // Straight into another run, and through the items of the state file.
    auto second = std::make_unique<Machine>();
    second->program.restore_saved_work(saved);
    EXPECT_TRUE(second->program.saved_work().calculator == kept);

    // The state file keeps all of it but the SUM, which every calculator
    // screen sets to zero as it is drawn.
    SavedWork read_back;
    ASSERT_TRUE(test::read_items(test::items_of(saved), read_back).ok());
    LastingState kept_in_file = kept;
    kept_in_file.sum_used = false;
    kept_in_file.sum_register = k::zero;
    EXPECT_TRUE(read_back.calculator == kept_in_file);
}

}  // namespace
}  // namespace fincalc
