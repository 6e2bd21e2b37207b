// Fields named by a header line on arbitrary bytes: the input is split at its first three
// 0xFF bytes into the time, value and error names, then one byte for the delimiter (a blank
// for runs of blanks), then the file. The names are resolved against the file's first line
// directly and through the reading, serially and in parallel in small blocks: both readings
// must give the same points, errors, counts and messages, in time order.
#include "FuzzScratch.h"
#include "import/HeaderFields.h"
#include "import/ProcessFile.h"
#include "model/Failure.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zeltrovan::fuzzing::ScratchFile;

class TKeptMessages : public zeltrovan::TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

struct TOutcome {
    int End = -1;
    std::uint64_t Skipped = 0;
    std::vector<std::uint64_t> Bits;
    std::vector<std::string> Messages;
    std::string Failure;
    bool operator==(const TOutcome&) const = default;
};

TOutcome Read(const zeltrovan::TReadOptions& options) {
    zeltrovan::TWorkData data;
    data.State.DataFileName = ScratchFile("data.csv").string();
    TKeptMessages messages;
    TOutcome outcome;
    try {
        const auto summary = zeltrovan::ProcessDataFile(data, {}, '.', messages, options);
        outcome.End = static_cast<int>(summary.End);
        outcome.Skipped = summary.Skipped;
    } catch (const zeltrovan::TFailure& failure) {
        outcome.Failure = failure.what();
    }
    const auto x = data.Series1.XValues();
    if (!std::is_sorted(x.begin(), x.end())) {
        std::abort();
    }
    for (const auto values : {x, data.Series1.YValues(), std::span<const double>(data.Errors)}) {
        for (const double value : values) {
            outcome.Bits.push_back(std::bit_cast<std::uint64_t>(value));
        }
    }
    outcome.Messages = messages.Texts;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    zeltrovan::TFieldNames names;
    for (std::string& name : names) {
        const auto cut = rest.find('\xFF');
        if (cut == std::string_view::npos) {
            break;
        }
        name = std::string(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    zeltrovan::TDelimitedFields fields{1, 2, 0, 0};
    if (!rest.empty()) {
        fields.Delimiter = rest.front() == ' ' ? '\0' : rest.front();
        rest.remove_prefix(1);
    }
    const zeltrovan::TDelimitedColumns splitter(fields);
    const std::string_view firstLine = rest.substr(0, rest.find_first_of("\r\n"));
    const zeltrovan::TNamedFields named =
        zeltrovan::ResolveFieldNames(fields, names, zeltrovan::HeaderNames(splitter, firstLine));
    if (named.Problem.empty() && (named.Fields.TimeField < 1 || named.Fields.ValueField < 1)) {
        std::abort();
    }
    zeltrovan::fuzzing::WriteScratch(ScratchFile("data.csv"), rest);
    zeltrovan::TReadOptions serial;
    serial.Fields = fields;
    serial.FieldNames = names;
    serial.Missing = zeltrovan::TMissingRows::Skip;
    serial.AnyOrder = size % 2 == 0;
    serial.Threads = 1;
    zeltrovan::TReadOptions parallel = serial;
    parallel.Threads = 2 + static_cast<unsigned>(size % 3);
    parallel.BlockBytes = 2 + size % 17;
    if (!(Read(serial) == Read(parallel))) {
        std::abort();
    }
    return 0;
}
