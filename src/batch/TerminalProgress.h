#pragma once

#include "import/ReadOptions.h"

#include <cstdint>
#include <ostream>

namespace zeltrovan::batch {

// A one-line bar on a terminal, redrawn in place with a carriage return whenever the shown
// share changes, and wiped before anything else is written to the terminal. Draws nothing
// when not active (standard error is not a terminal).
class TTerminalProgress : public TReadProgress {
  public:
    TTerminalProgress(std::ostream& terminal, bool active) : FTerminal(terminal), FActive(active) {}
    ~TTerminalProgress() override { Wipe(); }
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    // Bytes of a reading; never cancels.
    bool Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) override;
    // Files of a run of many: "done/total files" after the bar.
    void FilesDone(std::uint64_t done, std::uint64_t total);
    // Clears the bar's line, so that the next text starts at its beginning.
    void Wipe();

  private:
    void Draw(std::uint64_t done, std::uint64_t total, bool files);

    std::ostream& FTerminal;
    bool FActive;
    bool FShown = false;
    int FLastPermille = -1;
};

} // namespace zeltrovan::batch
