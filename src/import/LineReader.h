#pragma once

#include "import/DataFile.h"
#include "import/LineBuffer.h"
#include "import/LineStops.h"
#include "import/ReadOptions.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace zeltrovan {

// Thrown out of a reading whose progress listener asked it to stop. Not a std::exception, so
// that no handler of failures inside a line takes it for one.
struct TReadCancelled {};

// Splits a data file into lines while reading it once, in large sequential blocks, by the
// line ends of TLineEnds. Reading errors throw TFileError; the progress listener, if any, is
// told after each block and may end the reading by TReadCancelled.
class TLineReader {
  public:
    static constexpr std::size_t BlockSize = 64 * 1024;

    explicit TLineReader(TDataFile& file, TLineEnds ends = TLineEnds::CarriageReturn,
                         TReadProgress* progress = nullptr);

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

    // Where the next line starts in the file, once a line feed that may belong to the last
    // line's end has been looked at (which may read a block).
    std::uint64_t NextLineOffset() {
        DropLineFeedAfterCarriageReturn();
        return FFile.Position() - static_cast<std::uint64_t>(FLast - FNext);
    }

  private:
    // False when the file holds no further byte; otherwise FNext < FLast.
    bool Fill();
    void DropLineFeedAfterCarriageReturn();
    bool AtEndAfterBlock();
    const char* FindStop(const char* p) const noexcept {
        return FEnds == TLineEnds::CarriageReturn ? FindLineStop<TLineEnds::CarriageReturn>(p, FLast)
                                                  : FindLineStop<TLineEnds::AnyBreak>(p, FLast);
    }
    // Moves past the line end at stop, a line end or byte 26 inside the block.
    void EndLineAt(const char* stop) noexcept;
    // The rest of a line that starts at start and goes on past the block's end.
    std::string_view LineAcrossBlocks(const char* start);

    TDataFile& FFile;
    TLineEnds FEnds;
    TReadProgress* FProgress;
    std::unique_ptr<char[]> FBlock;
    const char* FNext = nullptr;
    const char* FLast = nullptr;
    bool FFileEnded = false;
    // A CR ended the last line and the byte after it has not been looked at yet.
    bool FPendingLineFeed = false;
    // Holds a line that crosses a block boundary.
    TLineBuffer FCrossing;
};

} // namespace zeltrovan
