#include "batch/SignalCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

constexpr std::array<int, 3> EndingSignals = {SIGHUP, SIGINT, SIGTERM};

// Read by the handler, which may use nothing but async-signal-safe calls: a fixed buffer and
// a lock-free flag instead of a string.
std::array<char, PATH_MAX> WatchedPath{};
std::atomic<bool> Watching{false};
std::array<struct sigaction, EndingSignals.size()> Previous{};
std::array<bool, EndingSignals.size()> Installed{};

static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RemoveWatchedAndRaise(int signal) {
    if (Watching.load()) {
        ::unlink(WatchedPath.data());
    }
    // SA_RESETHAND has put the default action back and SA_NODEFER leaves the signal
    // unblocked: raising it again ends the process as the signal would have.
    ::raise(signal);
}

} // namespace

TSignalCleanup::TSignalCleanup(const std::string& path) {
    Installed.fill(false);
    // A longer name could not have been created: open refuses it.
    if (path.size() >= WatchedPath.size()) {
        return;
    }
    std::memcpy(WatchedPath.data(), path.data(), path.size());
    WatchedPath[path.size()] = '\0';
    Watching.store(true);
    struct sigaction action {};
    action.sa_handler = RemoveWatchedAndRaise;
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        if (::sigaction(EndingSignals[i], nullptr, &Previous[i]) == 0 && Previous[i].sa_handler != SIG_IGN) {
            Installed[i] = ::sigaction(EndingSignals[i], &action, nullptr) == 0;
        }
    }
}

TSignalCleanup::~TSignalCleanup() {
    for (std::size_t i = 0; i < EndingSignals.size(); ++i) {
        if (Installed[i]) {
            ::sigaction(EndingSignals[i], &Previous[i], nullptr);
        }
    }
    Watching.store(false);
}

} // namespace zeltrovan::batch
