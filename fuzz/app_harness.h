#pragma once
// One run of fincalc from the main menu, driven by arbitrary bytes, with the
// invariants that must hold after every key. The libFuzzer target and the
// regression test both play inputs through it.
//
// Input: three option bytes, then a key script in the headless driver's
// syntax ("J100000{ENTER}{RIGHT}{PGDN}...").
//   byte 0: bits 0-2 the starting video mode; bit 3 a monochrome adapter
//           instead (mode 7, or mode 5 for Hercules graphics when bit 0 is
//           set); bit 4 a snow-free display; bit 5 the precise functions
//           (--precise);
//   byte 1: bits 0-3 the ports present (LPT1, LPT2, COM1, COM2), bits 4-7
//           the same ports not ready;
//   byte 2: 0, or the number of 16-byte blocks after which every present
//           port starts failing its writes (a port that fails midway).
// When the script is used up, ESC is pressed until the program ends.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fincalc::fuzz {

// The number of Real40 operations one key may cause, where the build counts
// them (the steps inside the exponential and the logarithm included): about
// what 10 ms of a release build does, the time a key may take before the
// user sees the screen lag. A loan table printed to its 65,535-row cut takes
// about 0.7 million; the depreciation worksheet's crossover search over a
// life of 65,535 years stays below the bound.
inline constexpr std::uint64_t operations_per_key_limit = 5'000'000;

// ESC presses after the script that must bring the program to its end.
inline constexpr int escapes_to_leave = 16;

struct Outcome {
    bool played = false;   // false: the script did not parse, nothing ran
    std::string failure;   // empty when every invariant held
    std::size_t keys = 0;  // keys the program read
    std::uint64_t most_operations = 0;  // the most Real40 operations one key took (counting builds)
};

Outcome play(std::span<const std::uint8_t> input);

}  // namespace fincalc::fuzz
