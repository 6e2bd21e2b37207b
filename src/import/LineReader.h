#pragma once

#include "import/ByteSource.h"
#include "import/LineBuffer.h"
#include "import/LineStops.h"
#include "import/ReadOptions.h"

#include <cstddef>
#include <memory>
#include <optional>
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

    explicit TLineReader(TByteSource& file, TLineEnds ends = TLineEnds::CarriageReturn,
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
    // The view stays valid until the next call. A line that runs across blocks is given only
    // up to the bytes KeepLineBytes asks for (one inside a block may be given whole).
    std::string_view NextLine();

    // The bytes of each line the reading needs from now on; the rest of a long line is passed
    // over, not held.
    void KeepLineBytes(std::size_t most) noexcept { FKeptBytes = most; }

    // Where the next line starts in the bytes, once a line feed that may belong to the last
    // line's end has been looked at (which may read a block).
    std::uint64_t NextLineOffset() {
        DropLineFeedAfterCarriageReturn();
        return FBytesRead - static_cast<std::uint64_t>(FLast - FNext);
    }

    // FirstLineHoldsLineFeed of the first block; nullopt until it has been read.
    std::optional<bool> FirstLineHoldsLineFeed() const noexcept {
        return FBytesRead != 0 ? std::optional(FFirstLineHoldsLineFeed) : std::nullopt;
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

    TByteSource& FFile;
    TLineEnds FEnds;
    TReadProgress* FProgress;
    std::unique_ptr<char[]> FBlock;
    const char* FNext = nullptr;
    const char* FLast = nullptr;
    bool FFileEnded = false;
    std::uint64_t FBytesRead = 0;
    bool FFirstLineHoldsLineFeed = false;
    // A CR ended the last line and the byte after it has not been looked at yet.
    bool FPendingLineFeed = false;
    // Holds a line that crosses a block boundary, up to FKeptBytes of it.
    TLineBuffer FCrossing;
    std::size_t FKeptBytes = static_cast<std::size_t>(-1);
};

} // namespace zeltrovan
