#pragma once

#include <cstddef>
#include <functional>

namespace zeltrovan {

// Runs work(i) for every i in [0, count) on up to `threads` threads (0: the usable CPUs) from
// the program's one home for threads, each taking the next index in turn, so uneven items
// balance. Callers make work(i) depend on i alone, so the result does not depend on the
// number of threads. The first exception comes out once all have finished.
void ForEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// The same over blocks of blockSize indices, work(first, last) a block: for loops whose every
// index costs some tens of nanoseconds, where a thread pays only from some thousands on.
void ForEachBlock(std::size_t count, std::size_t blockSize, unsigned threads,
                  const std::function<void(std::size_t first, std::size_t last)>& work);

} // namespace zeltrovan
