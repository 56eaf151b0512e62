#pragma once
// The bond worksheet (menu letter L): the clean price of a coupon bond per
// 100 of face value from its yield to redemption, or the yield from the
// price. Coupons are paid twice a year; N counts the half-years left and may
// have a fraction (the part of the current half-year still to run).
//
// Also the yield-or-price question that the investment analysis worksheet
// asks too.
#include "numeric/precise_formula.h"
#include "worksheets/framework/power_registers.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Slots of the bond worksheet: its five lines, then the working values.
namespace bond_slot {
inline constexpr int redemption = 0;        // R, per 100 of face value
inline constexpr int periods = 1;           // N, half-years to redemption
inline constexpr int coupon = 2;            // c, annual coupon rate in percent
inline constexpr int yield = 3;             // y, annual yield in percent
inline constexpr int price = 4;             // P, clean price per 100 of face value
inline constexpr int coupon_fraction = 5;   // c / 100
inline constexpr int rate = 6;              // j = y / 100
inline constexpr int whole_periods = 7;     // the integer part of N
inline constexpr int fraction = 8;          // f, the fraction part of N
inline constexpr int elapsed = 9;           // g = 1 - f, the part of the half-year gone
inline constexpr int accrued = 10;          // AI = g * c / 2, the accrued interest
inline constexpr int growth = 11;           // q = 1 + j / 2
inline constexpr int discount = 12;         // a = q^-N
inline constexpr int first_coupon = 13;     // b = q^g
inline constexpr int target = 14;           // T, the entered price during the yield search
}  // namespace bond_slot

// How a yield search went.
struct YieldSearchReport {
    int evaluations = 0;     // prices computed, those of the continued search included
    bool matched = false;    // one of the 32 updates gave a price matching the target
    bool continued = false;  // they did not, and the search went on
    bool bracketed = false;  // the continued search found rates priced on both sides of the target
};

// The bond's arithmetic on the worksheet variables; in the classic mode every
// formula a fixed sequence of Real40 operations, the powers through the
// calculator's registers. In the precise mode the price is the Real40
// nearest the exact price over the lines, and the yield the Real40 nearest
// the exact yield that gives the price (the largest magnitude where none
// does); the registers are not used.
class BondSolver {
public:
    // The update j := j * P(j) / T runs at most this many evaluations.
    static constexpr int search_evaluations = 32;

    BondSolver(WorksheetVariables& variables, PowerRegisters power) : v_(variables), power_(power) {}

    // c / 100; N split into its parts; g = 1 - f; AI = g * (c / 100) / 2 * 100.
    void prepare();
    // P from y (nothing when y is zero: P stays empty); P marked known.
    void price_at_yield();
    // y from P; y marked known, P kept.
    YieldSearchReport yield_from_price();
    // The price at the rate j of the rate slot, N >= 1, after prepare: the
    // discounted redemption and coupons less the accrued interest.
    void price_at_rate();

private:
    bool at_least_one_period() const;
    template <int N>
    Ball<N> exact_price(const Ball<N>& y) const;
    void precise_yield();
    // Prices j and keeps it as the end of its side of the target; true when
    // the price matches the target (the same exponent byte and first word).
    bool evaluate(const Real40& j, YieldSearchReport& report);
    // The search after 32 evaluations without a match: bisection between a
    // rate priced above the target and one priced below, down to the rates
    // next to each other.
    void continue_search(YieldSearchReport& report);

    WorksheetVariables& v_;
    PowerRegisters power_;
    // The ends of the continued search and their prices.
    Real40 above_{}, below_{}, price_above_{}, price_below_{};
    bool have_above_ = false, have_below_ = false;
    bool priced_ = false;  // the search has priced the rate in the rate slot
};

// The yield-or-price question of the bond and investment analysis
// worksheets (both keep y in slot 3 and P in slot 4): Y empties the yield,
// P the price; false after ESC (nothing changed).
bool ask_yield_or_price(Worksheets& ws);

// Runs the worksheet until ESC.
void run_bond_worksheet(Worksheets& ws);

// Its lines, as the screen draws them and the subcommands read them.
extern const WorksheetDescription bond_description;

}  // namespace fincalc
