#include "import/LineReader.h"

#include <algorithm>

namespace zeltrovan {

TLineReader::TLineReader(TByteSource& file, TLineEnds ends, TReadProgress* progress)
    : FFile(file), FEnds(ends), FProgress(progress), FBlock(new char[BlockSize]) {}

bool TLineReader::Fill() {
    if (FNext != FLast) {
        return true;
    }
    if (FFileEnded) {
        return false;
    }
    const std::size_t got = FFile.Read(FBlock.get(), BlockSize);
    FNext = FBlock.get();
    FLast = FNext + got;
    FFileEnded = got == 0;
    if (FBytesRead == 0) {
        FFirstLineHoldsLineFeed = zeltrovan::FirstLineHoldsLineFeed(FNext, FLast);
    }
    FBytesRead += got;
    if (FProgress != nullptr && got != 0 && !FProgress->Advance(FFile.BytesTaken(), FFile.BytesTotal())) {
        throw TReadCancelled{};
    }
    return got != 0;
}

void TLineReader::DropLineFeedAfterCarriageReturn() {
    if (FPendingLineFeed) {
        FPendingLineFeed = false;
        if (Fill() && *FNext == LineFeed) {
            ++FNext;
        }
    }
}

bool TLineReader::AtEndAfterBlock() {
    DropLineFeedAfterCarriageReturn();
    return !Fill() || *FNext == EndOfFileMark;
}

void TLineReader::EndLineAt(const char* stop) noexcept {
    if (*stop == EndOfFileMark) {
        // Left in place: every later read ends here too.
        FNext = stop;
        return;
    }
    FNext = stop + 1;
    if (*stop == LineFeed) {
        return;
    }
    // A line feed already in the block is passed now; one in the next block waits until that
    // block is read, so that no read happens before the caller asks for more. A branch rather
    // than adding the comparison: the next line's start then does not wait for this byte.
    if (FNext == FLast) {
        FPendingLineFeed = true;
    } else if (*FNext == LineFeed) {
        ++FNext;
    }
}

std::string_view TLineReader::NextLine() {
    DropLineFeedAfterCarriageReturn();
    if (!Fill()) {
        return {};
    }
    // Mostly the line ends inside the block and is handed out in place.
    const char* const start = FNext;
    const char* const stop = FindStop(start);
    if (stop == FLast) {
        return LineAcrossBlocks(start);
    }
    EndLineAt(stop);
    return {start, static_cast<std::size_t>(stop - start)};
}

std::string_view TLineReader::LineAcrossBlocks(const char* start) {
    const auto keep = [this](const char* first, const char* last) {
        const std::size_t room = FKeptBytes - std::min(FKeptBytes, FCrossing.View().size());
        FCrossing.Append(first, first + std::min(room, static_cast<std::size_t>(last - first)));
    };
    // The bytes from start to the block's end were looked at already and hold no line end.
    FCrossing.Clear();
    keep(start, FLast);
    FNext = FLast;
    while (Fill()) {
        const char* const piece = FNext;
        const char* const stop = FindStop(piece);
        keep(piece, stop);
        if (stop != FLast) {
            EndLineAt(stop);
            break;
        }
        FNext = FLast;
    }
    return FCrossing.View();
}

} // namespace zeltrovan
