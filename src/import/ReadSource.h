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

    TByteSource& Bytes() noexcept { return *FBytes; }
    // The regular file whose bytes are read as they lie, which the parallel reading needs;
    // null for a stream or a compressed file.
    const TDataFile* Seekable() const noexcept { return FGzip ? nullptr : FFile.get(); }
    // The bytes the series is sized for: 0 where they are not known beforehand.
    std::uint64_t SizeHint() const noexcept { return Seekable() != nullptr ? FFile->Size() : 0; }

  private:
    std::unique_ptr<TDataFile> FFile;
    std::unique_ptr<TStreamFile> FStream;
    std::unique_ptr<TGzipSource> FGzip;
    TByteSource* FBytes = nullptr;
};

} // namespace zeltrovan
