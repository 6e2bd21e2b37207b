#pragma once

#include "import/DataFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zeltrovan {

// Splits a data file into lines while reading it once, in large sequential blocks.
// A line ends at CR; one LF directly after that CR belongs to the line end, any other LF is
// part of the line. Byte 26 ends the file wherever it stands; the last line needs no end.
// Reading errors throw TFileError.
class TLineReader {
  public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    explicit TLineReader(TDataFile& file);

    // Byte 26 (Ctrl-Z).
    static constexpr char EndOfFileMark = 26;

    // True when no byte is left or the next byte is 26.
    bool AtEnd() {
        // Inline while the next byte is already in the block and no line feed waits to be
        // looked at: the case after every line that ends inside the block.
        if (!FPendingLineFeed && FNext != FLast) {
            return *FNext == EndOfFileMark;
        }
        return AtEndAfterBlock();
    }

    // The next line without its end. At the end of the file every call gives an empty line.
    // The view stays valid until the next call.
    std::string_view NextLine();

  private:
    // False when the file holds no further byte; otherwise FNext < FLast.
    bool Fill();
    void DropLineFeedAfterCarriageReturn();
    bool AtEndAfterBlock();
    // Moves past the line end at stop, a CR or byte 26 inside the block.
    void EndLineAt(const char* stop) noexcept;
    // The rest of a line that starts at start and goes on past the block's end.
    std::string_view LineAcrossBlocks(const char* start);

    TDataFile& FFile;
    std::unique_ptr<char[]> FBlock;
    const char* FNext = nullptr;
    const char* FLast = nullptr;
    bool FFileEnded = false;
    // A CR ended the last line and the byte after it has not been looked at yet.
    bool FPendingLineFeed = false;
    // Holds a line that crosses a block boundary.
    std::string FCrossing;
};

} // namespace zeltrovan
