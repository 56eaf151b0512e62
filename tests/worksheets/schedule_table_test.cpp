// The schedule tables driven directly on a virtual PC with a fake host: how
// long a table runs, and the keys read while a page is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calculator/calculator.h"
#include "numeric/convert.h"
#include "platform/virtual_pc.h"
#include "shell/printer.h"
#include "support/fake_host.h"
#include "support/worksheet_machine.h"
#include "worksheets/tvm/schedule.h"

namespace fincalc::test {
namespace {

// One run's machine and worksheet state, as the program builds it.
struct Rig : WorksheetMachine<FakeHost> {
    explicit Rig(bool with_printer = false) {
        host.installed[FakeHost::index(PortId::lpt1)] = with_printer;
        build();
    }
    std::string row_text(int row) {
        std::string s;
        for (int c = 0; c < 80; ++c)
            s.push_back(static_cast<char>(screen->read_cell({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(c)}).character));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // Makes every row of the table without showing it; returns how many (the
    // note of a table cut at 65,535 rows is one more).
    int count_rows() {
        ScheduleTable table(*ws);
        table.start();
        while (!table.ended()) table.next_row(false, 0);
        return table.line_counter();
    }
};

// A = 1000 at 12 % monthly, paying only the interest (10 a month): the
// balance never falls, so only the term ends the table.
constexpr const char* kInterestOnly[] = {"1000", "12", "12", nullptr, "10", "0"};

struct LengthCase {
    const char* what;
    std::uint8_t function_number;
    const char* years;  // line D (or, for break-even, unused)
    int rows;
};

TEST(ScheduleTableLength, ShortTablesEndAtTheirTermLongOnesAfter65535Rows) {
    const LengthCase cases[] = {
        {"one year", function::loan, "1", 12},
        {"two and a half years", function::loan, "2.5", 30},
        {"a term that is not whole: the first row not below 18.6", function::loan, "1.55", 19},
        {"five thousand years: 60,000 rows, under the bound", function::loan, "5000", 60000},
        {"5,461.25 years: 65,535 rows, ended by the term itself", function::loan, "5461.25", 65535},
        {"ten thousand years: 120,000 rows, cut at the bound, then its note", function::loan, "10000", 65536},
        {"a million million years, where adding 1 no longer moves the row number", function::leasing,
         "1000000000000000", 65536},
    };
    for (const LengthCase& c : cases) {
        Rig rig;
        rig.lines(c.function_number, {kInterestOnly[0], kInterestOnly[1], kInterestOnly[2], c.years,
                                      kInterestOnly[4], kInterestOnly[5]});
        EXPECT_EQ(rig.count_rows(), c.rows) << c.what;
    }
}

TEST(ScheduleTableLength, TheLargestMagnitudeAsTermEndsAtTheBound) {
    Rig rig;
    rig.lines(function::loan, {"1000", "12", "12", "1", "10", "0"});
    rig.ws->variables[3] = k::largest;
    EXPECT_EQ(rig.count_rows(), 65536);
}

TEST(ScheduleTableLength, BreakEvenPricesThatCannotRiseEndAtTheBound) {
    Rig rig;
    // A step of C / 10 = 0.1 added to a variable cost of -10^15 leaves the
    // price where it is: it never reaches 10 * C.
    rig.lines(function::break_even, {"1000", "-1000000000000000", "1"});
    EXPECT_EQ(rig.count_rows(), 65536);
    // A zero unit price: a zero step, and a negative variable cost stays below 0.
    rig.lines(function::break_even, {"1000", "-5", "0"});
    EXPECT_EQ(rig.count_rows(), 65536);
    // The ordinary case: prices 6 to 100.
    rig.lines(function::break_even, {"1000", "5", "10"});
    EXPECT_EQ(rig.count_rows(), 95);
}

TEST(ScheduleTableLength, ALoanWithABalloonEndsAtItsLastPaymentNotWhenPaidOff) {
    Rig rig;
    // 10,000 at 12 % over a year with a 5,000 balloon: payment 494.24; the
    // balance after the last payment is the balloon still owed.
    rig.lines(function::loan, {"10000", "12", "12", "1", "494.24", "5000"});
    EXPECT_EQ(rig.count_rows(), 12);
}

TEST(ScheduleTableLength, ALongTableStillPrintsToItsEnd) {
    Rig rig(true);
    rig.lines(function::loan, {"1000", "12", "12", "1000000000000000", "10", "0"});
    print_schedule_table(*rig.ws);
    const std::string& paper = rig.host.written[FakeHost::index(PortId::lpt1)];
    // 65,535 rows in pages of 55 (1,192 pages, the last of 30 rows and the
    // note), each page with its title and two headings and a form feed
    // after it.
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\f'), 1192);
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\n'), 65535 + 1 + 3 * 1192);
    const std::string last_row = " 65,535       1,000.              0            10.       655,350.\r\n"
                                 "  The table ends after 65,535 rows.\r\n\f";
    ASSERT_GE(paper.size(), last_row.size());
    EXPECT_EQ(paper.substr(paper.size() - last_row.size()), last_row);
    EXPECT_FALSE(rig.screen->print_line().active);
}

TEST(ScheduleTableLines, RealEstateReadsItsMortgageLines) {
    Rig rig;
    rig.calculator->function_number = function::real_estate;
    const char* mortgage[] = {"10000", "12", "12", "1", "888.49"};  // slots 11 to 15
    for (int i = 0; i < 5; ++i) rig.ws->variables.set(11 + i, text_to_number(mortgage[i], 10));
    EXPECT_EQ(rig.count_rows(), 12);
    rig.host.type(key::esc);
    show_schedule_table(*rig.ws);
    EXPECT_EQ(rig.row_text(0).substr(0, 19), "Borrow $   10,000. ");
    EXPECT_EQ(rig.row_text(0).substr(58, 11), "     888.49");
    EXPECT_EQ(rig.row_text(3).substr(0, 35), "     1.      10,000.         788.49");
}

TEST(SchedulePrinting, ABusyPrinterGetsTheMessageAndAKeyAndNothingElse) {
    Rig rig(true);
    rig.host.ready[FakeHost::index(PortId::lpt1)] = false;
    rig.lines(function::loan, {"10000", "12", "12", "1", "888.49", "0"});
    rig.host.type('x');
    print_schedule_table(*rig.ws);
    EXPECT_FALSE(rig.host.ran_out);
    EXPECT_EQ(rig.host.keys_left(), 0u);
    EXPECT_EQ(rig.row_text(23), std::string(32, ' ') + "Printer is busy. Press any key to continue.");
    EXPECT_EQ(rig.host.written[FakeHost::index(PortId::lpt1)], "");
    EXPECT_EQ(rig.printer->selected_port(), port::off);
}

TEST(SchedulePrinting, EscCancelsAtOnceEndingTheLineAndThePage) {
    Rig rig(true);
    rig.lines(function::loan, {"10000", "12", "12", "1", "888.49", "0"});
    rig.host.type(key::esc);
    print_schedule_table(*rig.ws);
    EXPECT_FALSE(rig.host.ran_out);
    // The first character of the title went out before the key was seen.
    EXPECT_EQ(rig.host.written[FakeHost::index(PortId::lpt1)], "B\r\n\f");
    EXPECT_EQ(rig.row_text(23), std::string(40, ' ') + "Press ESC to cancel printing...");
    EXPECT_FALSE(rig.screen->print_line().active);
    EXPECT_EQ(rig.printer->selected_port(), port::off);
}

TEST(SchedulePrinting, OtherKeysAreDroppedAndTheChosenPortIsUsed) {
    Rig rig(true);
    rig.lines(function::loan, {"10000", "12", "12", "1", "888.49", "0"});
    rig.printer->set_selected_port(port::lpt1);
    rig.host.type({'a', 'b', key::left});
    print_schedule_table(*rig.ws);
    const std::string& paper = rig.host.written[FakeHost::index(PortId::lpt1)];
    EXPECT_EQ(std::count(paper.begin(), paper.end(), '\n'), 15);
    EXPECT_EQ(paper.back(), '\f');
    EXPECT_EQ(rig.host.keys_left(), 0u);
    EXPECT_EQ(rig.printer->selected_port(), port::lpt1);
}

TEST(ScheduleTableKeys, EscOrEnterWhileTheFirstPageIsDrawnLeavesAtOnce) {
    for (const std::uint16_t leave : {key::esc, key::enter}) {
        Rig rig;
        rig.lines(function::loan, {"10000", "12", "12", "1", "888.49", "0"});
        rig.host.type(leave);
        show_schedule_table(*rig.ws);
        EXPECT_FALSE(rig.host.ran_out) << "the table waited for another key";
        EXPECT_EQ(rig.host.keys_left(), 0u);
        // The first row is drawn, the page stopped right after it.
        EXPECT_EQ(rig.row_text(3).substr(0, 26), "     1.      10,000.      ");
        EXPECT_EQ(rig.row_text(4), "");
        EXPECT_EQ(rig.row_text(14), "");
    }
}

TEST(ScheduleTableKeys, APagingKeyWhileAPageIsDrawnSkipsTheRestOfIt) {
    Rig rig;
    rig.lines(function::loan, {"10000", "12", "12", "5", "222.44", "0"});
    rig.host.type(key::pgdn);
    show_schedule_table(*rig.ws);  // the fake host types ESC once the keys are used up
    // PGDN came during row 1: rows 2-20 were computed, not shown, and the
    // second page shows rows 21 to 40.
    EXPECT_EQ(rig.row_text(3).substr(0, 7), "    21.");
    EXPECT_EQ(rig.row_text(22).substr(0, 7), "    40.");
}

TEST(ScheduleTableKeys, OtherKeysWhileAPageIsDrawnAreDropped) {
    Rig rig;
    rig.lines(function::loan, {"10000", "12", "12", "5", "222.44", "0"});
    rig.host.type({'x', key::up, '7', 0x4737 /* keypad 7: not HOME */, key::left});
    show_schedule_table(*rig.ws);
    EXPECT_TRUE(rig.host.ran_out) << "the table should have waited after its first page";
    EXPECT_EQ(rig.row_text(3).substr(0, 7), "     1.");
    EXPECT_EQ(rig.row_text(22).substr(0, 7), "    20.");
}

// Every row of each kind of table against a double model of its start values
// and rows, column by column, to the shown decimals, plus the drift of the
// Real40 balance: two roundings a row, each up to 2^-32 of the largest amount
// the row has worked with (the amount, or the value itself when larger).
TEST(ScheduleTableRows, AgreeWithADoubleModel) {
    struct Column {
        int from, to;  // left limit + 1 .. right end
    };
    struct Case {
        const char* what;
        std::uint8_t function_number;
        std::initializer_list<const char*> lines;
        double a, b, c, d, e;
    } cases[] = {
        {"loan", function::loan, {"100000", "10", "12", "30", "877.57", "0"}, 100000, 10, 12, 30, 877.57},
        // Payments below the interest: the balance grows, and the principal
        // column shows how much it grew by, without a sign.
        {"loan whose payments are below its interest", function::loan, {"100000", "10", "12", "2", "500", "0"}, 100000,
         10, 12, 2, 500},
        {"leasing with a residual value", function::leasing, {"20000", "9", "12", "4", "355.95", "8000"}, 20000, 9, 12,
         4, 355.95},
        {"savings", function::savings, {"1000", "6", "12", "3", "100", "0"}, 1000, 6, 12, 3, 100},
        {"simple interest", function::simple_interest, {"1000", "10", "12", "2", "1200"}, 1000, 10, 12, 2, 0},
        {"break-even", function::break_even, {"1000", "5", "10"}, 1000, 5, 10, 0, 0},
    };
    auto shown = [](Rig& rig, Column col) {
        std::string s;
        for (const char ch : rig.row_text(3).append(80, ' ').substr(col.from, col.to - col.from + 1))
            if (ch != ',' && ch != ' ') s.push_back(ch);
        return s;
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.lines(c.function_number, c.lines);
        ScheduleTable table(*rig.ws);
        table.start();

        const bool break_even = c.function_number == function::break_even;
        const bool periods = c.function_number == function::simple_interest;
        const bool deposits = c.function_number == function::savings;
        const double i = c.b / 100 / c.c;
        const double payment = deposits ? -c.e : c.e;
        const double step = c.c / 10, end = break_even ? 10 * c.c : c.c * c.d;
        double balance = deposits ? c.a + c.e : c.a, cumulative = 0, price = c.b + step;
        int rows = 0;
        for (double number = 1;; number += 1, price += step) {
            ASSERT_FALSE(table.ended()) << c.what << ": ended before row " << number;
            rig.screen->clear_window({3, 0}, {3, 79}, attr::cleared);
            table.next_row(true, 3);
            ++rows;
            // (right end - left limit, value) of each column the row shows.
            std::vector<std::pair<Column, double>> expected;
            if (break_even) {
                expected = {{{2, 12}, price},
                            {{15, 26}, c.a / (price - c.b)},
                            {{42, 52}, price},
                            {{55, 66}, c.a / (price - c.b / 2)}};
            } else {
                expected = {{{1, 6}, number}, {{10, 21}, balance}};
                const double interest = periods ? c.a * i : balance * i;
                const double principal = payment - interest;
                balance = periods ? balance + interest : balance - principal;
                cumulative += interest;
                if (periods || deposits) {
                    expected.push_back({{23, 34}, interest});
                    expected.push_back({{38, 49}, cumulative});
                } else {
                    expected.push_back({{23, 34}, std::fabs(principal)});
                    expected.push_back({{40, 51}, interest});
                    expected.push_back({{55, 66}, cumulative});
                }
            }
            for (const auto& [column, model] : expected) {
                const std::string text = shown(rig, column);
                const double tolerance = 0.005 + std::max(std::fabs(model), c.a) * rows * 0x1p-31;
                EXPECT_NEAR(std::strtod(text.c_str(), nullptr), model, tolerance)
                    << c.what << ", row " << rows << ", columns " << column.from << "-" << column.to << ": " << text;
            }
            if ((break_even ? price : number) >= end - 1e-9) break;
        }
        EXPECT_TRUE(table.ended()) << c.what << ": runs on after row " << rows;
    }
}

}  // namespace
}  // namespace fincalc::test
