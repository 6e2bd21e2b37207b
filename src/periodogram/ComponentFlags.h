#pragma once

#include <cstdint>
#include <string>

namespace zeltrovan {

// What a found component's row warns of, a bit each; the words are those of the summary's
// flags column, in this order.
enum class TComponentFlag : std::uint32_t {
    RedNoise = 1U << 0,
    EvenCadence = 1U << 1,
    BeyondSpan = 1U << 2,
    FewPoints = 1U << 3,
    NotConverged = 1U << 4,
    UnevenDerivative = 1U << 5,
    EdgeOfGrid = 1U << 6,
};

class TComponentFlags {
  public:
    void Set(TComponentFlag flag, bool on = true) { FBits |= on ? static_cast<std::uint32_t>(flag) : 0U; }
    bool Has(TComponentFlag flag) const { return (FBits & static_cast<std::uint32_t>(flag)) != 0; }
    // Whether a flag says the false-alarm probability does not hold: every one but even-cadence,
    // which says the grid was cut at the Nyquist frequency, where the fap still holds.
    bool VoidFap() const { return (FBits & ~static_cast<std::uint32_t>(TComponentFlag::EvenCadence)) != 0; }
    // The words separated by commas; empty without a flag.
    std::string Words() const;
    bool operator==(const TComponentFlags&) const = default;

  private:
    std::uint32_t FBits = 0;
};

} // namespace zeltrovan
