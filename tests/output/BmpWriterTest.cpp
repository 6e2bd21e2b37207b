/*
 * Checks that a picture held in memory becomes the right BMP bytes and that those bytes reach a
 * file or fail with a known message. TTestPicture builds pixels whose values reveal their
 * position. The encoding tests pass them to EncodeBmp and inspect headers, row order and padding
 * at fixed offsets. The file tests then take EncodeBmp as the reference: what WriteBmpFile leaves
 * on disk must equal it byte for byte.
 */
#include "output/BmpWriter.h"

#include "model/Failure.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace zeltrovan {
namespace {

// Builds the number from four bytes, lowest first, so the result does not depend on the host's
// byte order. Each byte is widened to unsigned before its shift, because a byte of 0x80 or more
// moved 24 places would not fit a signed int. Reading past the end throws through at().
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

std::uint16_t Read16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// A top-down picture whose every pixel tells where it came from: blue = column, green = row,
// red = 200. The buffer has spare bytes after each row, as a drawing surface's rows may.
struct TTestPicture {
    TTestPicture(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel) {
        const std::size_t bytesPerPixel = bitsPerPixel / 8u;
        const std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel + 5;
        // The filler differs from the zero expected as file padding, so spare bytes copied from
        // the source row would show up in the padding check.
        Bytes.assign(stride * static_cast<std::size_t>(height), 0xEE);
        for (std::int32_t row = 0; row < height; ++row) {
            for (std::int32_t column = 0; column < width; ++column) {
                std::uint8_t* pixel = Bytes.data() + static_cast<std::size_t>(row) * stride +
                                      static_cast<std::size_t>(column) * bytesPerPixel;
                pixel[0] = static_cast<std::uint8_t>(column);
                pixel[1] = static_cast<std::uint8_t>(row);
                pixel[2] = 200;
                // Only a 32-bit pixel has a fourth byte; with 24 bits, index 3 would already be
                // the next pixel's blue or a spare byte.
                if (bytesPerPixel == 4) {
                    pixel[3] = 0;
                }
            }
        }
        // Pixels.Bytes is a view of the Bytes vector, so the vector must be filled first and the
        // picture must outlive every use of its Pixels.
        Pixels = {width, height, bitsPerPixel, stride, Bytes};
    }
    std::vector<std::uint8_t> Bytes;
    TBmpPixels Pixels;
};

TEST(BmpEncoding, OddWidthHeadersAndBottomUpPaddedRows) {
    // 5 pixels of 3 bytes: 15 bytes a row, padded to 16.
    const TTestPicture picture(5, 3, 24);
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture.Pixels);

    // A fatal check, since the unchecked indexing below relies on this size: 54 header bytes and 3
    // rows of 16, 102 in all.
    ASSERT_EQ(bytes.size(), 54u + 16u * 3u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Read32(bytes, 2), bytes.size());
    EXPECT_EQ(Read16(bytes, 6), 0u);
    EXPECT_EQ(Read16(bytes, 8), 0u);
    EXPECT_EQ(Read32(bytes, 10), 54u);
    EXPECT_EQ(Read32(bytes, 14), 40u);
    EXPECT_EQ(Read32(bytes, 18), 5u);
    // In a BMP a positive height means that the bottom row is stored first, which the pixel loop
    // below relies on.
    EXPECT_EQ(Read32(bytes, 22), 3u);
    EXPECT_EQ(Read16(bytes, 26), 1u);
    EXPECT_EQ(Read16(bytes, 28), 24u);
    EXPECT_EQ(Read32(bytes, 30), 0u);
    // The image size counts padding: 3 rows of 16 bytes, not of 15.
    EXPECT_EQ(Read32(bytes, 34), 48u);
    EXPECT_EQ(Read32(bytes, 38), 3780u);
    EXPECT_EQ(Read32(bytes, 42), 3780u);
    EXPECT_EQ(Read32(bytes, 46), 0u);
    EXPECT_EQ(Read32(bytes, 50), 0u);

    for (std::size_t fileRow = 0; fileRow < 3; ++fileRow) {
        const std::size_t rowStart = 54 + fileRow * 16;
        // File row 0 holds picture row 2, and file row 2 holds picture row 0.
        const auto pictureRow = static_cast<std::uint8_t>(2 - fileRow);
        for (std::size_t column = 0; column < 5; ++column) {
            EXPECT_EQ(bytes[rowStart + column * 3], column) << "row " << fileRow;
            EXPECT_EQ(bytes[rowStart + column * 3 + 1], pictureRow) << "row " << fileRow;
            EXPECT_EQ(bytes[rowStart + column * 3 + 2], 200) << "row " << fileRow;
        }
        EXPECT_EQ(bytes[rowStart + 15], 0) << "padding of row " << fileRow;
    }
}

TEST(BmpEncoding, ThirtyTwoBitsNeedNoPadding) {
    // A row is 3 * 4 = 12 bytes, already a multiple of four. The source stride is 17, so the spare
    // bytes still have to be dropped.
    const TTestPicture picture(3, 2, 32);
    const std::vector<std::uint8_t> bytes = EncodeBmp(picture.Pixels);

    ASSERT_EQ(bytes.size(), 54u + 12u * 2u);
    EXPECT_EQ(Read16(bytes, 28), 32u);
    EXPECT_EQ(Read32(bytes, 34), 24u);
    // Top-left pixel of the picture: first pixel of the last file row.
    EXPECT_EQ(bytes[54 + 12 + 0], 0);
    EXPECT_EQ(bytes[54 + 12 + 1], 0);
    EXPECT_EQ(bytes[54 + 12 + 2], 200);
    // Bottom-right pixel: last pixel of the first file row.
    EXPECT_EQ(bytes[54 + 8 + 0], 2);
    EXPECT_EQ(bytes[54 + 8 + 1], 1);
}

TEST(BmpEncoding, RejectsBufferSmallerThanItsSize) {
    const TTestPicture picture(4, 4, 24);
    TBmpPixels tooShort = picture.Pixels;
    // The stride is 4 * 3 + 5 = 17, giving 68 bytes. The last pixel ends at 3 * 17 + 12 = 63, so
    // cutting five bytes would lose only spare ones; cutting six leaves 62 and takes a byte of the
    // picture.
    tooShort.Bytes = tooShort.Bytes.first(tooShort.Bytes.size() - 6);
    EXPECT_THROW(EncodeBmp(tooShort), std::invalid_argument);
    TBmpPixels narrowStride = picture.Pixels;
    // One byte less than the 12 that a row's pixels need, while the buffer itself stays long
    // enough, so only the stride can be the cause.
    narrowStride.Stride = 11;
    EXPECT_THROW(EncodeBmp(narrowStride), std::invalid_argument);
}

class BmpFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        FFolder = std::filesystem::temp_directory_path() / ("zeltrovan_bmp_" + std::to_string(::getpid()));
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    static std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators take each byte as it is, without skipping white space. A file
        // that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path FFolder;
};

TEST_F(BmpFile, WritesTheEncodedBytesAndOverwritesALongerFile) {
    const std::filesystem::path path = FFolder / "chart.bmp";
    {
        // The inner scope closes this stream, so all 10000 bytes are in the file before it is
        // rewritten. The new picture takes 54 + 5 * 24 = 174 bytes; without truncation a tail of
        // 'x' would remain.
        std::ofstream old(path, std::ios::binary);
        old << std::string(10000, 'x');
    }
    const TTestPicture picture(7, 5, 24);
    WriteBmpFile(path.string(), picture.Pixels);
    EXPECT_EQ(ReadAll(path), EncodeBmp(picture.Pixels));
}

TEST_F(BmpFile, CreateFailureNamesTheFile) {
    const TTestPicture picture(2, 2, 24);
    struct TCase {
        std::string Name;
        std::string Expected;
    };
    const std::string missingFolder = (FFolder / "no such folder" / "a.bmp").string();
    // Three ways for creation to fail: a parent folder that does not exist, an empty name, and a
    // name that belongs to a folder.
    for (const TCase& c :
         {TCase{missingFolder, "Cannot create file " + missingFolder}, TCase{"", "Cannot create file "},
          TCase{FFolder.string(), "Cannot create file " + FFolder.string()}}) {
        try {
            WriteBmpFile(c.Name, picture.Pixels);
            ADD_FAILURE() << "no failure for '" << c.Name << "'";
        } catch (const TFileError& failure) {
            EXPECT_EQ(std::string(failure.what()), c.Expected);
        }
    }
}

// This device opens normally but refuses the data, so the failure comes after creation and has its
// own message without the file name. The file is only 54 + 3 * 12 = 90 bytes, so a buffering
// stream may not report the error until it is flushed or closed.
TEST(BmpFileWrite, FullDeviceGivesStreamWriteError) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const TTestPicture picture(3, 3, 24);
    try {
        WriteBmpFile("/dev/full", picture.Pixels);
        ADD_FAILURE() << "writing to /dev/full succeeded";
    } catch (const TFileError& failure) {
        EXPECT_EQ(std::string(failure.what()), "Stream write error");
    }
}

} // namespace
} // namespace zeltrovan
