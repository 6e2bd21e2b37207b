#include "output/PointWriter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zeltrovan {

namespace {

// About half a megabyte of text a block.
constexpr std::size_t BlockPoints = 1 << 14;
constexpr std::size_t MostThreads = 64;

// What stands before, between and after the two numbers of a line.
struct TLineFrame {
    std::string Before;
    std::string Between;
    std::string After;
};

TLineFrame FrameOf(const TTextFormatRules& rules, const TPointNames& names) {
    return {std::string(rules.LineStart()) + rules.FieldLead(0, names.X), rules.FieldLead(1, names.Y),
            std::string(rules.LineEnd())};
}

char* PutText(char* at, const std::string& text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The lines of points [first, last) into text, which is resized to what they take.
void FormatPoints(std::span<const double> xs, std::span<const double> ys, std::size_t first, std::size_t last,
                  const TTextFormatRules& rules, const TLineFrame& frame, std::vector<char>& text) {
    const std::size_t longestLine =
        frame.Before.size() + frame.Between.size() + frame.After.size() + 2 * TTextFormatRules::NumberRoom;
    text.resize((last - first) * longestLine);
    char* at = text.data();
    for (std::size_t i = first; i < last; ++i) {
        at = PutText(at, frame.Before);
        at = rules.PutNumber(at, xs[i]);
        at = PutText(at, frame.Between);
        at = rules.PutNumber(at, ys[i]);
        at = PutText(at, frame.After);
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
}

// Blocks are taken in order by `threads` formatting threads, each into one of a ring of slots,
// while the calling thread writes them out in order: no thread waits for another's block
// except where the ring is full. The memory held is the ring's text.
class TBlockPipeline {
  public:
    TBlockPipeline(std::size_t blocks, std::size_t slots)
        : FBlocks(blocks), FSlots(slots), FReady(slots, NoBlock) {}

    // The formatting threads' loop: format(block, text) for each block taken.
    template <class TFormat> void Format(TFormat format) {
        for (std::size_t block; (block = FNext.fetch_add(1)) < FBlocks;) {
            std::vector<char>* text = nullptr;
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [&] { return FFailed || block < FWritten + FSlots; });
                if (FFailed) {
                    return;
                }
                text = &FTexts[block % FSlots];
            }
            try {
                format(block, *text);
            } catch (...) {
                const std::lock_guard guard(FLock);
                FFailure = std::current_exception();
                FFailed = true;
                FChanged.notify_all();
                return;
            }
            const std::lock_guard guard(FLock);
            FReady[block % FSlots] = block;
            FChanged.notify_all();
        }
    }

    // The calling thread's loop: write(text) for each block in order. Rethrows a formatting
    // thread's failure.
    template <class TWrite> void Write(TWrite write) {
        for (std::size_t block = 0; block < FBlocks; ++block) {
            const std::vector<char>* text = nullptr;
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [&] { return FFailed || FReady[block % FSlots] == block; });
                if (FFailed) {
                    std::rethrow_exception(FFailure);
                }
                text = &FTexts[block % FSlots];
            }
            write(*text);
            const std::lock_guard guard(FLock);
            FWritten = block + 1;
            FChanged.notify_all();
        }
    }

    void Stop() {
        const std::lock_guard guard(FLock);
        FFailed = true;
        FChanged.notify_all();
    }

  private:
    static constexpr std::size_t NoBlock = static_cast<std::size_t>(-1);
    const std::size_t FBlocks;
    const std::size_t FSlots;
    std::atomic<std::size_t> FNext{0};
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<std::vector<char>> FTexts{FSlots};
    std::vector<std::size_t> FReady;
    std::size_t FWritten = 0;
    bool FFailed = false;
    std::exception_ptr FFailure;
};

} // namespace

void WritePoints(const TSeries& series, std::ostream& out, TTextFormat format, const TPointNames& names,
                 unsigned threads) {
    const TTextFormatRules rules(format);
    const std::string_view columns[] = {names.X, names.Y};
    out << rules.Header(columns);
    const TLineFrame frame = FrameOf(rules, names);
    const std::span<const double> xs = series.XValues();
    const std::span<const double> ys = series.YValues();
    const std::size_t count = xs.size();
    const std::size_t blocks = (count + BlockPoints - 1) / BlockPoints;
    const auto formatBlock = [&](std::size_t block, std::vector<char>& text) {
        const std::size_t first = block * BlockPoints;
        FormatPoints(xs, ys, first, std::min(count, first + BlockPoints), rules, frame, text);
    };
    const auto writeText = [&](const std::vector<char>& text) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    };

    const std::size_t parallel = std::min<std::size_t>({threads, MostThreads, blocks});
    if (parallel <= 1) {
        std::vector<char> text;
        for (std::size_t block = 0; block < blocks; ++block) {
            formatBlock(block, text);
            writeText(text);
        }
        return;
    }
    TBlockPipeline pipeline(blocks, 2 * parallel);
    std::vector<std::jthread> workers;
    // Joined before the pipeline goes, also when the writing failed.
    struct TJoin {
        TBlockPipeline& Pipeline;
        std::vector<std::jthread>& Workers;
        ~TJoin() {
            Pipeline.Stop();
            Workers.clear();
        }
    } join{pipeline, workers};
    for (std::size_t t = 0; t < parallel; ++t) {
        try {
            workers.emplace_back([&] { pipeline.Format(formatBlock); });
        } catch (const std::system_error&) {
            break; // the threads started take every block
        }
    }
    if (workers.empty()) {
        std::vector<char> text;
        for (std::size_t block = 0; block < blocks; ++block) {
            formatBlock(block, text);
            writeText(text);
        }
        return;
    }
    pipeline.Write(writeText);
}

} // namespace zeltrovan
