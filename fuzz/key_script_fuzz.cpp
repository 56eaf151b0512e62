// The key-script reader takes any bytes: it gives steps or an error, never a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed =
        fincalc::host::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
    return parsed.error.empty() && parsed.steps.size() > size ? 1 : 0;
}
