/*
 * Draws a progress bar from a done and a total count, for bytes or for files, and remembers the
 * last share drawn so that calls which would not change it write nothing.
 */
#include "batch/TerminalProgress.h"

#include <string>

namespace zeltrovan::batch {

namespace {

constexpr int BarWidth = 40;
// Wide enough to cover the longest bar line with its counts.
constexpr std::size_t LineWidth = 79;

} // namespace

bool TTerminalProgress::Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) {
    Draw(bytesRead, bytesTotal, false);
    return true;
}

void TTerminalProgress::FilesDone(std::uint64_t done, std::uint64_t total) {
    Draw(done, total, true);
}

void TTerminalProgress::Draw(std::uint64_t done, std::uint64_t total, bool files) {
    // A total of 0 means the size is not known, as for a stream, and would divide by zero below.
    if (!FActive || total == 0) {
        return;
    }
    const auto permille = static_cast<int>((done >= total ? total : done) * 1000 / total);
    if (permille == FLastPermille) {
        return;
    }
    FLastPermille = permille;
    // For 3 of 8 files, permille is 375: 15 of the 40 places are filled and the text says 37%.
    const int filled = permille * BarWidth / 1000;
    std::string line = "\r[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(BarWidth - filled), ' ');
    // Appended piece by piece: GCC 12 misreads a chain of string + in release builds.
    line += "] ";
    line += std::to_string(permille / 10);
    line += '%';
    if (files) {
        line += ' ';
        line += std::to_string(done);
        line += '/';
        line += std::to_string(total);
        line += " files";
    }
    FTerminal << line << std::flush;
    FShown = true;
}

void TTerminalProgress::Wipe() {
    if (!FShown) {
        return;
    }
    FTerminal << '\r' << std::string(LineWidth, ' ') << '\r' << std::flush;
    FShown = false;
    // No real share equals -1, so the next Draw after a wipe is not skipped as unchanged.
    FLastPermille = -1;
}

} // namespace zeltrovan::batch
