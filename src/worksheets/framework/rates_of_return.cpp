#include "worksheets/framework/rates_of_return.h"

#include "numeric/functions.h"
#include "numeric/precise_formula.h"

namespace fincalc {

namespace {

constexpr Real40 kMinusOne = Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x81);
constexpr Real40 kMinusHundred = Real40::from_bytes(0x00, 0xC8, 0x00, 0x00, 0x87);

Real40 lowest_rate(bool percent) { return percent ? kMinusHundred : kMinusOne; }

// The Real40 next to x in the order of the values, upwards.
Real40 next_up(const Real40& x) { return real40_of_order(real40_order(x) + 1); }

template <int N>
Ball<N> whole(std::uint32_t n) {
    return ball<N>(static_cast<std::int64_t>(n));
}

// The variable of the polynomial at a rate: y = (1 + r)^(1/q); or, for
// periodic flows in percent, z = 100 + rate = 100 y, exact, with the terms
// scaled by 100^(d_k - d_0) to match (so that a root at a Real40 percent is
// exactly a zero of the polynomial).
template <int N>
struct Variable {
    Ball<N> base;
    bool hundredths = false;
};

template <int N>
Variable<N> variable_at(const Ball<N>& rate, const CashFlows& cash) {
    if (cash.steps_per_period == 1) {
        if (cash.percent) return {ball<N>(100) + rate, true};
        return {ball<N>(1) + rate, false};
    }
    const Ball<N> r = cash.percent ? rate / ball<N>(100) : rate;
    return {exp(log1p(r) / whole<N>(cash.steps_per_period)), false};
}

// The weight w(e) = 1, e or e (e - 1) of the order 0, 1 or 2.
std::uint64_t weight(std::uint32_t e, int order) {
    if (order == 0) return 1;
    if (order == 1) return e;
    return std::uint64_t{e} * (e == 0 ? 0 : e - 1);
}

// sum of a_k s_k w(e_k) b^(e_k), e_k = D - d_k, s_k the scale of the terms
// (1, or 100^(d_k - d_0)), by Horner's rule over the gaps in time: p(b),
// b p'(b) and b^2 p''(b) for the order 0, 1 and 2.
template <int N>
Ball<N> polynomial_at(const CashFlows& cash, const Variable<N>& v, int order = 0) {
    const std::uint32_t last = cash.flows.back().steps;
    Ball<N> sum, scale = ball<N>(1);
    std::uint32_t time = cash.flows.front().steps;
    for (const CashFlow& f : cash.flows) {
        if (f.steps != time) {
            sum = sum * whole_power(v.base, f.steps - time);
            if (v.hundredths) scale = scale * whole_power(ball<N>(100), f.steps - time);
            time = f.steps;
        }
        if (f.amount.is_zero()) continue;
        const std::uint64_t w = weight(last - f.steps, order);
        if (w == 0) continue;
        Ball<N> term = ball<N>(f.amount) * scale;
        if (w != 1) term = term * ball<N>(static_cast<std::int64_t>(w));
        sum = sum + term;
    }
    return sum;
}

template <int N>
Ball<N> polynomial_at_rate(const CashFlows& cash, const Ball<N>& rate, int order = 0) {
    return polynomial_at(cash, variable_at(rate, cash), order);
}

// NPV = p(y) / y^D, or with z: p(z) 100^(d_0) / z^D.
template <int N>
Ball<N> present_value_at(const CashFlows& cash, const Ball<N>& rate) {
    // (one quotient, so that an exact half-way value is told)
    const Variable<N> v = variable_at(rate, cash);
    Ball<N> value = polynomial_at(cash, v);
    if (v.hundredths) value = value * whole_power(ball<N>(100), cash.flows.front().steps);
    return value / whole_power(v.base, cash.flows.back().steps);
}

// The parts of p at one rate, at 128 bits: P and N, the sums of the positive
// and of the negative terms (N as a magnitude), and the same for y p'(y) and
// y^2 p''(y), whose terms are a_k w(e_k) y^(e_k). All of them grow with the
// rate.
struct Parts {
    std::array<Ball<2>, 3> positive{}, negative{};
    int orders = 0;  // how many of them are worked out (1: p alone, 3: all)
};

Parts parts_at(const CashFlows& cash, const Real40& rate, int orders) {
    const Variable<2> v = variable_at(ball<2>(rate), cash);
    const std::uint32_t last = cash.flows.back().steps;
    Parts p;
    p.orders = orders;
    Ball<2> scale = ball<2>(1);
    std::uint32_t time = cash.flows.front().steps;
    for (const CashFlow& f : cash.flows) {
        if (f.steps != time) {
            const Ball<2> g = whole_power(v.base, f.steps - time);
            for (std::size_t order = 0; order < static_cast<std::size_t>(orders); ++order) {
                p.positive[order] = p.positive[order] * g;
                p.negative[order] = p.negative[order] * g;
            }
            if (v.hundredths) scale = scale * whole_power(ball<2>(100), f.steps - time);
            time = f.steps;
        }
        if (f.amount.is_zero()) continue;
        const Ball<2> a = ball<2>(f.amount.magnitude()) * scale;
        auto& side = f.amount.is_negative() ? p.negative : p.positive;
        for (int order = 0; order < orders; ++order) {
            const std::uint64_t w = weight(last - f.steps, order);
            if (w == 0) continue;
            Ball<2>& part = side[static_cast<std::size_t>(order)];
            part = part + (w == 1 ? a : a * ball<2>(static_cast<std::int64_t>(w)));
        }
    }
    return p;
}

// a > b for every value of their balls.
bool surely_above(const Ball<2>& a, const Ball<2>& b) { return (a - b).sign() > 0; }

// The sign of NPV (order 0) or of its slope (order 1) at a rate, exactly (0
// where it is zero, or, with decided false, where 512 bits cannot tell).
int exact_sign(const CashFlows& cash, const Real40& rate, bool& decided, int order = 0) {
    bool d = true;
    const int s = formula_sign(
        [&]<int N>() { return polynomial_at_rate<N>(cash, ball<N>(rate), order); },
        &d);
    if (!d) decided = false;
    return s;
}

// Sign changes of the amounts in time order, those at one time summed
// exactly; -1 when every sum is zero.
int sign_changes(const CashFlows& cash, bool& decided) {
    int changes = 0, last = 0;
    std::size_t i = 0;
    while (i < cash.flows.size()) {
        std::size_t j = i;
        while (j < cash.flows.size() && cash.flows[j].steps == cash.flows[i].steps) ++j;
        bool d = true;
        const int s = formula_sign(
            [&]<int N>() {
                Ball<N> sum;
                for (std::size_t k = i; k < j; ++k) sum = sum + ball<N>(cash.flows[k].amount);
                return sum;
            },
            &d);
        if (!d) decided = false;
        if (s != 0) {
            if (last != 0 && s != last) ++changes;
            last = s;
        }
        i = j;
    }
    return last == 0 ? -1 : changes;
}

// A root found: exactly at low (exact), or inside the open interval
// (low, high), where NPV has the sign low_sign at low and the other at high.
struct Found {
    Real40 low{}, high{};
    int low_sign = 0;
    bool exact = false;
};

// The points a search may evaluate: far more than any list of the grid
// needs (a few hundred for 88 flows of alternating signs).
constexpr int kPointBudget = 20000;

class Finder {
public:
    Finder(const CashFlows& cash, NumberMode mode) : cash_(cash), mode_(mode) {}

    struct Point {
        Real40 rate{};
        Parts parts{};
        int sign = 0;
    };

    Point point(const Real40& rate) {
        ++points_;
        Point p{rate, parts_at(cash_, rate, 1), 0};
        const Ball<2> value = p.parts.positive[0] - p.parts.negative[0];
        p.sign = value.sign();
        if (p.sign == 0 && !value.exact()) p.sign = exact_sign(cash_, rate, decided_);
        return p;
    }

    // The parts of p' and p'' too, which most pieces never need.
    void complete(Point& p) {
        if (p.parts.orders < 3) p.parts = parts_at(cash_, p.rate, 3);
    }

    // The sign of the slope at a point: from its parts, else exactly.
    int slope_sign(Point& p) {
        complete(p);
        const Ball<2> slope = p.parts.positive[1] - p.parts.negative[1];
        const int s = slope.sign();
        if (s != 0 || slope.exact()) return s;
        return exact_sign(cash_, p.rate, decided_, 1);
    }

    void add(const Found& f) {
        if (count_ == kMaxRatesOfReturn) {
            more_ = true;
            return;
        }
        found_[static_cast<std::size_t>(count_++)] = f;
    }
    void add_exact(const Real40& rate) { add({rate, rate, 0, true}); }
    // The root of a piece where p is monotone (or whose ends are neighbours).
    void add_if_crossing(const Point& low, const Point& high) {
        if (low.sign * high.sign < 0) add({low.rate, high.rate, low.sign, false});
    }

    // No more roots can be there: as many found as the sign changes allow;
    // or the search has run out of points (it then says it is not settled).
    bool done() {
        if (points_ > kPointBudget && !exhausted_) {
            exhausted_ = true;
            decided_ = false;
        }
        return more_ || exhausted_ || (bound_ >= 0 && count_ >= bound_);
    }

    // Order 0: p keeps one sign on [low, high]; 1: p is monotone there; 2: p'
    // is.
    static bool one_sign(const Parts& a, const Parts& b, int order) {
        const std::size_t o = static_cast<std::size_t>(order);
        return surely_above(a.positive[o], b.negative[o]) || surely_above(a.negative[o], b.positive[o]);
    }

    // The roots inside the open interval (low, high), in increasing order.
    void isolate(Point& low, Point& high) {  // NOLINT(misc-no-recursion): depth below 42
        if (done()) return;
        if (one_sign(low.parts, high.parts, 0)) return;
        complete(low);
        complete(high);
        const std::int64_t lo = real40_order(low.rate), hi = real40_order(high.rate);
        if (one_sign(low.parts, high.parts, 1) || hi - lo <= 1) {
            add_if_crossing(low, high);
            return;
        }
        if (one_sign(low.parts, high.parts, 2)) {
            around_turn(low, high);
            return;
        }
        Point middle = point(real40_of_order(lo + (hi - lo) / 2));
        isolate(low, middle);
        if (middle.sign == 0 && !done()) add_exact(middle.rate);
        isolate(middle, high);
    }

    // A piece where p' is monotone: p turns at most once, where p' is zero.
    // That place is found by bisection over the Real40 values on the sign
    // of p'; on each side p is monotone.
    void around_turn(Point& low, Point& high) {
        const int s_low = slope_sign(low), s_high = slope_sign(high);
        if (s_low == 0 || s_high == 0 || s_low == s_high) {
            add_if_crossing(low, high);
            return;
        }
        std::int64_t lo = real40_order(low.rate), hi = real40_order(high.rate);
        while (hi - lo > 1) {
            const std::int64_t m = lo + (hi - lo) / 2;
            Point middle = point(real40_of_order(m));
            const int s = slope_sign(middle);
            if (s == 0) {
                add_if_crossing(low, middle);
                if (middle.sign == 0) add_exact(middle.rate);
                add_if_crossing(middle, high);
                return;
            }
            (s == s_low ? lo : hi) = m;
        }
        // The turn lies between two neighbours.
        Point before = lo == real40_order(low.rate) ? low : point(real40_of_order(lo));
        Point after = hi == real40_order(high.rate) ? high : point(real40_of_order(hi));
        if (before.rate != low.rate) {
            add_if_crossing(low, before);
            if (before.sign == 0) add_exact(before.rate);
        }
        add_if_crossing(before, after);
        if (after.rate != high.rate) {
            if (after.sign == 0) add_exact(after.rate);
            add_if_crossing(after, high);
        }
    }

    void find(const RateRange& range) {
        bound_ = sign_changes(cash_, decided_);
        if (bound_ <= 0) return;
        if (bound_ == 1) {
            // Exactly one root above -1: in the range when the signs at its
            // ends differ.
            const int low_sign = exact_sign(cash_, range.low, decided_);
            const int high_sign = exact_sign(cash_, range.high, decided_);
            if (low_sign == 0) {
                add_exact(range.low);
            } else if (high_sign == 0) {
                add_exact(range.high);
            } else if (low_sign != high_sign) {
                add({range.low, range.high, low_sign, false});
            }
            return;
        }
        Point low = point(range.low);
        if (low.sign == 0) add_exact(range.low);
        if (range.low == range.high) return;
        Point high = point(range.high);
        if (range.low.is_negative() && !range.low.is_zero() && !range.high.is_negative() && !range.high.is_zero()) {
            // Cut at zero, so that no bracket holds rates of both signs.
            Point zero = point(k::zero);
            isolate(low, zero);
            if (zero.sign == 0 && !done()) add_exact(k::zero);
            isolate(zero, high);
        } else {
            isolate(low, high);
        }
        if (high.sign == 0 && !done()) add_exact(range.high);
    }

    Real40 work_out(const Found& f) {
        if (f.exact) return f.low;
        if (mode_ == NumberMode::precise) {
            // The classic root first, a few Real40 operations a step; the
            // exact signs a little way either side of it make the bracket
            // that the exact bisection narrows (the whole one where they do
            // not hold the root).
            Found near = f;
            const Real40 guess = classic_root(f);
            const std::int64_t at = real40_order(guess), lo = real40_order(f.low), hi = real40_order(f.high);
            constexpr std::int64_t kReach = 64;
            if (at - kReach > lo && at + kReach < hi) {
                const Real40 below = real40_of_order(at - kReach), above = real40_of_order(at + kReach);
                const int below_sign = exact_sign(cash_, below, decided_);
                const int above_sign = exact_sign(cash_, above, decided_);
                if (below_sign == 0) return below;
                if (above_sign == 0) return above;
                if (below_sign == f.low_sign && above_sign == -f.low_sign) near = {below, above, f.low_sign, false};
            }
            const Root root = precise_root(
                [&]<int N>(const Ball<N>& rate) { return polynomial_at_rate<N>(cash_, rate); }, near.low, near.high);
            if (!root.settled) decided_ = false;
            return root.value;
        }
        return classic_root(f);
    }

    Real40 classic_root(const Found& f) const;

    const CashFlows& cash_;
    NumberMode mode_;
    std::array<Found, kMaxRatesOfReturn> found_{};
    int count_ = 0;
    int bound_ = -1;
    bool more_ = false;
    bool decided_ = true;
    bool exhausted_ = false;
    int points_ = 0;
};

// The classic present value (see the header for its order of operations).
Real40 classic_present_value(const CashFlows& cash, const Real40& rate) {
    Real40 r = rate;
    if (cash.percent) divide_by_100(rate, r);
    Real40 x;
    add(k::one, r, x);
    if (x.is_zero() || x.is_negative()) return k::largest;
    Real40 sum = k::zero, term;
    if (cash.steps_per_period == 1) {
        Real40 p = k::one;
        std::uint32_t time = 0;
        for (const CashFlow& f : cash.flows) {
            // x once a period; a power that has run to zero or to the
            // largest magnitude stays there.
            for (; time < f.steps; ++time) {
                if (p.is_zero() || p == k::largest || x == k::one) {
                    time = f.steps;
                    break;
                }
                multiply(p, x, p);
            }
            divide(f.amount, p, term);
            add(sum, term, sum);
        }
        return sum;
    }
    PowersOf powers(x);
    Real40 q = small_whole(static_cast<int>(cash.steps_per_period));
    for (const CashFlow& f : cash.flows) {
        Real40 t;
        divide(small_whole(static_cast<int>(f.steps)), q, t);
        divide(f.amount, powers.raise(t), term);
        add(sum, term, sum);
    }
    return sum;
}

Real40 Finder::classic_root(const Found& f) const {
    std::int64_t lo = real40_order(f.low), hi = real40_order(f.high);
    while (hi - lo > 1) {
        const std::int64_t m = lo + (hi - lo) / 2;
        const Real40 rate = real40_of_order(m);
        const Real40 value = classic_present_value(cash_, rate);
        if (value.is_zero()) return rate;
        ((value.is_negative() ? -1 : 1) == f.low_sign ? lo : hi) = m;
    }
    const Real40 low = real40_of_order(lo), high = real40_of_order(hi);
    const Real40 at_low = classic_present_value(cash_, low).magnitude();
    const Real40 at_high = classic_present_value(cash_, high).magnitude();
    return compare(at_high, at_low) < 0 ? high : low;
}

bool ordered(const CashFlows& cash) {
    for (std::size_t i = 1; i < cash.flows.size(); ++i)
        if (cash.flows[i].steps < cash.flows[i - 1].steps) return false;
    return true;
}

}  // namespace

RateRange whole_range(bool percent) { return {next_up(lowest_rate(percent)), k::largest}; }

RatesOfReturn rates_of_return(const CashFlows& cash, const RateRange& range, NumberMode mode, int wanted) {
    RatesOfReturn out;
    if (!ordered(cash) || cash.steps_per_period == 0) {
        out.status = RatesStatus::unordered;
        return out;
    }
    if (compare(range.low, lowest_rate(cash.percent)) <= 0 || compare(range.low, range.high) > 0) {
        out.status = RatesStatus::bad_range;
        return out;
    }
    if (cash.flows.empty()) {
        out.every_rate = true;
        return out;
    }
    Finder finder(cash, mode);
    finder.find(range);
    if (finder.bound_ < 0) {
        out.every_rate = true;
        return out;
    }
    out.count = finder.count_;
    out.more = finder.more_;
    // Nearest zero first: from the last negative root down and from the
    // first other one up, whichever is nearer zero (a negative one on a tie).
    const int count = finder.count_;
    auto below_zero = [&](int i) {
        const Found& f = finder.found_[static_cast<std::size_t>(i)];
        return f.low.is_negative() && !f.low.is_zero() && (f.high.is_negative() || f.high.is_zero());
    };
    int negative = -1;
    while (negative + 1 < count && below_zero(negative + 1)) ++negative;
    int positive = negative + 1;
    std::array<Real40, 2> fronts{};
    std::array<bool, 2> ready{};
    if (wanted > kMaxRatesOfReturn) wanted = kMaxRatesOfReturn;
    while (out.worked < wanted && (negative >= 0 || positive < count)) {
        if (negative >= 0 && !ready[0]) {
            fronts[0] = finder.work_out(finder.found_[static_cast<std::size_t>(negative)]);
            ready[0] = true;
        }
        if (positive < count && !ready[1]) {
            fronts[1] = finder.work_out(finder.found_[static_cast<std::size_t>(positive)]);
            ready[1] = true;
        }
        const bool take_negative =
            negative >= 0 && (positive >= count || compare(fronts[0].magnitude(), fronts[1].magnitude()) <= 0);
        out.rates[static_cast<std::size_t>(out.worked++)] = fronts[take_negative ? 0 : 1];
        if (take_negative) {
            --negative;
            ready[0] = false;
        } else {
            ++positive;
            ready[1] = false;
        }
    }
    out.settled = finder.decided_;
    return out;
}

Real40 net_present_value(const CashFlows& cash, const Real40& rate, NumberMode mode) {
    const int from_lowest = compare(rate, lowest_rate(cash.percent));
    // Whole powers are defined below -1 too (a precise periodic NPV).
    const bool whole_powers = mode == NumberMode::precise && cash.steps_per_period == 1;
    if (from_lowest == 0 || (from_lowest < 0 && !whole_powers)) return k::largest;
    if (cash.flows.empty()) return k::zero;
    if (mode == NumberMode::classic) return classic_present_value(cash, rate);
    return formula_value([&]<int N>() { return present_value_at<N>(cash, ball<N>(rate)); });
}

}  // namespace fincalc
