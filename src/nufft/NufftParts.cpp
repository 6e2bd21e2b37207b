#include "nufft/NufftParts.h"

#include "model/UsableCpus.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zeltrovan {

unsigned NufftThreadCount(unsigned threads) noexcept {
    return threads == 0 ? UsableCpuCount() : threads;
}

void ForEachNufftPart(std::size_t count, unsigned threads,
                      const std::function<void(std::size_t first, std::size_t last)>& part) {
    const std::size_t parts = std::clamp<std::size_t>(std::min<std::size_t>(threads, count), 1, 256);
    if (parts == 1) {
        part(0, count);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureLock;
    auto guarded = [&](std::size_t first, std::size_t last) {
        try {
            part(first, last);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure) {
                failure = std::current_exception();
            }
        }
    };
    {
        // Joined when the block ends, also when starting one of them failed.
        std::vector<std::jthread> workers;
        workers.reserve(parts - 1);
        for (std::size_t p = 1; p < parts; ++p) {
            const std::size_t first = p * count / parts;
            const std::size_t last = (p + 1) * count / parts;
            try {
                workers.emplace_back(guarded, first, last);
            } catch (const std::system_error&) {
                guarded(first, last);
            }
        }
        guarded(0, count / parts);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ForEachNufftBlock(std::size_t count, std::size_t blockSize, unsigned threads,
                       const std::function<void(std::size_t first, std::size_t last)>& part) {
    const std::size_t blocks = (count + blockSize - 1) / blockSize;
    ForEachNufftPart(blocks, threads, [&](std::size_t first, std::size_t last) {
        part(first * blockSize, std::min(count, last * blockSize));
    });
}

} // namespace zeltrovan
