#pragma once
// The break-even worksheet (menu letter S): fixed cost, variable cost per
// unit, unit sales price, units sold and gross profit, any one solved from
// the other four; the operating leverage once all five are known, and the
// table of units to sell to break even at a range of prices.
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Slots of the break-even worksheet.
namespace break_even_slot {
inline constexpr int fixed_cost = 0;          // A
inline constexpr int variable_cost = 1;       // B, per unit
inline constexpr int unit_price = 2;          // C
inline constexpr int units_sold = 3;          // D
inline constexpr int gross_profit = 4;        // E
inline constexpr int leverage = 5;            // L = T / E, shown but never marked known
inline constexpr int unit_contribution = 6;   // u = C - B
inline constexpr int total_contribution = 7;  // T = D * u
}  // namespace break_even_slot

// Runs the worksheet until ESC.
void run_break_even_worksheet(Worksheets& ws);

// Its lines, as the screen draws them and the subcommands read them.
extern const WorksheetDescription break_even_description;

}  // namespace fincalc
