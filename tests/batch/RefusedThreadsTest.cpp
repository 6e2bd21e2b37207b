// Every entry that works on threads, run where the system refuses to start them (all of them,
// or all after the first): each must fall back to fewer threads and give, bit for bit, what it
// gives on one thread.
#include "analysis/Actions.h"
#include "analysis/FastScan.h"
#include "analysis/ScanTables.h"
#include "analysis/WideScan.h"
#include "batch/FileChain.h"
#include "batch/SummaryRun.h"
#include "batch/TerminalProgress.h"
#include "import/ProcessFile.h"
#include "import/SettingsCheck.h"
#include "model/Parallel.h"
#include "model/WorkData.h"
#include "output/PointWriter.h"
#include "support/RecordingSink.h"
#include "support/ScratchFolder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace zeltrovan {
namespace {

using testing::TRecordingSink;

// More than enough points, bytes and blocks that every entry splits its work on four threads.
constexpr std::size_t Points = 400'000;
// The count asked of each entry in the runs compared with its one-thread result.
constexpr unsigned Threads = 4;

// Adds the raw bytes of the doubles, not their text, so comparing two strings compares every bit:
// even 0.0 and -0.0 differ. The old size is taken before the resize, as it is where the new bytes
// start.
void Append(std::string& bytes, std::span<const double> values) {
    const std::size_t size = bytes.size();
    bytes.resize(size + values.size_bytes());
    std::memcpy(bytes.data() + size, values.data(), values.size_bytes());
}

// A noisy sine with a period of 1 in the default columns, one reading every 0.01.
std::string DataLines(std::size_t lines, unsigned seed) {
    // A generator seeded afresh in each call gives the same text for the same seed.
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0, 0.2);
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < lines; ++i) {
        const double t = static_cast<double>(i) * 0.01;
        // Three decimals keep times 0.01 apart distinct. A line takes 19 characters here, well
        // within the buffer.
        std::snprintf(line, sizeof line, "%9.3f %8.4f\n", t, std::sin(6.28318 * t) + noise(random));
        text += line;
    }
    return text;
}

// The seed is fixed, so each call builds the same series, which lets an entry refill its data in
// every run. The steps are at least 0.001, so the times strictly increase.
void FillSeries(TSeries& series) {
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> step(1e-3, 2e-2);
    std::normal_distribution<double> value(0, 1);
    double t = 3;
    for (std::size_t i = 0; i < Points; ++i) {
        series.Add(t, value(random), colours::Red);
        t += step(random);
    }
}

class RefusedThreads : public ::testing::Test {
  protected:
    testing::TScratchFolder FFolder{"zeltrovan-refused"};
};

// Run is called four times for an entry: on one thread, on four, and on four with starts refused
// after none and after one. It must therefore leave nothing behind that changes the next result.
struct TEntry {
    const char* Name;
    // The entry's result as bytes, run on up to `threads` threads.
    std::function<std::string(unsigned threads)> Run;
};

TEST_F(RefusedThreads, EveryParallelEntryFallsBackToTheOneThreadResult) {
    const std::string dataFile = FFolder.WriteFile("data.txt", DataLines(Points, 5));
    std::vector<std::string> summaryFiles;
    for (unsigned k = 0; k < 6; ++k) {
        // The files differ in length, from 20,000 to 35,000 lines, and in their noise, so rows out
        // of order or mixed up would show in the output.
        summaryFiles.push_back(
            FFolder.WriteFile("file" + std::to_string(k) + ".txt", DataLines(20'000 + 3'000 * k, k)));
    }
    TSeries series(colours::Red);
    FillSeries(series);
    // The wide scan on fewer points: three units of periods over many chunks of intervals.
    const std::span<const double> times = series.XValues().first(40'000);
    // Both spans are views into series, which must not grow while the entries use them.
    const std::span<const double> residuals = series.YValues().first(40'000);

    const TEntry entries[] = {
        {"parallel reading",
         [&](unsigned threads) {
             TWorkData data;
             TImportBoxes boxes;
             TRecordingSink messages;
             data.State.DataFileName = dataFile;
             // The check comes before the reading, which is handed the same boxes.
             EXPECT_TRUE(CheckPositionSettings(data.State, boxes, messages));
             TReadOptions options;
             options.Threads = threads;
             // At 19 bytes a line the file has about 7.6 million bytes, so blocks of 16,384 bytes
             // cut it into more than 460.
             options.BlockBytes = 1 << 14; // many windows
             const TReadSummary summary = ProcessDataFile(data, boxes, '.', messages, options);
             std::string bytes;
             Append(bytes, data.Series1.XValues());
             Append(bytes, data.Series1.YValues());
             // How the reading ended and what it told the user are compared as well, so a fallback
             // that gives the right points but another message fails.
             bytes += static_cast<char>(summary.End);
             for (const std::string& text : messages.Texts) {
                 bytes += text;
             }
             return bytes;
         }},
        {"derivative and offset removal",
         [&](unsigned) {
             // Neither handler takes a thread count, so the parameter has no name here, and the
             // runs of this entry differ only in whether thread starts are refused.
             TWorkData data;
             TRecordingSink messages;
             FillSeries(data.Series1);
             Button5Click(data, '.', messages);
             // The offset is set by hand between the two steps: after the derivative is taken and
             // before Button7Click uses it.
             data.State.DerivMean = 0.1;
             Button7Click(data, messages);
             std::string bytes;
             Append(bytes, data.Series4.YValues());
             Append(bytes, data.State.Residuals);
             return bytes;
         }},
        {"fast scan",
         [&](unsigned threads) {
             const auto sums = FastCorrelationSums(series.XValues(), series.YValues(), MakeTrialPeriods(1.0),
                                                   threads, BestScanKernel());
             std::string bytes;
             // value() throws when there are no sums, so a scan that gives up for want of threads
             // fails the test rather than passing as empty.
             for (const auto& period : sums.value()) {
                 Append(bytes, period);
             }
             return bytes;
         }},
        {"wide scan",
         [&](unsigned threads) {
             const auto sums =
                 WideCorrelationSums(times, residuals, EvenFrequencyPeriods(0.5, 50, 10'000), threads);
             std::string bytes;
             // Both sums are compared, the sines first and then the cosines.
             Append(bytes, sums.value().Sin);
             Append(bytes, sums.value().Cos);
             return bytes;
         }},
        {"point writer",
         [&](unsigned threads) {
             std::ostringstream out;
             WritePoints(series, out, TTextFormat::JsonLines, {}, threads);
             return out.str();
         }},
        {"summary run over several files",
         [&](unsigned threads) {
             const batch::TBatchOptions options;
             const batch::TChainSettings settings{options, nullptr, 1};
             std::ostringstream out;
             std::ostringstream terminal;
             // The progress has a stream of its own, so whatever it writes stays out of the
             // compared bytes.
             batch::TTerminalProgress progress(terminal, false);
             const int status = batch::RunSummary(settings, summaryFiles, threads, out, progress);
             // The exit status follows the rows, so a run with the same rows but another status
             // still differs.
             return out.str() + std::to_string(status);
         }},
    };

    for (const TEntry& entry : entries) {
        SCOPED_TRACE(entry.Name);
        const std::string oneThread = entry.Run(1);
        // An empty reference would equal any other empty result and prove nothing.
        ASSERT_FALSE(oneThread.empty());
        // Threads are first allowed to start, which tells a fault in splitting the work from one
        // in the fallback.
        EXPECT_EQ(entry.Run(Threads), oneThread) << "on threads";
        for (const unsigned allowed : {0u, 1u}) {
            // The object lives for one pass of the loop, so each count gets a refusal of its own.
            // With 0 no thread starts; with 1 the entry has to manage with a part of the threads
            // it asked for.
            const TRefuseThreadStarts refuse(allowed);
            EXPECT_EQ(entry.Run(Threads), oneThread) << "with thread starts refused after " << allowed;
        }
    }
}

} // namespace
} // namespace zeltrovan
