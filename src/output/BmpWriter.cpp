/*
 * Builds a whole bitmap file in memory and writes it out through a POSIX descriptor. EncodeBmp
 * checks the picture's description, fills in the two headers and copies the rows in reverse order.
 * WriteBmpFile encodes first and opens the file afterwards, then loops until the last byte is
 * written.
 */
#include "output/BmpWriter.h"

#include "model/Failure.h"
#include "output/OutputTexts.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace zeltrovan {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t PixelDataOffset = FileHeaderSize + InfoHeaderSize;
// 96 dots per inch.
constexpr std::uint32_t PixelsPerMetre = 3780;

// Writes integers low byte first whatever the machine's byte order, moving FAt along. It does not
// check bounds, so the caller must provide room for each Put.
class THeaderWriter {
  public:
    explicit THeaderWriter(std::uint8_t* at) : FAt(at) {}

    void Put16(std::uint16_t value) { PutLittleEndian(value, 2); }
    void Put32(std::uint32_t value) { PutLittleEndian(value, 4); }

  private:
    void PutLittleEndian(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            *FAt++ = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

    std::uint8_t* FAt;
};

void WriteAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            continue;
        }
        // Zero counts as a failure too, since a write that makes no progress could repeat forever.
        if (written <= 0) {
            throw TFileError(std::string(StreamWriteError));
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

} // namespace

std::vector<std::uint8_t> EncodeBmp(const TBmpPixels& pixels) {
    if (pixels.Width < 0 || pixels.Height < 0 || (pixels.BitsPerPixel != 24 && pixels.BitsPerPixel != 32)) {
        throw std::invalid_argument("bitmap: unsupported size or depth");
    }
    const auto width = static_cast<std::size_t>(pixels.Width);
    const auto height = static_cast<std::size_t>(pixels.Height);
    const std::size_t bytesPerPixel = pixels.BitsPerPixel / 8u;
    const std::size_t rowBytes = width * bytesPerPixel;
    // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes and are padded to 12.
    const std::size_t paddedRow = (rowBytes + 3) / 4 * 4;
    // The last row needs only its pixels, not a full Stride. The test for height 0 keeps height -
    // 1 from wrapping around.
    if (height != 0 &&
        (pixels.Stride < rowBytes || pixels.Bytes.size() < pixels.Stride * (height - 1) + rowBytes)) {
        throw std::invalid_argument("bitmap: pixel buffer smaller than its size");
    }
    const std::size_t imageSize = paddedRow * height;
    // The headers are subtracted from the limit because the total file size must fit 32 bits as
    // well, not just the image size.
    if (imageSize > std::numeric_limits<std::uint32_t>::max() - PixelDataOffset) {
        throw std::invalid_argument("bitmap: too large for the file format");
    }

    std::vector<std::uint8_t> file(PixelDataOffset + imageSize, 0);
    // The Put calls below must add up to exactly 54 bytes, 14 and then 40, because the pixel rows
    // start at that offset.
    THeaderWriter header(file.data());
    header.Put16(0x4D42); // "BM"
    header.Put32(static_cast<std::uint32_t>(file.size()));
    header.Put16(0);
    header.Put16(0);
    header.Put32(static_cast<std::uint32_t>(PixelDataOffset));

    header.Put32(static_cast<std::uint32_t>(InfoHeaderSize));
    header.Put32(static_cast<std::uint32_t>(pixels.Width));
    header.Put32(static_cast<std::uint32_t>(pixels.Height)); // positive: bottom row first
    header.Put16(1);                                         // planes
    header.Put16(pixels.BitsPerPixel);
    header.Put32(0); // BI_RGB, no compression
    header.Put32(static_cast<std::uint32_t>(imageSize));
    header.Put32(PixelsPerMetre);
    header.Put32(PixelsPerMetre);
    header.Put32(0); // colours used: all
    header.Put32(0); // colours important: all

    // The padding bytes stay zero from the allocation.
    for (std::size_t row = 0; row < height; ++row) {
        // File row 0 takes the last source row. The source advances by Stride and the file by
        // paddedRow, which may differ.
        const std::uint8_t* source = pixels.Bytes.data() + (height - 1 - row) * pixels.Stride;
        std::copy_n(source, rowBytes, file.data() + PixelDataOffset + row * paddedRow);
    }
    return file;
}

void WriteBmpFile(const std::string& fileName, const TBmpPixels& pixels) {
    // Encoding comes before the open, so a rejected picture throws while an existing file still
    // has its contents; O_TRUNC would empty it.
    const std::vector<std::uint8_t> bytes = EncodeBmp(pixels);
    const int file = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        throw TFileError(CannotCreateFile(fileName));
    }
    // The descriptor is a plain int that nothing closes by itself, so it is closed here before the
    // exception goes on.
    try {
        WriteAll(file, bytes);
    } catch (...) {
        ::close(file);
        throw;
    }
    // A failed close can mean the data never reached the file.
    if (::close(file) != 0 && errno != EINTR) {
        throw TFileError(std::string(StreamWriteError));
    }
}

} // namespace zeltrovan
