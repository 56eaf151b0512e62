#pragma once
// The depreciation worksheet (menu letter M): an asset's book value, life,
// salvage value and declining-balance rate; the crossover year between
// declining-balance and straight-line depreciation; and the year-by-year
// schedule by straight line, sum of the years' digits, variable-rate
// declining balance or the ACRS percentages, paged on the screen or printed.
#include <cstdint>

#include "numeric/functions.h"
#include "numeric/precise.h"
#include "numeric/precise_formula.h"
#include "numeric/real40.h"
#include "worksheets/framework/power_registers.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/framework/worksheet_description.h"

namespace fincalc {

// Slots of the worksheet: lines A-D, then the schedule's working values.
namespace depreciation_slot {
inline constexpr int book_value = 0;   // B0
inline constexpr int life = 1;         // L, years; may have a fraction
inline constexpr int salvage = 2;      // S
inline constexpr int rate = 3;         // R, percent of the straight-line rate (200: double declining)
inline constexpr int this_year = 4;    // D_k, the year's depreciation
inline constexpr int to_date = 5;      // T_k
inline constexpr int remaining_depreciable = 6;  // V_k
inline constexpr int remaining_book = 7;         // W_k
inline constexpr int year = 8;         // k
inline constexpr int whole_years = 9;  // n, the integer part of L
inline constexpr int fraction = 10;    // phi, the fraction part of L
inline constexpr int declining = 11;   // r = R / 100 / L
inline constexpr int digits_sum = 12;  // s, the sum of the years' digits
inline constexpr int share_left = 13;  // q, the part of B0 - S still to depreciate
inline constexpr int straight_line = 14;  // SL = (B0 - S) / L
}  // namespace depreciation_slot

enum class DepreciationMethod : std::uint8_t { straight_line, years_digits, declining_balance, acrs };

// A schedule ends after this many years at the latest: its year index is a
// 16-bit count, and a life of millions of years would page and print for ever.
inline constexpr int depreciation_year_limit = 65535;

// The year computations on the worksheet variables: in the classic mode each
// a fixed sequence of Real40 operations, the declining balance's power
// through the calculator's registers; in the precise mode each value, and
// the crossover's comparison, from the exact formula over the lines.
class DepreciationSchedule {
public:
    DepreciationSchedule(WorksheetVariables& variables, PowerRegisters power) : v_(variables), power_(power) {}

    // D_k, T_k, V_k and W_k of year k (the year slot) by method; year_index
    // counts the years before it (ACRS picks its percentage by it and adds
    // to the depreciation to date).
    void compute_year(DepreciationMethod method, int year_index);
    // The declining-balance year k: D_k, T_k, V_k and W_k (the power's
    // registers are left changed).
    void declining_balance_year();
    // The crossover point: the first year k (from 1) after which declining
    // balance no longer depreciates more than straight line, that is whose
    // successor's D_(k+1) is not above (B0 - S) / L. Searched while k's
    // exponent byte does not exceed L's (below the power of two above L);
    // false without one.
    bool crossover_point(Real40& k);

private:
    bool never_at_or_below_straight_line(const Real40& r_rate, const Real40& keep) const;
    int last_crossover_round() const;
    bool power_saturated(const Real40& log, int first, int last);
    bool none_at_or_below(const Real40& log, const Real40& r_rate, const Real40& keep, int first, int last);
    // The year's four values in the precise mode, each the Real40 nearest
    // its exact value over the lines.
    void precise_year(DepreciationMethod method, int year_index);
    int precise_crossover_round(int last);
    void straight_line_year();
    void years_digits_year();
    void acrs_year(int year_index);

    // (1 - r)^e through the registers in the classic mode, as
    // PowerRegisters::compound() leaves them, with the logarithm of 1 - r
    // taken once for every year of a schedule, which raises the same base
    // year after year.
    Real40 declining_power(const Real40& keep, const Real40& e);

    WorksheetVariables& v_;
    PowerRegisters power_;
    PowersOf classic_powers_{k::zero};  // of the base the last year raised, once have_powers_
    bool have_powers_ = false;

    // The precise rows' values at 128 bits from the lines, made once a
    // schedule, with the declining balance's power carried from one year to
    // the next; a value they leave in doubt comes from its whole formula.
    struct ExactSchedule {
        bool ready = false;
        Real40 book_value{}, life{}, salvage{}, rate{};  // the lines it was made from
        Ball<2> per_year, r, keep, digits_inverse;      // (B0 - S) / L, R / 100 / L, 1 - r, 1 / s
        Real40 power_year{};                            // k of the power held, once have_power
        Ball<2> power;                                  // (1 - r)^(k - 1)
        bool have_power = false;
    };
    const ExactSchedule& exact_schedule();
    ExactSchedule exact_{};
};

// Runs the worksheet until ESC.
void run_depreciation_worksheet(Worksheets& ws);

// Its lines, as the screen draws them and the subcommands read them.
extern const WorksheetDescription depreciation_description;

}  // namespace fincalc
