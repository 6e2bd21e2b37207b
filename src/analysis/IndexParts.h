#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace zeltrovan {

// Runs part(first, last) over contiguous parts of [0, count), on as many threads as the
// process may use from a size where they pay, on this thread alone below it; every thread is
// joined before this returns. For passes whose every output index is computed from fixed
// inputs, so the result is the same however the indices are split.
void ForEachIndexPart(std::size_t count, const std::function<void(std::size_t, std::size_t)>& part);

// Runs step(i) over the parts, each part up to its first index where step returns false, and
// returns the smallest such index, or count when there is none: where a walk in index order
// would have stopped. Everything step did for smaller indices was done.
template <class TStep> std::size_t FirstStopOfParts(std::size_t count, TStep step) {
    std::atomic<std::size_t> stop = count;
    ForEachIndexPart(count, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            if (!step(i)) {
                std::size_t earlier = stop.load();
                while (i < earlier && !stop.compare_exchange_weak(earlier, i)) {
                }
                return;
            }
        }
    });
    return stop.load();
}

} // namespace zeltrovan
