#pragma once

#include "model/Parallel.h"

#include <cstddef>

namespace zeltrovan::ui {

// Threads for one pass of a repaint over count points: one below a quarter of a million a
// thread, where starting threads costs more than they save, and never more than the usable
// CPUs or eight.
unsigned StripeThreads(std::size_t count) noexcept;

// Runs work(k) for every k below stripes, k = 0 on the calling thread and each other on a
// thread of its own where one can be started, and returns when all have finished.
template <class TWork> void RunStripes(unsigned stripes, const TWork& work) {
    RunJobs(stripes, [&work](unsigned k) { work(k); });
}

} // namespace zeltrovan::ui
