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
// of their work, on whichever thread runs them; it costs a load.
void CheckCancel();

// While it lives, flag (null for none) stops this thread's computations.
class TCancelOn {
  public:
    explicit TCancelOn(const std::atomic<bool>* flag) noexcept;
    ~TCancelOn();
    TCancelOn(const TCancelOn&) = delete;
    TCancelOn& operator=(const TCancelOn&) = delete;

  private:
    const std::atomic<bool>* FBefore;
};

} // namespace zeltrovan
