// The whole process-file action on arbitrary file bytes with arbitrary box texts. The input is
// split at the first five 0xFF bytes into the texts of Edit3..Edit7, then one byte for the
// decimal separator, then the file's bytes; missing pieces keep the boxes' defaults.
// Expected outcomes are messages or a TFailure; anything else, or a series out of x order,
// is a fault. The same file is then read again in parallel, in small blocks chosen by the
// input's length, and as blank-separated fields serially and in parallel: each parallel
// reading must give the serial one's points, messages and working record. It is read once
// more as the batch tool reads files, a gzip file inflated.
#include "FuzzScratch.h"
#include "import/ProcessFile.h"
#include "model/Failure.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using zeltrovan::fuzzing::ScratchFile;

class TNullSink : public zeltrovan::TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

// What a reading leaves: every stored bit, the messages, how it ended, or the failure's text.
struct TReading {
    std::vector<std::uint64_t> X;
    std::vector<std::uint64_t> Y;
    std::vector<std::string> Messages;
    int End = -1;
    bool OtherSeparatorReads = false;
    std::uint64_t PrevTime = 0;
    std::int32_t TimeTo = 0;
    std::int32_t FuncTo = 0;
    std::string Failure;
    bool operator==(const TReading&) const = default;
};

std::vector<std::uint64_t> Bits(std::span<const double> values) {
    std::vector<std::uint64_t> bits;
    for (const double value : values) {
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    }
    return bits;
}

TReading ReadAgain(const zeltrovan::TWorkState& settled, const zeltrovan::TImportBoxes& boxes, char separator,
                   const zeltrovan::TReadOptions& options) {
    zeltrovan::TWorkData work;
    work.State = settled;
    TNullSink messages;
    TReading reading;
    try {
        const auto summary = zeltrovan::ProcessDataFile(work, boxes, separator, messages, options);
        reading.End = static_cast<int>(summary.End);
        reading.OtherSeparatorReads = summary.OtherSeparatorReads;
    } catch (const zeltrovan::TFailure& failure) {
        reading.Failure = failure.what();
    }
    reading.X = Bits(work.Series1.XValues());
    reading.Y = Bits(work.Series1.YValues());
    reading.Messages = messages.Texts;
    reading.PrevTime = std::bit_cast<std::uint64_t>(work.State.PrevTime);
    reading.TimeTo = work.State.TimeTo;
    reading.FuncTo = work.State.FuncTo;
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    zeltrovan::TImportBoxes boxes;
    std::string* const texts[] = {&boxes.Edit3, &boxes.Edit4, &boxes.Edit5, &boxes.Edit6, &boxes.Edit7};
    for (std::string* text : texts) {
        const auto cut = rest.find('\xFF');
        if (cut == std::string_view::npos) {
            break;
        }
        *text = std::string(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    char separator = '.';
    if (!rest.empty()) {
        separator = rest.front();
        rest.remove_prefix(1);
    }
    zeltrovan::fuzzing::WriteScratch(ScratchFile("data.txt"), rest);

    zeltrovan::TWorkData work;
    work.State.DataFileName = ScratchFile("data.txt").string();
    TNullSink messages;
    try {
        (void)zeltrovan::Button1Click(work, boxes, separator, messages);
    } catch (const zeltrovan::TFailure&) {
    }
    const auto x = work.Series1.XValues();
    if (!std::is_sorted(x.begin(), x.end())) {
        std::abort();
    }
    // As the batch tool reads it, where a file that begins as gzip does is inflated: empty
    // once inflated, or empty at all, it must end as any empty file does.
    zeltrovan::TReadOptions streams;
    streams.Threads = 1;
    streams.Streams = true;
    const TReading streamed = ReadAgain(work.State, boxes, separator, streams);
    if (!std::is_sorted(streamed.X.begin(), streamed.X.end(), [](std::uint64_t a, std::uint64_t b) {
            return std::bit_cast<double>(a) < std::bit_cast<double>(b);
        })) {
        std::abort();
    }
    for (const bool delimited : {false, true}) {
        zeltrovan::TReadOptions serial;
        serial.Threads = 1;
        if (delimited) {
            serial.Fields = zeltrovan::TDelimitedFields{1, 2, 0};
        }
        zeltrovan::TReadOptions parallel = serial;
        parallel.Threads = 2 + static_cast<unsigned>(size % 3);
        parallel.BlockBytes = 2 + size % 17;
        if (!(ReadAgain(work.State, boxes, separator, serial) ==
              ReadAgain(work.State, boxes, separator, parallel))) {
            std::abort();
        }
    }
    return 0;
}
