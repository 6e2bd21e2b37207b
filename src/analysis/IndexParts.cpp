#include "analysis/IndexParts.h"

#include "model/UsableCpus.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace zeltrovan {

namespace {

// A point costs a few nanoseconds in these passes, a thread some tens of microseconds.
constexpr std::size_t IndicesPerThread = std::size_t{1} << 17;

} // namespace

void ForEachIndexPart(std::size_t count, const std::function<void(std::size_t, std::size_t)>& part) {
    const std::size_t parts =
        std::clamp<std::size_t>(std::min<std::size_t>(UsableCpuCount(), count / IndicesPerThread), 1, 64);
    if (parts == 1) {
        part(0, count);
        return;
    }
    // Joined when the block ends, also when starting one of them failed.
    std::vector<std::jthread> workers;
    workers.reserve(parts - 1);
    for (std::size_t p = 1; p < parts; ++p) {
        const std::size_t first = p * count / parts;
        const std::size_t last = (p + 1) * count / parts;
        try {
            workers.emplace_back(part, first, last);
        } catch (const std::system_error&) {
            part(first, last); // no thread to be had: this one does the part
        }
    }
    part(0, count / parts);
}

} // namespace zeltrovan
