#pragma once

#include <cstdint>
#include <span>

namespace zeltrovan {

// xoshiro256** (Blackman & Vigna 2018) seeded through SplitMix64: integer arithmetic only, so
// a seed gives the same stream on every platform and standard library, which the standard
// distributions do not promise.
class TPortableRandom {
  public:
    // Stream `stream` of seed `seed`: the bootstrap gives each permutation a stream of its own,
    // so which thread draws it does not matter.
    TPortableRandom(std::uint64_t seed, std::uint64_t stream) noexcept;

    std::uint64_t Next() noexcept;
    // Uniform in [0, bound) for bound >= 1, unbiased: draws below 2^64 mod bound are rejected.
    std::uint64_t Below(std::uint64_t bound) noexcept;

  private:
    std::uint64_t FState[4];
};

// Fisher–Yates shuffle of indices with draws from random.
void Shuffle(std::span<std::uint32_t> indices, TPortableRandom& random) noexcept;

} // namespace zeltrovan
