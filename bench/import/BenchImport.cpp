// Imports a generated 10,000,000-line file in the default column layout (time in positions 1..9,
// function in 11..18, CR LF line ends; 200,000,000 bytes) into Series1, beside its parts: the
// line splitting alone, the conversion of the fields alone, and filling a series with as many
// points, growing and pre-sized.
//
// Counters: bytes_per_second (MB/s), lines/s, PeakGrowthMB (ru_maxrss over the value before the
// first import), StoredBytesPerPoint (heap that the filled series holds, spare capacity included).
#include "import/LineReader.h"
#include "import/ProcessFile.h"
#include "numtext/NumberText.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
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
constexpr std::uintmax_t LineBytes = 20;

class TCollectingSink : public TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

// Row i of the generated file: times rise by a thousandth; the function takes any value of its
// eight positions.
std::string Row(long i) {
    const long function = (i * 7919) % 2'000'000 - 999'999;
    char line[32];
    std::snprintf(line, sizeof line, "%9.3f %8.3f\r\n", static_cast<double>(i) / 1000,
                  static_cast<double>(function) / 10000);
    return line;
}

// Written once and kept for later runs; a file of the wrong size is written again.
void EnsureFile() {
    std::error_code error;
    if (std::filesystem::file_size(FilePath, error) == LineCount * LineBytes) {
        return;
    }
    const std::filesystem::path partial = FilePath.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        std::string block;
        for (long i = 0; i < LineCount; ++i) {
            block += Row(i);
            if (block.size() > (1 << 20)) {
                out << block;
                block.clear();
            }
        }
        out << block;
    }
    std::filesystem::rename(partial, FilePath);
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

void BM_ImportIntoSeries1(benchmark::State& state) {
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(FilePath));
    double storedPerPoint = 0;
    for (auto _ : state) {
        TWorkData data;
        data.State.DataFileName = FilePath.string();
        data.State.TimeFrom = 1;
        data.State.TimeTo = 9;
        data.State.FuncFrom = 11;
        data.State.FuncTo = 18;
        TCollectingSink messages;
        const double before = HeapBytes();
        ProcessDataFile(data, TImportBoxes{}, '.', messages);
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
BENCHMARK(BM_ImportIntoSeries1)->Unit(benchmark::kMillisecond)->MinTime(2);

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
    zeltrovan::EnsureFile();
    zeltrovan::BaselinePeakKiB = zeltrovan::PeakResidentKiB();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
