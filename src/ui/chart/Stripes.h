#pragma once

#include <cstddef>
#include <thread>
#include <vector>

namespace zeltrovan::ui {

// Threads for one pass of a repaint over count points: one below a quarter of a million a
// thread, where starting threads costs more than they save, and never more than the usable
// CPUs or eight.
unsigned StripeThreads(std::size_t count) noexcept;

// Runs work(k) for every k below stripes, k = 0 on the calling thread and each other on a
// thread of its own, and returns when all have finished.
template <class TWork> void RunStripes(unsigned stripes, const TWork& work) {
    std::vector<std::jthread> others;
    others.reserve(stripes > 0 ? stripes - 1 : 0);
    for (unsigned k = 1; k < stripes; ++k) {
        others.emplace_back([&work, k] { work(k); });
    }
    if (stripes > 0) {
        work(0u);
    }
}

} // namespace zeltrovan::ui
