#pragma once
// One annual rate in its four forms: the nominal rate compounded a number
// of times a year, the rate of one of those periods, the effective annual
// rate (what a year's compounding adds) and the continuously compounded
// rate. Every rate is in percent.
#include <cstdint>

#include "numeric/number_mode.h"
#include "numeric/real40.h"

namespace fincalc {

enum class RateForm : std::uint8_t { nominal, effective, continuous };

struct ConvertedRate {
    bool with_periods = false;  // the nominal rate and the rate per period need the periods
    Real40 nominal{}, per_period{}, effective{}, continuous{};
};

// The forms of a rate given in one of them, with m periods a year (which
// the nominal and effective forms need, and the continuous one takes to
// give the nominal rate too). With i the rate of a period as a fraction:
//     effective = (1 + i)^m - 1,  continuous = m ln(1 + i),  nominal = m i.
//
// In the precise mode each is the Real40 nearest its exact value over the
// exact Real40 inputs. In the classic mode they are worked in the order of
// the simple interest worksheet's effective rate:
//   nominal N: i = N / 100 / m; effective = ((1 + i)^m - 1) x 100, the power
//     of the worksheets; per period N / m; continuous ln(1 + i) x m x 100.
//   effective E: e = E / 100; i = (1 + e)^(1 / m) - 1; per period i x 100;
//     nominal i x m x 100; continuous ln(1 + e) x 100.
//   continuous R: r = R / 100; effective (e^r - 1) x 100; i = e^(r / m) - 1;
//     per period i x 100; nominal i x m x 100.
// The caller sees to m above zero and a rate (of a period, or effective)
// above -100 %.
ConvertedRate convert_rate(RateForm form, const Real40& rate, bool with_periods, const Real40& periods,
                           NumberMode mode);

}  // namespace fincalc
