#pragma once

#include <cstdint>

namespace zeltrovan {

// An RGB triple, each channel 0..255.
struct TColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;

    friend constexpr bool operator==(TColour, TColour) = default;
};

namespace colours {
inline constexpr TColour Red{255, 0, 0};
inline constexpr TColour Blue{0, 0, 255};
inline constexpr TColour Green{0, 128, 0};
inline constexpr TColour Lime{0, 255, 0};
} // namespace colours

} // namespace zeltrovan
