#include "import/LineReader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zeltrovan {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char EndOfFileMark = TLineReader::EndOfFileMark;

constexpr std::uint64_t EveryByte(unsigned char byte) {
    return 0x0101010101010101ull * byte;
}

// Marks with its high bit every byte of word that is zero; the lowest mark is exact.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - EveryByte(1)) & ~word & EveryByte(0x80);
}

// The first CR or byte 26 in [p, last), or last; eight bytes at a time. The first byte in
// memory is the lowest of a loaded word, where the zero-byte marks are exact.
static_assert(std::endian::native == std::endian::little);
const char* FindLineStop(const char* p, const char* last) noexcept {
    while (last - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t stops =
            ZeroBytes(word ^ EveryByte(CarriageReturn)) | ZeroBytes(word ^ EveryByte(EndOfFileMark));
        if (stops != 0) {
            return p + std::countr_zero(stops) / 8;
        }
        p += 8;
    }
    while (p != last && *p != CarriageReturn && *p != EndOfFileMark) {
        ++p;
    }
    return p;
}

} // namespace

TLineReader::TLineReader(TDataFile& file) : FFile(file), FBlock(new char[BlockSize]) {}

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
    // A line feed already in the block is passed now; one in the next block waits until that
    // block is read, so that no read happens before the caller asks for more. A branch rather
    // than adding the comparison: the next line's start then does not wait for this byte.
    FNext = stop + 1;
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
    const char* const stop = FindLineStop(start, FLast);
    if (stop == FLast) {
        return LineAcrossBlocks(start);
    }
    EndLineAt(stop);
    return {start, static_cast<std::size_t>(stop - start)};
}

std::string_view TLineReader::LineAcrossBlocks(const char* start) {
    // The bytes from start to the block's end were looked at already and hold no line end.
    FCrossing.assign(start, FLast);
    FNext = FLast;
    while (Fill()) {
        const char* const piece = FNext;
        const char* const stop = FindLineStop(piece, FLast);
        FCrossing.append(piece, stop);
        if (stop != FLast) {
            EndLineAt(stop);
            break;
        }
        FNext = FLast;
    }
    return FCrossing;
}

} // namespace zeltrovan
