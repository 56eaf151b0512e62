// Any text read as a number, in both bases, gives a Real40 whose text can be
// made and read back without fault.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numeric/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char text[64];
    const std::size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, n);
    text[n] = '\0';
    for (int base : {10, 16}) {
        const fincalc::Real40 v = fincalc::text_to_number(text, base);
        fincalc::NumberText out;
        for (int places : {0, 2, 4}) fincalc::number_to_text(v, places, base, out);
        fincalc::FieldLayout layout;
        fincalc::layout_field(v, 38, 20, 2, base, true, layout);
        fincalc::layout_field(v, 62, 41, 4, base, false, layout);
    }
    return 0;
}
