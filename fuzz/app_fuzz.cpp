// Plays arbitrary key scripts into fincalc from the main menu, on every kind
// of machine and with ports present, absent, not ready or failing midway,
// and stops at the first key after which an invariant does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fincalc::fuzz::Outcome outcome = fincalc::fuzz::play({data, size});
    if (!outcome.failure.empty()) {
        std::fprintf(stderr, "fincalc invariant: %s\n", outcome.failure.c_str());
        std::abort();
    }
    return outcome.played ? 0 : -1;
}
