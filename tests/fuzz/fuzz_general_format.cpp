// The general number format over arbitrary doubles: it must not crash, and its text must read
// back through the fractional conversion to a value within 15 significant digits.
#include "numtext/GeneralFormat.h"
#include "numtext/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(double) + 1) {
        return 0;
    }
    double value;
    std::memcpy(&value, data, sizeof value);
    // The separator may be any byte but those the format itself writes.
    char separator = static_cast<char>(data[sizeof value]);
    if ((separator >= '0' && separator <= '9') || separator == '-' || separator == 'E' || separator == ' ' ||
        separator == '\0') {
        separator = '.';
    }
    if (!std::isfinite(value)) {
        return 0;
    }
    const std::string text = zeltrovan::FormatGeneral(value, separator);
    const auto back = zeltrovan::ParseFraction(text, separator);
    if (!back) {
        // Values that round up past the largest double are the only texts allowed not to read back.
        if (std::fabs(value) < 1.79769313486231e308) {
            std::abort();
        }
        return 0;
    }
    const double tolerance = std::fabs(value) * 1e-14 + 0x1p-1074;
    if (std::fabs(back.Value - value) > tolerance) {
        std::abort();
    }
    return 0;
}
