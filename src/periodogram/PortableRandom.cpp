/*
 * Expands a seed and a stream number into 256 bits of state, steps that state for raw 64-bit
 * draws, and builds bounded draws and a shuffle on them. Changing any constant, shift or the
 * number of draws taken changes every result that depends on a seed.
 */
#include "periodogram/PortableRandom.h"

#include <bit>
#include <utility>

namespace zeltrovan {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) noexcept {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

TPortableRandom::TPortableRandom(std::uint64_t seed, std::uint64_t stream) noexcept {
    // The stream number is mixed in through a SplitMix64 step of its own, so neighbouring
    // streams of one seed start far apart.
    std::uint64_t streamState = stream;
    // SplitMix64 advances its argument, hence the separate copy of stream.
    std::uint64_t state = seed ^ SplitMix64(streamState);
    for (std::uint64_t& word : FState) {
        word = SplitMix64(state);
    }
}

std::uint64_t TPortableRandom::Next() noexcept {
    const std::uint64_t result = std::rotl(FState[1] * 5, 7) * 9;
    const std::uint64_t t = FState[1] << 17;
    // The order matters: later lines use words already changed by earlier ones, while result and t
    // hold the old FState[1].
    FState[2] ^= FState[0];
    FState[3] ^= FState[1];
    FState[1] ^= FState[2];
    FState[0] ^= FState[3];
    FState[2] ^= t;
    FState[3] = std::rotl(FState[3], 45);
    return result;
}

std::uint64_t TPortableRandom::Below(std::uint64_t bound) noexcept {
    // 0 - bound wraps to 2^64 - bound, which has the same remainder as 2^64. For bound 10 the
    // threshold is 6: draws 0 to 5 are repeated, and the number of draws left is a multiple of 10.
    // A bound of 0 would divide by zero.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t draw = Next();
        if (draw >= threshold) {
            return draw % bound;
        }
    }
}

void Shuffle(std::span<std::uint32_t> indices, TPortableRandom& random) noexcept {
    // The last open place may swap with itself, as an even choice among all orders requires. Spans
    // of zero or one index draw nothing.
    for (std::size_t i = indices.size(); i > 1; --i) {
        const std::uint64_t j = random.Below(i);
        std::swap(indices[i - 1], indices[j]);
    }
}

} // namespace zeltrovan
