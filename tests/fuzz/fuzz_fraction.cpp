// The fractional fields take arbitrary bytes from data files, with any separator character.
// The first input byte picks the separator. A value that converts must be finite, and no
// floating-point fault flag may be left raised by the conversion. A table's field converts
// only where the window's does, to the same bits, and never with a NUL byte in it.
#include "numtext/NumberText.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char separator = static_cast<char>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::feclearexcept(FE_ALL_EXCEPT);
    const auto parsed = zeltrovan::ParseFraction(text, separator);
    if (std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID) != 0) {
        std::abort();
    }
    if (parsed && !std::isfinite(parsed.Value)) {
        std::abort();
    }
    const auto field = zeltrovan::ParseFieldFraction(text, separator);
    if (field && (!parsed || std::memcmp(&field.Value, &parsed.Value, sizeof(double)) != 0 ||
                  text.find('\0') != std::string_view::npos)) {
        std::abort();
    }
    return 0;
}
