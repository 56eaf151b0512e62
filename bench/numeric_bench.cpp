// The numeric core beside the same operation on native double, in the same
// run. Operands come from small tables so that nothing folds into a
// constant; each result goes through benchmark::DoNotOptimize.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "numeric/convert.h"
#include "numeric/functions.h"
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

void Real40Add(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    Real40 r;
    for (auto _ : state) {
        fincalc::add(a.real[i], b.real[(i + 5) % kTable], r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40Add);

void DoubleAdd(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = a.native[i] + b.native[(i + 5) % kTable];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleAdd);

// Sums whose signs and order follow no pattern a branch predictor could
// learn in a short loop: both operands from one larger table of values of
// either sign over [0.5, 2000), paired in a scrambled order. Half the pairs
// have unlike signs and take the subtraction path.
constexpr std::size_t kMixedTable = 1024;  // a power of two

struct MixedOperands {
    std::array<Real40, kMixedTable> real{};
    std::array<double, kMixedTable> native{};
};

const MixedOperands& mixed_signs() {
    static const MixedOperands ops = [] {
        MixedOperands o;
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < kMixedTable; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double magnitude = 0.5 + 1999.5 * static_cast<double>((seed >> 7) & 0xFFFFFF) / (1u << 24);
            const double v = (seed >> 31) != 0 ? -magnitude : magnitude;
            char text[64];
            std::snprintf(text, sizeof text, "%.6f", v);
            o.real[i] = fincalc::text_to_number(text, 10);
            o.native[i] = std::strtod(text, nullptr);
        }
        return o;
    }();
    return ops;
}

void Real40AddMixedSigns(benchmark::State& state) {
    const MixedOperands& a = mixed_signs();
    std::size_t i = 0;
    Real40 r;
    for (auto _ : state) {
        fincalc::add(a.real[i], a.real[(i * 389 + 7) % kMixedTable], r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kMixedTable;
    }
}
BENCHMARK(Real40AddMixedSigns);

void DoubleAddMixedSigns(benchmark::State& state) {
    const MixedOperands& a = mixed_signs();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = a.native[i] + a.native[(i * 389 + 7) % kMixedTable];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kMixedTable;
    }
}
BENCHMARK(DoubleAddMixedSigns);

void Real40Multiply(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    Real40 r;
    for (auto _ : state) {
        fincalc::multiply(a.real[i], b.real[(i + 5) % kTable], r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40Multiply);

void DoubleMultiply(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = a.native[i] * b.native[(i + 5) % kTable];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleMultiply);

void Real40Divide(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    Real40 r;
    for (auto _ : state) {
        fincalc::divide(a.real[i], b.real[(i + 5) % kTable], r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40Divide);

void DoubleDivide(benchmark::State& state) {
    const Operands& a = money();
    const Operands& b = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = a.native[i] / b.native[(i + 5) % kTable];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleDivide);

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

void Real40Exponential(benchmark::State& state) {
    const Operands& a = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        Real40 r = fincalc::exponential(a.real[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40Exponential);

void DoubleExponential(benchmark::State& state) {
    const Operands& a = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = std::exp(a.native[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleExponential);

void Real40Log(benchmark::State& state) {
    const Operands& a = rates();
    std::size_t i = 0;
    Real40 r;
    for (auto _ : state) {
        fincalc::natural_log(a.real[i], r);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(Real40Log);

void DoubleLog(benchmark::State& state) {
    const Operands& a = rates();
    std::size_t i = 0;
    for (auto _ : state) {
        double r = std::log(a.native[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kTable;
    }
}
BENCHMARK(DoubleLog);

// The 30-year monthly loan's power: 1.01^360 by e^(360 ln 1.01).
void Real40Power360(benchmark::State& state) {
    const Real40 base = fincalc::text_to_number("1.01", 10);
    const Real40 periods = fincalc::text_to_number("360", 10);
    for (auto _ : state) {
        Real40 a = base;
        Real40 b = periods;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        fincalc::power(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(Real40Power360)->Unit(benchmark::kMicrosecond);

void DoublePower360(benchmark::State& state) {
    double base = 1.01;
    double periods = 360;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(periods);
        double r = std::pow(base, periods);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(DoublePower360)->Unit(benchmark::kMicrosecond);

}  // namespace
