/*
 * Shares index ranges out over threads; the block form counts whole blocks and passes them to the
 * part form.
 */
#include "nufft/NufftParts.h"

#include "model/Parallel.h"

#include <algorithm>

namespace zeltrovan {

void ForEachNufftPart(std::size_t count, unsigned threads,
                      const std::function<void(std::size_t first, std::size_t last)>& part) {
    ForEachPart(count, ThreadsFor(count, 1, threads, 256), part);
}

void ForEachNufftBlock(std::size_t count, std::size_t blockSize, unsigned threads,
                       const std::function<void(std::size_t first, std::size_t last)>& part) {
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    ForEachNufftPart(blocks, threads, [&](std::size_t first, std::size_t last) {
        // Neighbouring blocks reach part as one range, cut at count: 10 indices in blocks of 4 end
        // at 10.
        part(first * blockSize, std::min(count, last * blockSize));
    });
}

} // namespace zeltrovan
