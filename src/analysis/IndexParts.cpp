#include "analysis/IndexParts.h"

#include "model/Parallel.h"

namespace zeltrovan {

namespace {

// A point costs a few nanoseconds in these passes, a thread some tens of microseconds.
constexpr std::size_t IndicesPerThread = std::size_t{1} << 17;

} // namespace

void ForEachIndexPart(std::size_t count, const std::function<void(std::size_t, std::size_t)>& part) {
    ForEachPart(count, ThreadsFor(count, IndicesPerThread), part);
}

} // namespace zeltrovan
