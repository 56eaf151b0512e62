// The depreciation print job as the screen shows it while the port takes
// its bytes: the cancel hint on the selection screen, as the schedule
// tables show theirs, and gone once the job has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/printer.h"
#include "support/fake_host.h"
#include "support/worksheet_machine.h"
#include "worksheets/analysis/depreciation.h"

namespace fincalc::test {
namespace {

// Row 23 as it stands when the port takes the job's first byte. Each key is
// offered only once the program waits for one, as a user types after
// watching the screen, so that the job prints to its end.
struct WatchingHost : FakeHost {
    Screen* screen = nullptr;
    std::vector<std::string> row_23_at_job;
    bool offered = false;
    bool key_waiting() override { return offered && FakeHost::key_waiting(); }
    void idle() override {
        offered = true;
        FakeHost::idle();
    }
    std::uint16_t next_key() override {
        offered = false;
        return FakeHost::next_key();
    }
    bool port_write(PortId p, std::uint8_t byte) override {
        if (screen != nullptr && written[index(p)].empty()) row_23_at_job.push_back(row(23));
        return FakeHost::port_write(p, byte);
    }
    std::string row(int r) {
        std::string s;
        for (int c = 0; c < 80; ++c)
            s.push_back(static_cast<char>(
                screen->read_cell({static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c)}).character));
        return s;
    }
};

TEST(DepreciationPrinting, TheCancelHintStandsWhileTheScheduleGoesOut) {
    WorksheetMachine<WatchingHost> m;
    m.host.installed[FakeHost::index(PortId::lpt1)] = true;
    m.build();
    m.host.screen = m.screen.get();
    // Lines A to C, the left arrow, straight line; then ESC on the
    // selection screen and ESC on the worksheet.
    m.host.type_text("1000\r5\r100\r");
    m.host.type({0x4B00, 'a', FakeHost::esc_key, FakeHost::esc_key});
    run_depreciation_worksheet(*m.ws);
    ASSERT_EQ(m.host.row_23_at_job.size(), 1u);
    EXPECT_EQ(m.host.row_23_at_job[0], std::string(40, ' ') + "Press ESC to cancel printing..." + std::string(9, ' '));
    EXPECT_NE(m.host.written[0].find("     5."), std::string::npos) << "the whole schedule printed";
    EXPECT_EQ(m.host.row(23).find("cancel"), std::string::npos) << "the worksheet drawn again without it";
    EXPECT_FALSE(m.host.ran_out);
}

}  // namespace
}  // namespace fincalc::test
