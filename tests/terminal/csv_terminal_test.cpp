// --csv FILE on the real terminal: the left arrow of a worksheet prints its
// table into the file with no port installed, and a file that cannot be
// used stops fincalc before it takes the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/csv.h"
#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

class CsvTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(CsvTerminal, TheLeftArrowCopiesTheScheduleWithoutAPort) {
    const std::string csv = temp_path("terminal.csv");
    TmuxSession t;
    t.type(TmuxSession::binary() + " --no-state --csv " + csv + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    for (const char* line : {"J10000", "12", "12", "1"}) {
        t.type(line);
        t.send_keys("Enter");
    }
    ASSERT_TRUE(t.wait_for("LEFT ARROW")) << t.capture();
    t.send_keys("Left");
    ASSERT_TRUE(t.wait_for("Calculate the number, then press ENTER.")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("Press A-S to make a selection.")) << t.capture();
    t.send_keys("Escape");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture();
    const CsvTables tables = read_csv(read_file(csv));
    ASSERT_EQ(tables.error, "");
    ASSERT_EQ(tables.tables.size(), 1u);
    ASSERT_EQ(tables.tables[0].size(), 13u);
    EXPECT_EQ(tables.tables[0][1], (CsvRecord{"1.", "10000.", "788.49", "100.", "100."}));
    std::filesystem::remove(csv);
}

TEST_F(CsvTerminal, AFileThatCannotBeUsedIsToldBeforeTheScreen) {
    TmuxSession t;
    const std::string missing = temp_path("no-such-dir") + "/t.csv";
    t.type(TmuxSession::binary() + " --no-state --csv " + missing + "; echo EXIT=$?");
    t.send_keys("Enter");
    ASSERT_TRUE(t.wait_for("EXIT=1")) << t.capture();
    EXPECT_NE(t.capture_joined().find("fincalc: cannot write the tables: " + missing + ": No such file or directory"),
              std::string::npos)
        << t.capture();
}

}  // namespace
}  // namespace fincalc::test
