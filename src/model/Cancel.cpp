#include "model/Cancel.h"

namespace zeltrovan {

namespace {

thread_local const std::atomic<bool>* Flag = nullptr;

} // namespace

const std::atomic<bool>* CancelFlag() noexcept {
    return Flag;
}

void CheckCancel() {
    if (Flag != nullptr && Flag->load(std::memory_order_relaxed)) {
        throw TCancelled{};
    }
}

TCancelOn::TCancelOn(const std::atomic<bool>* flag) noexcept : FBefore(Flag) {
    Flag = flag;
}

TCancelOn::~TCancelOn() {
    Flag = FBefore;
}

} // namespace zeltrovan
