/*
 * Picks the source that a reading draws its bytes from: a file or a stream at the bottom and, when
 * the leading bytes call for it, an inflating source on top. FBytes ends up at the outermost one.
 */
#include "import/ReadSource.h"

namespace zeltrovan {

TReadSource::TReadSource(const std::string& name, bool streams) {
    if (!streams) {
        FFile = std::make_unique<TDataFile>(name);
        FBytes = FFile.get();
        return;
    }
    bool gzip = false;
    if (IsStreamName(name)) {
        FStream = std::make_unique<TStreamFile>(name);
        FBytes = FStream.get();
        gzip = StartsAsGzip(FStream->Peek(TGzipSource::MagicBytes));
    } else {
        FFile = std::make_unique<TDataFile>(name);
        FBytes = FFile.get();
        char magic[TGzipSource::MagicBytes];
        // A file shorter than the magic bytes is not probed and is read as it lies.
        const std::size_t got = FFile->Size() < sizeof magic ? 0 : FFile->ReadAt(magic, sizeof magic, 0);
        gzip = StartsAsGzip({magic, got});
    }
    if (gzip) {
        FGzip = std::make_unique<TGzipSource>(*FBytes, name);
        FBytes = FGzip.get();
    }
}

} // namespace zeltrovan
