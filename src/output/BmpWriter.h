#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zeltrovan {

// A picture to be written as a bitmap: rows from the top row down, each row Stride bytes apart,
// pixels as blue, green, red (24 bits) or blue, green, red and an unused byte (32 bits).
struct TBmpPixels {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t BitsPerPixel = 24; // 24 or 32
    std::size_t Stride = 0;          // at least Width * BitsPerPixel / 8
    std::span<const std::uint8_t> Bytes;
};

// The bytes of an uncompressed bitmap file of the picture: the file and information headers
// (no colour table), then the rows from the bottom row up, each padded to a multiple of 4 bytes.
// Throws std::invalid_argument when the description of the buffer does not fit its bytes or the
// file would not fit the format's 32-bit sizes.
std::vector<std::uint8_t> EncodeBmp(const TBmpPixels& pixels);

// Creates fileName (relative to the current directory), or empties it if it exists, and writes
// the picture into it. Throws TFileError "Cannot create file <name>" when it cannot be created,
// and "Stream write error" when a write fails; the file then stays as far as it was written.
void WriteBmpFile(const std::string& fileName, const TBmpPixels& pixels);

} // namespace zeltrovan
