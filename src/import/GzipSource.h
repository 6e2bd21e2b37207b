#pragma once

#include "import/ByteSource.h"
#include "import/DataFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zeltrovan {

// A compressed stream that is not whole: its bytes stop before its end, or are not what the
// gzip format allows. Like a file changed while read, it ends the reading as a failure, not
// as a bad line, since what the file holds from there on is unknown.
class TCompressedDataError : public TFileChangedError {
  public:
    using TFileChangedError::TFileChangedError;
};

// Whether bytes begin as a gzip file does.
constexpr bool StartsAsGzip(std::string_view bytes) noexcept {
    return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b';
}

// The inflated content of a gzip file read from compressed, one member after another as gunzip
// reads them. Progress is the compressed file's.
class TGzipSource : public TByteSource {
  public:
    // Bytes StartsAsGzip looks at.
    static constexpr std::size_t MagicBytes = 2;

    TGzipSource(TByteSource& compressed, std::string name);
    ~TGzipSource() override;
    TGzipSource(const TGzipSource&) = delete;
    TGzipSource& operator=(const TGzipSource&) = delete;

    // Throws TCompressedDataError for a broken or cut-off stream.
    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t BytesTaken() const noexcept override { return FCompressed.BytesTaken(); }
    std::uint64_t BytesTotal() const noexcept override { return FCompressed.BytesTotal(); }

  private:
    struct TInflater;

    [[noreturn]] void Fail(const std::string& reason) const;

    TByteSource& FCompressed;
    std::string FName;
    std::unique_ptr<TInflater> FInflater;
};

} // namespace zeltrovan
