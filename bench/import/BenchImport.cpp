// Imports a generated 10,000,000-line file in the default column layout (time in positions 1..9,
// function in 11..18, CR LF line ends; 200,000,000 bytes) into Series1, beside its parts: the
// line splitting alone, the conversion of the fields alone, and filling a series with as many
// points, growing and pre-sized. Beside it, in the same run: the import on 1 to 15 threads;
// the serial import told of its progress; the same values read serially as delimited fields,
// from the same file (blank runs) and from a CSV copy; and a plain reader of the same fields
// built on std::from_chars.
//
// Counters: bytes_per_second (MB/s), lines/s, PeakGrowthMB (ru_maxrss over the value before the
// first import), StoredBytesPerPoint (heap that the filled series holds, spare capacity included).
#include "import/DataFile.h"
#include "import/LineReader.h"
#include "import/ProcessFile.h"
#include "numtext/NumberText.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace zeltrovan {
namespace {

constexpr long LineCount = 10'000'000;
const std::filesystem::path FilePath = "/tmp/zeltrovan-bench-import-10M.txt";
const std::filesystem::path CsvPath = "/tmp/zeltrovan-bench-import-10M.csv";
constexpr std::uintmax_t LineBytes = 20;

class TCollectingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

// Row i of the generated file in the given layout: times rise by a thousandth; the function
// takes any value of its eight positions.
std::string FormattedRow(const char* layout, long i) {
    const long function = (i * 7919) % 2'000'000 - 999'999;
    char line[32];
    std::snprintf(line, sizeof line, layout, static_cast<double>(i) / 1000,
                  static_cast<double>(function) / 10000);
    return line;
}

std::string Row(long i) {
    return FormattedRow("%9.3f %8.3f\r\n", i);
}

// The same values separated by a comma, with LF line ends and no padding.
std::string CsvRow(long i) {
    return FormattedRow("%.3f,%.3f\n", i);
}

// Written once and kept for later runs. A file only takes its name once it is complete, so
// one that exists is whole; the fixed-column file is also checked for its size.
void EnsureFile(const std::filesystem::path& path, std::string (*row)(long), std::uintmax_t size = 0) {
    std::error_code error;
    const std::uintmax_t found = std::filesystem::file_size(path, error);
    if (!error && (size == 0 || found == size)) {
        return;
    }
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        std::string block;
        for (long i = 0; i < LineCount; ++i) {
            block += row(i);
            if (block.size() > (1 << 20)) {
                out << block;
                block.clear();
            }
        }
        out << block;
    }
    std::filesystem::rename(partial, path);
}

long PeakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Heap bytes handed out, capacity that was never touched included.
double HeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

long BaselinePeakKiB = 0;

// Told of every block and never stopping, as the window's dialog is.
class TCountingProgress : public TReadProgress {
  public:
    bool Advance(std::uint64_t bytesRead, std::uint64_t) override {
        Last = bytesRead;
        ++Calls;
        return true;
    }
    std::uint64_t Last = 0;
    std::uint64_t Calls = 0;
};

void Import(benchmark::State& state, const std::filesystem::path& path, TReadOptions options) {
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    double storedPerPoint = 0;
    for (auto _ : state) {
        TWorkData data;
        data.State.DataFileName = path.string();
        data.State.TimeFrom = 1;
        data.State.TimeTo = 9;
        data.State.FuncFrom = 11;
        data.State.FuncTo = 18;
        TCollectingSink messages;
        const double before = HeapBytes();
        ProcessDataFile(data, TImportBoxes{}, '.', messages, options);
        if (data.Series1.Count() != static_cast<std::size_t>(LineCount) || !messages.Texts.empty()) {
            state.SkipWithError("the import did not read every line");
            return;
        }
        storedPerPoint = (HeapBytes() - before) / LineCount;
        benchmark::DoNotOptimize(data.Series1.XValues().data());
    }
    state.SetBytesProcessed(fileBytes * state.iterations());
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(LineCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["PeakGrowthMB"] = static_cast<double>(PeakResidentKiB() - BaselinePeakKiB) / 1024;
    state.counters["StoredBytesPerPoint"] = storedPerPoint;
}

void BM_ImportIntoSeries1(benchmark::State& state) {
    Import(state, FilePath, {});
}
BENCHMARK(BM_ImportIntoSeries1)->Unit(benchmark::kMillisecond)->MinTime(2);

// The reading on a given number of threads; 1 is the serial reading. Wall time, since the
// threads other than the calling one do most of the work.
void BM_ImportThreads(benchmark::State& state) {
    TReadOptions options;
    options.Threads = static_cast<unsigned>(state.range(0));
    Import(state, FilePath, options);
}
BENCHMARK(BM_ImportThreads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15);

// The budgets below compare serial readings, side by side with BM_ImportThreads/1.
void BM_ImportWithProgress(benchmark::State& state) {
    TCountingProgress progress;
    TReadOptions options;
    options.Threads = 1;
    options.Progress = &progress;
    Import(state, FilePath, options);
    state.counters["calls"] = static_cast<double>(progress.Calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImportWithProgress)->Unit(benchmark::kMillisecond)->MinTime(2);

// The fixed-column file read as fields separated by blank runs: the same bytes and values.
void BM_ImportDelimitedBlanks(benchmark::State& state) {
    TReadOptions options;
    options.Threads = 1;
    options.Fields = TDelimitedFields{1, 2, 0};
    Import(state, FilePath, options);
}
BENCHMARK(BM_ImportDelimitedBlanks)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ImportDelimitedCsv(benchmark::State& state) {
    TReadOptions options;
    options.Threads = 1;
    options.Fields = TDelimitedFields{1, 2, ','};
    Import(state, CsvPath, options);
}
BENCHMARK(BM_ImportDelimitedCsv)->Unit(benchmark::kMillisecond)->MinTime(2);

// What a plain reader of the same fields does: read(2) in large blocks, lines found with
// memchr, both fields converted by std::from_chars after their leading spaces, the points
// appended to two growing arrays. It knows nothing of the number syntax's other rules.
void BM_FromCharsReader(benchmark::State& state) {
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(FilePath));
    std::vector<char> block(1 << 16);
    for (auto _ : state) {
        std::vector<double> times;
        std::vector<double> values;
        const int descriptor = ::open(FilePath.c_str(), O_RDONLY);
        std::string carry;
        bool converted = true;
        const auto line = [&](const char* first, const char* last) {
            const auto field = [&](const char* from, const char* to, double& out) {
                while (from < to && *from == ' ') {
                    ++from;
                }
                converted = std::from_chars(from, to, out).ec == std::errc() && converted;
            };
            double time = 0;
            double value = 0;
            if (last - first < 18) {
                converted = false;
                return;
            }
            field(first, first + 9, time);
            field(first + 10, first + 18, value);
            times.push_back(time);
            values.push_back(value);
        };
        for (ssize_t got; (got = ::read(descriptor, block.data(), block.size())) > 0;) {
            const char* p = block.data();
            const char* const end = p + got;
            while (const char* cr =
                       static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))) {
                if (carry.empty()) {
                    line(p, cr);
                } else {
                    carry.append(p, cr);
                    line(carry.data(), carry.data() + carry.size());
                    carry.clear();
                }
                p = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
            }
            carry.append(p, end);
            // A CR LF split by the block leaves its LF at the start of the next piece.
            if (!carry.empty() && carry.front() == '\n') {
                carry.erase(0, 1);
            }
        }
        ::close(descriptor);
        if (!converted || times.size() != static_cast<std::size_t>(LineCount)) {
            state.SkipWithError("the plain reader did not read every line");
            return;
        }
        benchmark::DoNotOptimize(times.data());
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(fileBytes * state.iterations());
}
BENCHMARK(BM_FromCharsReader)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same file through the same reader with nothing done to its lines.
void BM_SplitLinesOnly(benchmark::State& state) {
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(FilePath));
    for (auto _ : state) {
        TDataFile file(FilePath.string());
        TLineReader reader(file);
        std::size_t lines = 0;
        while (!reader.AtEnd()) {
            benchmark::DoNotOptimize(reader.NextLine().data());
            ++lines;
        }
        if (lines != static_cast<std::size_t>(LineCount)) {
            state.SkipWithError("wrong line count");
            return;
        }
    }
    state.SetBytesProcessed(fileBytes * state.iterations());
}
BENCHMARK(BM_SplitLinesOnly)->Unit(benchmark::kMillisecond)->MinTime(2);

// The two fields of the file's first million rows, converted from memory: the number syntax
// alone, without reading, splitting or storing.
void BM_ParseDefaultFields(benchmark::State& state) {
    constexpr long rows = 1'000'000;
    std::string text;
    for (long i = 0; i < rows; ++i) {
        text += Row(i);
    }
    const std::string_view all = text;
    for (auto _ : state) {
        double sum = 0;
        bool converted = true;
        for (std::size_t at = 0; at < all.size(); at += LineBytes) {
            const auto time = ParseFraction(all.substr(at, 9), '.');
            const auto function = ParseFraction(all.substr(at + 10, 8), '.');
            converted = converted && time && function;
            sum += time.Value + function.Value;
        }
        if (!converted) {
            state.SkipWithError("a field did not convert");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(all.size()) * state.iterations());
    state.counters["fields/s"] =
        benchmark::Counter(2.0 * rows * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseDefaultFields)->Unit(benchmark::kMillisecond)->MinTime(1);

// What filling Series1 alone costs, growing as the import must (it cannot know the count) and
// pre-sized; the difference is the page faults and copies of the growth.
void AddPoints(benchmark::State& state, bool presized) {
    for (auto _ : state) {
        TSeries series(colours::Red);
        if (presized) {
            series.Reserve(LineCount);
        }
        for (long i = 0; i < LineCount; ++i) {
            series.Add(static_cast<double>(i) / 1000, 1.0, colours::Red);
        }
        benchmark::DoNotOptimize(series.XValues().data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(LineCount) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
void BM_AddPointsGrowing(benchmark::State& state) {
    AddPoints(state, false);
}
void BM_AddPointsPresized(benchmark::State& state) {
    AddPoints(state, true);
}
BENCHMARK(BM_AddPointsGrowing)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AddPointsPresized)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
} // namespace zeltrovan

int main(int argc, char** argv) {
    zeltrovan::EnsureFile(zeltrovan::FilePath, zeltrovan::Row, zeltrovan::LineCount * zeltrovan::LineBytes);
    zeltrovan::EnsureFile(zeltrovan::CsvPath, zeltrovan::CsvRow);
    zeltrovan::BaselinePeakKiB = zeltrovan::PeakResidentKiB();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
