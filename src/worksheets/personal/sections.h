#pragma once
// What the personal worksheets share: the formulas where their order of
// operations is their own, and for the IRA and buying versus leasing two
// sections, each solved like a time-value-of-money worksheet, and arrow keys
// that show no table.
#include <span>

#include "worksheets/framework/solver.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc {

class TwoSectionWorksheet : public Worksheet {
public:
    constexpr explicit TwoSectionWorksheet(const WorksheetForm& form) : Worksheet(form) {}

    // Right does nothing; Left draws the screen again (the calculator entry
    // reset, the bar back on its start line).
    void side_arrow(Worksheets& ws, bool right) override;
};

// The payment at the start of each period that takes top (the amount less
// what the final amount is worth now) down to nothing:
// top * i / ((1 - v) * (1 + i)); at a zero rate top / n. It divides once by
// the product, where the leasing worksheet divides by 1 - v and then by 1 + i.
Real40 payment_in_advance(const Real40& top, const RateFactors& f);

// The balloon of a loan paid at the end of each period:
// (A - E / i * (1 - v)) / v; at a zero rate A - E * n. It divides the payment
// by i before it multiplies by 1 - v, unlike the loan worksheet's solution of
// line F (final_from_factors).
Real40 balloon_from_factors(const Real40& amount, const Real40& payment, const RateFactors& f);

}  // namespace fincalc
