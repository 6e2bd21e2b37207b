#include "periodogram/Parts.h"

#include "model/Cancel.h"
#include "model/Parallel.h"

#include <atomic>

namespace zeltrovan {

void ForEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    RunJobs(ThreadsFor(count, 1, threads), [&](unsigned) {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            CheckCancel();
            work(i);
        }
    });
}

} // namespace zeltrovan
