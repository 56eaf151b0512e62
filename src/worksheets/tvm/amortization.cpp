// Loan and lease schedules row by row, their range totals, extra payments
// and the lender's schedule in cents.
#include "worksheets/tvm/amortization.h"

#include <algorithm>
#include <array>
#include <bit>

#include "numeric/convert.h"

namespace fincalc {

namespace {

bool below_zero(const Real40& x) { return !x.is_zero() && x.is_negative(); }

// An exact sum of Real40 values: a two's complement fixed-point number of
// 384 bits whose last bit is 2^-192. Every Real40 is a whole number of
// those units (its last bit is at least 2^-159), below 2^320 of them, so
// 2^63 values add up without a carry out.
class ExactSum {
public:
    void add(const Real40& x, bool subtract = false) {
        if (x.is_zero()) return;
        // x = M * 2^(e - 160) = M * 2^(e + 32) units.
        const int shift = x.exponent() + 32;
        const int limb = shift / 64, bit = shift % 64;
        std::array<std::uint64_t, kLimbs> term{};
        const std::uint64_t m = x.mantissa();
        term[static_cast<std::size_t>(limb)] = m << bit;
        if (bit > 32 && limb + 1 < kLimbs) term[static_cast<std::size_t>(limb + 1)] = m >> (64 - bit);
        if (x.is_negative() != subtract) negate_limbs(term);
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < kLimbs; ++k) {
            const std::uint64_t s = limbs_[k] + carry;
            const std::uint64_t c1 = s < carry ? 1 : 0;
            limbs_[k] = s + term[k];
            carry = c1 + (limbs_[k] < term[k] ? 1 : 0);
        }
    }

    // The Real40 nearest the sum, an exact half to the even mantissa.
    Real40 rounded() const {
        std::array<std::uint64_t, kLimbs> m = limbs_;
        const bool negative = (m[kLimbs - 1] >> 63) != 0;
        if (negative) negate_limbs(m);
        int top = -1;
        for (int k = kLimbs - 1; k >= 0 && top < 0; --k)
            if (m[static_cast<std::size_t>(k)] != 0)
                top = k * 64 + 63 - std::countl_zero(m[static_cast<std::size_t>(k)]);
        if (top < 0) return k::zero;
        auto bit_at = [&](int b) { return (m[static_cast<std::size_t>(b / 64)] >> (b % 64)) & 1u; };
        std::uint64_t mantissa = 0;
        for (int b = top; b > top - 32; --b) mantissa = mantissa << 1 | bit_at(b);
        // top >= 33: a nonzero sum has no bit below 2^33 units.
        const bool half = bit_at(top - 32) != 0;
        bool sticky = false;
        for (int b = top - 33; b >= 0 && !sticky; --b) sticky = bit_at(b) != 0;
        int exponent = top - 63;  // value = mantissa / 2^32 * 2^(exponent - 128)
        if (half && (sticky || (mantissa & 1u) != 0)) {
            ++mantissa;
            if (mantissa >> 32 != 0) {
                mantissa >>= 1;
                ++exponent;
            }
        }
        if (exponent > 255) return negative ? k::largest_negative : k::largest;
        Real40 r;
        r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (negative ? 0x8000 : 0)));
        r.set_word1(static_cast<std::uint16_t>(mantissa));
        r.set_exponent(static_cast<std::uint8_t>(exponent));
        return r;
    }

private:
    static constexpr int kLimbs = 6;
    static void negate_limbs(std::array<std::uint64_t, kLimbs>& m) {
        bool carry = true;
        for (std::uint64_t& limb : m) {
            limb = ~limb;
            if (carry) {
                ++limb;
                carry = limb == 0;
            }
        }
    }
    std::array<std::uint64_t, kLimbs> limbs_{};
};

// A sum in a plan's mode: Real40 additions in order (classic), or the exact
// sum rounded once (precise).
class ModeSum {
public:
    explicit ModeSum(NumberMode mode) : mode_(mode) {}
    void add(const Real40& x) {
        if (mode_ == NumberMode::precise)
            exact_.add(x);
        else
            fincalc::add(sum_, x, sum_);
    }
    void subtract(const Real40& x) {
        if (mode_ == NumberMode::precise)
            exact_.add(x, true);
        else
            fincalc::subtract(sum_, x, sum_);
    }
    Real40 value() const { return mode_ == NumberMode::precise ? exact_.rounded() : sum_; }

private:
    NumberMode mode_;
    Real40 sum_ = k::zero;
    ExactSum exact_;
};

// The rows of the plain schedule, counted.
int plain_rows(const AmortizationPlan& plan) {
    AmortizationRows rows(plan);
    AmortizationRow row;
    int count = 0;
    while (rows.next(row)) ++count;
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Real40 rows

AmortizationRows::AmortizationRows(const AmortizationPlan& plan, const ExtraPayments& extra, bool paying_off)
    : plan_(plan), extra_(extra), paying_off_(paying_off || extra.any()) {
    divide_by_100(plan.rate, i_);
    divide(i_, plan.periods_per_year, i_);
    multiply(plan.periods_per_year, plan.years, end_);
    balance_ = plan.amount;
    cumulative_ = k::zero;
    number_ = k::one;
    if (plan.mode == NumberMode::precise) {
        exact_balance_ = ball<2>(plan.amount);
        // The last row: the first whole number k with k >= C * D exactly (at
        // least 1, at most the longest schedule).
        const Real40 c = plan.periods_per_year, d = plan.years;
        auto reached = [&](std::int64_t k) {
            return formula_sign([&]<int N>() { return ball<N>(k) - ball<N>(c) * ball<N>(d); }) >= 0;
        };
        if (!reached(amortization_row_limit)) {
            last_row_ = amortization_row_limit;
        } else {
            std::int64_t low = 0, high = amortization_row_limit;  // !reached(low) or low 0; reached(high)
            while (high - low > 1) {
                const std::int64_t middle = low + (high - low) / 2;
                (reached(middle) ? high : low) = middle;
            }
            last_row_ = static_cast<int>(std::max<std::int64_t>(high, 1));
        }
    }
}

bool AmortizationRows::next(AmortizationRow& row) {
    if (ended_) return false;
    ++made_;
    row.number = made_;
    if (plan_.mode == NumberMode::precise)
        next_precise(row);
    else
        next_classic(row);
    return true;
}

void AmortizationRows::next_classic(AmortizationRow& row) {
    row.beginning = balance_;
    if (!paying_off_) {
        // The schedule table's row.
        row.payment = plan_.payment;
        multiply(balance_, i_, row.interest);
        subtract(plan_.payment, row.interest, row.principal);
        subtract(balance_, row.principal, balance_);
    } else {
        Real40 pay = plan_.payment;
        if (made_ >= extra_.from) add(pay, extra_.each, pay);
        if (made_ == extra_.at) add(pay, extra_.lump, pay);
        Real40 owed;
        if (plan_.lease) {
            // Paid at the start of the period: the interest is on what is left.
            if (compare(pay, balance_) >= 0) {
                pay = balance_;
                row.interest = k::zero;
            } else {
                Real40 left;
                subtract(balance_, pay, left);
                multiply(left, i_, row.interest);
            }
            owed = balance_;
        } else {
            multiply(balance_, i_, row.interest);
            add(balance_, row.interest, owed);
        }
        if (compare(pay, owed) >= 0) {
            // Paid off: the last payment is what is owed.
            row.payment = owed;
            subtract(owed, row.interest, row.principal);
            balance_ = k::zero;
            ended_ = true;
        } else {
            row.payment = pay;
            subtract(pay, row.interest, row.principal);
            subtract(balance_, row.principal, balance_);
        }
    }
    add(cumulative_, row.interest, cumulative_);
    row.cumulative = cumulative_;
    row.balance = balance_;
    ended_ = ended_ || compare(number_, end_) >= 0 || below_zero(balance_) || made_ >= amortization_row_limit;
    add(number_, k::one, number_);
}

template <int N>
Ball<N> AmortizationRows::exact_excess(const Ball<N>& before, int number) const {
    Ball<N> pay = ball<N>(plan_.payment);
    if (number >= extra_.from) pay = pay + ball<N>(extra_.each);
    if (number == extra_.at) pay = pay + ball<N>(extra_.lump);
    if (plan_.lease) return pay - before;
    const Ball<N> i = ball<N>(plan_.rate) / ball<N>(100) / ball<N>(plan_.periods_per_year);
    return pay - (before + before * i);
}

template <int N>
AmortizationRows::ExactRow<N> AmortizationRows::exact_row(const Ball<N>& before, int number, bool paid_off) const {
    const Ball<N> i = ball<N>(plan_.rate) / ball<N>(100) / ball<N>(plan_.periods_per_year);
    ExactRow<N> r;
    r.payment = ball<N>(plan_.payment);
    if (paying_off_ && number >= extra_.from) r.payment = r.payment + ball<N>(extra_.each);
    if (paying_off_ && number == extra_.at) r.payment = r.payment + ball<N>(extra_.lump);
    if (paying_off_ && plan_.lease) {
        r.interest = paid_off ? Ball<N>{} : (before - r.payment) * i;
        if (paid_off) r.payment = before;
    } else {
        r.interest = before * i;
        if (paid_off) r.payment = before + r.interest;
    }
    r.principal = r.payment - r.interest;
    r.balance = paid_off ? Ball<N>{} : before - r.principal;
    return r;
}

template <int N>
void AmortizationRows::exact_before(int number, Ball<N>& balance, Ball<N>& cumulative) const {
    balance = ball<N>(plan_.amount);
    cumulative = Ball<N>{};
    for (int k = 1; k < number; ++k) {
        const ExactRow<N> r = exact_row<N>(balance, k, false);
        balance = r.balance;
        cumulative = cumulative + r.interest;
    }
}

void AmortizationRows::next_precise(AmortizationRow& row) {
    const int k = made_;
    // Each value from the running balls where they settle it, else worked
    // again from the first row at the widths that do.
    auto rounded = [&](const Ball<2>& running, auto pick) {
        Rounded r;
        if (precise_detail::settle<2>(running, r)) return r.value;
        return formula_value([&]<int N>() {
            Ball<N> before, cumulative;
            exact_before<N>(k, before, cumulative);
            return pick(before, cumulative, exact_row<N>(before, k, ended_));
        });
    };
    bool paid_off = false;
    if (paying_off_) {
        int sign = exact_excess<2>(exact_balance_, k).sign();
        if (sign == 0)
            sign = formula_sign([&]<int N>() {
                Ball<N> before, cumulative;
                exact_before<N>(k, before, cumulative);
                return exact_excess<N>(before, k);
            });
        paid_off = sign >= 0;
    }
    ended_ = paid_off;
    const ExactRow<2> r = exact_row<2>(exact_balance_, k, paid_off);
    row.beginning = rounded(exact_balance_, [](const auto& before, const auto&, const auto&) { return before; });
    row.payment = rounded(r.payment, [](const auto&, const auto&, const auto& x) { return x.payment; });
    row.interest = rounded(r.interest, [](const auto&, const auto&, const auto& x) { return x.interest; });
    row.principal = rounded(r.principal, [](const auto&, const auto&, const auto& x) { return x.principal; });
    row.balance = rounded(r.balance, [](const auto&, const auto&, const auto& x) { return x.balance; });
    exact_cumulative_ = exact_cumulative_ + r.interest;
    row.cumulative = rounded(exact_cumulative_,
                             [](const auto&, const auto& cumulative, const auto& x) { return cumulative + x.interest; });
    exact_balance_ = r.balance;
    ended_ = paid_off || k >= last_row_ || below_zero(row.balance);
}

namespace {

// Every row of a schedule into its summary; each row's interest also added
// to (or subtracted from) a difference, when there is one.
ScheduleSummary summarize(AmortizationRows rows, NumberMode mode, ModeSum* difference = nullptr,
                          bool subtract = false) {
    ScheduleSummary s;
    AmortizationRow row;
    ModeSum interest(mode);
    while (rows.next(row)) {
        s.last = row;
        ++s.rows;
        interest.add(row.interest);
        if (difference == nullptr) continue;
        if (subtract)
            difference->subtract(row.interest);
        else
            difference->add(row.interest);
    }
    s.interest = interest.value();
    return s;
}

}  // namespace

ScheduleSummary summarize_schedule(const AmortizationPlan& plan, const ExtraPayments& extra) {
    return summarize(AmortizationRows(plan, extra), plan.mode);
}

bool range_totals(const AmortizationPlan& plan, const ExtraPayments& extra, int first, int last, RangeTotals& out) {
    if (first < 1 || last < first) return false;
    AmortizationRows rows(plan, extra);
    AmortizationRow row;
    ModeSum payments(plan.mode), principal(plan.mode), interest(plan.mode);
    int made = 0;
    while (made < last && rows.next(row)) {
        made = row.number;
        if (made < first) continue;
        payments.add(row.payment);
        principal.add(row.principal);
        interest.add(row.interest);
        out.balance = row.balance;
    }
    if (made < last) return false;
    out.first = first;
    out.last = last;
    out.payments = payments.value();
    out.principal = principal.value();
    out.interest = interest.value();
    return true;
}

ExtraEffect extra_effect(const AmortizationPlan& plan, const ExtraPayments& extra) {
    ExtraEffect e;
    // Both schedules' interest row by row, for the one exact difference.
    ModeSum saved(plan.mode);
    e.plain = summarize(AmortizationRows(plan, {}, true), plan.mode, &saved);
    e.with_extra = summarize(AmortizationRows(plan, extra), plan.mode, &saved, true);
    if (plan.mode == NumberMode::precise) {
        e.interest_saved = saved.value();
    } else {
        subtract(e.plain.interest, e.with_extra.interest, e.interest_saved);
    }
    return e;
}

ExtraCheck check_extra(const AmortizationPlan& plan, const ExtraPayments& extra) {
    ExtraCheck c;
    c.rows = plain_rows(plan);
    if (below_zero(extra.each) || below_zero(extra.lump)) {
        c.problem = ExtraProblem::negative;
        return c;
    }
    if (!extra.each.is_zero() && (extra.from < 1 || extra.from > c.rows)) {
        c.problem = ExtraProblem::from_outside;
        return c;
    }
    if (!extra.lump.is_zero() && (extra.at < 1 || extra.at > c.rows)) {
        c.problem = ExtraProblem::at_outside;
        return c;
    }
    // The schedule with the extra payments up to the lump's payment (or to
    // where `each` starts): what is owed there.
    ExtraPayments before = extra;
    before.lump = k::zero;
    before.at = 0;
    AmortizationRows rows(plan, before);
    AmortizationRow row;
    const int upto = std::max(extra.each.is_zero() ? 0 : extra.from, extra.lump.is_zero() ? 0 : extra.at);
    while (row.number < upto && rows.next(row)) {
        if (!extra.each.is_zero() && row.number == extra.from && compare(extra.each, row.beginning) > 0) {
            c.problem = ExtraProblem::each_too_large;
            c.balance = row.beginning;
            return c;
        }
        if (!extra.lump.is_zero() && row.number == extra.at) {
            // What is left once the payment without the lump is made.
            if (compare(extra.lump, row.balance) > 0) {
                c.problem = ExtraProblem::lump_too_large;
                c.balance = row.balance;
            }
            return c;
        }
    }
    // Paid off before the lump's payment.
    if (!extra.lump.is_zero() && row.number < extra.at) c.problem = ExtraProblem::at_outside;
    return c;
}

// ---------------------------------------------------------------------------
// Cents

bool to_cents(const Real40& value, CentsRounding rounding, std::int64_t& cents) {
    cents = 0;
    if (value.is_zero()) return true;
    // |value| * 100 = M * 100 * 2^(e - 160): whole cents and a remainder.
    const int shift = value.exponent() - 160;
    if (shift > 20) return false;  // above 2^52
    __extension__ typedef unsigned __int128 u128;
    const u128 scaled = static_cast<u128>(value.mantissa()) * 100u;
    u128 whole = 0;
    bool half = false, above_half = false, any = false;
    if (shift >= 0) {
        whole = scaled << shift;
    } else if (-shift >= 100) {
        any = true;  // far below a cent
    } else {
        const int s = -shift;
        whole = s >= 128 ? 0 : scaled >> s;
        const u128 rest = s >= 128 ? scaled : scaled - (whole << s);
        const u128 half_unit = s >= 129 ? 0 : static_cast<u128>(1) << (s - 1);
        any = rest != 0;
        half = rest == half_unit;
        above_half = rest > half_unit;
    }
    const u128 nearest = whole + ((half || above_half) ? 1 : 0);
    if (rounding == CentsRounding::up && any && nearest == whole && whole < static_cast<u128>(cents_limit)) {
        // Just above a whole cent: what typing that cent gives is not rounded
        // up past it.
        // "N.CC", the digits from the right.
        char text[32] = {};
        int at = 30;
        auto n = static_cast<std::uint64_t>(whole);
        for (int digit = 0; digit < 3 || n != 0; ++digit) {
            if (digit == 2) text[at--] = '.';
            text[at--] = static_cast<char>('0' + n % 10);
            n /= 10;
        }
        if (text_to_number(text + at + 1, 10) == value.magnitude()) any = false;
    }
    if (rounding == CentsRounding::up ? any : (half || above_half)) ++whole;
    if (whole >= static_cast<u128>(cents_limit)) return false;
    cents = static_cast<std::int64_t>(whole);
    if (value.is_negative()) cents = -cents;
    return true;
}

CentsSchedule::CentsSchedule(const AmortizationPlan& plan, const ExtraPayments& extra, CentsRounding rounding)
    : plan_(plan), extra_(extra) {
    ok_ = to_cents(plan.amount, CentsRounding::nearest, balance_) &&
          to_cents(plan.payment, rounding, payment_) && to_cents(extra.each, CentsRounding::nearest, each_) &&
          to_cents(extra.lump, CentsRounding::nearest, lump_) && !plan.periods_per_year.is_zero() &&
          !plan.periods_per_year.is_negative();
    // The rate's and the periods' exponents far apart: a rate beyond any use.
    ok_ = ok_ && plan.rate.exponent() <= plan.periods_per_year.exponent() + 40;
    // The term: the first row whose number reaches C * D, as the table ends.
    Real40 end, number = k::one;
    multiply(plan.periods_per_year, plan.years, end);
    term_ = 1;
    while (compare(number, end) < 0 && term_ < amortization_row_limit) {
        add(number, k::one, number);
        ++term_;
    }
}

std::int64_t CentsSchedule::interest_on(std::int64_t balance) const {
    const Real40& b = plan_.rate;
    const Real40& c = plan_.periods_per_year;
    if (balance == 0 || b.is_zero()) return 0;
    __extension__ typedef unsigned __int128 u128;
    // |balance| * Mb * 2^(eb - 160) / (100 * Mc * 2^(ec - 160)).
    const u128 magnitude = static_cast<u128>(balance < 0 ? -balance : balance);
    const int d = b.exponent() - c.exponent();
    u128 top = magnitude * b.mantissa();
    u128 bottom = static_cast<u128>(100u) * c.mantissa();
    if (d >= 0) {
        top <<= d;
    } else {
        if (-d > 60) return 0;  // below a thousandth of a cent
        bottom <<= -d;
    }
    u128 q = top / bottom;
    const u128 r = top - q * bottom;
    if (2 * r >= bottom) ++q;  // an exact half away from zero
    const auto interest = static_cast<std::int64_t>(q);
    return (balance < 0) != b.is_negative() ? -interest : interest;
}

bool CentsSchedule::next(CentsRow& row) {
    if (!ok_ || ended_) return false;
    ++made_;
    row.number = made_;
    row.beginning = balance_;
    std::int64_t pay = payment_;
    if (made_ >= extra_.from) pay += each_;
    if (made_ == extra_.at) pay += lump_;
    const bool last_of_term = made_ >= term_;
    if (plan_.lease) {
        // Paid at the start of the period; the interest is on what is left.
        row.interest = pay >= balance_ ? 0 : interest_on(balance_ - pay);
        const std::int64_t owed = balance_ + row.interest;
        if (pay >= balance_ || last_of_term) {
            pay = pay >= balance_ ? balance_ : owed;
            ended_ = true;
        }
    } else {
        row.interest = interest_on(balance_);
        const std::int64_t owed = balance_ + row.interest;
        if (pay >= owed || last_of_term) {
            pay = owed;  // trued up: the balance ends at 0.00
            ended_ = true;
        }
    }
    row.payment = pay;
    row.principal = pay - row.interest;
    balance_ -= row.principal;
    cumulative_ += row.interest;
    row.cumulative = cumulative_;
    row.balance = balance_;
    return true;
}

}  // namespace fincalc
