/*
 * Holds a stop flag and a poll per thread, which TCancelOn swaps in and later restores and
 * CheckCancel consults.
 */
#include "model/Cancel.h"

#include <chrono>

namespace zeltrovan {

namespace {

using TClock = std::chrono::steady_clock;

thread_local const std::atomic<bool>* Flag = nullptr;
thread_local TCancelPoll Poll;
thread_local TClock::time_point Polled;

} // namespace

const std::atomic<bool>* CancelFlag() noexcept {
    return Flag;
}

void CheckCancel() {
    // The poll runs before the flag is tested, so a flag it sets throws in this same call.
    if (Poll.Poll != nullptr) {
        const TClock::time_point now = TClock::now();
        if (now - Polled >= std::chrono::milliseconds(PollEveryMilliseconds)) {
            Polled = now;
            Poll.Poll(Poll.Context);
        }
    }
    if (Flag != nullptr && Flag->load(std::memory_order_relaxed)) {
        throw TCancelled{};
    }
}

TCancelOn::TCancelOn(const std::atomic<bool>* flag, TCancelPoll poll) noexcept
    : FFlagBefore(Flag), FPollBefore(Poll) {
    Flag = flag;
    Poll = poll;
    // Counts from now, so the first poll comes 20 ms later at the earliest.
    Polled = TClock::now();
}

TCancelOn::~TCancelOn() {
    // Polled keeps its value, so an outer poll may wait up to 20 ms more.
    Flag = FFlagBefore;
    Poll = FPollBefore;
}

} // namespace zeltrovan
