// The time-value-of-money solver and the simple-interest relation: worked
// results, the zero-rate limits, the ends of the rate search and of the term
// solution, the savings sign rules, and a double-precision reference over
// many cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/real40.h"
#include "worksheets/framework/solver.h"
#include "worksheets/real40_values.h"
#include "worksheets/written_out_search.h"

namespace fincalc {
namespace {

using test::exact;
using test::shown;
using test::typed;
using test::written_out_search;
using test::WrittenOutSearch;

Real40 from_double(double d) { return typed(std::to_string(d).c_str()); }

struct Lines {
    const char* a = nullptr;
    const char* b = nullptr;
    const char* c = nullptr;
    const char* d = nullptr;
    const char* e = nullptr;
    const char* f = nullptr;
};

// A worksheet's variables with the given lines known (null: empty, value 0),
// and the calculator registers the power function borrows.
struct Sheet {
    WorksheetVariables v;
    Real40 base, exponent;
    TvmKind kind;

    Sheet(TvmKind k, const Lines& lines) : kind(k) {
        const char* texts[] = {lines.a, lines.b, lines.c, lines.d, lines.e, lines.f};
        for (int s = 0; s < 6; ++s)
            if (texts[s] != nullptr) v.set(s, typed(texts[s]));
    }
    TvmSolver solver() { return TvmSolver(v, kind, PowerRegisters{base, exponent}); }
    // What the dispatch does: rate factors, the solution, rate factors.
    const Real40& solve(int slot) {
        solver().compute_rate_factors();
        solver().solve(slot);
        solver().compute_rate_factors();
        return v[slot];
    }
    // The recompute prompt empties a known line, then the dispatch solves it.
    const Real40& recompute(int slot) {
        v.set_known(slot, false);
        return solve(slot);
    }
};

namespace tvm_lines {
using namespace tvm_slot;

struct WorkedCase {
    const char* what;
    TvmKind kind;
    Lines lines;
    int solved;
    const char* expected;
};

TEST(TvmSolver, WorkedResults) {
    const WorkedCase cases[] = {
        // 360 periods: the power is the exponential of a logarithm.
        {"30-year monthly loan payment", TvmKind::loan, {"100000", "10", "12", "30", nullptr, "0"}, payment, "877.57"},
        // 60 periods: the power is a product of factors.
        {"5-year monthly loan payment", TvmKind::loan, {"10000", "12", "12", "5", nullptr, "0"}, payment, "222.44"},
        // Payments at the start of each period, with a residual value.
        {"lease payment", TvmKind::leasing, {"20000", "9", "12", "4", nullptr, "8000"}, payment, "355.95"},
        // The logarithm of 1.005 moves this from the 16,469.87 of exact arithmetic.
        {"savings accrued", TvmKind::savings, {"0", "6", "12", "10", "100", nullptr}, final_amount, "16,469.96"},
    };
    for (const WorkedCase& c : cases) {
        Sheet s(c.kind, c.lines);
        EXPECT_EQ(shown(s.solve(c.solved)), c.expected) << c.what;
        EXPECT_TRUE(s.v.is_known(c.solved)) << c.what;
    }
}

TEST(TvmSolver, LoanMinimumPaymentAndRecomputesGiveBackTheInputs) {
    Sheet s(TvmKind::loan, {"100000", "10", "12", "30", nullptr, "0"});
    s.solve(payment);
    EXPECT_TRUE(s.v.is_known(minimum_payment));
    EXPECT_EQ(shown(s.v[minimum_payment]), "833.33");

    EXPECT_EQ(shown(s.recompute(rate)), "10.");
    EXPECT_EQ(shown(s.recompute(years)), "30.");
    EXPECT_EQ(shown(s.recompute(amount)), "100,000.");
    EXPECT_EQ(shown(s.recompute(payment)), "877.57");
}

// With i = 0 the formulas use their limits: v = 1 and (1 - v) / i = n. Every
// value here is exact in Real40, so the results are exact too.
TEST(TvmSolver, ZeroRateUsesTheLimits) {
    struct Case {
        const char* what;
        TvmKind kind;
        Lines lines;
        int solved;
        const char* expected;  // exactly this value
    } cases[] = {
        {"loan payment, 12 periods", TvmKind::loan, {"12000", "0", "12", "1", nullptr, "0"}, payment, "1000"},
        // 360 periods would go through the logarithm of 1, which is not 0.
        {"loan payment, 360 periods", TvmKind::loan, {"36000", "0", "12", "30", nullptr, "0"}, payment, "100"},
        {"loan amount", TvmKind::loan, {nullptr, "0", "12", "1", "1000", "0"}, amount, "12000"},
        {"loan amount with balloon", TvmKind::loan, {nullptr, "0", "12", "1", "1000", "500"}, amount, "12500"},
        {"loan balloon", TvmKind::loan, {"12000", "0", "12", "1", "500", nullptr}, final_amount, "6000"},
        {"loan years", TvmKind::loan, {"12000", "0", "12", "1", "1000", "0"}, years, "1"},
        {"loan years with balloon", TvmKind::loan, {"12000", "0", "12", nullptr, "500", "6000"}, years, "1"},
        {"lease payment", TvmKind::leasing, {"20000", "0", "12", "4", nullptr, "8000"}, payment, "250"},
        {"lease years", TvmKind::leasing, {"20000", "0", "12", nullptr, "250", "8000"}, years, "4"},
        // Deposits are paid in: E' = -100, F = A - E' * n.
        {"savings accrued", TvmKind::savings, {"0", "0", "12", "10", "100", nullptr}, final_amount, "12000"},
        {"savings deposit", TvmKind::savings, {"0", "0", "12", "10", nullptr, "12000"}, payment, "100"},
        {"savings on deposit", TvmKind::savings, {nullptr, "0", "12", "10", "100", "13000"}, amount, "1000"},
    };
    for (const Case& c : cases) {
        Sheet s(c.kind, c.lines);
        s.solver().compute_rate_factors();
        EXPECT_EQ(s.v[discount], k::one) << c.what;
        EXPECT_EQ(s.solve(c.solved), typed(c.expected)) << c.what;
    }
}

TEST(TvmSolver, SavingsDepositComesOutPositiveAndLoanPaymentKeepsItsSign) {
    // The deposit line's previous value is 0, so E' is a negative zero and the
    // payment is turned round: money paid in.
    Sheet savings(TvmKind::savings, {"0", "6", "12", "10", nullptr, "16469.96"});
    EXPECT_EQ(shown(savings.solve(payment)), "100.");

    Sheet loan(TvmKind::loan, {"100000", "10", "12", "30", "-1", "0"});
    loan.v.set_known(payment, false);
    EXPECT_EQ(shown(loan.solve(payment)), "-877.57");
}

double reference_amount(TvmKind kind, double b, double c, double d, double e, double f) {
    const double i = b / 100 / c;
    const double v = std::pow(1 + i, -c * d);
    const double timing = kind == TvmKind::loan ? 1 : 1 + i;
    const double e1 = kind == TvmKind::savings ? -e : e;
    return e1 * timing * (1 - v) / i + f * v;
}

TEST(TvmSolver, SavingsRetriesTheOtherSignOfThePayment) {
    // Deposits of 100 cannot end at 500 from a positive amount: A comes out
    // negative, and the solution takes the payments as withdrawals instead.
    Sheet a(TvmKind::savings, {nullptr, "6", "12", "10", "100", "500"});
    a.solve(amount);
    EXPECT_FALSE(a.v[amount].is_negative());
    EXPECT_NEAR(exact(a.v[amount]), reference_amount(TvmKind::savings, 6, 12, 10, -100, 500), 0.05);

    // A withdrawal of 100 from 5000 leaves a negative final amount: the
    // solution takes the payments as deposits instead.
    Sheet f(TvmKind::savings, {"5000", "6", "12", "10", "-100", nullptr});
    f.solve(final_amount);
    const double i = 0.005, v = std::pow(1 + i, -120.0);
    EXPECT_NEAR(exact(f.v[final_amount]), (5000 + 100 * (1 + i) * (1 - v) / i) / v, 0.5);
    EXPECT_GT(exact(f.v[final_amount]), 5000);

    // A debt of 100,000 at the end leaves A negative with either sign of the
    // payment: the solution tries the other sign twice, which brings back the
    // typed one, and keeps that result (a third try would show -45,910.74).
    Sheet both(TvmKind::savings, {nullptr, "6", "12", "10", "100", "-100000"});
    both.solve(amount);
    EXPECT_NEAR(exact(both.v[amount]), -64015.56, 0.005);
}

// A payment that does not exceed one period's interest never repays the
// loan: no term fits, and the line shows Overflow.
TEST(TvmSolver, TermOfAPaymentThatNeverRepaysIsLargestMagnitude) {
    // Below the interest, exactly the interest, and nothing at all.
    const char* payments[] = {"800", "833.3333333", "0"};
    for (const char* e : payments) {
        Sheet s(TvmKind::loan, {"100000", "10", "12", nullptr, e, "0"});
        EXPECT_EQ(s.solve(years), k::largest) << e;
        EXPECT_TRUE(s.v.is_known(years)) << e;
    }
    // Below the interest with a smaller balloon: the balance grows away from
    // it, and only a negative term would fit.
    Sheet away(TvmKind::loan, {"100000", "10", "12", nullptr, "300", "50000"});
    EXPECT_EQ(away.solve(years), k::largest);
    // Below the interest with a larger balloon: the balance grows to it.
    Sheet grows(TvmKind::loan, {"100000", "10", "12", nullptr, "100", "200000"});
    const double i = 0.1 / 12, periods = std::log((200000 - 100 / i) / (100000 - 100 / i)) / std::log(1 + i);
    EXPECT_NEAR(exact(grows.solve(years)), periods / 12, 1e-3);
    // Just above the interest the term is long but real.
    Sheet s(TvmKind::loan, {"100000", "10", "12", nullptr, "840", "0"});
    const double years_found = exact(s.solve(years));
    EXPECT_GT(years_found, 40);
    EXPECT_LT(years_found, 60);
}

TEST(TvmSolver, RateSearchEnds) {
    // Monthly payments of 200 on 1000 for a year: far above 100 % a year.
    Sheet above(TvmKind::loan, {"1000", nullptr, "12", "1", "200", "0"});
    EXPECT_EQ(above.solve(rate), k::largest);

    // Payments adding up to more than the loan at any rate (a negative rate
    // would be needed): no rate in the range fits.
    Sheet below(TvmKind::loan, {"12000", nullptr, "12", "1", "900", "0"});
    EXPECT_EQ(below.solve(rate), k::largest);

    // Payments that add up exactly to the loan: the amount at a rate of
    // exactly zero fits, and the rate is 0 before any midpoint is tried.
    Sheet zero(TvmKind::loan, {"12000", nullptr, "12", "1", "1000", "0"});
    EXPECT_EQ(zero.solve(rate), k::zero);

    // 3 repaid by 156 weekly payments of 0.02: a midpoint whose amount is off
    // by exactly the tolerance (a difference with exponent byte 74h) stops
    // the search at 2.61 %; one that went on would end at 2.62.
    Sheet at_tolerance(TvmKind::loan, {"3", nullptr, "52", "3", "0.02", "0"});
    EXPECT_EQ(shown(at_tolerance.solve(rate)), "2.61");

    // Rates the search meets exactly on a midpoint while a bound is still at
    // 0 or 1: the midpoint stands.
    for (const char* b : {"50", "25", "75"}) {
        Sheet s(TvmKind::loan, {"1000", b, "12", "1", nullptr, "0"});
        s.solve(payment);
        EXPECT_EQ(shown(s.recompute(rate)), std::string(b) + ".") << b;
    }

    // 99 % is inside the range and is found.
    Sheet high(TvmKind::loan, {"1000", "99", "12", "1", nullptr, "0"});
    high.solve(payment);
    EXPECT_EQ(shown(high.recompute(rate)), "99.");

    // Exactly 100 % is the bound itself.
    Sheet bound(TvmKind::loan, {"1000", "100", "12", "1", nullptr, "0"});
    bound.solve(payment);
    EXPECT_EQ(shown(bound.recompute(rate)), "100.");
}

// An amount at each trial rate that counts the trials: the plan's amount, or
// one that reaches the target only at a rate of exactly 0.
class CountedAmount final : public AmountAtRate {
public:
    enum class Kind { plan, only_at_zero, never };
    CountedAmount(Kind kind, const Real40& payment, const Real40& final_amount, const Real40& target)
        : kind_(kind), plan_(payment, false, final_amount), target_(target) {}
    Real40 amount(const RateFactors& f) override {
        ++trials;
        Real40 below;
        subtract(target_, k::one, below);
        switch (kind_) {
            case Kind::plan: return plan_.amount(f);
            case Kind::only_at_zero: return f.zero_rate() ? target_ : below;
            case Kind::never: return below;
        }
        return below;
    }
    int trials = 0;

private:
    Kind kind_;
    PlanAmountAtRate plan_;
    const Real40& target_;
};

TEST(RateSearch, AMidpointThatFitsIsTheRateAndABoundIsTriedOnlyWhenNoneDid) {
    Real40 base, exponent;
    const PowerRegisters power{base, exponent};
    const Real40 twelve = typed("12"), one_year = k::one;
    struct Case {
        const char* what;
        CountedAmount::Kind kind;
        const char* payment;
        const char* final_amount;
        const char* target;
        int midpoints;
        Real40 rate;
        int trials;
    };
    const Case cases[] = {
        // Zero payments and no balance owe nothing at any rate: the first
        // midpoint fits, and no bound is tried after it.
        {"a degenerate plan, 31 midpoints", CountedAmount::Kind::plan, "0", "0", "0", 31, typed("50"), 1},
        {"a degenerate plan, 63 midpoints", CountedAmount::Kind::plan, "0", "0", "0", 63, typed("50"), 1},
        {"... and a target within the tolerance of nothing", CountedAmount::Kind::plan, "0", "0", "0.0001", 31,
         typed("50"), 1},
        // No midpoint fits and the lower bound never moved: the bound itself
        // is tried once, and fits.
        {"the rate lies at the bound 0", CountedAmount::Kind::only_at_zero, "0", "0", "100", 31, k::zero, 32},
        // ... and a bound that does not fit either leaves no rate.
        {"no rate from 0 % to 100 %", CountedAmount::Kind::never, "0", "0", "100", 31, k::largest, 32},
    };
    for (const Case& c : cases) {
        const Real40 payment = typed(c.payment), final_amount = typed(c.final_amount), target = typed(c.target);
        CountedAmount amount(c.kind, payment, final_amount, target);
        const Real40 rate = search_rate(amount, target, twelve, one_year, c.midpoints, power);
        EXPECT_EQ(shown(rate), shown(c.rate)) << c.what;
        EXPECT_EQ(amount.trials, c.trials) << c.what;
    }
}

// The rate search of the TVM worksheets written out: at each midpoint m,
// i = m / C, v = (1 + i)^-(C * D) by the power function, and the amount
// P = (1 - v) / i * E' (times 1 + i when paid in advance, plus v * F when F
// is not zero) against the target A, at most 31 midpoints.
WrittenOutSearch written_out_rate_search(TvmKind kind, const Real40& a, const Real40& c, const Real40& d,
                                         const Real40& e, const Real40& f) {
    Real40 minus_n;
    multiply(c, d, minus_n);
    minus_n.bytes[1] = static_cast<std::uint8_t>(minus_n.bytes[1] | 0x80);
    Real40 e1 = e;
    if (kind == TvmKind::savings) negate(e1);
    return written_out_search(a, 31, [&](const Real40& m) {
        Real40 i, one_plus_i, base, exponent = minus_n, p;
        divide(m, c, i);
        add(k::one, i, one_plus_i);
        base = one_plus_i;
        power(base, exponent);
        const Real40 v = base;
        subtract(k::one, v, p);
        divide(p, i, p);
        multiply(p, e1, p);
        if (kind != TvmKind::loan) multiply(p, one_plus_i, p);
        if (!f.is_zero()) {
            Real40 u;
            multiply(v, f, u);
            add(p, u, p);
        }
        return p;
    });
}

// Amounts so large that no midpoint comes within 2^-12 of line A: the search
// runs all 31 midpoints, and its last one is the rate to its five bytes. One
// midpoint fewer or more moves them, and the minimum payment A * B / 100 / C
// of the loan with them.
TEST(TvmSolver, RateSearchRunsAllItsMidpointsAsWrittenOut) {
    struct Case {
        const char* what;
        TvmKind kind;
        Lines lines;  // B empty
    } cases[] = {
        {"loan of 1,000,000,000 at 10,000,000 a month", TvmKind::loan,
         {"1000000000", nullptr, "12", "30", "10000000", "0"}},
        {"savings of 10,000,000 with 10,000 a month to 50,000,000", TvmKind::savings,
         {"10000000", nullptr, "12", "20", "10000", "50000000"}},
        {"lease of 500,000,000 at 8,000,000 a month, 100,000,000 left", TvmKind::leasing,
         {"500000000", nullptr, "12", "5", "8000000", "100000000"}},
    };
    for (const Case& c : cases) {
        Sheet s(c.kind, c.lines);
        const WrittenOutSearch w = written_out_rate_search(c.kind, s.v[amount], s.v[periods_per_year], s.v[years],
                                                           s.v[payment], s.v[final_amount]);
        ASSERT_EQ(w.midpoints, 31) << c.what;
        ASSERT_FALSE(w.met_tolerance) << c.what;
        EXPECT_EQ(s.solve(rate), w.rate) << c.what;
        // The rate factors after the solve take the rate as found.
        Real40 i;
        divide_by_100(w.rate, i);
        divide(i, s.v[periods_per_year], i);
        Real40 minimum;
        multiply(s.v[amount], i, minimum);
        EXPECT_EQ(s.v[minimum_payment], minimum) << c.what;
    }
}

// Many loans, leases and savings plans against the equation in doubles. The
// power's logarithm and exponential carry relative errors of some millionths,
// so the agreement is to 1e-4 relative.
TEST(TvmSolver, AgreesWithDoubleReference) {
    std::mt19937 rng(6);
    std::uniform_int_distribution<int> rate_hundredths(50, 2500), years_dist(1, 30), amount_dist(1000, 500000);
    const int periods[] = {1, 2, 4, 12};
    const TvmKind kinds[] = {TvmKind::loan, TvmKind::leasing, TvmKind::savings};
    for (int n = 0; n < 150; ++n) {
        const TvmKind kind = kinds[n % 3];
        const double b = rate_hundredths(rng) / 100.0, c = periods[n % 4], d = years_dist(rng);
        // Savings: an amount on deposit no larger than the deposits, so that
        // solving E does not cancel most of the digits.
        const double a = kind == TvmKind::savings ? std::round(50 * c * d * (amount_dist(rng) % 100) / 100.0)
                                                  : amount_dist(rng);
        const double f = kind == TvmKind::leasing ? a / 4 : 0;
        const double i = b / 100 / c, v = std::pow(1 + i, -c * d);
        const double timing = kind == TvmKind::loan ? 1 : 1 + i;
        const double e = kind == TvmKind::savings ? 50.0 : (a - f * v) * i / (1 - v) / timing;
        const double f_savings = (a + e * timing * (1 - v) / i) / v;
        const double fv = kind == TvmKind::savings ? f_savings : f;
        const std::string at = " case " + std::to_string(n);

        auto sheet_with = [&](int empty) {
            Sheet s(kind, {});
            const double values[] = {a, b, c, d, e, fv};
            for (int slot = 0; slot < 6; ++slot)
                if (slot != empty) s.v.set(slot, from_double(values[slot]));
            return s;
        };
        auto expect_close = [&](double got, double want, const char* what) {
            EXPECT_NEAR(got, want, 1e-4 * std::fabs(want) + 1e-3) << what << at;
        };
        {
            Sheet s = sheet_with(payment);
            expect_close(exact(s.solve(payment)), e, "E");
        }
        {
            Sheet s = sheet_with(amount);
            expect_close(exact(s.solve(amount)), a, "A");
        }
        if (kind != TvmKind::loan) {
            Sheet s = sheet_with(final_amount);
            expect_close(exact(s.solve(final_amount)), fv, "F");
        }
        {
            Sheet s = sheet_with(years);
            expect_close(exact(s.solve(years)), d, "D");
        }
        {
            Sheet s = sheet_with(rate);
            EXPECT_NEAR(exact(s.solve(rate)), b, 0.01) << "B" << at;
        }
    }
}

}  // namespace tvm_lines

// --- Simple interest ---

struct SimpleSheet {
    WorksheetVariables v;
    Real40 base, exponent;
    SimpleInterestSolver solver() { return SimpleInterestSolver(v, PowerRegisters{base, exponent}); }
    const Real40& solve(int slot) {
        solver().compute_working_values();
        solver().solve(slot);
        solver().compute_working_values();
        return v[slot];
    }
};

TEST(SimpleInterest, WorkedResultAndItsInverses) {
    using namespace simple_slot;
    SimpleSheet s;
    s.v.set(beginning, typed("1000"));
    s.v.set(rate, typed("10"));
    s.v.set(periods_per_year, typed("12"));
    s.v.set(years, typed("2"));
    EXPECT_EQ(shown(s.solve(accrued)), "1,200.");
    EXPECT_TRUE(s.v.is_known(effective_rate));
    EXPECT_EQ(shown(s.v[effective_rate]), "10.47");

    for (const int slot : {beginning, rate, years}) {
        const std::string before = shown(s.v[slot]);
        s.v.set_known(slot, false);
        EXPECT_EQ(shown(s.solve(slot)), before) << slot;
    }
    EXPECT_EQ(shown(s.v[effective_rate]), "10.47");
}

TEST(SimpleInterest, EffectiveRateNeedsRateAndPeriods) {
    using namespace simple_slot;
    SimpleSheet s;
    s.v.set(rate, typed("10"));
    EXPECT_FALSE(s.solver().compute_effective_rate());
    EXPECT_FALSE(s.v.is_known(effective_rate));
    s.v.set(periods_per_year, typed("12"));
    EXPECT_TRUE(s.solver().compute_effective_rate());
    EXPECT_EQ(shown(s.v[effective_rate]), "10.47");
    // Once a year the effective rate is the rate itself.
    s.v.set(periods_per_year, typed("1"));
    s.solver().compute_effective_rate();
    EXPECT_EQ(shown(s.v[effective_rate]), "10.");
    // No periods per year: no effective rate.
    s.v.set(periods_per_year, k::zero);
    EXPECT_FALSE(s.solver().compute_effective_rate());
    EXPECT_FALSE(s.v.is_known(effective_rate));
}

}  // namespace
}  // namespace fincalc
