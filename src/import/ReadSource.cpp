#include "import/ReadSource.h"

#include <algorithm>
#include <cstring>

namespace zeltrovan {

// The bytes of another source, whose first ones were taken to look at and are given again.
class TReadSource::TReplay : public TByteSource {
  public:
    explicit TReplay(TByteSource& bytes) : FBytes(bytes) {}

    std::string_view Head(std::size_t count) {
        while (FHead.size() < count && !FEnded) {
            char block[512];
            const std::size_t got = FBytes.Read(block, std::min(sizeof block, count - FHead.size()));
            FEnded = got == 0;
            FHead.append(block, got);
        }
        return std::string_view(FHead).substr(0, count);
    }

    // The bytes looked at, then the rest in the same call: a reader that judges the first
    // block it gets sees as much as without the look.
    std::size_t Read(char* buffer, std::size_t size) override {
        std::size_t part = 0;
        if (FGiven < FHead.size()) {
            part = std::min(size, FHead.size() - FGiven);
            std::memcpy(buffer, FHead.data() + FGiven, part);
            FGiven += part;
        }
        return part == size || (part != 0 && FEnded) ? part : part + FBytes.Read(buffer + part, size - part);
    }
    std::uint64_t BytesTaken() const noexcept override { return FBytes.BytesTaken(); }
    std::uint64_t BytesTotal() const noexcept override { return FBytes.BytesTotal(); }

  private:
    TByteSource& FBytes;
    std::string FHead;
    std::size_t FGiven = 0;
    bool FEnded = false;
};

TReadSource::~TReadSource() = default;

TReadSource::TReadSource(const std::string& name, TByteSource& bytes) : FName(name), FBytes(&bytes) {}

std::string_view TReadSource::Head(std::size_t count) {
    if (FReplay == nullptr) {
        FReplay = std::make_unique<TReplay>(*FBytes);
        FBytes = FReplay.get();
    }
    return FReplay->Head(count);
}

TReadSource::TReadSource(const std::string& name, bool streams) : FName(name) {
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
        const std::size_t got = FFile->Size() < sizeof magic ? 0 : FFile->ReadAt(magic, sizeof magic, 0);
        gzip = StartsAsGzip({magic, got});
    }
    if (gzip) {
        FGzip = std::make_unique<TGzipSource>(*FBytes, name);
        FBytes = FGzip.get();
    }
}

void TReadSource::KeepCopy() {
    if (Seekable() != nullptr) {
        return;
    }
    auto copy = std::make_unique<TDataFile>(FName, *FBytes);
    // The inflater and the replay read what they wrap: they go first.
    FReplay.reset();
    FGzip.reset();
    FStream.reset();
    FFile = std::move(copy);
    FBytes = FFile.get();
}

} // namespace zeltrovan
