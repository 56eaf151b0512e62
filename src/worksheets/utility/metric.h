#pragma once
// Metric conversion: 29 units in four groups (distance, volume, area,
// weight). A quantity typed on any unit's line is shown at once in every
// other unit of its group, by way of the group's base unit.
#include <cstdint>

#include "numeric/real40.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

// Line slots 0-30 of the worksheet variables; 7 and 23 are gaps between the
// groups (no unit, never current, never shown).
inline constexpr int metric_slot_count = 31;
constexpr bool is_metric_gap(int slot) { return slot == 7 || slot == 23; }

struct MetricUnit {
    const char* label;   // CP437; nullptr for a gap
    std::uint8_t group;  // 0 distance, 1 volume, 2 area, 3 weight
    bool base;           // the group's base unit, factor 1
    Real40 factor;       // how many of this unit make one base unit, cut to the 32-bit mantissa
};
const MetricUnit& metric_unit(int slot);

// The slot after and before slot (skipping the gaps, 30 and 0 joined), and
// the slot across in the other column: the same screen row where the other
// column has a unit there, the nearest unit otherwise.
int next_metric_slot(int slot);
int previous_metric_slot(int slot);
int other_metric_column(int slot);

// Decimal places for a value: 8 - e / 32 of its exponent byte e, so 4 from
// 0.5 to below 2^31, 5 below 0.5 (down to 2^-33), fewer for larger values.
int metric_decimal_places(const Real40& value);

// After slot has received its value in v: the group's base from it (unless
// slot is the base), then every other unit of the group, slot included,
// from the base. The other groups stay.
void convert_metric_group(WorksheetVariables& v, int slot);

// Menu letter B: runs the conversion table until ESC. Its 31 values are
// kept in ws.saved.metric for the whole run.
void run_metric_conversion(Worksheets& ws);

}  // namespace fincalc
