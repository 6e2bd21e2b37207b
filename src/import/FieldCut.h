#pragma once

#include <cstdint>
#include <string_view>

namespace zeltrovan {

// The text at 1-based positions from..to of line, both inclusive: a start beyond the end
// gives an empty text, a length that reaches past the end is cut there, and a length of zero
// or less gives an empty text. A start below 1, which the settings checks never let through,
// gives an empty text too. Any 32-bit positions are safe.
constexpr std::string_view CutField(std::string_view line, std::int32_t from, std::int32_t to) noexcept {
    const std::int64_t length = std::int64_t{to} - from + 1;
    if (length <= 0 || from < 1 || static_cast<std::uint64_t>(from) > line.size()) {
        return {};
    }
    // Built directly rather than by substr, whose range check and throw path the test above
    // already makes dead; this runs twice for every data line.
    const std::size_t start = static_cast<std::size_t>(from) - 1;
    const std::size_t rest = line.size() - start;
    return {line.data() + start,
            static_cast<std::uint64_t>(length) < rest ? static_cast<std::size_t>(length) : rest};
}

} // namespace zeltrovan
