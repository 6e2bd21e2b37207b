#pragma once

#include <cstddef>
#include <functional>

namespace zeltrovan {

// The transform's door to the parallel home (model/Parallel.h): part(first, last) over
// contiguous parts of [0, count) on up to `threads` threads, fewer where threads cannot start.
// Callers split their work into units fixed by the data alone, so the result never depends on
// how the units fall to threads.
void ForEachNufftPart(std::size_t count, unsigned threads,
                      const std::function<void(std::size_t first, std::size_t last)>& part);

// part(first, last) over [0, count) in blocks of blockSize indices, the blocks spread over the
// threads as above: for passes whose every index is computed alone, where a thread pays only
// from some thousands of indices on.
void ForEachNufftBlock(std::size_t count, std::size_t blockSize, unsigned threads,
                       const std::function<void(std::size_t first, std::size_t last)>& part);

} // namespace zeltrovan
