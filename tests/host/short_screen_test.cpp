#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/short_screen.h"
#include "shell/cp437.h"
#include "shell/standing_texts.h"
#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::host {
namespace {

struct Screen {
    ScreenCells cells{};
    int cursor_row = 25;
};

// The cells of the last screen a headless run dumped with --attrs.
Screen screen_after(const std::string& keys) {
    const test::HeadlessRun run = test::run_headless(keys, {"--attrs"});
    EXPECT_EQ(run.status, 0) << run.err;
    Screen s;
    const auto at = run.out.rfind("@screen ");
    s.cursor_row = std::atoi(run.out.c_str() + at + 8);
    for (int r = 0; r < screen_rows; ++r) {
        const std::u32string text = test::dump_row(run.out, r);
        const std::string attrs = test::dump_attributes(run.out, r, 0, screen_columns - 1);
        for (int c = 0; c < screen_columns; ++c) {
            ShownCell& cell = s.cells[static_cast<std::size_t>(r * screen_columns + c)];
            cell.character = static_cast<std::uint8_t>(cp437_detail::from_unicode(text[static_cast<std::size_t>(c)]));
            cell.attribute = static_cast<std::uint8_t>(std::stoi(attrs.substr(static_cast<std::size_t>(2 * c), 2), nullptr, 16));
        }
    }
    return s;
}

void write(Screen& s, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i)
        s.cells[static_cast<std::size_t>(row * screen_columns + column) + i] = {static_cast<std::uint8_t>(text[i]),
                                                                                attribute};
}

int left_out(const Screen& s) { return row_to_leave_out(s.cells, s.cursor_row); }

// The worksheet that stands for the screens with the standing hint on row 24
// and a blank row 0.
constexpr const char* kLoan = "J100000{ENTER}10{ENTER}12{ENTER}30{ENTER}";

TEST(ShortScreen, EveryScreenSparesARowThatHoldsNothingNeeded) {
    const struct {
        const char* name;
        std::string keys;
        int left_out;
    } cases[] = {
        // The menu: no hint; its lowest blank row, above the prompt.
        {"menu", "", 23},
        {"A four-function calculator", "A", 24},
        {"B metric conversion", "B", 24},
        {"C percent", "C", 24},
        {"D dates", "D", 24},
        {"E statistics", "E", 24},
        {"F leasing", "F", 24},
        // The scientific calculator has its legend on row 24 and no blank
        // row: the bottom line of the memory box goes.
        {"G scientific calculator", "G", 23},
        {"H IRR", "H", 24},
        {"I simple interest", "I", 24},
        {"J loan", "J", 24},
        {"K discounted cash flow", "K", 24},
        {"L bond", "L", 24},
        {"M depreciation", "M", 24},
        {"N savings", "N", 24},
        {"O real estate", "O", 24},
        {"P IRA", "P", 24},
        {"Q buying versus leasing", "Q", 24},
        {"R investment analysis", "R", 24},
        {"S break-even", "S", 24},
        {"loan solved, with the key boxes", kLoan, 24},
        {"schedule, first page", std::string(kLoan) + "{RIGHT}", 24},
        {"schedule, last page", std::string(kLoan) + "{RIGHT}{END}", 24},
        {"recompute prompt on row 23, the cursor in it", std::string(kLoan) + "5{ENTER}", 24},
        {"depreciation methods", "M1000{ENTER}5{ENTER}100{ENTER}200{ENTER}{RIGHT}", 24},
        {"depreciation schedule", "M1000{ENTER}5{ENTER}100{ENTER}200{ENTER}{RIGHT}A", 24},
        // The programmed-key prompt takes row 24 from the legend.
        {"programmed-key prompt", "GM", 23},
        {"second date prompt", "D1-1-90{ENTER}", 24},
        // In base 16 the marker beside the hint keeps its row where the
        // screen has a blank row or one of box lines to spare ...
        {"J loan in base 16", "GH{ESC}J", 0},
        {"A four-function calculator in base 16", "GH{ESC}A", 23},
        // ... and where it has none, the hint's row goes rather than a row
        // of the grid's cells or a heading.
        {"E statistics in base 16", "GH{ESC}E", 24},
        {"H IRR in base 16", "GH{ESC}H", 24},
        {"K discounted cash flow in base 16", "GH{ESC}K", 24},
        {"O real estate in base 16", "GH{ESC}O", 24},
    };
    for (const auto& c : cases) {
        const Screen s = screen_after(c.keys);
        EXPECT_EQ(left_out(s), c.left_out) << c.name;
        EXPECT_NE(left_out(s), s.cursor_row) << c.name;
    }
}

// The rows of hints are known by the texts the screens draw, not by a copy of
// their wording: each hint, wherever it stands on a row and with blanks of
// any kind around it, is the row that goes, before a blank row; with a word
// beside it, after one.
TEST(ShortScreen, AStandingHintIsKnownByTheTextTheScreensDraw) {
    for (const std::string_view hint : {std::string_view(esc_hint.c_str(), esc_hint.size()),
                                        std::string_view(escape_key_hint.c_str(), escape_key_hint.size())}) {
        for (const int column : {0, 16, 21, 80 - static_cast<int>(hint.size())}) {
            Screen s;  // everything but rows 12 and 20 shows something
            for (int r = 0; r < screen_rows; ++r)
                if (r != 12 && r != 20) write(s, r, 0, std::string(80, 'x'), 0x07);
            write(s, 12, 0, std::string(80, ' '), 0x07);
            write(s, 20, 0, std::string(80, '\xFF'), 0x70);
            write(s, 20, column, hint, 0x70);
            EXPECT_EQ(left_out(s), 20) << hint << " at column " << column;
            write(s, 20, column == 0 ? 79 : 0, "H", 0x70);
            EXPECT_EQ(left_out(s), 12) << hint << " at column " << column << " with a word beside it";
        }
    }
    // Not a hint: a part of one.
    EXPECT_EQ(hint_in_row(std::string_view(esc_hint.c_str(), esc_hint.size() - 1)), HintInRow::none);
}

TEST(ShortScreen, WhatAppearsOnTheSparedRowMovesTheChoice) {
    // The date error on row 23 of the date screen: the hint row still goes.
    Screen dates = screen_after("D");
    write(dates, 23, 0, std::string(80, ' '), 0x07);
    write(dates, 23, 17, "Can not interpret this date. Please re-enter.", 0x0F);
    EXPECT_EQ(left_out(dates), 24);

    // A word beside the hint makes its row one to keep: the blank row 0 goes.
    Screen loan = screen_after("J");
    write(loan, 24, 76, "HEX", 0x1F);
    EXPECT_EQ(left_out(loan), 0);

    // The menu's lowest blank row with a message on it, with the cursor on
    // it, or with an empty bar on it: the next blank row up goes.
    Screen menu = screen_after("");
    ASSERT_EQ(left_out(menu), 23);
    Screen message = menu;
    write(message, 23, 20, "Printer is busy. Press any key to continue.", 0x0F);
    EXPECT_EQ(left_out(message), 17);
    Screen cursor = menu;
    cursor.cursor_row = 23;
    EXPECT_EQ(left_out(cursor), 17);
    Screen bar = menu;
    write(bar, 23, 30, "          ", 0x6F);
    EXPECT_EQ(left_out(bar), 17);
    Screen reverse = menu;
    write(reverse, 23, 30, "          ", 0x70);
    EXPECT_EQ(left_out(reverse), 17);
    Screen underline = menu;
    write(underline, 23, 30, "          ", 0x01);
    EXPECT_EQ(left_out(underline), 17);

    // The scientific calculator's box line with a character on it: the next
    // row of box lines up, the bottom of the keypad, goes.
    Screen scientific = screen_after("G");
    write(scientific, 23, 40, "x", 0x0F);
    EXPECT_EQ(left_out(scientific), 16);

    // No row of the three kinds: the row with the least on it goes.
    Screen full;
    for (int r = 0; r < screen_rows; ++r) write(full, r, 0, std::string(80, '#'), 0x0F);
    write(full, 5, 10, std::string(70, ' '), 0x07);
    write(full, 7, 10, std::string(70, ' '), 0x07);
    write(full, 9, 20, std::string(60, ' '), 0x07);
    EXPECT_EQ(left_out(full), 7);
    full.cursor_row = 7;
    EXPECT_EQ(left_out(full), 5);
}

TEST(ShortScreen, RowsBelowTheLeftOutOneMoveUp) {
    EXPECT_EQ(terminal_row(0, 24), 0);
    EXPECT_EQ(terminal_row(23, 24), 23);
    EXPECT_EQ(terminal_row(24, 24), -1);
    EXPECT_EQ(terminal_row(22, 23), 22);
    EXPECT_EQ(terminal_row(24, 23), 23);
    EXPECT_EQ(terminal_row(0, 0), -1);
    EXPECT_EQ(terminal_row(1, 0), 0);
    EXPECT_EQ(terminal_row(24, 25), 24) << "nothing left out";
}

}  // namespace
}  // namespace fincalc::host
