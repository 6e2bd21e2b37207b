#pragma once

#include <atomic>

namespace zeltrovan {

// A long computation stopped from outside (the Python module's Ctrl-C). Not a std::exception:
// the places that turn failures into a file's status or a message let it through, so that it
// ends the whole call and no row or report is made of it.
class TCancelled {};

// The flag that stops the computations this thread runs, and those of the threads it starts
// through Parallel.h, which take the flag of the thread that started them; null for none.
const std::atomic<bool>* CancelFlag() noexcept;

// Throws TCancelled once this thread's flag is set. Long computations call it between blocks
// of their work, on whichever thread runs them; it costs a load, and on the thread that set
// the flag up with a poll, a look at the clock too.
void CheckCancel();

// What the thread that sets a flag up calls from its checks, at most every PollEvery, to
// learn whether to set it (the Python module looks for a pending signal there).
struct TCancelPoll {
    void (*Poll)(void* context) noexcept = nullptr;
    void* Context = nullptr;
};
inline constexpr int PollEveryMilliseconds = 20;

// While it lives, flag (null for none) stops this thread's computations, and this thread's
// checks call poll.
class TCancelOn {
  public:
    explicit TCancelOn(const std::atomic<bool>* flag, TCancelPoll poll = {}) noexcept;
    ~TCancelOn();
    TCancelOn(const TCancelOn&) = delete;
    TCancelOn& operator=(const TCancelOn&) = delete;

  private:
    const std::atomic<bool>* FFlagBefore;
    TCancelPoll FPollBefore;
};

} // namespace zeltrovan
