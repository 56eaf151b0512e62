#pragma once
// The simple interest (menu letter I), loan (J), savings (N) and leasing (F)
// worksheets. Each runs from its menu letter until ESC.
#include "worksheets/framework/worksheet.h"

namespace fincalc {

void run_simple_interest_worksheet(Worksheets& ws);
void run_loan_worksheet(Worksheets& ws);
void run_savings_worksheet(Worksheets& ws);
void run_leasing_worksheet(Worksheets& ws);

}  // namespace fincalc
