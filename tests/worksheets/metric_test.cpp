// Metric conversion (menu letter B): the factors re-derived from the units'
// definitions, the decimal rule, the moves, the conversions against exact
// ratios, and the screen through the headless host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "numeric/convert.h"
#include "numeric/reference.h"
#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/utility/metric.h"

namespace fincalc::test {
namespace {

using ref::u128;

// A positive fraction p/q cut to the 32-bit mantissa: the largest Real40
// not above it.
Real40 cut(u128 p, u128 q) {
    int k = 0;  // value = (p * 2^k / q) * 2^-k, scaled into [2^31, 2^32)
    while (p >= (q << 32)) q <<= 1, --k;
    while (p < (q << 31)) p <<= 1, ++k;
    const auto m = static_cast<std::uint32_t>(p / q);
    return ref::make(false, 128 + 32 - k, m);
}

u128 power_of_ten(int n) {
    u128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// How many of each unit make one base unit, from the definitions: yard
// 0.9144 m, US liquid quart 0.946352946 L (57.75 cubic inches), imperial
// gallon 4.54609 L, pound 0.45359237 kg, troy pound 0.3732417216 kg, mile
// 1760 yd, acre 4840 square yards, short ton 2000 lb, long ton 2240 lb.
struct Definition {
    int slot;
    u128 p, q;
    const char* decimal;  // for the factors that are exact decimals: the value as a table would write it
};
const Definition definitions[] = {
    {0, 36, 1, "36"},
    {1, 3, 1, "3"},
    {3, 1, 1760, nullptr},
    {4, 9144, 100, "91.44"},
    {5, 9144, 10000, "0.9144"},
    {6, 9144, 10000000, "0.0009144"},
    {8, 32, 1, "32"},
    {9, 231, 4, "57.75"},
    {11, 1, 4, "0.25"},
    {12, 946352946, 1000000, nullptr},
    {13, 946352946, 1000000000, nullptr},
    {14, 946352946, 4546090000, nullptr},                      // quart in liters / imperial gallon in liters
    {15, 1296, 1, "1296"},
    {16, 9, 1, "9"},
    {18, 1, 4840, nullptr},
    {19, 1, 1760 * 1760, nullptr},
    {20, 83612736, 10000, "8361.2736"},                        // 0.9144^2 square meters in square centimeters
    {21, 83612736, 100000000, nullptr},
    {22, 83612736, power_of_ten(14), "0.00000083612736"},
    {24, 16, 1, "16"},
    {26, 1, 2000, "0.0005"},
    {27, 45359237, 100000, nullptr},
    {28, 45359237, 100000000, nullptr},
    {29, 4535923700, 3732417216, nullptr},                     // pound / troy pound, both in kilograms
    {30, 1, 2240, nullptr},                                    // 2240 pounds, not the metric tonne
};

// The fraction a decimal text stands for.
void decimal_fraction(const char* text, u128& p, u128& q) {
    p = 0;
    q = 1;
    bool fraction = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '.') {
            fraction = true;
            continue;
        }
        p = p * 10 + static_cast<u128>(*c - '0');
        if (fraction) q *= 10;
    }
}

TEST(MetricFactors, TheDefinitionsCutToTheMantissa) {
    int defined = 0;
    for (const Definition& d : definitions) {
        const Real40 expected = cut(d.p, d.q);
        EXPECT_EQ(metric_unit(d.slot).factor, expected) << metric_unit(d.slot).label;
        EXPECT_FALSE(metric_unit(d.slot).base);
        if (d.decimal != nullptr) {
            // The exact factors are the same bits as the decimal a table gives.
            u128 p, q;
            decimal_fraction(d.decimal, p, q);
            EXPECT_EQ(cut(p, q), expected) << d.decimal;
        }
        ++defined;
    }
    for (int base : {2, 10, 17, 25}) {
        EXPECT_TRUE(metric_unit(base).base);
        EXPECT_EQ(metric_unit(base).factor, k::one);
        ++defined;
    }
    EXPECT_EQ(defined, metric_slot_count - 2) << "every unit but the two gaps";
}

TEST(MetricDecimalRule, EightLessAThirtySecondOfTheExponent) {
    // value = m * 2^(e - 160) with m in [2^31, 2^32)
    constexpr std::uint32_t lowest = 0x80000000u, highest = 0xFFFFFFFFu;
    struct Case {
        Real40 value;
        int places;
        const char* why;
    };
    const Case cases[] = {
        {k::zero, 8, "zero: exponent 0 (shown as 0 all the same)"},
        {ref::make(false, 128, lowest), 4, "0.5"},
        {ref::make(false, 127, highest), 5, "just below 0.5"},
        {k::one, 4, "1"},
        {ref::make(false, 159, highest), 4, "just below 2^31"},
        {ref::make(false, 160, lowest), 3, "2^31"},
        {ref::make(false, 96, lowest), 5, "2^-33"},
        {ref::make(false, 95, highest), 6, "just below 2^-33"},
        {ref::make(false, 192, lowest), 2, "2^63"},
        {k::largest, 1, "the largest magnitude"},
    };
    for (const Case& c : cases) EXPECT_EQ(metric_decimal_places(c.value), c.places) << c.why;
}

TEST(MetricMoves, SlotsAndColumns) {
    struct Case {
        int from, next, previous, across;
    };
    const Case cases[] = {
        {0, 1, 30, 15},   // Up on Inches goes to long tons
        {6, 8, 5, 21},    // Down on Kilometers skips the gap to Fluid ounce
        {8, 9, 6, 24},    // Right on Fluid ounce: slot 23 is a gap, so ounces
        {9, 10, 8, 24},   // ... and on Cubic inches, the same row
        {14, 15, 13, 29}, // Imperial gallons: next is square inches
        {15, 16, 14, 0},
        {22, 24, 21, 8},  // square kilometers: across lands on the gap 7, so Fluid ounce
        {24, 25, 22, 9},
        {30, 0, 29, 14},  // long tons: across would be 15, past the left column's end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_metric_slot(c.from), c.next) << c.from;
        EXPECT_EQ(previous_metric_slot(c.from), c.previous) << c.from;
        EXPECT_EQ(other_metric_column(c.from), c.across) << c.from;
    }
    for (int s = 0; s < metric_slot_count; ++s) {
        if (is_metric_gap(s)) continue;
        EXPECT_FALSE(is_metric_gap(next_metric_slot(s)));
        EXPECT_EQ(previous_metric_slot(next_metric_slot(s)), s);
        EXPECT_FALSE(is_metric_gap(other_metric_column(s)));
    }
}

// The exact ratio of a unit to its base, as a long double.
long double exact_factor(int slot) {
    if (metric_unit(slot).base) return 1.0L;
    for (const Definition& d : definitions)
        if (d.slot == slot) return static_cast<long double>(d.p) / static_cast<long double>(d.q);
    return 0;
}

long double value_of(const Real40& x) {
    const ref::Parts p = ref::parts_of(x);
    if (p.e == 0) return 0;
    return std::ldexp(static_cast<long double>(p.m), p.e - 160) * (p.negative ? -1 : 1);
}

TEST(MetricConversion, EveryUnitOfTheGroupWithinAFewUnitsOfTheLastBit) {
    for (const char* typed : {"1", "1234.5", "0.001"}) {
        for (int s = 0; s < metric_slot_count; ++s) {
            if (is_metric_gap(s)) continue;
            WorksheetVariables v;
            for (int t = 0; t < metric_slot_count; ++t) v[t] = text_to_number("7", 10);
            const Real40 typed_value = text_to_number(typed, 10);
            v[s] = typed_value;
            convert_metric_group(v, s);
            const long double base = value_of(typed_value) / exact_factor(s);
            for (int t = 0; t < metric_slot_count; ++t) {
                if (is_metric_gap(t)) continue;
                if (metric_unit(t).group != metric_unit(s).group) {
                    EXPECT_EQ(v[t], text_to_number("7", 10)) << "other groups stay";
                    continue;
                }
                const long double expected = base * exact_factor(t);
                EXPECT_NEAR(static_cast<double>(value_of(v[t]) / expected), 1.0, 0x1p-29)
                    << typed << " " << metric_unit(s).label << " in " << metric_unit(t).label;
            }
        }
    }
}

// A value's field as shown: slot s < 15 in columns 0-15 of row s + 1,
// otherwise columns 40-55 of row s - 14.
std::string field(const std::string& out, int slot) {
    return slot < 15 ? dump_text(out, slot + 1, 0, 15) : dump_text(out, slot - 14, 40, 55);
}

TEST(MetricScreen, ScreenGolden) {
    // 1 on Yards; the field stays there.
    const HeadlessRun run = run_headless("B{DOWN}{DOWN}1{ENTER}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("metric_yard.txt", run.out);
    EXPECT_EQ(dump_attributes(run.out, 3, 0, 16), "6F6F6F6F6F6F6F6F6F6F6F6F6F6F6F6F07") << "the field on Yards";
}

TEST(MetricScreen, TheCasesShownWithTheDefinedFactors) {
    struct Case {
        const char* keys;
        int slot;
        const char* shown;
    };
    const Case cases[] = {
        // 1 yard
        {"B{DOWN}{DOWN}1{ENTER}", 0, "36."},
        {"B{DOWN}{DOWN}1{ENTER}", 1, "3."},
        {"B{DOWN}{DOWN}1{ENTER}", 2, "1."},
        {"B{DOWN}{DOWN}1{ENTER}", 3, "0.00057"},  // below 0.5: five decimals
        {"B{DOWN}{DOWN}1{ENTER}", 4, "91.44"},
        {"B{DOWN}{DOWN}1{ENTER}", 5, "0.9144"},
        {"B{DOWN}{DOWN}1{ENTER}", 6, "0.00091"},
        // 100 centimeters
        {"B{DOWN}{DOWN}{DOWN}{DOWN}100{ENTER}", 2, "1.0936"},
        {"B{DOWN}{DOWN}{DOWN}{DOWN}100{ENTER}", 4, "100."},
        {"B{DOWN}{DOWN}{DOWN}{DOWN}100{ENTER}", 5, "1."},
        {"B{DOWN}{DOWN}{DOWN}{DOWN}100{ENTER}", 6, "0.001"},
        // 1 pound
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 24, "16."},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 26, "0.0005"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 27, "453.5924"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 28, "0.45359"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 29, "1.2153"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}", 30, "0.00045"},
        // 2240 pounds are one long ton
        {"B{UP}{UP}{UP}{UP}{UP}{UP}2240{ENTER}", 30, "1."},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}2240{ENTER}", 26, "1.12"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}2240{ENTER}", 28, "1,016.0469"},
        // 1 gallon, 1 imperial gallon
        {"B{UP}{UP}{UP}{UP}{UP}{UP}{LEFT}{DOWN}1{ENTER}", 13, "3.7854"},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}{LEFT}{DOWN}1{ENTER}", 10, "4."},
        {"B{UP}{UP}{UP}{UP}{UP}{UP}{LEFT}{DOWN}{DOWN}{DOWN}{DOWN}1{ENTER}", 13, "4.5461"},
        // 1 acre
        {"B{RIGHT}{DOWN}{DOWN}{DOWN}1{ENTER}", 17, "4,840."},
        {"B{RIGHT}{DOWN}{DOWN}{DOWN}1{ENTER}", 21, "4,046.8564"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        ASSERT_EQ(run.status, 0) << c.keys << run.err;
        EXPECT_EQ(field(run.out, c.slot), c.shown) << c.keys << " in " << metric_unit(c.slot).label;
    }
}


// The slot under the field: the highlighted value field.
int highlighted_slot(const std::string& out) {
    for (int s = 0; s < metric_slot_count; ++s) {
        if (is_metric_gap(s)) continue;
        const int row = s < 15 ? s + 1 : s - 14, column = s < 15 ? 0 : 40;
        if (dump_attributes(out, row, column, column) == "6F") return s;
    }
    return -1;
}

TEST(MetricScreen, MovesWithAndWithoutTyping) {
    struct Case {
        const char* keys;
        int slot;
        const char* why;
    };
    const Case cases[] = {
        {"B", 0, "the field starts on Inches"},
        {"B{UP}", 30, "Up on Inches: long tons"},
        {"B{ENTER}", 1, "ENTER with nothing typed moves down"},
        {"B{UP}{DOWN}", 0, "Down on long tons: Inches"},
        {"B{PGDN}{PGUP}{HOME}{END}{DEL}", 0, "the other finishing keys stay"},
        {"B5{ENTER}", 0, "ENTER after typing stays to show the conversion"},
        {"B5{DOWN}", 1, "typed text is stored, then the arrow moves"},
        {"B5{UP}", 30, ""},
        {"B5{RIGHT}", 15, ""},
        {"B5{PGDN}", 0, ""},
        {"B{UP}{LEFT}", 14, "Left on long tons: Imperial gallons"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys, {"--attrs"});
        EXPECT_EQ(highlighted_slot(run.out), c.slot) << c.keys << ": " << c.why;
    }
    // Kilometers, Down: Fluid ounce; Fluid ounce and Cubic inches, Right: ounces.
    EXPECT_EQ(highlighted_slot(run_headless("B{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", {"--attrs"}).out), 8);
    EXPECT_EQ(highlighted_slot(run_headless("B{UP}{LEFT}{UP}{UP}{UP}{UP}{UP}{UP}{RIGHT}", {"--attrs"}).out), 24);
    EXPECT_EQ(highlighted_slot(run_headless("B{UP}{LEFT}{UP}{UP}{UP}{UP}{UP}{RIGHT}", {"--attrs"}).out), 24);
}

TEST(MetricScreen, ValuesStayAndMoveWithoutTypingChangesNothing) {
    const std::string yard = "B{DOWN}{DOWN}1{ENTER}";
    const HeadlessRun typed = run_headless(yard);
    const HeadlessRun arrows = run_headless(yard + "{DOWN}{RIGHT}{UP}{LEFT}{ENTER}{PGUP}");
    const HeadlessRun back = run_headless(yard + "{ESC}A{ESC}B");
    for (int s : {0, 1, 2, 3, 4, 5, 6}) {
        EXPECT_EQ(field(arrows.out, s), field(typed.out, s)) << "arrows over fields: " << metric_unit(s).label;
        EXPECT_EQ(field(back.out, s), field(typed.out, s)) << "after ESC and back: " << metric_unit(s).label;
    }
    EXPECT_EQ(field(back.out, 0), "36.");
    // Esc after typing stores nothing.
    EXPECT_EQ(field(run_headless(yard + "{UP}{UP}5{ESC}B").out, 0), "36.");
    // A typed value changes only its own group.
    const HeadlessRun pound = run_headless(yard + "{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}1{ENTER}");
    EXPECT_EQ(field(pound.out, 0), "36.");
    EXPECT_EQ(field(pound.out, 24), "16.");
    EXPECT_EQ(field(pound.out, 10), "0");
}

TEST(MetricScreen, CtrlCEmptiesEveryValue) {
    const HeadlessRun run = run_headless("B{DOWN}{DOWN}1{ENTER}{UP}{UP}{UP}1{ENTER}{C-C}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int s = 0; s < metric_slot_count; ++s) {
        if (!is_metric_gap(s)) {
            EXPECT_EQ(field(run.out, s), "0") << metric_unit(s).label;
        }
    }
    EXPECT_EQ(highlighted_slot(run.out), 0) << "the field back on Inches";
    EXPECT_EQ(dump_text(run.out, 1, 17, 39), "Inches") << "the labels drawn again";
    // And it stays empty after leaving.
    EXPECT_EQ(field(run_headless("B{DOWN}{DOWN}1{ENTER}{C-C}{ESC}B").out, 0), "0");
}

TEST(MetricScreen, NoNegativeSignAndOverflowForTooLongValues) {
    EXPECT_EQ(field(run_headless("B-5{ENTER}").out, 0), "5.") << "the minus key is ignored";
    // 15 nines of inches: the inches and feet need more than 15 columns.
    const HeadlessRun run = run_headless("B999999999999999{ENTER}");
    EXPECT_EQ(field(run.out, 0), "Overflow");
    EXPECT_EQ(dump_columns(run.out, 1, 0, 15), "      Overflow  ") << "from right end - 9";
    EXPECT_EQ(field(run.out, 1), "Overflow");
    // 2^36 yards: the yards fit with their point, the feet without it, the
    // inches not at all; no number is ever shown cut short.
    const HeadlessRun wide = run_headless("B{DOWN}{DOWN}68719476736{ENTER}");
    EXPECT_EQ(field(wide.out, 2), "68,719,476,736.");
    EXPECT_EQ(field(wide.out, 1), "206,158,430,208");
    EXPECT_EQ(field(wide.out, 0), "Overflow");
}

TEST(MetricScreen, F1RecallsTheLastEntryOfAnyScreenThatEdits) {
    // The statistics grid's 12, recalled on Inches; F1 finishes as ENTER, so
    // the field stays on Inches.
    const HeadlessRun run = run_headless("E12{ENTER}{ESC}B{F1}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(field(run.out, 0), "12.");
    EXPECT_EQ(field(run.out, 2), "0.33333");
    EXPECT_EQ(highlighted_slot(run.out), 0);
    // Nothing entered yet in the run: F1 does nothing.
    EXPECT_EQ(field(run_headless("B{F1}{ENTER}").out, 0), "0");
}

}  // namespace
}  // namespace fincalc::test
