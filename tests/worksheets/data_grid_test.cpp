// The data grid: its fields, the cursor moves of the three worksheets, and
// the IRR, discounted cash flow and statistics screens through the headless
// host.
#include "worksheets/analysis/data_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// Entries by the numbers the screen shows: cells 1 to 88, I and D.
constexpr int cell(int number) { return number - 1; }
// Both share one numbering with the cells, so grid_field and the move functions take a cell or a
// bottom-line input through the same int.
constexpr int I = grid_entry::investment, D = grid_entry::discount_rate;

TEST(GridFields, CellsAndInputs) {
    // The six numbers of a field are row, first column, width, right end, left limit and decimal
    // places, in the order the loop below compares them.
    struct Case {
        int entry;
        GridField field;
    };
    // The cells run down 22 rows and then on to the next of four columns, each 20 screen columns
    // further right. Cell 50 has index 49, which is 2 * 22 + 5, so it stands in the third column
    // at row 6 and starts at 3 + 2 * 20 = 43. A width of 16 ends it at 58. A cell's left limit is
    // one column before its start, while the two bottom-line inputs have theirs on the start
    // itself.
    const Case cases[] = {
        {cell(1), {1, 3, 16, 18, 2, 4}},
        {cell(22), {22, 3, 16, 18, 2, 4}},
        {cell(23), {1, 23, 16, 38, 22, 4}},
        {cell(50), {6, 43, 16, 58, 42, 4}},
        {cell(88), {22, 63, 16, 78, 62, 4}},
        {I, {23, 12, 12, 23, 12, 2}},
        {D, {23, 40, 5, 44, 40, 2}},
    };
    for (const Case& c : cases) {
        const GridField f = grid_field(c.entry);
        EXPECT_EQ(f.row, c.field.row) << c.entry;
        EXPECT_EQ(f.column, c.field.column) << c.entry;
        EXPECT_EQ(f.width, c.field.width) << c.entry;
        EXPECT_EQ(f.right_end, c.field.right_end) << c.entry;
        EXPECT_EQ(f.left_limit, c.field.left_limit) << c.entry;
        EXPECT_EQ(f.places, c.field.places) << c.entry;
    }
}

TEST(GridMoves, KeysToMoves) {
    EXPECT_EQ(grid_move(key::enter), GridMove::down);
    EXPECT_EQ(grid_move(0xE00D), GridMove::down) << "the keypad's Enter";
    EXPECT_EQ(grid_move(key::up), GridMove::up);
    EXPECT_EQ(grid_move(key::pgdn), GridMove::page_down);
    EXPECT_EQ(grid_move(key::end), GridMove::end);
    EXPECT_EQ(grid_move(key::del), GridMove::none);
    // The high byte 48 is the scan code that the Up key shares with the keypad's 8, and the low
    // byte 38 is the character 8. A mapping that looked at the scan code alone would move the
    // cursor when a digit is typed.
    EXPECT_EQ(grid_move(0x4838), GridMove::none) << "an 8 on the keypad is no arrow";
}

// One step of the cursor: from and to are entry numbers, so a row can start or end on a cell or on
// a bottom-line input.
struct Move {
    int from;
    GridMove move;
    int to;
};

// Takes the worksheet's move function as a pointer, so that one loop serves all three tables. A
// failure prints the raw entry number, which is one less than the cell number on the screen:
// cell(5) is reported as 4.
void expect_moves(int (*move)(int, GridMove), std::initializer_list<Move> moves, const char* sheet) {
    for (const Move& m : moves)
        EXPECT_EQ(move(m.from, m.move), m.to) << sheet << ": from " << m.from << " by " << static_cast<int>(m.move);
}

using enum GridMove;

// The Investment is the only stop outside the cells, so going up from the top of a column or down
// from its bottom leads there. Left and Right keep the row and wrap around the four columns: 5 -
// 22 falls off the left side and becomes 5 + 66 = 71.
TEST(GridMoves, Irr) {
    expect_moves(irr_move,
                 {
                     {cell(5), up, cell(4)},        {cell(1), up, I},          {cell(23), up, I},
                     {cell(5), down, cell(6)},      {cell(22), down, I},       {cell(88), down, I},
                     {cell(5), left, cell(71)},     {cell(27), left, cell(5)}, {cell(71), right, cell(5)},
                     {cell(5), right, cell(27)},    {cell(30), page_up, cell(23)}, {cell(30), page_down, cell(44)},
                     {cell(30), home, cell(1)},     {cell(30), end, cell(88)}, {cell(30), none, cell(30)},
                     {I, up, cell(1)},              {I, down, cell(1)},        {I, left, I},
                     {I, right, I},                 {I, page_up, cell(1)},     {I, page_down, cell(22)},
                     {I, home, cell(1)},            {I, end, cell(88)},        {I, none, I},
                 },
                 "IRR");
}

// The two left columns lead to the Investment and the two right ones to the Discount rate. The
// arrows on the bottom line only swap these two inputs, so a script has to use Home, End, PgUp or
// PgDn to get back to the cells. PgUp and PgDn from the Discount rate reach the third column,
// cells 45 and 66.
TEST(GridMoves, DiscountedCashFlow) {
    expect_moves(discounted_cash_flow_move,
                 {
                     {cell(1), up, I},              {cell(23), up, I},         {cell(45), up, D},
                     {cell(67), up, D},             {cell(22), down, I},       {cell(44), down, I},
                     {cell(66), down, D},           {cell(88), down, D},       {cell(50), down, cell(51)},
                     {cell(1), left, cell(67)},     {cell(67), right, cell(1)}, {cell(50), page_up, cell(45)},
                     {cell(50), page_down, cell(66)}, {cell(50), home, cell(1)}, {cell(50), end, cell(88)},
                     {I, up, D},                    {I, down, D},              {I, left, D},
                     {I, right, D},                 {D, up, I},                {D, down, I},
                     {D, left, I},                  {D, right, I},             {I, page_up, cell(1)},
                     {I, page_down, cell(22)},      {D, page_up, cell(45)},    {D, page_down, cell(66)},
                     {I, home, cell(1)},            {D, home, cell(1)},        {I, end, cell(88)},
                     {D, end, cell(88)},            {D, none, D},
                 },
                 "discounted cash flow");
}

// There is no input on the bottom line here, so the cells form a ring: 22 goes down to 23, and 88
// goes down to 1.
TEST(GridMoves, Statistics) {
    expect_moves(statistics_move,
                 {
                     {cell(5), up, cell(4)},       {cell(23), up, cell(22)},   {cell(1), up, cell(88)},
                     {cell(22), down, cell(23)},   {cell(88), down, cell(1)},  {cell(5), left, cell(71)},
                     {cell(71), right, cell(5)},   {cell(60), page_up, cell(45)}, {cell(60), page_down, cell(66)},
                     {cell(60), home, cell(1)},    {cell(60), end, cell(88)},  {cell(60), none, cell(60)},
                 },
                 "statistics");
}

// --- The screens ---

std::string bottom(const HeadlessRun& run) { return dump_text(run.out, 23, 0, 79); }
std::string cell_text(const HeadlessRun& run, int number) {
    const GridField f = grid_field(cell(number));
    return dump_text(run.out, f.row, f.column, f.right_end);
}
// Where the highlight stands: the attribute row of the field.
bool highlighted(const HeadlessRun& run, int entry) {
    // The dump gives two hex digits for each screen column, so the expected string repeats 6F over
    // the whole width; a bar that covers only part of the field fails. It needs a run with --attrs
    // and in colour.
    const GridField f = grid_field(entry);
    return dump_attributes(run.out, f.row, f.column, f.column + f.width - 1) == [&] {
        std::string a;
        for (int i = 0; i < f.width; ++i) a += "6F";
        return a;
    }();
}
// EXPECT and not ASSERT, because the fatal macros of GoogleTest can only be used in functions that
// return void. A failed run therefore goes on to the caller's own checks.
HeadlessRun run(const std::string& keys) {
    HeadlessRun r = run_headless(keys, {"--attrs"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
}

// Each cell number is a period. Right from cell 3 goes to cell 25, so the 500 counts as a flow of
// period 25, after 300, 400 and the -25.5 that is put in cell 3 on the second visit. At 1.54 %
// these flows are worth about 1,000 today.
TEST(GridScreens, IrrWithCashFlows) {
    // Typed values stay as typed; ESC and H again show them as numbers.
    const HeadlessRun r = run("H1000{ENTER}300{ENTER}400{ENTER}{RIGHT}500{ENTER}{ESC}H{DOWN}{DOWN}{DOWN}-25.5{ENTER}");
    EXPECT_GOLDEN("grid_irr.txt", r.out);
    EXPECT_EQ(bottom(r), "Investment:       1,000. Internal rate of return:  1.54%");
    EXPECT_TRUE(highlighted(r, cell(4)));
}

// Left from cell 1 wraps to cell 67, where 2,000 is typed with its comma. PgUp stores it and
// stays, as 67 is already the top of its column. The flows at 8 % are about 185.19 + 257.20 +
// 11.52 - 0.06 = 453.85, less the 1,000 invested.
TEST(GridScreens, DiscountedCashFlowWithCashFlows) {
    const HeadlessRun r = run("K1000{DOWN}8{ENTER}{HOME}200{ENTER}300{ENTER}{END}-50{ENTER}{ESC}K{HOME}{LEFT}2,000{PGUP}");
    EXPECT_GOLDEN("grid_discounted_cash_flow.txt", r.out);
    EXPECT_EQ(bottom(r), "Investment:       1,000. Discount rate:    8.%   Net present value:     -546.15");
    EXPECT_TRUE(highlighted(r, cell(67)));
}

// The deviations are -100, 0 and 100, so the expected figure is the square root of 20,000 / 2: the
// divisor is the count less one, with no further division by the root of the count.
TEST(GridScreens, StatisticsWithDataValues) {
    // A large common part: the deviation still comes out whole.
    const HeadlessRun r = run("E250,100{ENTER}250200{ENTER}250300{ENTER}{ESC}E{PGDN}{RIGHT}");
    EXPECT_GOLDEN("grid_statistics.txt", r.out);
    EXPECT_EQ(bottom(r), "Mean:    250,200.                       St. Err.:        100.");
    EXPECT_TRUE(highlighted(r, cell(44)));
}

TEST(GridScreens, IrrCases) {
    struct Case {
        const char* keys;
        const char* rate;  // what stands in columns 49-54, or "Overflow" (over the "%")
        const char* why;
    };
    // An empty cell still takes up its period: 1,100 in cell 2 gives the square root of 1.1, or
    // 4.88 %, where the same flow in cell 1 gives 10 %. For -100 and then 1,300, the growth factor
    // x solves 1,000 x² + 100 x = 1,300, so x is 1.0913.
    const Case cases[] = {
        {"H1000{ENTER}1100{ENTER}", "10.", "one period"},
        {"H1000{ENTER}1100{RIGHT}", "10.", "an arrow stores as Enter does"},
        {"H1000{ENTER}{DOWN}1100{ENTER}", "4.88", "cell 2, cell 1 empty"},
        {"H1000{ENTER}3000{ENTER}", "Overflow", "200 %: out of range"},
        {"H1000{ENTER}", "Overflow", "no cash flows"},
        {"H1000{ENTER}1100{ESC}H", "Overflow", "ESC stores nothing"},
        {"H1000{ENTER}-{ENTER}", "Overflow", "the sign alone stores nothing"},
        {"H1000{ENTER}1100{ESC}H{DOWN}{F1}", "10.", "F1 recalls the text typed before ESC"},
        {"H1000{ENTER}1100{ENTER}{UP}{UP}{DEL}", "10.", "Del on the Investment changes nothing"},
        {"H1000{ENTER}1100{ENTER}{UP}{DEL}", "Overflow", "Del on a cash flow deletes it"},
        {"H1000{ENTER}-100{ENTER}1300{ENTER}", "9.13", "a negative flow"},
        {"H{DOWN}1100{ENTER}", "", "no Investment: nothing shown"},
    };
    for (const Case& c : cases) {
        const HeadlessRun r = run(c.keys);
        // The label ends in column 48, the rate is set flush right in the six columns 49 to 54,
        // and the percent sign is in 55. "Overflow" starts in column 50 and runs over the sign to
        // column 57.
        const std::string rate = std::string(c.rate) == "Overflow" ? "Internal rate of return: Overflow"
                                                                  : "Internal rate of return:" +
                                                                        std::string(6 - std::string(c.rate).size(), ' ') +
                                                                        c.rate + "%";
        EXPECT_EQ(dump_text(r.out, 23, 25, 58), rate) << c.why;
    }
}

TEST(GridScreens, OverflowThenARateRestoresTheLabel) {
    const HeadlessRun r = run("H1000{ENTER}{DUMP}1100{ENTER}");
    // dump_text reads the last screen in the output, so cutting the text at the final @screen
    // makes it read the earlier one.
    const std::string before = r.out.substr(0, r.out.rfind("@screen"));
    EXPECT_EQ(dump_text(before, 23, 25, 58), "Internal rate of return: Overflow");
    EXPECT_EQ(bottom(r), "Investment:         1000 Internal rate of return:   10.%");
    // Columns 45 to 48 hold the end of the label and 49 the first column of the rate.
    EXPECT_EQ(dump_attributes(r.out, 23, 45, 49), "0F0F0F0F0F");
}

TEST(GridScreens, DiscountedCashFlowInputs) {
    struct Case {
        const char* keys;
        const char* npv;  // columns 67-78
        const char* why;
    };
    // In the first row, 500 + 600 - 50 - 1,000 leaves 50. The last two rows tell the landing cell
    // by its discount: 1,100 at 10 % is worth 15.09 after 45 periods and 2.04 after 66. The rows
    // with Del expect -0. and not the plain 0 of a sheet without an Investment, so they also show
    // that both inputs are still in use.
    const Case cases[] = {
        {"K1000{DOWN}0{ENTER}{HOME}500{ENTER}{ENTER}600{ENTER}-50{ENTER}", "50.", "0 %: the plain sum less the Investment"},
        {"K{DOWN}10{ENTER}{HOME}1100{ENTER}", "0", "only the Discount rate"},
        {"K1000{ENTER}{HOME}1100{ENTER}", "-1,000.", "only the Investment"},
        {"K1000{DOWN}10{LEFT}{DEL}{HOME}1100{ENTER}", "-0.", "Del on the Investment changes nothing"},
        {"K1000{DOWN}10{ENTER}{DOWN}{DEL}{HOME}1100{ENTER}", "-0.", "Del on the Discount rate changes nothing"},
        {"K{DOWN}10{PGUP}1100{ENTER}{HOME}{UP}1000{ENTER}", "-984.91", "PgUp from D: cell 45"},
        {"K{DOWN}10{PGDN}1100{ENTER}{HOME}{UP}1000{ENTER}", "-997.96", "PgDn from D: cell 66"},
    };
    for (const Case& c : cases) {
        const HeadlessRun r = run(c.keys);
        EXPECT_EQ(dump_text(r.out, 23, 67, 78), c.npv) << c.why;
    }
}

TEST(GridScreens, TextLongerThanABottomLineField) {
    const HeadlessRun r = run("K-12345678901234{DOWN}123.456{UP}");
    // A long text shows its last characters: 12 columns for the Investment, which pushes the minus
    // sign out of view, and 5 for the Discount rate. dump_columns is used because the exact
    // columns matter.
    EXPECT_EQ(dump_columns(r.out, 23, 0, 45), "Investment: 345678901234 Discount rate: 3.456%");
}

TEST(GridScreens, StatisticsChangesAndDeletes) {
    struct Case {
        const char* keys;
        const char* mean;
        const char* standard_error;
        const char* why;
    };
    // Only filled cells count, unlike the periods of the cash flow sheets: in the last row cell 1
    // is passed over empty, and 5 and 7 alone give the mean 6. A single value has a deviation of
    // 0, although the count less one is then zero. Changing 4 to 6 moves the deviation from the
    // root of 2 to the root of 8.
    const Case cases[] = {
        {"E2{ENTER}4{ENTER}", "3.", "1.4142", "two values"},
        {"E7.5{ENTER}", "7.5", "0", "one value"},
        {"E2{ENTER}4{ENTER}{UP}6{ENTER}", "4.", "2.8284", "a changed value replaces the old one"},
        {"E2{ENTER}4{ENTER}{UP}{DEL}", "2.", "0", "Del lowers the count"},
        {"E2{ENTER}4{ENTER}{UP}{DEL}{UP}{DEL}", "0", "0", "every value deleted"},
        {"E2{ENTER}{DEL}", "2.", "0", "Del on an empty cell changes nothing"},
        {"E1000001{ENTER}1000002{ENTER}1000003{ENTER}", "1,000,002.", "1.", "seven common digits"},
        {"E2{ENTER}4{ENTER}{ESC}E", "3.", "1.4142", "the list survives ESC"},
        {"E2{ENTER}4{ENTER}{ESC}H{ESC}E", "0", "0", "another grid worksheet empties it"},
        {"E2{ENTER}4{ENTER}{C-C}", "0", "0", "Ctrl+C empties it"},
        {"E{UP}5{ENTER}{ENTER}7{ENTER}", "6.", "1.4142", "Up from cell 1 to 88, Down from 88 to 1"},
    };
    for (const Case& c : cases) {
        const HeadlessRun r = run(c.keys);
        EXPECT_EQ(dump_text(r.out, 23, 5, 16), c.mean) << c.why;
        EXPECT_EQ(dump_text(r.out, 23, 49, 60), c.standard_error) << c.why;
    }
}

TEST(GridScreens, DelBlanksTheCell) {
    const HeadlessRun r = run("E2{ENTER}4{ENTER}{ESC}E{DEL}{DOWN}{DEL}{UP}{UP}{DEL}");
    EXPECT_EQ(cell_text(r, 1), "");
    EXPECT_EQ(cell_text(r, 2), "");
    EXPECT_EQ(cell_text(r, 88), "") << "Del on an empty cell blanks it too";
    // A stored value is drawn from the column of the label's point onwards, so blanking it must
    // leave that point in place.
    EXPECT_EQ(dump_text(r.out, 1, 0, 2), "1.") << "the label stays";
    EXPECT_TRUE(highlighted(r, cell(88)));
}

TEST(GridScreens, AnEditThatStoresNothingShowsTheEntryAgain) {
    // The field shows the value the results use, never a text that was not
    // stored: the sign alone, a text taken back, Del on a bottom-line input.
    struct Case {
        const char* keys;
        int entry;
        const char* shown;     // the field's columns
        const char* row_23;    // columns 0-79 of the bottom line
        const char* why;
    };
    // An edited field comes back as a formatted number, while an untouched one keeps its typed
    // text. The fourth row shows both at once: the Investment reads 1,000. after Del, and the rate
    // beside it still reads 10.
    const Case cases[] = {
        {"E5{ENTER}{UP}-{ENTER}", cell(1), "5.", "Mean:          5.                       St. Err.:           0",
         "the sign alone over a stored value"},
        {"E5{ENTER}{UP}7{BS}{DOWN}", cell(1), "5.", "Mean:          5.                       St. Err.:           0",
         "a text taken back"},
        {"E{DOWN}-{UP}", cell(2), "", "Mean:           0                       St. Err.:           0",
         "the sign alone on an empty cell"},
        {"K1000{ENTER}10{ENTER}2000{DEL}{HOME}1100{ENTER}", I, "1,000.",
         "Investment:       1,000. Discount rate:    10%   Net present value:         -0.",
         "Del after typing on the Investment"},
        {"K{DOWN}7{DEL}{HOME}1100{ENTER}", D, "",
         "Investment:              Discount rate:      %   Net present value:           0",
         "Del after typing on an empty Discount rate"},
        {"H1000{ENTER}1100{ENTER}{UP}{UP}5{DEL}", I, "1,000.",
         "Investment:       1,000. Internal rate of return:   10.%", "Del after typing on the IRR's Investment"},
        {"E5{ENTER}{UP}{DOWN}", cell(1), "5", "Mean:          5.                       St. Err.:           0",
         "a field passed over keeps the text as typed"},
    };
    for (const Case& c : cases) {
        const HeadlessRun r = run(c.keys);
        const GridField f = grid_field(c.entry);
        EXPECT_EQ(dump_text(r.out, f.row, f.column, f.column + f.width - 1), c.shown) << c.why;
        EXPECT_EQ(bottom(r), c.row_23) << c.why;
    }
}

TEST(GridScreens, ListKeptOrEmptiedOnEntry) {
    const HeadlessRun back = run("H1000{ENTER}1100{ENTER}{ESC}H");
    EXPECT_EQ(cell_text(back, 1), "1,100.");
    // The stored value's field starts on the "." of the label, which stays.
    EXPECT_EQ(dump_text(back.out, 1, 0, 2), "1.");
    // The label's digit and point keep their own colour next to the stored value.
    EXPECT_EQ(dump_attributes(back.out, 1, 1, 2), "0B0B");
    EXPECT_EQ(dump_text(back.out, 23, 12, 23), "1,000.");
    EXPECT_TRUE(highlighted(back, I)) << "the cursor starts on the Investment";

    const HeadlessRun other = run("H1000{ENTER}1100{ENTER}{ESC}K");
    EXPECT_EQ(cell_text(other, 1), "");
    EXPECT_EQ(bottom(other), "Investment:              Discount rate:      %   Net present value:           0");
    const HeadlessRun again = run("H1000{ENTER}1100{ENTER}{ESC}K{ESC}H");
    EXPECT_EQ(cell_text(again, 1), "") << "K owned the list in between";

    const HeadlessRun cleared = run("H1000{ENTER}1100{ENTER}{C-C}");
    EXPECT_EQ(cell_text(cleared, 1), "");
    EXPECT_EQ(bottom(cleared), "Investment:              Internal rate of return:      %");
    EXPECT_TRUE(highlighted(cleared, I));
}

TEST(GridScreens, SixteenthCharacterIgnored) {
    // The sign and 15 digits fill the 16 columns of the cell, so the last digit typed is dropped.
    // The value is stored all the same, and its mean is too wide for the 12 columns at the bottom.
    const HeadlessRun r = run("E-1234567890123456{ENTER}");
    EXPECT_EQ(cell_text(r, 1), "-123456789012345");
    EXPECT_EQ(dump_text(r.out, 23, 5, 16), "Overflow");
}

TEST(GridScreens, MonochromeHighlight) {
    // Calls run_headless directly because run() does not pass --mono. Attribute 70 is reverse
    // video, expected over all 12 columns of the Investment, where the cursor starts.
    const HeadlessRun r = run_headless("H", {"--attrs", "--mono"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dump_attributes(r.out, 23, 12, 23), "707070707070707070707070");
}

}  // namespace
}  // namespace fincalc::test
