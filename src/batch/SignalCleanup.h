#pragma once

#include <string>

namespace zeltrovan::batch {

// While watched, a temporary file is removed when SIGHUP, SIGINT or SIGTERM ends the
// process; the signal then takes its default action, so the parent sees the usual status.
// One file at a time; a signal the process was started ignoring stays ignored.
class TSignalCleanup {
  public:
    explicit TSignalCleanup(const std::string& path);
    ~TSignalCleanup();
    TSignalCleanup(const TSignalCleanup&) = delete;
    TSignalCleanup& operator=(const TSignalCleanup&) = delete;
};

} // namespace zeltrovan::batch
