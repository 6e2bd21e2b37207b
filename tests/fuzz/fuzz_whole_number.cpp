// The whole-number boxes take any text a user types. Besides not crashing, a value that
// converts must print back to a text that converts to the same value.
#include "numtext/NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = zeltrovan::ParseWholeNumber(text);
    if (parsed) {
        const auto again = zeltrovan::ParseWholeNumber(std::to_string(parsed.Value));
        if (!again || again.Value != parsed.Value) {
            std::abort();
        }
    }
    return 0;
}
