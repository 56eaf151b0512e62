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
    ASSERT_TRUE(t.start_fincalc(" --no-state --csv " + csv));
    for (const char* line : {"J10000", "12", "12", "1"}) {
        t.enter_line(line);
    }
    ASSERT_TRUE(t.shows("LEFT ARROW"));
    t.send_keys("Left");
    ASSERT_TRUE(t.shows("Calculate the number, then press ENTER."));
    ASSERT_TRUE(t.quit_fincalc());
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
    t.enter_line(TmuxSession::binary() + " --no-state --csv " + missing + "; echo EXIT=$?");
    ASSERT_TRUE(t.shows("EXIT=1"));
    EXPECT_NE(t.capture_joined().find("fincalc: cannot write the tables: " + missing + ": No such file or directory"),
              std::string::npos)
        << t.capture();
}

}  // namespace
}  // namespace fincalc::test
