/*
 * Hands indices to the running jobs through one shared atomic counter; the block loop is the index
 * loop run over block numbers.
 */
#include "periodogram/Parts.h"

#include "model/Cancel.h"
#include "model/Parallel.h"

#include <algorithm>
#include <atomic>

namespace zeltrovan {

void ForEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    RunJobs(ThreadsFor(count, 1, threads), [&](unsigned) {
        // Each job's last fetch_add lands at or past count and ends its loop.
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            CheckCancel();
            work(i);
        }
    });
}

void ForEachBlock(std::size_t count, std::size_t blockSize, unsigned threads,
                  const std::function<void(std::size_t first, std::size_t last)>& work) {
    // Rounded up: 10 indices in blocks of 4 give 3 blocks, the last cut to [8, 10).
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    ForEachIndex(blocks, threads, [&](std::size_t block) {
        work(block * blockSize, std::min(count, (block + 1) * blockSize));
    });
}

} // namespace zeltrovan
