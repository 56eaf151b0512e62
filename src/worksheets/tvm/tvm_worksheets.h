#pragma once
// The simple interest (menu letter I), loan (J), savings (N) and leasing (F)
// worksheets. Each runs from its menu letter until ESC.
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

void run_simple_interest_worksheet(Worksheets& ws);
void run_loan_worksheet(Worksheets& ws);
void run_savings_worksheet(Worksheets& ws);
void run_leasing_worksheet(Worksheets& ws);

// Their lines, as the screens draw them and the subcommands read them.
extern const WorksheetDescription loan_description;
extern const WorksheetDescription savings_description;
extern const WorksheetDescription leasing_description;
extern const WorksheetDescription simple_interest_description;

}  // namespace fincalc
