// The FITS reading on arbitrary bytes: the first byte picks the options (the HDU, whether
// QUALITY and missing rows are kept, any order), the rest is the file. It is read where it
// lies and, gzip-compressed, from memory: a refused table must leave no point, the points
// must come out in time order, and cfitsio's own failures must be refusals, never crashes.
#include "FuzzScratch.h"
#include "import/ProcessFile.h"
#include "model/Failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <zlib.h>

namespace {

using zeltrovan::fuzzing::ScratchFile;

class TNullSink : public zeltrovan::TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

// bytes as one gzip member, deflated in a single call.
std::string Gzipped(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One reading; a failure (a compressed stream cut short) is an outcome like a refusal.
void Read(const std::string& name, const zeltrovan::TReadOptions& options) {
    zeltrovan::TWorkData data;
    data.State.DataFileName = ScratchFile(name).string();
    TNullSink messages;
    bool refused = false;
    try {
        refused = zeltrovan::ProcessDataFile(data, {}, '.', messages, options).End ==
                  zeltrovan::TReadEnd::HeaderRefused;
    } catch (const zeltrovan::TFailure&) {
    }
    const auto x = data.Series1.XValues();
    if (!std::is_sorted(x.begin(), x.end()) || (refused && !x.empty())) {
        std::abort();
    }
}

} // namespace

// cfitsio sizes its tables of columns and keywords from the numbers a header gives and checks
// each allocation: one too large to be had must come back null, as it does without the
// sanitizer, and become a refusal of the file.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    zeltrovan::TReadOptions options;
    options.Streams = true;
    options.Hdu = choice % 4 == 0 ? "" : choice % 4 == 1 ? "1" : choice % 4 == 2 ? "LIGHTCURVE" : "9";
    options.AnyQuality = (choice & 4) != 0;
    options.Missing = (choice & 8) != 0 ? zeltrovan::TMissingRows::Stop : zeltrovan::TMissingRows::Skip;
    options.AnyOrder = (choice & 16) != 0;
    zeltrovan::fuzzing::WriteScratch(ScratchFile("lc.fits"), bytes);
    zeltrovan::fuzzing::WriteScratch(ScratchFile("lc.fits.gz"), Gzipped(bytes));
    // Both of cfitsio's drivers, each held to the checks of Read. They need not agree on a
    // broken header: the disk driver weighs some layouts the memory driver does not.
    (void)Read("lc.fits", options);
    (void)Read("lc.fits.gz", options);
    return 0;
}
