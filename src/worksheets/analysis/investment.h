#pragma once
// The investment analysis worksheet (menu letter R): two short-term
// securities on one screen. A security paying its interest at maturity
// (price from yield or yield from price, given the coupon rate and the days
// from issue and from settlement to maturity), and a discounted security
// (discount rate, yield and price, any one giving the other two). The day
// counts are divided by the money-market year of 360 days.
#include "worksheets/framework/power_registers.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Slots of the worksheet: line k on row k + 1; slot 5 is no line (its row
// holds the second title).
namespace investment_slot {
inline constexpr int days_from_issue = 0;       // DI
inline constexpr int days_from_settlement = 1;  // DS
inline constexpr int coupon = 2;                // c, percent
inline constexpr int yield = 3;                 // y, percent
inline constexpr int price = 4;                 // P, per 100 of face value
inline constexpr int title = 5;
inline constexpr int days_to_maturity = 6;      // t, of the discounted security
inline constexpr int discount_rate = 7;         // d, percent
inline constexpr int discount_yield = 8;        // Y, percent
inline constexpr int discount_price = 9;        // Q, per 100 of face value
}  // namespace investment_slot

// The six formulas on the worksheet variables, each marking its result
// known: in the classic mode each a fixed sequence of Real40 operations; in
// the precise mode each the Real40 nearest its exact value over the lines
// (the days over 360 exactly), worked as one quotient so that a value
// exactly half-way between two Real40 values is told.
class InvestmentSolver {
public:
    explicit InvestmentSolver(WorksheetVariables& variables, NumberMode mode = NumberMode::classic)
        : v_(variables), mode_(mode) {}

    void yield_from_price();   // y = 100 ((1 + DI c') / (P/100 + (DI - DS) c') - 1) / DS
    void price_from_yield();   // P = 100 ((1 + DI c') / (1 + DS y/100) - (DI - DS) c')
    void discount_from_price();  // d = (100 - Q) / t
    void discount_yield_from_price();  // Y = 100 (100 - Q) / t / Q
    void price_from_discount();  // Q = 100 - d t
    void price_from_discount_yield();  // Q = 100 / (1 + Y/100 t)

private:
    // A day count as a fraction of the 360-day year.
    static Real40 years(const Real40& days);

    // In the precise mode: the formula's value, rounded once, into the line.
    template <class Formula>
    bool exact_into(int line, Formula&& formula);

    WorksheetVariables& v_;
    NumberMode mode_;
};

// Runs the worksheet until ESC.
void run_investment_worksheet(Worksheets& ws);

// Its lines, as the screen draws them and the subcommands read them.
extern const WorksheetDescription investment_description;

}  // namespace fincalc
