// Printing through the headless host to a device that takes no bytes:
// /dev/full is always ready, and every write to it fails.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

constexpr const char* complete_loan = "J100000{ENTER}10{ENTER}12{ENTER}10{ENTER}{ENTER}";

TEST(PrinterScreen, APrintJobWhoseBytesFailSaysThePrinterIsBusy) {
    const HeadlessRun run = run_headless(std::string(complete_loan) + "{LEFT}{DUMP}x", {"--lpt1", "/dev/full"});
    const std::string during = run.out.substr(0, run.out.rfind("@screen"));
    EXPECT_EQ(dump_text(during, 23, 0, 79), "Printer is busy. Press any key to continue.");
    EXPECT_EQ(dump_columns(during, 23, 32, 74), "Printer is busy. Press any key to continue.");
    // After the key the worksheet is back and the port choice is as it was.
    EXPECT_EQ(dump_text(run.out, 23, 0, 79), "Calculate the number, then press ENTER.");
    EXPECT_EQ(dump_text(run.out, 22, 16, 19), "Off");
}

TEST(PrinterScreen, ATapeLineThatCannotBeSentTurnsThePortOff) {
    const HeadlessRun run = run_headless("AP{DUMP}5+3=", {"--lpt1", "/dev/full"});
    const std::string before = run.out.substr(0, run.out.rfind("@screen"));
    EXPECT_EQ(dump_text(before, 22, 16, 19), "LPT1");
    EXPECT_EQ(dump_text(run.out, 22, 16, 19), "Off");
    EXPECT_EQ(dump_text(run.out, 21, 1, 22), "=               8.");  // the tape goes on on screen
}

}  // namespace
}  // namespace fincalc::test
