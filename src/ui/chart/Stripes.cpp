#include "ui/chart/Stripes.h"

#include "model/UsableCpus.h"

#include <algorithm>

namespace zeltrovan::ui {

unsigned StripeThreads(std::size_t count) noexcept {
    constexpr std::size_t pointsPerThread = 250'000;
    constexpr unsigned mostThreads = 8;
    static const unsigned usable = UsableCpuCount();
    const std::size_t wanted = std::max<std::size_t>(1, count / pointsPerThread);
    return static_cast<unsigned>(std::min<std::size_t>({wanted, usable, mostThreads}));
}

} // namespace zeltrovan::ui
