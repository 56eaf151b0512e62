// The state file reader takes any bytes: it refuses them or takes them whole,
// never faults, and what it takes it writes back as it reads it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fincalc;
    SavedWork work;
    std::string why;
    const std::string before = host::state_file_text(work);
    if (!host::parse_state_file(std::string_view(reinterpret_cast<const char*>(data), size), work, why)) {
        if (host::state_file_text(work) != before) std::abort();  // a refused file changes nothing
        return 0;
    }
    const std::string text = host::state_file_text(work);
    SavedWork again;
    if (!host::parse_state_file(text, again, why) || host::state_file_text(again) != text) std::abort();
    return 0;
}
