#pragma once

#include <cstddef>
#include <functional>

namespace zeltrovan {

// Runs work(i) for every i in [0, count) on up to `threads` threads, each taking the next index
// in turn; every thread is joined before this returns. A thread that cannot start means fewer
// threads. Callers make work(i) depend on i alone, so the result does not depend on the
// number of threads. The periodogram's one door to threads.
void ForEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

} // namespace zeltrovan
