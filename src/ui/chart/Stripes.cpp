#include "ui/chart/Stripes.h"

#include "model/UsableCpus.h"

namespace zeltrovan::ui {

unsigned StripeThreads(std::size_t count) noexcept {
    constexpr std::size_t pointsPerThread = 250'000;
    constexpr unsigned mostThreads = 8;
    // Looked up once: this is asked at every repaint.
    static const unsigned usable = UsableCpuCount();
    return ThreadsFor(count, pointsPerThread, usable, mostThreads);
}

} // namespace zeltrovan::ui
