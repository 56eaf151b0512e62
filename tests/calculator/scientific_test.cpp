// The scientific calculator (menu G) and programmed keys through the headless host.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/screen_rows.h"

namespace fincalc::test {
namespace {

// Plays scripts of keys into the scientific calculator and compares the dumped screen, the cells'
// attributes or the printed tape with expected text. The main table pairs each script with one of
// the Field places, and the loop gives each script a run of its own, so a case sets up the
// memories, sums and programmed keys it needs. The later tests cover what one field can't show:
// attributes, the whole screen against a golden file, and the bytes sent to the printer.
std::string tape_row(const std::string& character, const std::string& text, int first_column) {
    // The blanks are laid out first and the character joined on at the end, so one of several
    // bytes, like √ in UTF-8, still counts as one of the 22 columns.
    std::string row(22, ' ');
    // first_column counts from 1 and has to be at least 2, as the row's first byte gives way to
    // the character. "9." at 17, "-4." at 16 and "3.1416" at 17 all have their decimal point in
    // column 18.
    row.replace(static_cast<std::size_t>(first_column - 1), text.size(), text);
    return character + row.substr(1);
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Places on the screen that the cases look at.
struct Field {
    // Columns count from 0 and both ends belong to the field: 0 to 4 holds the five characters of
    // "H=Dec".
    int row, from, to;
};
constexpr Field display{3, 41, 64};   // the display line right of the base indicator
constexpr Field sum{1, 41, 62};
constexpr Field memory1{18, 42, 60};
constexpr Field base_indicator{3, 37, 38};
constexpr Field legend_start{24, 0, 4};
constexpr Field row24{24, 0, 79};
constexpr Field newest_tape_line{21, 1, 22};

struct Case {
    std::string keys;
    Field field;
    std::string text;  // blanks at both ends trimmed
    const char* why;
};

TEST(Scientific, KeyCases) {
    // The same key is programmed ten times, and each time uses up a place in the table. This fills
    // it, so one more M{F5} is refused.
    const std::string ten_programmed = repeat("M{F5}", 10);
    // A reason that starts with "..." reads on from the case above it, so such cases have to stay
    // in sequence.
    const Case cases[] = {
        {"G2^10=", display, "1,024.", "^ is the power"},
        {"G2Y10=", display, "1,024.", "Y is ^ too"},
        {"G1/0=", display, "281,474,976,645,120.", "the division-by-zero result fits 20 columns"},
        {"G50+10%=", display, "50.1", "percent turns the second number into 0.1"},
        {"G30N", display, "0.5", "sine in degrees"},
        {"G60O", display, "0.5", "cosine in degrees"},
        {"G1T", display, "45.", "arctangent in degrees"},
        {"G0X", display, "1.", "exponential"},
        {"G2L", display, "0.6931", "natural logarithm"},
        {"G0L", display, "0", "no logarithm of zero"},
        {"G1L", display, "0", "ln 1 is exactly 0"},
        {"G.0000001L", display, "-16.1181", "ln 10^-7, below e^-16"},
        {"G1^100000=", display, "1.", "a power of exactly 1"},
        {"G.0000000001T", display, "0.", "arctan of a small positive number"},
        {"G0-4=L", display, "-4.", "no logarithm of a negative number"},
        {"G9+S=", display, "12.", "a function of the first number becomes the second"},
        {"G4ZS", display, "-4.", "no square root of a negative number"},
        {"G4Z", display, "-4.", "change of sign"},
        {"G4I", display, "0.25", "reciprocal"},
        {"G0I", display, "Overflow", "reciprocal of zero"},
        // A negative zero (0, then Z) is a zero to the functions, though its
        // sign bit is set: its square root is taken, and is zero; it has no
        // logarithm; its reciprocal is the positive largest magnitude.
        {"G0ZS", display, "0", "square root of a negative zero"},
        {"G0ZS", newest_tape_line, "√               0.", "... is on the tape"},
        {"G0ZL", display, "0", "no logarithm of a negative zero"},
        {"G0ZL", newest_tape_line, "±               0.", "... and no tape line for it"},
        {"G0ZI", display, "Overflow", "reciprocal of a negative zero"},
        {"G0ZI", newest_tape_line, "I        Overflow", "... is on the tape"},
        {"G0ZIT", display, "90.", "... the positive largest magnitude, whose arctangent is 90"},
        {"G12{F2}3", display, "123", "recalling an empty memory leaves the entry alone"},
        {"G{F1}", memory1, "", "saving nothing saves nothing"},
        {"G3{F1}{C-C}5{F2}", display, "3.", "recall drops the number being typed"},
        {"G3{F1}{C-C}5{F2}+1=", display, "4.", "... and the recalled number goes on"},
        {"G3{F1}{C-C}7{S-F1}", display, "3.", "exchange: the memory's number is shown"},
        {"G3{F1}{C-C}7{S-F1}", memory1, "7.", "... and the shown one is kept"},
        {"G3{F1}{C-C}7{S-F1}", newest_tape_line, "X               3.", "... with a tape line"},
        {"G7{S-F3}", display, "7", "exchange with an empty memory does nothing"},
        {"G7{S-F2}", display, "7", "Shift+F2 is no key"},
        {"G5U5U", sum, "10.", "SUM adds"},
        {"G5U5U{C-S}", sum, "0", "Ctrl+S clears it"},
        {"GU", sum, "0", "U with nothing entered changes nothing"},
        {"GH", legend_start, "H=Dec", "base 16: the legend offers decimal"},
        {"GH", base_indicator, "16", "... and the indicator says 16"},
        {"GHFFH", display, "255.", "FF typed in base 16 is 255"},
        {"GHFFH", legend_start, "H=Hex", "... back in base 10"},
        {"GHFFH", base_indicator, "10", "... indicator 10"},
        {"GHFFH", newest_tape_line, "255.", "... and the number is on the tape"},
        {"G255H", display, "FF.", "255 typed in base 10 shows as FF"},
        {"GHFF{F1}UH", sum, "255.", "H shows the SUM in the new base at once"},
        {"GHFF{F1}UH", memory1, "255.", "... and every used memory"},
        {"GHFF{F1}UH{C-C}", sum, "255.", "... which stays after Ctrl+C"},
        {"G10{F1}UH", memory1, "A.", "... into base 16 too"},
        {"G12G", display, "3.1416", "pi"},
        {"G12G3", display, "123", "pi leaves the number being typed in progress"},
        {"G5+G=", display, "8.1416", "pi as the second number"},
        {"GG*2=", display, "6.2832", "pi as the first number"},
        {"GM", row24, "Press the key to be programmed, ^C to clear all programmed keys, or ESC to exit",
         "M asks for the key"},
        {"GM{ESC}", row24, "H=Hex│n=sin│o=cos│t=atn│g=π│I=1/x│ ^C=CLR │X=exp│l=log│U=sum│J=CE│S=√│M=asgn│Z=±",
         "ESC restores the legend"},
        {"GHM{F5}", legend_start, "H=Dec", "the restored legend still names the other base"},
        {"AM{F5}", row24, "Press ESC to return to previous menu.", "the four-function line comes back"},
        {"G" + ten_programmed, row24,
         "H=Hex│n=sin│o=cos│t=atn│g=π│I=1/x│ ^C=CLR │X=exp│l=log│U=sum│J=CE│S=√│M=asgn│Z=±", "ten keys fit"},
        {"G" + ten_programmed + "M{F5}", row24,
         "No more room. Clear keys before programming. Press any key to continue.", "the eleventh does not"},
        {"G" + ten_programmed + "M{F5}x", row24,
         "Press the key to be programmed, ^C to clear all programmed keys, or ESC to exit",
         "after a key the prompt comes back"},
        {"G" + ten_programmed + "M{F5}x{C-C}M{F6}", row24,
         "H=Hex│n=sin│o=cos│t=atn│g=π│I=1/x│ ^C=CLR │X=exp│l=log│U=sum│J=CE│S=√│M=asgn│Z=±",
         "Ctrl+C empties the table: there is room again"},
        {"G5M{F5}+1=", display, "6.", "programming a key changes no number"},
        {"G9S{BS}", display, "3.", "Backspace edits only a number still being typed"},
        {"G9S{BS}+1=", display, "4.", "... so the shown 3 is what is computed with"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        // A mismatch is reported with its keys and reason and the loop goes on, so one run shows
        // every failing case.
        EXPECT_EQ(dump_text(run.out, c.field.row, c.field.from, c.field.to), c.text) << c.keys << ": " << c.why;
    }
}

// The eleventh M1 is one more than the table holds and leaves the warning on row 24. The warning
// has 71 characters and the prompt 79, hence columns 0 to 70 and 0 to 78, with two hex digits for
// each cell.
TEST(Scientific, NoMoreRoomIsAWarning) {
    const HeadlessRun run = run_headless("G" + repeat("M1", 11), {"--attrs"});
    EXPECT_EQ(dump_attributes(run.out, 24, 0, 70), repeat("7C", 71));
    const HeadlessRun prompt = run_headless("GM", {"--attrs"});
    EXPECT_EQ(dump_attributes(prompt.out, 24, 0, 78), repeat("4F", 79));
}

// 3 goes to memory 1 and to the SUM, 9+S= gives 9 + 3 = 12, and Shift+F1 swaps, which leaves 3 on
// the display and 12 in memory 1.
TEST(Scientific, Screen) {
    const HeadlessRun run = run_headless("GP3{F1}U9+S={S-F1}", {"--attrs", "--lpt1", temp_path("screen.prn")});
    EXPECT_GOLDEN("calculator_scientific.txt", run.out);
}

// Paper and screen show the same tape in different characters: the paper gets single bytes, 0xE3
// for π and 0xF1 for ± as in code page 437, and S for the square root; the screen dump has ± and √
// in UTF-8.
TEST(Scientific, TapeLinesOnPaper) {
    const std::string lpt1 = temp_path("scientific.prn");
    const HeadlessRun run = run_headless("GP9S2I{C-C}G4Z{S-F2}", {"--lpt1", lpt1});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string lines[] = {
        tape_row(" ", "9.", 17),   tape_row("S", "3.", 17),     tape_row(" ", "2.", 17),
        tape_row("I", "0.5", 17),
        // After Ctrl+C the last result still counts as on the tape: no line for the 0.
        tape_row("\xE3", "3.1416", 17), tape_row(" ", "4.", 17), tape_row("\xF1", "-4.", 16),
    };
    std::string paper;
    // Each line is fed before it is printed and ends in a bare carriage return. Ctrl+C's own line
    // feed, after the first four lines, therefore leaves a blank line before the other three.
    for (int i = 0; i < 4; ++i) paper += "\r\n" + lines[i] + "\r";
    paper += "\r\n";  // Ctrl+C advances the tape
    for (int i = 4; i < 7; ++i) paper += "\r\n" + lines[i] + "\r";
    EXPECT_EQ(read_file(lpt1), paper);
    EXPECT_EQ(dump_columns(run.out, 21, 1, 22), tape_row("±", "-4.", 16));
    // ± is on row 21, 4. on 20, 3.1416 on 19 and the blank of Ctrl+C on 18; then 0.5, 2. and the
    // root's 3. follow on 17, 16 and 15. Without that advance the root would be on row 16.
    EXPECT_EQ(dump_columns(run.out, 15, 1, 22), tape_row("√", "3.", 17));
}

}  // namespace
}  // namespace fincalc::test
