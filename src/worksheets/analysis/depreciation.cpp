#include "worksheets/analysis/depreciation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/half.h"
#include "numeric/number_mode.h"
#include "numeric/precise_formula.h"
#include "shell/cp437.h"
#include "shell/number_field.h"
#include "shell/printer.h"
#include "worksheets/framework/table_pages.h"

namespace fincalc {

namespace {

using namespace depreciation_slot;

// The ACRS percentages as fractions: years 1, 2, and 3 and later.
constexpr Real40 kFiveYearProperty[] = {
    Real40::from_bytes(0x99, 0x19, 0x9A, 0x99, 0x7E),  // 0.15
    Real40::from_bytes(0x47, 0x61, 0x14, 0xAE, 0x7E),  // 0.22
    Real40::from_bytes(0x0A, 0x57, 0x71, 0x3D, 0x7E),  // 0.21
};
constexpr Real40 kThreeYearProperty[] = {
    Real40::from_bytes(0x00, 0x00, 0x00, 0x00, 0x7F),  // 0.25
    Real40::from_bytes(0x8F, 0x42, 0x29, 0x5C, 0x7F),  // 0.38
    Real40::from_bytes(0x70, 0x3D, 0xD7, 0xA3, 0x7F),  // 0.37
};
// A life of 4 years or more (exponent byte above 82h) is 5-year property.
constexpr std::uint8_t kThreeYearLifeExponent = 0x82;

// The crossover point, in the number mode the work was computed in, as
// the screen's search runs.
bool crossover(SavedStates& states, NumberMode mode, Real40& k);

// Nothing redraws a depreciation line after its ENTER: a typed value stays
// where the asset form's entry shows it, kept right of column 27.
constexpr WorksheetLine kLines[] = {
    {"book", 'A', "A. Book value.......", 0, LineRole::given, false, 0, nullptr, 1, 38, 27},
    {"life", 'B', "B. Life in years....", 1, LineRole::given, false, 0, nullptr, 2, 38, 27},
    {"salvage", 'C', "C. Salvage value....", 2, LineRole::given, false, 0, nullptr, 3, 38, 27},
    {"rate", 'D', "D. Declining rate...", 3, LineRole::given, false, 0, nullptr, 4, 38, 27},
    {"crossover", ' ', "   Crossover point..", 4, LineRole::result, false, 0, crossover, 5},
};
constexpr auto kDepreciationLines = on_rows(kLines);
// The crossover point is drawn only once it is shown.
constexpr auto kLabels = FORM_LABELS(kDepreciationLines, 4, no_headings, 1);
constexpr const char* kCrossoverLabel = kLines[4].label.data();
constexpr std::uint8_t kCrossoverRow = 5;

constexpr auto kStraightLineBox = CP437_TEXT(
    "┌─ a ────────────┐\r"
    "│ Straight  Line │\r"
    "│  Depreciation  │\r"
    "└────────────────┘");
constexpr auto kYearsDigitsBox = CP437_TEXT(
    "┌─ b ─────────────────┐\r"
    "│ Sum of Years Digits │\r"
    "│    Depreciation     │\r"
    "└─────────────────────┘");
constexpr auto kAcrsBox = CP437_TEXT(
    "┌─ d ──────┐\r"
    "│ IRS ACRS │\r"
    "│ Schedule │\r"
    "└──────────┘");
constexpr auto kDecliningBox = CP437_TEXT(
    "┌─ c ────────────────┐\r"
    "│ Variable Rate      │\r"
    "│  Declining Balance │\r"
    "│     Depreciation   │\r"
    "└────────────────────┘");
constexpr auto kChooseBox = CP437_TEXT(
    "┌───────────────────────┐\r"
    "│ Press A, B, C or D to │\r"
    "│ select the  type of   │\r"
    "│ depreciation schedule.│\r"
    "└───────────────────────┘");

constexpr auto kTitle =
    CP437_TEXT("Book value:             Life:            Salvage:              Var. rate:");
constexpr auto kHeading1 = CP437_TEXT("        Depreciation   Depreciation     Remaining       Remaining");
constexpr auto kHeading2 = CP437_TEXT(" Year    this year       to date    Depreciable Value   Book Value");

// The columns' titles, both heading lines of each column in one, for the
// copy of a printed schedule.
constexpr std::string_view kColumns[] = {"Year", "Depreciation this year", "Depreciation to date",
                                         "Remaining Depreciable Value", "Remaining Book Value"};

constexpr std::uint8_t kRateRow[] = {4};
constexpr std::uint8_t kEscape = 0x1B, kFormFeed = 0x0C;
constexpr int kPageRows = 20, kAcrsPageRows = 5;
constexpr int kYearEnd = 6;  // the year column's right end, the next column's left limit

constexpr WorksheetForm kDepreciationForm{
    .function_number = function::depreciation,
    .tape_top_row = 6,
    .labels = kLabels.c_str(),
    .shown_lines = 4,
    .last_line = 3,
    .start_line = 0,
    .table_lines = 3,  // A, B and C: the arrows show or print the schedule
    .needs_periods_per_year = false,
    .rate_rows = kRateRow,
    .choices = {},
    .asset_form = true,
};

void show_value(Worksheets& ws, const Real40& value, int row, int right_end, int left_limit, int places) {
    show_number_in_field(ws.screen, value, row, right_end, left_limit, places, ws.calculator.lasting.number_base,
                         ws.calculator.function_number, ws.calculator.number_mode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Year computations

namespace {

// The lines as exact balls, and the year's values from them rounded once.
template <int N>
struct ExactLines {
    Ball<N> b0, years, s, k;  // B0, L, S and the year
    explicit ExactLines(const WorksheetVariables& v)
        : b0(ball<N>(v[book_value])), years(ball<N>(v[life])), s(ball<N>(v[salvage])), k(ball<N>(v[year])) {}
    Ball<N> depreciable() const { return b0 - s; }
    // r = R / 100 / L
    static Ball<N> declining_rate(const WorksheetVariables& v) { return ball<N>(v[rate]) / ball<N>(100) / ball<N>(v[life]); }
};

// A whole number below 2^32 held in a Real40 (a year), as an integer.
std::uint64_t whole_of(const Real40& x) {
    if (x.is_zero() || x.exponent() <= 128) return 0;
    return x.mantissa() >> (32 - (x.exponent() - 128));
}

template <class Formula>
void set_exact(WorksheetVariables& v, int slot, Formula&& formula) {
    v[slot] = formula_value(formula);
}

// The ACRS percentages of years 1, 2, and 3 and later, exactly.
constexpr int kFiveYearPercent[] = {15, 22, 21};
constexpr int kThreeYearPercent[] = {25, 38, 37};

}  // namespace

namespace {

// slot := the value the 128-bit ball rounds to, or where it leaves the
// rounding in doubt, the whole formula's value.
template <class Formula>
void set_value(WorksheetVariables& v, int slot, const Ball<2>& quick, Formula&& formula) {
    Rounded r;
    v[slot] = precise_detail::settle<2>(quick, r) ? r.value : formula_value(formula);
}

}  // namespace

const DepreciationSchedule::ExactSchedule& DepreciationSchedule::exact_schedule() {
    ExactSchedule& e = exact_;
    if (e.ready && e.book_value == v_[book_value] && e.life == v_[life] && e.salvage == v_[salvage] &&
        e.rate == v_[rate])
        return e;
    e = ExactSchedule{};
    e.ready = true;
    e.book_value = v_[book_value];
    e.life = v_[life];
    e.salvage = v_[salvage];
    e.rate = v_[rate];
    const ExactLines<2> x(v_);
    e.per_year = x.depreciable() / x.years;
    e.r = ExactLines<2>::declining_rate(v_);
    e.keep = ball<2>(1) - e.r;
    split(v_[life], v_[whole_years], v_[fraction]);
    const Ball<2> n = ball<2>(v_[whole_years]), phi = ball<2>(v_[fraction]);
    e.digits_inverse = ball<2>(2) / ((n + ball<2>(1)) * (n + phi + phi));
    return e;
}

void DepreciationSchedule::precise_year(DepreciationMethod method, int year_index) {
    WorksheetVariables& v = v_;
    const ExactSchedule& e = exact_schedule();
    const ExactLines<2> x(v);
    switch (method) {
    case DepreciationMethod::straight_line: {
        // D = (B0 - S) / L; T = k D; V = (L - k) D; W = V + S
        const Ball<2> remaining = (x.years - x.k) * e.per_year;
        set_value(v, this_year, e.per_year,
                  [&]<int N>() { const ExactLines<N> y(v); return y.depreciable() / y.years; });
        set_value(v, to_date, x.k * e.per_year,
                  [&]<int N>() { const ExactLines<N> y(v); return y.k * y.depreciable() / y.years; });
        set_value(v, remaining_depreciable, remaining,
                  [&]<int N>() { const ExactLines<N> y(v); return (y.years - y.k) * y.depreciable() / y.years; });
        set_value(v, remaining_book, remaining + x.s, [&]<int N>() {
            const ExactLines<N> y(v);
            return ((y.years - y.k) * y.depreciable() + y.s * y.years) / y.years;
        });
        break;
    }
    case DepreciationMethod::years_digits: {
        // s = (n + 1)(n + 2 phi) / 2; q = (n + 1 - k)(n + 2 phi - k) / 2 / s;
        // D = (1 + L - k) / s (B0 - S); T = (1 - q)(B0 - S); V = q (B0 - S)
        // (Each whole formula is one quotient of exact products, so that a
        // value exactly half-way between two Real40 values is told.)
        const auto twice_sum = [&]<int N>() {
            const Ball<N> n = ball<N>(v[whole_years]), phi = ball<N>(v[fraction]);
            return (n + ball<N>(1)) * (n + phi + phi);
        };
        const auto twice_left = [&]<int N>() {
            const Ball<N> n = ball<N>(v[whole_years]), phi = ball<N>(v[fraction]), k = ball<N>(v[year]);
            return (n + ball<N>(1) - k) * (n + phi + phi - k);
        };
        const Ball<2> n = ball<2>(v[whole_years]), phi = ball<2>(v[fraction]);
        const Ball<2> quick_left = (n + ball<2>(1) - x.k) * (n + phi + phi - x.k) / ball<2>(2) * e.digits_inverse;
        set_value(v, this_year, (ball<2>(1) + x.years - x.k) * e.digits_inverse * x.depreciable(), [&]<int N>() {
            const ExactLines<N> y(v);
            return ball<N>(2) * (ball<N>(1) + y.years - y.k) * y.depreciable() / twice_sum.template operator()<N>();
        });
        set_value(v, to_date, (ball<2>(1) - quick_left) * x.depreciable(), [&]<int N>() {
            const Ball<N> whole = twice_sum.template operator()<N>();
            return (whole - twice_left.template operator()<N>()) * ExactLines<N>(v).depreciable() / whole;
        });
        set_value(v, remaining_depreciable, quick_left * x.depreciable(), [&]<int N>() {
            return twice_left.template operator()<N>() * ExactLines<N>(v).depreciable() / twice_sum.template operator()<N>();
        });
        set_value(v, remaining_book, quick_left * x.depreciable() + x.s, [&]<int N>() {
            const ExactLines<N> y(v);
            const Ball<N> whole = twice_sum.template operator()<N>();
            return (twice_left.template operator()<N>() * y.depreciable() + y.s * whole) / whole;
        });
        break;
    }
    case DepreciationMethod::declining_balance: {
        // u = (1 - r)^(k - 1); D = r u B0; T = (1 - (1 - r) u) B0;
        // V = (B0 - S) - T; W = V + S. u goes from one year to the next by
        // one product.
        // (A carried power whose bound has grown, each product at most
        // doubling it, is made again from the year.)
        const std::uint64_t k = whole_of(v[year]);
        Real40 next;
        add(exact_.power_year, k::one, next);
        if (!(exact_.have_power && exact_.power_year == v[year])) {
            const bool carry = exact_.have_power && next == v[year] &&
                               precise_detail::bound_below(exact_.power.radius, exact_.power.mid.exponent - 90);
            exact_.power = carry ? exact_.power * e.keep : whole_power(e.keep, k == 0 ? 0 : k - 1);
            exact_.power_year = v[year];
            exact_.have_power = true;
        }
        const Ball<2>& u = exact_.power;
        const Ball<2> quick_to_date = (ball<2>(1) - e.keep * u) * x.b0;
        // The whole formulas as one quotient each, over M = 100 L and
        // m = M - R (1 - r = m / M), exact where the powers fit.
        const std::uint64_t before = k == 0 ? 0 : k - 1;
        const auto big = [&]<int N>() { return ball<N>(100) * ball<N>(v[life]); };
        const auto small = [&]<int N>() { return big.template operator()<N>() - ball<N>(v[rate]); };
        const auto paid = [&]<int N>() {  // (M^k - m^k) B0
            return (whole_power(big.template operator()<N>(), k) - whole_power(small.template operator()<N>(), k)) *
                   ExactLines<N>(v).b0;
        };
        set_value(v, this_year, e.r * u * x.b0, [&]<int N>() {
            return ball<N>(v[rate]) * whole_power(small.template operator()<N>(), before) * ExactLines<N>(v).b0 /
                   whole_power(big.template operator()<N>(), k);
        });
        set_value(v, to_date, quick_to_date,
                  [&]<int N>() { return paid.template operator()<N>() / whole_power(big.template operator()<N>(), k); });
        set_value(v, remaining_depreciable, x.depreciable() - quick_to_date, [&]<int N>() {
            const Ball<N> whole = whole_power(big.template operator()<N>(), k);
            return (ExactLines<N>(v).depreciable() * whole - paid.template operator()<N>()) / whole;
        });
        set_value(v, remaining_book, x.b0 - quick_to_date, [&]<int N>() {
            return whole_power(small.template operator()<N>(), k) * ExactLines<N>(v).b0 /
                   whole_power(big.template operator()<N>(), k);
        });
        break;
    }
    case DepreciationMethod::acrs: {
        // D = p B0; T = B0 times the percentages so far; V = W = B0 - T
        const int* percent = v[life].exponent() > kThreeYearLifeExponent ? kFiveYearPercent : kThreeYearPercent;
        const int index = year_index < 2 ? year_index : 2;
        std::int64_t so_far = 0;
        for (int y = 0; y <= year_index; ++y) so_far += percent[y < 2 ? y : 2];
        set_exact(v, this_year,
                  [&]<int N>() { return ball<N>(percent[index]) * ball<N>(v[book_value]) / ball<N>(100); });
        set_exact(v, to_date, [&]<int N>() { return ball<N>(so_far) * ball<N>(v[book_value]) / ball<N>(100); });
        set_exact(v, remaining_depreciable, [&]<int N>() {
            return ball<N>(100 - so_far) * ball<N>(v[book_value]) / ball<N>(100);
        });
        v[remaining_book] = v[remaining_depreciable];
        break;
    }
    }
}

void DepreciationSchedule::straight_line_year() {
    Real40 t;
    subtract(v_[book_value], v_[salvage], t);
    divide(t, v_[life], v_[this_year]);
    multiply(v_[year], v_[this_year], v_[to_date]);
    subtract(v_[life], v_[year], t);
    multiply(t, v_[this_year], v_[remaining_depreciable]);
    add(v_[remaining_depreciable], v_[salvage], v_[remaining_book]);
}

void DepreciationSchedule::years_digits_year() {
    // s = (n + 1)(n + 2 phi) / 2, the sum of L, L - 1, ..., phi; q the share
    // of B0 - S left after year k.
    Real40 a, b, c, t, base;
    split(v_[life], v_[whole_years], v_[fraction]);
    add(v_[whole_years], k::one, a);
    add(v_[fraction], v_[fraction], b);
    add(b, v_[whole_years], b);
    c = b;
    multiply(a, b, v_[digits_sum]);
    v_[digits_sum] = half(v_[digits_sum]);
    subtract(a, v_[year], a);
    subtract(c, v_[year], c);
    multiply(a, c, v_[share_left]);
    v_[share_left] = half(v_[share_left]);
    divide(v_[share_left], v_[digits_sum], v_[share_left]);

    subtract(v_[book_value], v_[salvage], base);
    add(k::one, v_[life], t);
    subtract(t, v_[year], t);
    divide(t, v_[digits_sum], t);
    multiply(t, base, v_[this_year]);
    subtract(k::one, v_[share_left], t);
    multiply(t, base, v_[to_date]);
    multiply(v_[share_left], base, v_[remaining_depreciable]);
    add(v_[remaining_depreciable], v_[salvage], v_[remaining_book]);
}

void DepreciationSchedule::declining_balance_year() {
    if (power_.mode == NumberMode::precise) {
        precise_year(DepreciationMethod::declining_balance, 0);
        return;
    }
    // r = R / 100 / L; u = (1 - r)^(k - 1).
    Real40 keep, exponent, u, t;
    divide_by_100(v_[rate], v_[declining]);
    divide(v_[declining], v_[life], v_[declining]);
    subtract(k::one, v_[declining], keep);
    subtract(v_[year], k::one, exponent);
    u = declining_power(keep, exponent);
    multiply(v_[declining], u, t);
    multiply(t, v_[book_value], v_[this_year]);
    multiply(keep, u, t);
    subtract(k::one, t, t);
    multiply(t, v_[book_value], v_[to_date]);
    subtract(v_[book_value], v_[salvage], t);
    subtract(t, v_[to_date], v_[remaining_depreciable]);
    add(v_[remaining_depreciable], v_[salvage], v_[remaining_book]);
}

Real40 DepreciationSchedule::declining_power(const Real40& keep, const Real40& e) {
    // The logarithm is most of a power's cost, and far more for a base far
    // from 1 (a rate that overflows): a schedule's years share one.
    if (!have_powers_ || !(classic_powers_.base() == keep)) {
        classic_powers_ = PowersOf(keep);
        have_powers_ = true;
    }
    power_.base = classic_powers_.raise(e);
    power_.exponent = k::zero;
    return power_.base;
}

void DepreciationSchedule::acrs_year(int year_index) {
    const Real40* table = v_[life].exponent() > kThreeYearLifeExponent ? kFiveYearProperty : kThreeYearProperty;
    multiply(table[year_index < 2 ? year_index : 2], v_[book_value], v_[this_year]);
    add(v_[to_date], v_[this_year], v_[to_date]);
    subtract(v_[book_value], v_[to_date], v_[remaining_depreciable]);
    v_[remaining_book] = v_[remaining_depreciable];
}

void DepreciationSchedule::compute_year(DepreciationMethod method, int year_index) {
    if (power_.mode == NumberMode::precise) {
        precise_year(method, year_index);
        return;
    }
    switch (method) {
    case DepreciationMethod::straight_line: straight_line_year(); break;
    case DepreciationMethod::years_digits: years_digits_year(); break;
    case DepreciationMethod::declining_balance: declining_balance_year(); break;
    case DepreciationMethod::acrs: acrs_year(year_index); break;
    }
}

// Where the signs alone say that no declining-balance year falls to the
// straight line: SL is negative, and every round's D = (r × u) × B0 has its
// sign bit clear, because r or B0 is zero (D is then a positive zero), or
// u = (1 - r)^k is never negative (1 - r not negative) and r and B0 have
// the same sign. A negative value is below every value whose sign bit is
// clear, a positive zero included.
bool DepreciationSchedule::never_at_or_below_straight_line(const Real40& r_rate, const Real40& keep) const {
    if (!v_[straight_line].is_negative()) return false;
    if (r_rate.is_zero() || v_[book_value].is_zero()) return true;
    return !keep.is_negative() && r_rate.is_negative() == v_[book_value].is_negative();
}

// The k of the search's last round: the largest whole k whose exponent
// byte does not exceed L's, and at most the year limit; 0 when even k = 1
// exceeds it.
int DepreciationSchedule::last_crossover_round() const {
    const int places = v_[life].exponent() - 128;  // k < 2^places
    if (places < 1) return 0;
    return places >= 16 ? depreciation_year_limit : (1 << places) - 1;
}

namespace {

constexpr double kLargest = 1.7014118346046923e38;  // the largest magnitude
constexpr double kSmallestSafe = 0x1p-127;           // twice the smallest magnitude, 2^-128

double as_double(const Real40& x) {
    if (x.is_zero()) return 0;
    const double m = std::ldexp(static_cast<double>(x.mantissa()), x.exponent() - 160);
    return x.is_negative() ? -m : m;
}

// Bounds on |1 - r|^k as the power computes it for k >= 64 (1 - r not zero),
// e^p with p = k × ln |1 - r| as a Real40 product: the exponential's series
// comes within 2^-13 of e^p below and 2^-22 above (or stops at the largest
// magnitude), and a negative p divides 1 by the series. The precise power is
// e^p correctly rounded (or the largest magnitude, or zero below 2^-129).
// Loose by a factor of two either way, far beyond what the rounding of the
// steps can reach.
double power_at_least(double p) {
    if (p >= 0) return std::min(kLargest, std::exp(p)) / 2;
    const double u = std::exp(p) / 2;
    return u >= kSmallestSafe ? u : 0;  // may underflow to zero
}
double power_at_most(double p) {
    if (p >= 0) return std::min(kLargest, 2 * std::exp(p));
    return 2 * std::max(std::exp(p), 1 / kLargest);
}

// A product of Real40 magnitudes, within one part in 2^30 of the exact one
// or at the largest magnitude, given bounds of the operands.
double product_at_least(double a, double b) {
    const double p = std::min(kLargest, a * b) * (1 - 0x1p-30);
    return p >= kSmallestSafe ? p : 0;
}
double product_at_most(double a, double b) { return std::min(kLargest, a * b * (1 + 0x1p-30)); }

// The declining balance's power (1 - r)^e, bit for bit as
// declining_balance_year() forms it in the run's number mode, for the many
// exponents of one search: the classic power with its logarithm taken once,
// or the precise rate factor's power formed from -r.
class DecliningPower {
public:
    DecliningPower(NumberMode mode, const Real40& r_rate, const Real40& keep)
        : mode_(mode), minus_r_(negated(r_rate)), keep_(keep), classic_(keep), precise_(minus_r_) {}
    Real40 raise(const Real40& e) { return mode_ == NumberMode::precise ? precise_.raise(e) : classic_.raise(e); }
    // ln |1 - r| (1 - r not zero): from k = 64 on, the power is
    // ±e^(k × logarithm()), in the precise mode to within the rounding of
    // the logarithm and of the product.
    const Real40& logarithm() {
        if (mode_ == NumberMode::classic) return classic_.logarithm();
        if (!have_log_) {
            if (precise_log1p(minus_r_, log_) != Status::ok) precise_natural_log(keep_.magnitude(), log_);
            have_log_ = true;
        }
        return log_;
    }

private:
    static Real40 negated(Real40 x) {
        negate(x);
        return x;
    }

    NumberMode mode_;
    Real40 minus_r_, keep_;
    PowersOf classic_;
    PreciseCompound precise_;  // of -r, ln(1 - r) worked once
    Real40 log_{};
    bool have_log_ = false;
};

}  // namespace

// The precise search's round: the first k from 1 to last whose D(k + 1) =
// r (1 - r)^k B0, the Real40 nearest its exact value as the table shows it,
// is not above SL, the Real40 nearest (B0 - S) / L; 0 when there is none.
// |D| moves one way with k, and its sign is one, or alternates with k where
// 1 - r is negative: over the rounds of one parity the comparison changes at
// most once, and a bisection finds where.
int DepreciationSchedule::precise_crossover_round(int last) {
    const WorksheetVariables& v = v_;
    const auto at_or_below = [&](int round) {
        // R m^k B0 / M^(k + 1), M = 100 L, m = M - R
        const Real40 d = formula_value([&]<int N>() {
            const Ball<N> big = ball<N>(100) * ball<N>(v[life]);
            const std::uint64_t e = static_cast<std::uint64_t>(round);
            return ball<N>(v[rate]) * whole_power(big - ball<N>(v[rate]), e) * ball<N>(v[book_value]) /
                   whole_power(big, e + 1);
        });
        return compare(d, v[straight_line]) <= 0;
    };
    const int keep_sign =
        formula_sign([&]<int N>() { return ball<N>(1) - ExactLines<N>::declining_rate(v); });
    const int step = keep_sign < 0 ? 2 : 1;
    int found = 0;
    for (int first = 1; first <= step && first <= last; ++first) {
        const int end = last - (last - first) % step;
        int at = 0;
        if (at_or_below(first)) {
            at = first;
        } else if (at_or_below(end)) {
            int lo = first, hi = end;  // not at lo, at hi
            while (hi - lo > step) {
                const int middle = lo + (hi - lo) / (2 * step) * step;
                (at_or_below(middle) ? hi : lo) = middle;
            }
            at = hi;
        }
        if (at != 0 && (found == 0 || at < found)) found = at;
    }
    return found;
}

bool DepreciationSchedule::crossover_point(Real40& k) {
    Real40 t;
    subtract(v_[book_value], v_[salvage], t);
    divide(t, v_[life], v_[straight_line]);
    if (power_.mode == NumberMode::precise)
        v_[straight_line] = formula_value([&]<int N>() { const ExactLines<N> x(v_); return x.depreciable() / x.years; });
    k = k::one;
    const int last = last_crossover_round();
    if (last == 0) return false;
    // The search ends at round `at`, found or not: the round is made whole,
    // so that the slots and the power's registers are left as the full rounds
    // leave them.
    const auto end_at = [this, &k](int at, bool found) {
        v_[year] = small_whole(at + 1);
        declining_balance_year();
        k = small_whole(found ? at : at + 1);
        return found;
    };
    // Each round is the declining-balance year k + 1 as declining_balance_year()
    // computes it, reduced to what the comparison reads: r and 1 - r are the
    // same in every round, and so is the logarithm of the power (DecliningPower).
    Real40 r_rate, keep;
    divide_by_100(v_[rate], r_rate);
    divide(r_rate, v_[life], r_rate);
    subtract(k::one, r_rate, keep);
    if (power_.mode == NumberMode::precise) {
        const int at = precise_crossover_round(last);
        return at != 0 ? end_at(at, true) : end_at(last, false);
    }
    if (never_at_or_below_straight_line(r_rate, keep)) return end_at(last, false);
    DecliningPower powers(power_.mode, r_rate, keep);
    const auto at_or_below = [&](int round) {
        Real40 exponent, product, depreciation;
        subtract(small_whole(round + 1), k::one, exponent);
        multiply(r_rate, powers.raise(exponent), product);
        multiply(product, v_[book_value], depreciation);
        return compare(depreciation, v_[straight_line]) <= 0;
    };
    int round = 1;
    for (; round <= last && round < 64; ++round)
        if (at_or_below(round)) return end_at(round, true);
    // From k = 64 on, with 1 - r not zero, the power is ±e^(k × ln |1 - r|),
    // whose bounds tell of a whole block of rounds that none can end the
    // search: those blocks are passed over, and the rounds of the others
    // made one by one, in order.
    const bool bounded = !keep.is_zero() && !r_rate.is_zero() && !v_[book_value].is_zero();
    constexpr int kSmallBlock = 16;
    int block = last - round + 1;
    while (round <= last) {
        const int end = std::min(last, round + block - 1);
        if (bounded && end - round >= 2 && power_saturated(powers.logarithm(), round, end)) {
            // The power's magnitude is the same in every round of the block:
            // so is D, or D of each parity when 1 - r is negative.
            for (const int at : {round, round + 1})
                if ((at == round || keep.is_negative()) && at_or_below(at)) return end_at(at, true);
            round = end + 1;
            block *= 2;
            continue;
        }
        if (bounded && none_at_or_below(powers.logarithm(), r_rate, keep, round, end)) {
            round = end + 1;
            block *= 2;
            continue;
        }
        if (bounded && block > kSmallBlock) {
            block /= 2;
            continue;
        }
        for (; round <= end; ++round)
            if (at_or_below(round)) return end_at(round, true);
    }
    return end_at(last, false);
}

// Whether the power has one magnitude in every round from `first` to `last`
// (k >= 64): beyond |p| = 90 the exponential's series reaches the largest
// magnitude, e^90 being seven times that, and stops there, so that e^p is
// the largest magnitude for p >= 90 and 1 divided by it for p <= -90. The
// precise power is the largest magnitude there too, and a zero for
// p <= -90, below half the smallest magnitude (2^-129 = e^-89.4).
bool DepreciationSchedule::power_saturated(const Real40& log, int first, int last) {
    Real40 p_first, p_last;
    multiply(small_whole(first), log, p_first);
    multiply(small_whole(last), log, p_last);
    const double a = as_double(p_first), b = as_double(p_last);
    return std::min(a, b) >= 90 || std::max(a, b) <= -90;
}

// Whether no round from `first` to `last` (k >= 64, 1 - r not zero, r and
// B0 not zero) can have D = (r × u) × B0 at or below SL. The power is
// e^(k × ln |1 - r|), negative for an odd k when 1 - r is negative; its
// exponent p = k × ln |1 - r| moves one way with k, so its bounds over the
// block are those at its ends. D has the sign of r × u × B0, or is a zero.
bool DepreciationSchedule::none_at_or_below(const Real40& log, const Real40& r_rate, const Real40& keep, int first,
                                            int last) {
    Real40 p_first, p_last;
    multiply(small_whole(first), log, p_first);
    multiply(small_whole(last), log, p_last);
    const double a = as_double(p_first), b = as_double(p_last);
    const double r = std::fabs(as_double(r_rate)), b0 = std::fabs(as_double(v_[book_value]));
    const double least = product_at_least(product_at_least(r, power_at_least(std::min(a, b))), b0);
    const double most = product_at_most(product_at_most(r, power_at_most(std::max(a, b))), b0);
    const double sl = as_double(v_[straight_line]);
    const bool sl_negative = v_[straight_line].is_negative();
    const auto none_with_sign = [&](bool positive) {
        // A positive D (or a positive zero) is above SL when SL is negative,
        // or when D's least exceeds SL and D cannot be zero; a negative D (or
        // a zero) only for a negative SL below -most.
        if (positive) return sl_negative || (least > 0 && least > sl * (1 + 0x1p-20));
        return sl_negative && most < -sl * (1 - 0x1p-20);
    };
    const bool positive_power_sign = r_rate.is_negative() == v_[book_value].is_negative();
    if (!keep.is_negative()) return none_with_sign(positive_power_sign);
    const bool has_even = first % 2 == 0 || last > first, has_odd = first % 2 == 1 || last > first;
    return (!has_even || none_with_sign(positive_power_sign)) && (!has_odd || none_with_sign(!positive_power_sign));
}

// ---------------------------------------------------------------------------
// The schedule

namespace {

// The schedule of one method, year by year from year 1 while k is not above
// L: the rows the pager pages and the printer prints.
class DepreciationTable final : public PagedTable {
public:
    DepreciationTable(Worksheets& ws, DepreciationMethod method)
        : ws_(ws), v_(ws.variables), method_(method), schedule_(ws.variables, ws.power_registers()) {}

    void start() override {
        v_[year] = k::one;
        rows_ = 0;
        years_ = 0;
        ended_ = compare(v_[year], v_[life]) > 0;
    }

    // Silent rows compute nothing: every method but ACRS, which has no
    // paging keys, works a year out from k alone.
    void next_row(bool show, int row) override {
        ++rows_;
        if (ended_) return;
        if (show) {
            schedule_.compute_year(method_, years_);
            show_value(ws_, v_[year], row, kYearEnd, 0, 0);
            show_value(ws_, v_[this_year], row, 18, kYearEnd, 2);
            show_value(ws_, v_[to_date], row, 33, 21, 2);
            show_value(ws_, v_[remaining_depreciable], row, 50, 38, 2);
            show_value(ws_, v_[remaining_book], row, 66, 54, 2);
            // The next column is blanked from the year's last column on, which
            // takes the year's point on the screen ("1"; paper keeps "1."). A
            // year that fills its column without the point (10,000 and more)
            // would lose its last digit there: it is written again.
            if (year_fills_its_column()) show_value(ws_, v_[year], row, kYearEnd, 0, 0);
        }
        ++years_;
        add(v_[year], k::one, v_[year]);
        ended_ = compare(v_[year], v_[life]) > 0 || years_ >= depreciation_year_limit;
    }

    bool ended() const override { return ended_; }
    int rows_made() const override { return rows_; }
    // A page starts at the current year: after the last year, PGDN shows an
    // empty page and PGUP the 20 years before it, however often PGDN was
    // pressed (the rows counted past the end on the last page are dropped).
    void begin_page() override { rows_ = years_; }

private:
    bool year_fills_its_column() const {
        FieldLayout f;
        layout_field(v_[year], kYearEnd, 0, 0, ws_.calculator.lasting.number_base, true, f);
        return !f.overflow && f.text.length > 0 && f.text.chars[static_cast<std::size_t>(f.text.length - 1)] != '.';
    }

    Worksheets& ws_;
    WorksheetVariables& v_;
    DepreciationMethod method_;
    DepreciationSchedule schedule_;
    int rows_ = 0;   // rows made, those past the end on this page included
    int years_ = 0;  // the year index: years made since year 1
    bool ended_ = false;
};

// The method selection screen, drawn on the screen also while a print job
// runs. The chosen method, or false after ESC.
bool choose_method(Worksheets& ws, DepreciationMethod& method) {
    Screen& screen = ws.screen;
    PrintLine& print_line = screen.print_line();
    const bool printing = print_line.active;
    print_line.active = false;
    screen.clear_window({0, 0}, {23, 79}, attr::cleared);
    ws.variables[to_date] = k::zero;
    const bool declining = ws.variables.is_known(rate);
    screen.write_text({5, 2}, kStraightLineBox, attr::label);
    screen.write_text({11, 18}, kYearsDigitsBox, attr::label);
    screen.write_text({11, 54}, kAcrsBox, attr::label);
    if (declining) screen.write_text({17, 34}, kDecliningBox, attr::label);
    screen.write_text({3, 45}, kChooseBox, attr::value);

    bool chosen = false;
    for (;;) {
        const std::uint8_t c = upper_case(key::character(ws.keys.read_command_key()));
        if (c == kEscape) break;
        if (c == 'A' || c == 'B' || c == 'D' || (c == 'C' && declining)) {
            method = static_cast<DepreciationMethod>(c - 'A');
            chosen = true;
            break;
        }
    }
    print_line.active = printing;
    return chosen;
}

// Row 0 (the title with its numbers) and the two heading rows; each sent as
// it is made while printing. false when a line could not be sent.
bool write_headings(Worksheets& ws, Printer& printer, bool printing) {
    WorksheetVariables& v = ws.variables;
    ws.screen.write_text({0, 0}, kTitle, attr::label);
    show_value(ws, v[book_value], 0, 22, 11, 2);
    show_value(ws, v[life], 0, 39, 29, 2);
    show_value(ws, v[salvage], 0, 61, 49, 2);
    if (v.is_known(rate)) show_value(ws, v[rate], 0, 79, 73, 2);
    if (printing && !printer.print_line()) return false;
    ws.screen.write_text({1, 2}, kHeading1, attr::label);
    if (printing && !printer.print_line()) return false;
    ws.screen.write_text({2, 2}, kHeading2, attr::label);
    return !printing || printer.print_line();
}

void show_schedule(Worksheets& ws, DepreciationMethod method) {
    Screen& screen = ws.screen;
    screen.clear_window({0, 0}, {23, 79}, attr::cleared);
    const bool acrs = method == DepreciationMethod::acrs;
    write_headings(ws, ws.calculator.printer(), false);
    if (!acrs) draw_paging_boxes(screen, {1, 6, 15, 20});
    DepreciationTable table(ws, method);
    table.start();
    show_table_pages(screen, ws.keys, table, {acrs ? kAcrsPageRows : kPageRows, !acrs});
}

// The whole schedule on the print job's port, ended by a form feed. false
// when ESC or a failed byte stopped it.
bool print_schedule(Worksheets& ws, DepreciationMethod method) {
    Printer& printer = ws.calculator.printer();
    // The selection screen stays up while the schedule prints; its row 23
    // is free for the hint that the schedule tables show.
    printer.show_cancel_hint();
    printer.begin_table_copy(kColumns);
    if (!write_headings(ws, printer, true)) return false;
    DepreciationTable table(ws, method);
    table.start();
    const int page_rows = method == DepreciationMethod::acrs ? kAcrsPageRows : kPageRows;
    for (int on_page = 0; !table.ended();) {
        table.next_row(true, 0);
        if (!printer.print_table_row()) return false;
        if (ws.keys.key_waiting() && key::character(ws.keys.read_key()) == kEscape) return false;
        // ACRS has one page; the others go straight on with the next.
        if (++on_page == page_rows) {
            if (method == DepreciationMethod::acrs) break;
            on_page = 0;
        }
    }
    return printer.send_byte(kFormFeed);
}

// The selection screen and the schedules chosen on it, until ESC there.
// With a print job running each chosen schedule is printed; a schedule
// stopped by ESC or by the port ends the job, and the next ones are shown.
void run_schedule(Worksheets& ws, bool printing) {
    Printer& printer = ws.calculator.printer();
    DepreciationMethod method{};
    while (choose_method(ws, method)) {
        if (!printing) {
            show_schedule(ws, method);
        } else if (!print_schedule(ws, method)) {
            printer.end_printing();
            printing = false;
        }
    }
    // Each printed schedule has ended with its own form feed.
    if (printing) printer.end_printing();
}

// ---------------------------------------------------------------------------
// The worksheet

class DepreciationWorksheet final : public Worksheet {
public:
    DepreciationWorksheet() : Worksheet(kDepreciationForm) {}

    void after_draw(Worksheets& ws) override { boxes_and_crossover(ws); }
    void dispatch_entry(Worksheets& ws) override { boxes_and_crossover(ws); }

    void side_arrow(Worksheets& ws, bool right) override {
        if (!schedule_ready(ws)) return;
        Printer& printer = ws.calculator.printer();
        if (!right) {
            if (!printer.can_print()) {
                printer.show_no_printer_notice();
                return;
            }
            // The busy message is shorter than the prompt under it.
            ws.screen.clear_window({23, 0}, {23, 79}, attr::cleared);
            if (!printer.begin_printing(PrintJob::depreciation_table)) return;
        }
        run_schedule(ws, !right);
        draw_worksheet(ws, *this);
    }

private:
    static bool schedule_ready(const Worksheets& ws) { return ws.variables.count_known(book_value, salvage) == 3; }

    // The key boxes once A, B and C are known (the print box only with a
    // port to print on, or a copy of the printed tables); the crossover point once D is known too.
    void boxes_and_crossover(Worksheets& ws) {
        if (!schedule_ready(ws)) return;
        draw_key_boxes(ws, form().key_boxes_column, ws.calculator.printer().can_print());
        if (!ws.variables.is_known(rate)) return;
        Real40 k;
        if (!crossover(ws, k)) return;
        ws.screen.write_text({kCrossoverRow, 0}, kCrossoverLabel, attr::label);
        show_value(ws, k, kCrossoverRow, 38, 20, 2);
    }

    // The crossover point, searched once per change of lines A to D in the
    // run: on every other draw, and on entering the worksheet again, the
    // search's result is taken from the last one, with the slots and the
    // power's registers it leaves.
    static bool crossover(Worksheets& ws, Real40& k) {
        WorksheetVariables& v = ws.variables;
        PowerRegisters registers = ws.power_registers();
        const std::array<Real40, 4> lines{v[book_value], v[life], v[salvage], v[rate]};
        KeptSearch& c = ws.crossover;
        if (!c.valid || c.lines != lines) {
            c.found = DepreciationSchedule(v, registers).crossover_point(c.point);
            c.lines = lines;
            for (std::size_t i = 0; i < kSearchSlots.size(); ++i) c.slots[i] = v[kSearchSlots[i]];
            c.base = registers.base;
            c.exponent = registers.exponent;
            c.valid = true;
        } else {
            // The search writes SL, and the others only when it makes a round.
            v[straight_line] = c.slots[0];
            if (v[life].exponent() > 0x80) {
                for (std::size_t i = 1; i < kSearchSlots.size(); ++i) v[kSearchSlots[i]] = c.slots[i];
                registers.base = c.base;
                registers.exponent = c.exponent;
            }
        }
        k = c.point;
        return c.found;
    }

    // The slots the search writes, SL first.
    static constexpr std::array<int, KeptSearch::slot_count> kSearchSlots{
        straight_line, year, declining, this_year, to_date, remaining_depreciable, remaining_book};
};

}  // namespace

void run_depreciation_worksheet(Worksheets& ws) {
    DepreciationWorksheet sheet;
    run_worksheet(ws, sheet, ws.saved.depreciation.ref());
}


namespace {

bool crossover(SavedStates& states, NumberMode mode, Real40& k) {
    WorksheetVariables v;
    states.depreciation.ref().load_into(v);
    if (!v.is_known(depreciation_slot::book_value) || !v.is_known(depreciation_slot::life) ||
        !v.is_known(depreciation_slot::salvage) || !v.is_known(depreciation_slot::rate))
        return false;
    Real40 result, operand;
    return DepreciationSchedule(v, {result, operand, mode}).crossover_point(k);
}

constexpr std::uint8_t kFourLines[] = {0, 1, 2, 3};
constexpr std::uint8_t kThreeLines[] = {0, 1, 2};
constexpr WorksheetSection kSections[] = {{kThreeLines, {}, 0}};

}  // namespace

constexpr WorksheetDescription depreciation_description{
    .name = "depreciation", .menu_letter = 'M', .function_number = function::depreciation,
    .lines = kDepreciationLines, .bar_lines = kFourLines, .start_line = 0, .sections = kSections,
    .table = WorksheetTable::depreciation, .table_lines = kThreeLines,
    .state = [](SavedStates& s) { return s.depreciation.ref(); }};

}  // namespace fincalc
