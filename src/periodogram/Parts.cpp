#include "periodogram/Parts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zeltrovan {

void ForEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto take = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                next.store(count); // the others stop at their next index
            }
        }
    };
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    {
        std::vector<std::jthread> workers;
        for (std::size_t p = 1; p < parts; ++p) {
            try {
                workers.emplace_back(take);
            } catch (const std::system_error&) {
                break;
            }
        }
        take();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace zeltrovan
