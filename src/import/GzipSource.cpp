/*
 * Inflates gzip data from another byte source into the caller's buffer. Read refills the input
 * block when it is used up and runs inflate until there is some output. The zlib stream and the
 * two flags in TInflater carry the position from one call to the next, across joined members.
 */
#include "import/GzipSource.h"

#include <climits>
#include <new>
#include <zlib.h>

namespace zeltrovan {

namespace {

constexpr std::size_t InputBytes = 64 * 1024;
// The largest window and the gzip wrapper only (16 over the window bits).
constexpr int GzipWindowBits = 15 + 16;

} // namespace

struct TGzipSource::TInflater {
    // Zeroed, as inflateInit2 needs: null allocators select zlib's own, and there is no input yet.
    z_stream Stream{};
    std::unique_ptr<unsigned char[]> Input{new unsigned char[InputBytes]};
    bool InputEnded = false;
    // A member ended and no byte after it has been looked at yet.
    bool BetweenMembers = false;
};

TGzipSource::TGzipSource(TByteSource& compressed, std::string name)
    : FCompressed(compressed), FName(std::move(name)), FInflater(std::make_unique<TInflater>()) {
    if (inflateInit2(&FInflater->Stream, GzipWindowBits) != Z_OK) {
        throw std::bad_alloc();
    }
}

TGzipSource::~TGzipSource() {
    inflateEnd(&FInflater->Stream);
}

void TGzipSource::Fail(const std::string& reason) const {
    throw TCompressedDataError("Cannot read file \"" + FName + "\": " + reason);
}

std::size_t TGzipSource::Read(char* buffer, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    z_stream& stream = FInflater->Stream;
    stream.next_out = reinterpret_cast<unsigned char*>(buffer);
    stream.avail_out = static_cast<uInt>(size < UINT_MAX ? size : UINT_MAX);
    // Loops until at least one byte is out: a header or an empty member yields none, and returning
    // 0 would mean the end.
    while (stream.next_out == reinterpret_cast<unsigned char*>(buffer)) {
        if (stream.avail_in == 0 && !FInflater->InputEnded) {
            stream.next_in = FInflater->Input.get();
            stream.avail_in = static_cast<uInt>(
                FCompressed.Read(reinterpret_cast<char*>(FInflater->Input.get()), InputBytes));
            FInflater->InputEnded = stream.avail_in == 0;
        }
        if (FInflater->BetweenMembers) {
            // Input was refilled above if it could be, so none here is the real end.
            if (stream.avail_in == 0) {
                return 0;
            }
            // Another member follows, as in files joined with cat.
            FInflater->BetweenMembers = false;
            // The reset leaves the input position alone, so the next member is read from the rest
            // of the block.
            if (inflateReset(&stream) != Z_OK) {
                Fail("the compressed data is damaged");
            }
        }
        // Empty input fails here too, since no member has ended.
        if (stream.avail_in == 0) {
            Fail("the compressed data ends before its end mark (the file is cut off)");
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            FInflater->BetweenMembers = true;
        } else if (result == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            Fail(std::string("the compressed data is damaged (") +
                 (stream.msg != nullptr ? stream.msg : "zlib error " + std::to_string(result)) + ")");
        }
    }
    return static_cast<std::size_t>(stream.next_out - reinterpret_cast<unsigned char*>(buffer));
}

} // namespace zeltrovan
