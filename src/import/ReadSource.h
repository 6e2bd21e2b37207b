#pragma once

#include "import/ByteSource.h"
#include "import/DataFile.h"
#include "import/GzipSource.h"
#include "import/StreamFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zeltrovan {

// The bytes a reading takes from the data file it names. A regular file is read as a snapshot
// (TDataFile). Where streams are allowed, standard input ("-"), FIFOs and pipes are read as
// they come, and a file that begins as gzip does is read inflated.
class TReadSource {
  public:
    TReadSource(const std::string& name, bool streams);
    // The bytes of another source, which outlives this one, read as a stream of the file name.
    TReadSource(const std::string& name, TByteSource& bytes);
    ~TReadSource();

    TByteSource& Bytes() noexcept { return *FBytes; }
    // Up to count of the first bytes Bytes() gives (inflated, for a compressed file), read
    // again by Bytes() afterwards; fewer where the content is shorter.
    std::string_view Head(std::size_t count);
    const std::string& Name() const noexcept { return FName; }
    // Whether Bytes() are the file's own, as they lie on disk (not a stream, not inflated).
    bool OnDisk() const noexcept { return FFile != nullptr && !FGzip; }
    // The regular file whose bytes are read as they lie, which the parallel reading needs;
    // null for a stream or a compressed file.
    const TDataFile* Seekable() const noexcept { return FGzip ? nullptr : FFile.get(); }
    // Makes the source Seekable(): a stream or compressed file is read to its end into a
    // temporary copy (see TDataFile), which Bytes() then read from its start.
    void KeepCopy();
    // The bytes the series is sized for: 0 where they are not known beforehand.
    std::uint64_t SizeHint() const noexcept { return Seekable() != nullptr ? FFile->Size() : 0; }

  private:
    class TReplay;

    std::string FName;
    std::unique_ptr<TDataFile> FFile;
    std::unique_ptr<TStreamFile> FStream;
    std::unique_ptr<TGzipSource> FGzip;
    std::unique_ptr<TReplay> FReplay;
    TByteSource* FBytes = nullptr;
};

} // namespace zeltrovan
