// The numeric core beside the same operation on native double, in the same
// run. The four operations run over windows of random pairs (below); the
// conversions and functions take their operands from small tables so that
// nothing folds into a constant, each result through
// benchmark::DoNotOptimize.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "numeric/convert.h"
#include "numeric/functions.h"
#include "numeric/precise.h"
#include "numeric/precise_formula.h"
#include "numeric/real40.h"

namespace {

using fincalc::Real40;

constexpr std::size_t kTable = 64;  // a power of two

struct Operands {
    std::array<Real40, kTable> real{};
    std::array<double, kTable> native{};
};

// kTable values spread over [low, high), the same numbers in both forms.
Operands spread(double low, double high) {
    Operands ops;
    for (std::size_t i = 0; i < kTable; ++i) {
        const double v = low + (high - low) * static_cast<double>(i * 37 % kTable) / kTable;
        char text[64];
        std::snprintf(text, sizeof text, "%.6f", v);
        ops.real[i] = fincalc::text_to_number(text, 10);
        ops.native[i] = std::strtod(text, nullptr);
    }
    return ops;
}

const Operands& money() {
    static const Operands ops = spread(-5000.0, 125000.0);
    return ops;
}

const Operands& rates() {
    static const Operands ops = spread(0.5, 2.0);
    return ops;
}

// The four operations over random operand pairs: 16 windows of 1024 pairs,
// one window an iteration, each result stored, so that no branch predictor
// learns the pattern of one window. Signs are random (half the sums take
// the subtraction path) and exponents spread over 2^-20 to 2^20, so sums
// meet every alignment, some beyond 24 places. The double operands are the
// same values exactly; the double loop stays scalar (one result a register
// barrier, no vector instructions), as a calculator's operations are.
constexpr std::size_t kWindow = 1024;
constexpr std::size_t kWindows = 16;

struct RandomPairs {
    std::array<Real40, kWindow * kWindows> first{};
    std::array<Real40, kWindow * kWindows> second{};
    std::array<double, kWindow * kWindows> first_native{};
    std::array<double, kWindow * kWindows> second_native{};
};

Real40 random_value(std::mt19937_64& rng, double& native) {
    const std::uint64_t bits = rng();
    const bool negative = (bits & 1) != 0;
    const int exponent = 128 - 20 + static_cast<int>((bits >> 1) % 41);
    const std::uint32_t mantissa = static_cast<std::uint32_t>(bits >> 32) | 0x80000000u;
    Real40 r;
    r.set_word0(static_cast<std::uint16_t>(((mantissa >> 16) & 0x7FFF) | (negative ? 0x8000 : 0)));
    r.set_word1(static_cast<std::uint16_t>(mantissa));
    r.set_exponent(static_cast<std::uint8_t>(exponent));
    native = std::ldexp(static_cast<double>(mantissa), exponent - 160) * (negative ? -1 : 1);
    return r;
}

const RandomPairs& random_pairs() {
    static const RandomPairs pairs = [] {
        RandomPairs p;
        std::mt19937_64 rng(1717);
        for (std::size_t i = 0; i < p.first.size(); ++i) {
            p.first[i] = random_value(rng, p.first_native[i]);
            p.second[i] = random_value(rng, p.second_native[i]);
        }
        return p;
    }();
    return pairs;
}

// Keeps r in a register as it is, so the compiler neither drops nor
// vectorises the operation that made it.
inline void keep_scalar(double& r) {
#if defined(__x86_64__)
    asm volatile("" : "+x"(r));
#else
    benchmark::DoNotOptimize(r);
#endif
}

template <typename Operation>
void real40_pairs(benchmark::State& state, Operation operation) {
    const RandomPairs& pairs = random_pairs();
    std::array<Real40, kWindow> results{};
    benchmark::DoNotOptimize(results.data());  // the results escape: every store is kept
    std::size_t window = 0;
    for (auto _ : state) {
        const Real40* first = &pairs.first[window * kWindow];
        const Real40* second = &pairs.second[window * kWindow];
        for (std::size_t i = 0; i < kWindow; ++i) {
            operation(first[i], second[i], results[i]);
        }
        benchmark::ClobberMemory();
        window = (window + 1) % kWindows;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWindow));
}

template <typename Operation>
void double_pairs(benchmark::State& state, Operation operation) {
    const RandomPairs& pairs = random_pairs();
    std::array<double, kWindow> results{};
    benchmark::DoNotOptimize(results.data());
    std::size_t window = 0;
    for (auto _ : state) {
        const double* first = &pairs.first_native[window * kWindow];
        const double* second = &pairs.second_native[window * kWindow];
        for (std::size_t i = 0; i < kWindow; ++i) {
            double r = operation(first[i], second[i]);
            keep_scalar(r);
            results[i] = r;
        }
        benchmark::ClobberMemory();
        window = (window + 1) % kWindows;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWindow));
}

void Real40Add(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::add(a, b, r); });
}
void DoubleAdd(benchmark::State& state) {
    double_pairs(state, [](double a, double b) { return a + b; });
}
void Real40Subtract(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::subtract(a, b, r); });
}
void DoubleSubtract(benchmark::State& state) {
    double_pairs(state, [](double a, double b) { return a - b; });
}
void Real40Multiply(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::multiply(a, b, r); });
}
void DoubleMultiply(benchmark::State& state) {
    double_pairs(state, [](double a, double b) { return a * b; });
}
void Real40Divide(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::divide(a, b, r); });
}
void DoubleDivide(benchmark::State& state) {
    double_pairs(state, [](double a, double b) { return a / b; });
}
BENCHMARK(Real40Add);
BENCHMARK(DoubleAdd);
BENCHMARK(Real40Subtract);
BENCHMARK(DoubleSubtract);
BENCHMARK(Real40Multiply);
BENCHMARK(DoubleMultiply);
BENCHMARK(Real40Divide);
BENCHMARK(DoubleDivide);

// The precise mode's four operations over the same windows: the Real40
// nearest the exact result, beside the classic ones above.
void PreciseAdd(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::precise_add(a, b, r); });
}
void PreciseSubtract(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::precise_subtract(a, b, r); });
}
void PreciseMultiply(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::precise_multiply(a, b, r); });
}
void PreciseDivide(benchmark::State& state) {
    real40_pairs(state, [](const Real40& a, const Real40& b, Real40& r) { fincalc::precise_divide(a, b, r); });
}
BENCHMARK(PreciseAdd);
BENCHMARK(PreciseSubtract);
BENCHMARK(PreciseMultiply);
BENCHMARK(PreciseDivide);

// Number to text with P decimals: the Real40 conversion with thousands
// separators beside printf's "%.*f" (which has none).
void Real40ToText(benchmark::State& state) {
    const int places = static_cast<int>(state.range(0));
    const Operands& a = money();
    std::size_t i = 0;
    fincalc::NumberText text;
    for (auto _ : state) {
        fincalc::number_to_text(a.real[i], places, 10, text);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40ToText)->Arg(2)->Arg(4);

void DoubleToText(benchmark::State& state) {
    const int places = static_cast<int>(state.range(0));
    const Operands& a = money();
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.*f", places, a.native[i]);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleToText)->Arg(2)->Arg(4);

struct Texts {
    std::array<std::array<char, 32>, kTable> text{};
};

const Texts& typed_texts() {
    static const Texts texts = [] {
        Texts t;
        const Operands& a = money();
        for (std::size_t i = 0; i < kTable; ++i) {
            std::snprintf(t.text[i].data(), t.text[i].size(), "%.4f", a.native[i]);
        }
        return t;
    }();
    return texts;
}

void Real40FromText(benchmark::State& state) {
    const Texts& t = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        Real40 r = fincalc::text_to_number(t.text[i].data(), 10);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40FromText);

// The precise mode's reading of the same texts.
void PreciseFromText(benchmark::State& state) {
    const Texts& t = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        Real40 r = fincalc::precise_text_to_number(t.text[i].data(), 10);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(PreciseFromText);

void DoubleFromText(benchmark::State& state) {
    const Texts& t = typed_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = std::strtod(t.text[i].data(), nullptr);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleFromText);

// A function over a table of arguments, one argument an iteration, in either
// form; each result through benchmark::DoNotOptimize.
template <typename Function>
void real40_over(benchmark::State& state, const Operands& arguments, Function function) {
    std::size_t i = 0;
    for (auto _ : state) {
        Real40 r = function(arguments.real[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}

template <typename Function>
void double_over(benchmark::State& state, const Operands& arguments, Function function) {
    std::size_t i = 0;
    for (auto _ : state) {
        double r = function(arguments.native[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}

// Sine of angles in degrees, up to 360 (one reduction by 180).
const Operands& angles() {
    static const Operands ops = spread(-360.0, 360.0);
    return ops;
}

constexpr double kDegree = 3.14159265358979 / 180;

void Real40Exponential(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) { return fincalc::exponential(x); });
}
void DoubleExponential(benchmark::State& state) {
    double_over(state, rates(), [](double x) { return std::exp(x); });
}
void Real40Log(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) {
        Real40 r;
        fincalc::natural_log(x, r);
        return r;
    });
}
void DoubleLog(benchmark::State& state) {
    double_over(state, rates(), [](double x) { return std::log(x); });
}
void Real40SquareRoot(benchmark::State& state) {
    real40_over(state, money(), [](const Real40& x) { return fincalc::square_root(x.magnitude()); });
}
void DoubleSquareRoot(benchmark::State& state) {
    double_over(state, money(), [](double x) { return std::sqrt(std::fabs(x)); });
}
void Real40Sine(benchmark::State& state) {
    real40_over(state, angles(), [](const Real40& x) { return fincalc::sine(x); });
}
void DoubleSine(benchmark::State& state) {
    double_over(state, angles(), [](double x) { return std::sin(x * kDegree); });
}
void Real40Arctangent(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) { return fincalc::arctangent(x); });
}
void DoubleArctangent(benchmark::State& state) {
    double_over(state, rates(), [](double x) { return std::atan(x) / kDegree; });
}
BENCHMARK(Real40Exponential);
BENCHMARK(DoubleExponential);
BENCHMARK(Real40Log);
BENCHMARK(DoubleLog);
BENCHMARK(Real40SquareRoot);
BENCHMARK(DoubleSquareRoot);
BENCHMARK(Real40Sine);
BENCHMARK(DoubleSine);
BENCHMARK(Real40Arctangent)->Unit(benchmark::kMicrosecond);
BENCHMARK(DoubleArctangent)->Unit(benchmark::kMicrosecond);

// base^exponent through the calculator's power (or the precise one, raise),
// both registers fresh each time, or through std::pow.
template <void (*raise)(Real40&, Real40&) = fincalc::power>
void real40_power(benchmark::State& state, const Real40& base, const Real40& exponent) {
    for (auto _ : state) {
        Real40 a = base;
        Real40 b = exponent;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        raise(a, b);
        benchmark::DoNotOptimize(a);
    }
}

void double_power(benchmark::State& state, double base, double exponent) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(exponent);
        double r = std::pow(base, exponent);
        benchmark::DoNotOptimize(r);
    }
}

// A power with a fractional exponent: the monthly factor of 8 % a year,
// 1.08^(1/12), by e^(ln 1.08 / 12).
void Real40PowerFraction(benchmark::State& state) {
    Real40 twelfth;
    fincalc::divide(fincalc::k::one, fincalc::text_to_number("12", 10), twelfth);
    real40_power(state, fincalc::text_to_number("1.08", 10), twelfth);
}
void DoublePowerFraction(benchmark::State& state) { double_power(state, 1.08, 1.0 / 12); }

// The 30-year monthly loan's power: 1.01^360 by e^(360 ln 1.01).
void Real40Power360(benchmark::State& state) {
    real40_power(state, fincalc::text_to_number("1.01", 10), fincalc::text_to_number("360", 10));
}
void DoublePower360(benchmark::State& state) { double_power(state, 1.01, 360); }

// The precise functions over the same arguments, beside the classic ones
// above and double, in the same run.
void PreciseExponential(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) { return fincalc::precise_exponential(x); });
}
void PreciseLog(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) {
        Real40 r;
        fincalc::precise_natural_log(x, r);
        return r;
    });
}
void PreciseSquareRoot(benchmark::State& state) {
    real40_over(state, money(), [](const Real40& x) { return fincalc::precise_square_root(x.magnitude()); });
}
void PreciseSine(benchmark::State& state) {
    real40_over(state, angles(), [](const Real40& x) { return fincalc::precise_sine(x); });
}
void PreciseArctangent(benchmark::State& state) {
    real40_over(state, rates(), [](const Real40& x) { return fincalc::precise_arctangent(x); });
}
BENCHMARK(PreciseExponential);
BENCHMARK(PreciseLog);
BENCHMARK(PreciseSquareRoot);
BENCHMARK(PreciseSine);
BENCHMARK(PreciseArctangent)->Unit(benchmark::kMicrosecond);

void PrecisePowerFraction(benchmark::State& state) {
    Real40 twelfth;
    fincalc::divide(fincalc::k::one, fincalc::text_to_number("12", 10), twelfth);
    real40_power<fincalc::precise_power>(state, fincalc::text_to_number("1.08", 10), twelfth);
}
void PrecisePower360(benchmark::State& state) {
    real40_power<fincalc::precise_power>(state, fincalc::text_to_number("1.01", 10), fincalc::text_to_number("360", 10));
}
// The worksheets' form of the same power in the precise mode: (1 + 0.01)^-360
// formed from the rate 0.01 itself.
void PreciseCompound360(benchmark::State& state) {
    const Real40 rate = fincalc::text_to_number("0.01", 10);
    Real40 periods = fincalc::text_to_number("360", 10);
    fincalc::negate(periods);
    for (auto _ : state) {
        Real40 r = rate, n = periods;
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(n);
        Real40 v = fincalc::precise_compound(r, n);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(PrecisePowerFraction)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrecisePower360)->Unit(benchmark::kMicrosecond);
BENCHMARK(PreciseCompound360)->Unit(benchmark::kMicrosecond);

BENCHMARK(Real40PowerFraction)->Unit(benchmark::kMicrosecond);
BENCHMARK(DoublePowerFraction)->Unit(benchmark::kMicrosecond);
BENCHMARK(Real40Power360)->Unit(benchmark::kMicrosecond);
BENCHMARK(DoublePower360)->Unit(benchmark::kMicrosecond);

}  // namespace
