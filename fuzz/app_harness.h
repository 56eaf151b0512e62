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
// Keys are offered as the headless driver offers them: a key is waiting
// while the script's next step is a key; after {WAIT} (or {DUMP}, which
// dumps nothing here) the next key comes only once the program waits for
// one, so that a print job before it runs to its end. When the script is
// used up no key is waiting, and ESC is pressed whenever the program waits,
// until it ends.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fincalc::fuzz {

// The number of Real40 operations one key may cause, where the build counts
// them: the steps inside the classic exponential and logarithm, and the
// precise functions' wide arithmetic weighted by its cost (a 128-bit
// product as two Real40 operations, a 256-bit one as eight, and so on; see
// FINCALC_COUNT_WIDE in numeric). About what 10 ms of a release build does,
// the time a key may take before the user sees the screen lag.
inline constexpr std::uint64_t operations_per_key_limit = 5'000'000;

// A key that prints (a schedule or depreciation table, a tape line) may
// take this many more for each line it sends to a port: about 4 us of a
// release build, where an ordinary printed row takes well under 1 us in the
// classic mode and about 1 us in the precise one.
inline constexpr std::uint64_t operations_per_printed_line = 2'000;

// ESC presses after the script that must bring the program to its end.
inline constexpr int escapes_to_leave = 16;

struct Outcome {
    bool played = false;   // false: the script did not parse, nothing ran
    std::string failure;   // empty when every invariant held
    std::size_t keys = 0;  // keys the program read
    std::uint64_t most_operations = 0;  // the most Real40 operations one key took (counting builds)
    // Per key read, in order (counting builds): its operations, and the
    // lines it sent to the ports.
    std::vector<std::uint64_t> operations_by_key;
    std::vector<std::uint64_t> lines_by_key;
};

Outcome play(std::span<const std::uint8_t> input);

}  // namespace fincalc::fuzz
