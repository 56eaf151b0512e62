#pragma once
// The data grid: the screen of 88 numbered cells in four columns on which
// the IRR (menu letter H), discounted cash flow (K) and statistics (E)
// worksheets collect their list, typed with the field editor. The three
// share the list, the layout and the typing; each has its own instruction
// line, bottom line (row 23) with its inputs and results, cursor moves and
// computation.
#include <cstdint>

#include "worksheets/framework/grid_list.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

// Where an entry is typed and shown: the editor's field (row, column,
// width) and the stored value's right end, left limit and decimal places.
struct GridField {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t width = 0;
    std::uint8_t right_end = 0;
    std::uint8_t left_limit = 0;
    std::uint8_t places = 0;
};
GridField grid_field(int entry);

// What a finishing key asks of the cursor (Enter moves as Down does).
enum class GridMove : std::uint8_t { none, up, down, left, right, page_up, page_down, home, end };
GridMove grid_move(std::uint16_t key_word);

// The entry the cursor goes to from entry, in each worksheet.
int irr_move(int entry, GridMove move);
int discounted_cash_flow_move(int entry, GridMove move);
int statistics_move(int entry, GridMove move);

// Menu letters H, K and E: each runs until ESC. The list is ws.saved.grid.
void run_irr_worksheet(Worksheets& ws);
void run_discounted_cash_flow_worksheet(Worksheets& ws);
void run_statistics_worksheet(Worksheets& ws);

}  // namespace fincalc
