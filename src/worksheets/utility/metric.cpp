// The metric conversion table (menu letter B).
#include "worksheets/utility/metric.h"

#include <array>

#include "numeric/convert.h"
#include "shell/cp437.h"
#include "shell/number_field.h"
#include "shell/standing_texts.h"

namespace fincalc {

namespace {

// The factors are the units' definitions (yard 0.9144 m, US liquid quart
// 0.946352946 L, imperial gallon 4.54609 L, pound 0.45359237 kg, troy pound
// 0.3732417216 kg, mile 1760 yd, acre 4840 square yards, short ton 2000 lb,
// long ton 2240 lb) as fractions of the base unit, each cut (not rounded)
// to the 32-bit mantissa.
constexpr Real40 b(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    return Real40::from_bytes(b0, b1, b2, b3, b4);
}

// The values index groups, so the order here and the order of the rows there have to stay the
// same.
enum Group : std::uint8_t { distance, volume, area, weight };

// The labels are plain ASCII, the same bytes in CP437.
inline constexpr std::array<MetricUnit, metric_slot_count> units{{
    {"Inches", distance, false, b(0x00, 0x10, 0x00, 0x00, 0x86)},             // 36
    {"Feet", distance, false, b(0x00, 0x40, 0x00, 0x00, 0x82)},               // 3
    {"Yards", distance, true, k::one},
    {"Miles", distance, false, b(0xF2, 0x14, 0x4F, 0x09, 0x76)},              // 1/1760
    {"Centimeters", distance, false, b(0xE1, 0x36, 0xAE, 0x47, 0x87)},        // 91.44
    {"Meters", distance, false, b(0x16, 0x6A, 0x4F, 0x1E, 0x80)},             // 0.9144
    {"Kilometers", distance, false, b(0xB4, 0x6F, 0x61, 0x58, 0x76)},         // 0.0009144
    {nullptr, distance, false, k::zero},
    {"Fluid ounce", volume, false, b(0x00, 0x00, 0x00, 0x00, 0x86)},          // 32
    {"Cubic inches", volume, false, b(0x00, 0x67, 0x00, 0x00, 0x86)},         // 57.75
    {"Quarts", volume, true, k::one},
    {"Gallons", volume, false, b(0x00, 0x00, 0x00, 0x00, 0x7F)},              // 0.25
    {"Milliliters", volume, false, b(0x96, 0x6C, 0xAA, 0x96, 0x8A)},          // 946.352946
    {"Liters", volume, false, b(0x44, 0x72, 0xC9, 0x2F, 0x80)},               // 0.946352946
    {"Imperial gallons", volume, false, b(0x2A, 0x55, 0xA7, 0x22, 0x7E)},     // 0.946352946/4.54609
    {"square inches", area, false, b(0x00, 0x22, 0x00, 0x00, 0x8B)},          // 1296
    {"square feet", area, false, b(0x00, 0x10, 0x00, 0x00, 0x84)},            // 9
    {"square yards", area, true, k::one},
    {"acres", area, false, b(0xA5, 0x58, 0xFE, 0xDE, 0x74)},                  // 1/4840
    {"square miles", area, false, b(0x51, 0x2D, 0x32, 0x7F, 0x6B)},           // 1/1760^2
    {"square centimeters", area, false, b(0xA5, 0x02, 0x2A, 0x18, 0x8E)},     // 8361.2736
    {"square meters", area, false, b(0x0C, 0x56, 0x52, 0x71, 0x80)},          // 0.83612736
    {"square kilometers", area, false, b(0x72, 0x60, 0x12, 0x3C, 0x6C)},      // 0.00000083612736
    {nullptr, area, false, k::zero},
    {"ounces", weight, false, b(0x00, 0x00, 0x00, 0x00, 0x85)},               // 16
    {"pounds", weight, true, k::one},
    {"short tons", weight, false, b(0x12, 0x03, 0x97, 0x6E, 0x76)},           // 1/2000
    {"grams", weight, false, b(0xCB, 0x62, 0xC7, 0xD2, 0x89)},                // 453.59237
    {"kilograms", weight, false, b(0x3D, 0x68, 0x55, 0x42, 0x7F)},            // 0.45359237
    {"troy pounds", weight, false, b(0x8E, 0x1B, 0xE3, 0x38, 0x81)},          // 0.45359237/0.3732417216
    {"long tons", weight, false, b(0x0E, 0x6A, 0xEA, 0xA0, 0x75)},            // 1/2240
}};

// The slots of each group and its base.
struct GroupSlots {
    // Both first and last belong to the group; base is the slot of the unit whose factor is 1.
    std::uint8_t first, last, base;
};
// The ranges pass over the gap slots 7 and 23, so a loop over one group meets real units only.
inline constexpr std::array<GroupSlots, 4> groups{{{0, 6, 2}, {8, 14, 10}, {15, 22, 17}, {24, 30, 25}}};

inline constexpr Real40 thousand = b(0x00, 0x7A, 0x00, 0x00, 0x8A);

// The units shown from another unit of their group instead of from the
// base: meters from centimeters, kilometers from meters, liters from
// milliliters. Their sources come first in slot order.
struct ShownFrom {
    std::uint8_t slot, source;
    // The shown value is the source's value divided by this.
    Real40 divisor;
};
inline constexpr std::array<ShownFrom, 3> shown_from{{{5, 4, k::hundred}, {6, 5, thousand}, {13, 12, thousand}}};


// Where a slot's value is edited and shown: 16 columns from column 0 or 40.
constexpr std::uint8_t field_width = 16;
// Slots 0 to 14 fill rows 1 to 15 on the left, slots 15 to 30 rows 1 to 16 on the right; slot 15,
// for example, lands on row 1, column 40.
constexpr Position value_field(int slot) {
    return slot < 15 ? Position{static_cast<std::uint8_t>(slot + 1), 0}
                     : Position{static_cast<std::uint8_t>(slot - 14), 40};
}

}  // namespace

// The slot is not range-checked and must be 0 to 30. A gap slot gives an entry whose label is
// nullptr, so callers that use the label test is_metric_gap first.
const MetricUnit& metric_unit(int slot) { return units[static_cast<std::size_t>(slot)]; }

int next_metric_slot(int slot) {
    // The step is taken before the test, so the slot moves at least once; from 6 it passes 7 and
    // stops at 8. The loop ends because no two gaps are adjacent, across the wrap from 30 to 0 as
    // well.
    do slot = slot == metric_slot_count - 1 ? 0 : slot + 1;
    while (is_metric_gap(slot));
    return slot;
}

int previous_metric_slot(int slot) {
    do slot = slot == 0 ? metric_slot_count - 1 : slot - 1;
    while (is_metric_gap(slot));
    return slot;
}

int other_metric_column(int slot) {
    // Adding 15 keeps the screen row. Slot 8 would reach the gap 23 and goes to 24, one row lower.
    if (slot < 15) return slot + 15 == 23 ? 24 : slot + 15;
    slot -= 15;
    // Here slot is already reduced by 15. Slot 22 gives the gap 7 and goes to 8; slot 30 gives 15,
    // which is no left-hand slot, and goes to 14. From such places, crossing twice does not lead
    // back to the start.
    return slot == 7 ? 8 : slot == 15 ? 14 : slot;
}

// The division drops the remainder: an exponent byte of 76h is 118, 118 / 32 is 3, and the value
// gets 5 places.
int metric_decimal_places(const Real40& value) { return 8 - value.exponent() / 32; }

// With 2 in Feet (slot 1), Yards becomes 2 / 3 and Inches that times 36, about 24. Feet is then
// worked out again from Yards, so its last digits can differ from what was typed, while a value
// typed on the base line is kept as it is.
void convert_metric_group(WorksheetVariables& v, int slot) {
    const GroupSlots& g = groups[metric_unit(slot).group];
    if (slot != g.base) divide(v[slot], metric_unit(slot).factor, v[g.base]);
    // The slots must be taken upward: a unit shown from another reads the value that this same
    // pass has just stored. One yard gives 91.44 centimeters, then 0.9144 meters from those, then
    // 0.0009144 kilometers from the meters.
    for (int s = g.first; s <= g.last; ++s) {
        if (s == g.base || is_metric_gap(s)) continue;
        const ShownFrom* from = nullptr;
        for (const ShownFrom& f : shown_from)
            if (f.slot == s) from = &f;
        if (from != nullptr)
            divide(v[from->source], from->divisor, v[s]);
        else
            multiply(v[g.base], metric_unit(s).factor, v[s]);
    }
}

namespace {

// Runs one visit to the table. The values live in the worksheet variables, not here; each turn of
// the loop in run shows them all, edits one field and then converts, moves or leaves.
class MetricScreen {
public:
    explicit MetricScreen(Worksheets& ws)
        : ws_(ws), screen_(ws.screen), v_(ws.variables), saved_(ws.saved.metric.ref()) {}

    void run() {
        screen_.clear_window({0, 0}, {24, 79}, attr::cleared);
        screen_.write_text({24, 0}, esc_hint_row, screen_.monochrome_mapping(attr::keypad));
        ws_.calculator.show_row_24_marks();
        ws_.calculator.function_number = function::four_function;
        // Opened before the first show_values, and matched by close_saved_state after the loop,
        // whose only exit is the break on ESC.
        ws_.open_saved_state(saved_);
        draw_labels();
        int current = 0;
        for (;;) {
            // Every continue below comes back here, which is how a conversion or a cleared table
            // reaches the screen.
            show_values();
            FieldEditor& editor = ws_.field_editor;
            const std::uint16_t word = editor.edit(screen_, ws_.keys, value_field(current), field_width, false);
            const std::uint8_t c = key::character(word);
            // ESC is tested before the text is looked at, so a number still being typed is dropped
            // without conversion.
            if (c == 0x1B) break;
            // Ctrl+C empties all four groups, not just the current one, and returns to Inches.
            if (c == 0x03) {
                v_.clear();
                current = 0;
                draw_labels();
                continue;
            }
            // Also tested ahead of the text, so DEL stores nothing and the line shows its kept
            // value again.
            if (word == key::del) continue;
            const std::uint8_t scan = key::scan(word);
            if (editor.has_text()) {
                // The value has to be stored first, since convert_metric_group reads it from the
                // slot. Any key but ENTER then goes on to the switch, so typing 5 and pressing
                // Down both converts and moves.
                v_[current] = text_to_number(editor.input_text(), ws_.calculator.lasting.number_base, ws_.calculator.number_mode);
                convert_metric_group(v_, current);
                if (c == 0x0D) continue;  // ENTER stays to show the conversion
            } else if (c == 0x0D) {
                // ENTER with nothing typed moves on instead of converting.
                current = next_metric_slot(current);
                continue;
            }
            switch (scan) {
            case key::scan_down: current = next_metric_slot(current); break;
            case key::scan_up: current = previous_metric_slot(current); break;
            case key::scan_left:
            // With two columns, left and right lead to the same place.
            case key::scan_right: current = other_metric_column(current); break;
            default: break;  // PgUp, PgDn, Home, End stay
            }
        }
        ws_.close_saved_state();
    }

private:
    void draw_labels() {
        screen_.write_text({0, 0}, CP437_TEXT("Distance:"), attr::label);
        screen_.write_text({0, 40}, CP437_TEXT("Area:"), attr::label);
        // This heading takes the row that gap slot 7 would have on the left; Weight does the same
        // with slot 23 on the right.
        screen_.write_text({8, 0}, CP437_TEXT("Volume:"), attr::label);
        screen_.write_text({9, 40}, CP437_TEXT("Weight:"), attr::label);
        for (int s = 0; s < metric_slot_count; ++s) {
            if (is_metric_gap(s)) continue;
            const Position f = value_field(s);
            // The field covers 16 cells, so an offset of 17 leaves one blank column before the
            // label.
            screen_.write_text({f.row, static_cast<std::uint8_t>(f.column + 17)}, metric_unit(s).label, attr::label);
        }
    }

    void show_values() {
        screen_.clear_window({23, 0}, {23, 79}, attr::cleared);
        for (int s = 0; s < metric_slot_count; ++s) {
            if (is_metric_gap(s)) continue;
            const Position f = value_field(s);
            // The places are chosen for each value by itself, so lines of one group can show
            // different numbers of decimals.
            show_number_in_field(screen_, v_[s], f.row, f.column + field_width - 1, f.column,
                                 metric_decimal_places(v_[s]), ws_.calculator.lasting.number_base, function::four_function,
                                 ws_.calculator.number_mode);
        }
    }

    Worksheets& ws_;
    Screen& screen_;
    WorksheetVariables& v_;
    SavedStateRef saved_;
};

}  // namespace

// The object lasts only for this call, so each visit starts on slot 0.
void run_metric_conversion(Worksheets& ws) { MetricScreen(ws).run(); }

}  // namespace fincalc
