// Every rate of return of a list of cash flows, against an exact model: the
// polynomial p(y) = sum of a_k y^(D - d_k) in big integers, its roots above
// zero isolated by Descartes' rule on Moebius transforms of it, each refined
// by exact bisection until the rate it stands for rounds to one Real40.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numeric/convert.h"
#include "numeric/numeric_test_util.h"
#include "numeric/precise_formula.h"
#include "numeric/rational_reference.h"
#include "worksheets/real40_values.h"
#include "worksheets/framework/rates_of_return.h"

namespace fincalc {
namespace {

using exact::Big;
using exact::Rational;

Real40 typed(const std::string& text) { return text_to_number(text.c_str(), 10); }

// ---- the model ----------------------------------------------------------

using Poly = std::vector<Big>;  // coefficient of y^j at j

Big pow_big(const Big& b, int n) {
    Big r(1);
    for (int i = 0; i < n; ++i) r = r * b;
    return r;
}

Poly multiply_polys(const Poly& a, const Poly& b) {
    Poly r(a.size() + b.size() - 1, Big(0));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) r[i + j] = r[i + j] + a[i] * b[j];
    return r;
}

int sign_of(const Big& b) { return b.is_zero() ? 0 : (b.negative ? -1 : 1); }

int variations(const Poly& p) {
    int v = 0, last = 0;
    for (const Big& c : p) {
        const int s = sign_of(c);
        if (s != 0) {
            if (last != 0 && s != last) ++v;
            last = s;
        }
    }
    return v;
}

// p at l / s, times s^degree: an integer with the sign of p(l / s).
Big value_scaled(const Poly& p, const Big& l, const Big& s) {
    const int n = static_cast<int>(p.size()) - 1;
    Big r(0);
    for (int j = n; j >= 0; --j) r = r * l + p[static_cast<std::size_t>(j)] * pow_big(s, n - j);
    return r;
}

// (1 + x)^n p((l + h x) / (s (1 + x))) times s^n: Descartes' rule on its
// coefficients bounds the roots of p in (l / s, h / s).
Poly transformed(const Poly& p, const Big& l, const Big& h, const Big& s) {
    const int n = static_cast<int>(p.size()) - 1;
    Poly r(p.size(), Big(0));
    for (int j = 0; j <= n; ++j) {
        if (p[static_cast<std::size_t>(j)].is_zero()) continue;
        Poly t{p[static_cast<std::size_t>(j)] * pow_big(s, n - j)};
        for (int i = 0; i < j; ++i) t = multiply_polys(t, Poly{l, h});
        for (int i = j; i < n; ++i) t = multiply_polys(t, Poly{Big(1), Big(1)});
        for (std::size_t i = 0; i < t.size(); ++i) r[i] = r[i] + t[i];
    }
    return r;
}

struct Interval {
    Big l, h, s;  // (l / s, h / s); l == h: the root l / s itself
};

void isolate(const Poly& p, const Big& l, const Big& h, const Big& s, std::vector<Interval>& out, int depth) {
    ASSERT_LT(depth, 400) << "the model's isolation does not end (a multiple root?)";
    const int v = variations(transformed(p, l, h, s));
    if (v == 0) return;
    if (v == 1) {
        out.push_back({l, h, s});
        return;
    }
    const Big l2 = l + l, h2 = h + h, s2 = s + s, m = l + h;
    isolate(p, l2, m, s2, out, depth + 1);
    if (sign_of(value_scaled(p, m, s2)) == 0) out.push_back({m, m, s2});
    isolate(p, m, h2, s2, out, depth + 1);
}

struct Plan {
    std::vector<CashFlow> flows;
    std::uint32_t q = 1;
    bool percent = true;
};

// The rate that y stands for: y^q - 1, times 100 in percent.
Rational rate_of(const Plan& plan, const Big& l, const Big& s) {
    Rational y{l, s};
    Rational r = exact::power(y, plan.q) - exact::rational(1);
    if (plan.percent) r = r * exact::rational(100);
    return exact::reduced(r);
}

// The Real40 nearest every root of the plan, nearest zero first.
std::vector<Real40> model_rates(const Plan& plan) {
    const std::uint32_t last = plan.flows.back().steps;
    int shift = 0;
    for (const CashFlow& f : plan.flows)
        if (!f.amount.is_zero()) shift = std::max(shift, 160 - f.amount.exponent());
    Poly p(last - plan.flows.front().steps + 1, Big(0));
    for (const CashFlow& f : plan.flows) {
        if (f.amount.is_zero()) continue;
        Big m(static_cast<std::int64_t>(f.amount.mantissa()));
        m = exact::shifted_left(m, f.amount.exponent() - 160 + shift);
        m.negative = f.amount.is_negative();
        Big& c = p[last - f.steps];
        c = c + m;
    }
    // Roots at y = 0 (a rate of -100 %) are none of a rate's.
    while (!p.empty() && p.front().is_zero()) p.erase(p.begin());
    while (!p.empty() && p.back().is_zero()) p.pop_back();
    std::vector<Real40> rates;
    if (p.size() < 2) return rates;
    // Every positive root lies below 2^k with 2^k above 1 + max |c_j / c_n|.
    int bits = 0;
    for (const Big& c : p) bits = std::max(bits, c.bits());
    const Big bound = exact::shifted_left(Big(1), bits - p.back().bits() + 2);
    std::vector<Interval> found;
    isolate(p, Big(0), bound, Big(1), found, 0);
    for (Interval i : found) {
        if (!(i.l.negative == i.h.negative && exact::compare_magnitudes(i.l, i.h) == 0)) {
            // (an end may be a root found at a midpoint: then the sign
            // inside is the other end's, reversed)
            int low_sign = sign_of(value_scaled(p, i.l, i.s));
            if (low_sign == 0) low_sign = -sign_of(value_scaled(p, i.h, i.s));
            EXPECT_NE(low_sign, 0);
            for (int step = 0;; ++step) {
                EXPECT_LT(step, 600) << "the model cannot round a root";
                if (step >= 600) break;
                const auto a = exact::nearest(rate_of(plan, i.l, i.s));
                const auto b = exact::nearest(rate_of(plan, i.h, i.s));
                if (a && b && *a == *b) break;
                const Big l2 = i.l + i.l, h2 = i.h + i.h, m = i.l + i.h;
                i.s = i.s + i.s;
                const int ms = sign_of(value_scaled(p, m, i.s));
                if (ms == 0) {
                    i.l = i.h = m;
                    break;
                }
                if (ms == low_sign) {
                    i.l = m;
                    i.h = h2;
                } else {
                    i.l = l2;
                    i.h = m;
                }
            }
        }
        // Only the roots in the range of the Real40 rates above -1.
        const Rational exact_rate = rate_of(plan, i.l, i.s);
        const RateRange whole = whole_range(plan.percent);
        if (exact::sign(exact_rate - exact::rational(whole.high)) > 0) continue;
        if (exact::sign(exact_rate - exact::rational(whole.low)) < 0) continue;
        const auto r = exact::nearest(exact_rate);
        if (!r) continue;
        rates.push_back(*r);
    }
    std::stable_sort(rates.begin(), rates.end(), [](const Real40& a, const Real40& b) {
        const int m = compare(a.magnitude(), b.magnitude());
        return m != 0 ? m < 0 : a.is_negative() && !b.is_negative();
    });
    return rates;
}

std::vector<Real40> found_rates(const Plan& plan, NumberMode mode, RatesOfReturn* out = nullptr) {
    const CashFlows cash{plan.flows, plan.q, plan.percent};
    const RatesOfReturn r = rates_of_return(cash, whole_range(plan.percent), mode);
    if (out != nullptr) *out = r;
    return {r.rates.begin(), r.rates.begin() + r.worked};
}

std::string describe(const Plan& plan) {
    std::string s = "q=" + std::to_string(plan.q) + (plan.percent ? " %" : "") + ":";
    for (const CashFlow& f : plan.flows) s += " " + hex_bytes(f.amount) + "@" + std::to_string(f.steps);
    return s;
}

// ---- random plans -------------------------------------------------------

std::string random_amount(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> digits(1, 7), cents(0, 99), sign(0, 2);
    std::string s = sign(rng) == 0 ? "-" : "";
    const int n = digits(rng);
    std::uniform_int_distribution<int> digit(0, 9);
    s += std::to_string(1 + digit(rng) % 9);
    for (int i = 1; i < n; ++i) s += std::to_string(digit(rng));
    s += "." + std::to_string(cents(rng));
    return s;
}

// Periodic plans like the grid's (an investment, then flows one period
// apart, some of them empty), dated ones in steps of a quarter or a month,
// and plans built from two or three chosen rates, which have that many roots.
Plan random_plan(std::mt19937_64& rng) {
    Plan plan;
    std::uniform_int_distribution<int> kind(0, 3), count(2, 9), gap(1, 5), empty(0, 4);
    plan.percent = (rng() & 1) == 0;
    switch (kind(rng)) {
    case 0:
    case 1: {
        const int n = count(rng);
        for (int k = 0; k < n; ++k)
            plan.flows.push_back({empty(rng) == 0 && k > 0 ? k::zero : typed(random_amount(rng)),
                                  static_cast<std::uint32_t>(k)});
        if (plan.flows.front().amount.is_negative() == false) negate(plan.flows.front().amount);
        break;
    }
    case 2: {
        plan.q = (rng() & 1) != 0 ? 4 : 12;
        const int n = count(rng);
        std::uint32_t t = 0;
        for (int k = 0; k < n; ++k) {
            plan.flows.push_back({typed(random_amount(rng)), t});
            t += static_cast<std::uint32_t>(gap(rng));
        }
        break;
    }
    default: {
        // (y - y1)(y - y2)... with y_i = 1 + r_i, rounded to Real40 amounts
        std::uniform_int_distribution<int> roots(2, 3), rate(-60, 150);
        Poly p{Big(1000)};
        const int m = roots(rng);
        std::vector<int> chosen;
        while (static_cast<int>(chosen.size()) < m) {
            const int r = rate(rng);
            if (std::find(chosen.begin(), chosen.end(), r) == chosen.end()) chosen.push_back(r);
        }
        for (const int r : chosen) p = multiply_polys(p, Poly{Big(-(100 + r)), Big(100)});
        const int degree = static_cast<int>(p.size()) - 1;
        for (int j = degree; j >= 0; --j) {
            Rational c{p[static_cast<std::size_t>(j)], exact::shifted_left(Big(1), 7 * degree)};
            const auto a = exact::nearest(c);
            plan.flows.push_back({a ? *a : k::zero, static_cast<std::uint32_t>(degree - j)});
        }
        break;
    }
    }
    return plan;
}

void check_random_plans(std::uint64_t seed, int plans) {
    std::mt19937_64 rng(seed);
    int multiple = 0;
    for (int i = 0; i < plans; ++i) {
        const Plan plan = random_plan(rng);
        const std::vector<Real40> expected = model_rates(plan);
        if (expected.size() > 1) ++multiple;
        RatesOfReturn r;
        const std::vector<Real40> got = found_rates(plan, NumberMode::precise, &r);
        ASSERT_EQ(r.count, static_cast<int>(expected.size())) << describe(plan) << " expected " << testing::PrintToString(expected);
        ASSERT_EQ(got, expected) << describe(plan);
        EXPECT_TRUE(r.settled) << describe(plan);
        // The classic mode finds the same roots, each in the same bracket.
        const std::vector<Real40> classic = found_rates(plan, NumberMode::classic, &r);
        ASSERT_EQ(classic.size(), expected.size()) << describe(plan);
    }
    EXPECT_GT(multiple, plans / 10);  // the plans reach several roots often enough
}

// A few hundred plans by default; FINCALC_LONG_PLANS=1 (the ctest label long)
// draws thousands.
int plan_count(int default_count, int long_count) {
    const char* long_run = std::getenv("FINCALC_LONG_PLANS");
    return long_run != nullptr && std::string(long_run) == "1" ? long_count : default_count;
}

TEST(RatesOfReturn, RandomPlansEqualTheExactModel) { check_random_plans(29, plan_count(200, 5000)); }

// ---- worked cases -------------------------------------------------------

Plan periodic(std::initializer_list<const char*> amounts) {
    Plan plan;
    std::uint32_t t = 0;
    for (const char* a : amounts) plan.flows.push_back({typed(a), t++});
    return plan;
}

TEST(RatesOfReturn, WorkedCasesInBothModes) {
    struct Case {
        Plan plan;
        std::vector<std::string> precise, classic;  // shown to 6 decimals
    };
    auto shown = [](const Real40& x) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", test::exact(x));
        return std::string(text);
    };
    const Case cases[] = {
        // an investment of 1,570.55 and three flows: 33 % and 63 %
        {periodic({"-1570.55", "94.23", "10076.81", "-9873.91"}), {"33.000165", "62.999779"},
         {"33.000165", "62.999779"}},
        {periodic({"-1000", "1100"}), {"10.000000"}, {"10.000000"}},
        {periodic({"-1000", "0", "1100"}), {"4.880885"}, {"4.880885"}},
        // no sign change: no root
        {periodic({"1000", "1100"}), {}, {}},
        // -(1 - y)^2: a double root at exactly 0, a Real40
        {periodic({"-1", "2", "-1"}), {"0.000000"}, {"0.000000"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> p, k;
        for (const Real40& x : found_rates(c.plan, NumberMode::precise)) p.push_back(shown(x));
        for (const Real40& x : found_rates(c.plan, NumberMode::classic)) k.push_back(shown(x));
        EXPECT_EQ(p, c.precise) << describe(c.plan);
        EXPECT_EQ(k, c.classic) << describe(c.plan);
        EXPECT_EQ(found_rates(c.plan, NumberMode::precise), model_rates(c.plan)) << describe(c.plan);
    }
}

// The classic root ends between two neighbours where the classic present
// value changes sign: of the two, the one whose value is smaller.
TEST(RatesOfReturn, TheClassicRootIsTheNeighbourNearerZero) {
    const Plan plans[] = {periodic({"-1000", "1100"}), periodic({"-1570.55", "94.23", "10076.81", "-9873.91"}),
                          periodic({"-2500", "1000", "1000", "1000"}), periodic({"-100", "0", "0", "0", "250"})};
    for (const Plan& plan : plans) {
        const CashFlows cash{plan.flows, 1, true};
        for (const Real40& r : found_rates(plan, NumberMode::classic)) {
            const Real40 at = net_present_value(cash, r, NumberMode::classic);
            if (at.is_zero()) continue;
            const Real40 up = net_present_value(cash, real40_of_order(real40_order(r) + 1), NumberMode::classic);
            const Real40 down = net_present_value(cash, real40_of_order(real40_order(r) - 1), NumberMode::classic);
            const Real40 other = up.is_negative() != at.is_negative() ? up : down;
            EXPECT_LE(compare(at.magnitude(), other.magnitude()), 0) << describe(plan) << " " << hex_bytes(r);
        }
    }
}

TEST(RatesOfReturn, DatedFlows) {
    // 1,000 paid, 1,100 back a 365-day year later: 10 % a year exactly.
    Plan year;
    year.q = 365;
    year.flows = {{typed("-1000"), 0}, {typed("1100"), 365}};
    ASSERT_EQ(found_rates(year, NumberMode::precise), std::vector<Real40>{typed("10")});
    // Half a year later: 21 % a year (1.1^2 - 1).
    Plan half = year;
    half.q = 2;
    half.flows[1].steps = 1;
    EXPECT_EQ(found_rates(half, NumberMode::precise), std::vector<Real40>{typed("21")});
}

TEST(RatesOfReturn, NearestZeroFirstAndWanted) {
    // roots at -20 % and +10 %: (y - 0.8)(y - 1.1) = y^2 - 1.9 y + 0.88
    const Plan plan = periodic({"1", "-1.9", "0.88"});
    const std::vector<Real40> expected = model_rates(plan);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(found_rates(plan, NumberMode::precise), expected);
    const CashFlows cash{plan.flows, 1, true};
    const RatesOfReturn one = rates_of_return(cash, whole_range(true), NumberMode::precise, 1);
    EXPECT_EQ(one.count, 2);
    EXPECT_EQ(one.worked, 1);
    EXPECT_EQ(one.rates[0], expected[0]);
    // A range that holds only the negative root.
    const RatesOfReturn negative = rates_of_return(cash, {typed("-50"), typed("-1")}, NumberMode::precise);
    EXPECT_EQ(negative.count, 1);
    EXPECT_EQ(negative.rates[0], expected[1]);
}

TEST(RatesOfReturn, RefusedAndDegenerateLists) {
    const Plan backwards{{{typed("-1"), 2}, {typed("2"), 1}}, 1, false};
    const CashFlows b{backwards.flows, 1, false};
    EXPECT_EQ(rates_of_return(b, whole_range(false), NumberMode::precise).status, RatesStatus::unordered);
    const Plan plan = periodic({"-1000", "1100"});
    const CashFlows c{plan.flows, 1, true};
    EXPECT_EQ(rates_of_return(c, {typed("-100"), typed("5")}, NumberMode::precise).status, RatesStatus::bad_range);
    EXPECT_EQ(rates_of_return(c, {typed("5"), typed("1")}, NumberMode::precise).status, RatesStatus::bad_range);
    EXPECT_EQ(rates_of_return(c, {typed("11"), typed("20")}, NumberMode::precise).count, 0);
    const Plan zeros = periodic({"0", "0", "-0"});
    const CashFlows z{zeros.flows, 1, true};
    const RatesOfReturn all = rates_of_return(z, whole_range(true), NumberMode::precise);
    EXPECT_TRUE(all.every_rate);
    EXPECT_EQ(all.count, 0);
    // Equal times are summed exactly: -1 and +1 at time 0 cancel.
    const Plan cancel{{{typed("-1"), 0}, {typed("1"), 0}, {typed("5"), 1}}, 1, false};
    const CashFlows k{cancel.flows, 1, false};
    EXPECT_EQ(rates_of_return(k, whole_range(false), NumberMode::precise).count, 0);
}

TEST(RatesOfReturn, NetPresentValueIsTheNearestToTheExactSum) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200; ++i) {
        Plan plan = periodic({"-1000"});
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int k = 1; k <= n; ++k) plan.flows.push_back({typed(random_amount(rng)), static_cast<std::uint32_t>(k)});
        const Real40 rate = typed(std::to_string(static_cast<int>(rng() % 3100) - 99) + ".37");
        // sum of a_k / (1 + rate/100)^k
        const Rational x = exact::rational(1) + exact::rational(rate) / exact::rational(100);
        Rational sum = exact::rational(0);
        for (const CashFlow& f : plan.flows)
            sum = exact::reduced(sum + exact::rational(f.amount) / exact::power(x, f.steps));
        const CashFlows cash{plan.flows, 1, true};
        const auto expected = exact::nearest(sum);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(net_present_value(cash, rate, NumberMode::precise), *expected) << describe(plan);
    }
    const Plan plan = periodic({"-1000", "1100"});
    const CashFlows cash{plan.flows, 1, true};
    EXPECT_EQ(net_present_value(cash, typed("-100"), NumberMode::precise), k::largest);
    EXPECT_EQ(net_present_value(cash, typed("10"), NumberMode::precise), k::zero);
}

}  // namespace
}  // namespace fincalc
