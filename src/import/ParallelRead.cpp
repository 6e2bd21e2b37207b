#include "import/ParallelRead.h"

#include "import/FieldRules.h"
#include "import/LineBuffer.h"
#include "import/LineReader.h"
#include "import/LineRules.h"
#include "model/Parallel.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace zeltrovan {

namespace {

// Below this many bytes a thread of its own does not pay for itself.
constexpr std::uint64_t BytesPerThread = 4u << 20;
constexpr std::size_t DefaultBlockBytes = 256u << 10;
// Blocks in flight per thread, so that uneven blocks even out within a window.
constexpr std::size_t BlocksPerThread = 8;
// Bytes kept before a window from the one before it, so that a block can tell whether its
// first byte starts a line. (A CR LF cut by a window's end needs no look ahead: the line after
// it starts in the next window, whose first block finds where.)
constexpr std::size_t LookBehind = 2;

// How the lines that start in one block ended.
enum class TBlockStop : std::uint8_t {
    None,      // every line read; the last one ends inside the window
    BadLine,   // a line that does not convert
    Decrease,  // the last point's time is below the one before it in the block (in order only)
    EndOfFile, // byte 26
    Open,      // the last line runs on past the window's end
};

// Aligned so that threads filling neighbouring blocks do not share a cache line.
struct alignas(64) TBlock {
    const char* First = nullptr;
    const char* Last = nullptr;
    bool StartsTheData = false;

    bool OwnsLines = false;
    TBlockStop Stop = TBlockStop::None;
    std::vector<double> Times;
    std::vector<double> Values;
    std::vector<double> Errors; // where the rule reads an error field
    // Where any order is allowed: some point's time is below the one before it in the block.
    bool OutOfOrder = false;
    // Lines the rule found missing: in all, and before the first point, which may yet end the
    // reading in the ordered pass (a time below the last block's).
    std::uint64_t Skipped = 0;
    std::uint64_t SkippedBeforeFirstPoint = 0;
    // The first point's line, and its time field.
    std::string_view FirstLine;
    std::string_view FirstTimeText;
    // The last line handled: the stopping line, or the last one read.
    std::string_view LastLine;
    std::string_view LastTimeText;
    const char* OpenStart = nullptr;

    void Reset(const char* first, const char* last, bool startsTheData) {
        First = first;
        Last = last;
        StartsTheData = startsTheData;
        OwnsLines = false;
        Stop = TBlockStop::None;
        OutOfOrder = false;
        Skipped = 0;
        SkippedBeforeFirstPoint = 0;
        Times.clear();
        Values.clear();
        Errors.clear();
        OpenStart = nullptr;
    }
};

// The bytes of one window: [Begin, End) of the data, with LookBehind bytes before Begin.
struct TWindow {
    const char* Begin = nullptr;
    const char* End = nullptr;
    // End is where the lines end: the snapshot's end, not a cut made for reading.
    bool EndsTheData = false;
};

template <TLineEnds Ends> class TWindowLines {
  public:
    explicit TWindowLines(const TWindow& window) noexcept : FWindow(window) {}

    const char* FindStop(const char* p, const char* last) const noexcept {
        return FindLineStop<Ends>(p, last);
    }

    // Where the line after the line end at stop starts (stop is a CR or an LF that ends a
    // line), or the window's end.
    const char* After(const char* stop) const noexcept {
        const char* next = stop + 1;
        if (*stop == CarriageReturn && next < FWindow.End && *next == LineFeed) {
            ++next;
        }
        return next;
    }

    // The first line start in [first, last), or nullptr; first is not the data's start, and
    // the LookBehind bytes before it are in memory.
    const char* FirstLineStart(const char* first, const char* last) const noexcept {
        // A line start at first or first + 1 shows in the two bytes before first: a CR, or
        // the LF of a CR LF (or any LF, where LF ends lines); reading an LF of a CR LF as an
        // end of its own gives the same start.
        const char* p = first - LookBehind;
        for (;;) {
            const char* const stop = FindStop(p, last);
            if (stop == last || *stop == EndOfFileMark) {
                return nullptr;
            }
            p = After(stop);
            if (p >= first) {
                return p < last ? p : nullptr;
            }
        }
    }

  private:
    const TWindow& FWindow;
};

template <class TRule>
void ConvertBlock(TBlock& block, const TWindow& window, const TRule& rule, char separator, bool anyOrder) {
    const TWindowLines<TRule::Ends> lines(window);
    const char* p = block.StartsTheData ? block.First : lines.FirstLineStart(block.First, block.Last);
    if (p == nullptr) {
        return;
    }
    block.OwnsLines = true;
    while (p < block.Last) {
        if (*p == EndOfFileMark) {
            block.Stop = TBlockStop::EndOfFile;
            return;
        }
        const char* const stop = lines.FindStop(p, window.End);
        if (stop == window.End && !window.EndsTheData) {
            block.Stop = TBlockStop::Open;
            block.OpenStart = p;
            return;
        }
        const std::string_view line(p, static_cast<std::size_t>(stop - p));
        const TLineValues values = rule.Convert(line, separator);
        block.LastLine = line;
        block.LastTimeText = values.TimeText;
        if (values.Missing) {
            ++block.Skipped;
            block.SkippedBeforeFirstPoint += block.Times.empty() ? 1 : 0;
        } else if (!values.Converted) {
            block.Stop = TBlockStop::BadLine;
            return;
        } else {
            if (block.Times.empty()) {
                block.FirstLine = line;
                block.FirstTimeText = values.TimeText;
            }
            const bool decrease = !block.Times.empty() && values.Time < block.Times.back();
            block.Times.push_back(values.Time);
            block.Values.push_back(values.Value);
            if (rule.ReadsErrors()) {
                block.Errors.push_back(values.Error);
            }
            if (decrease && !anyOrder) {
                block.Stop = TBlockStop::Decrease;
                return;
            }
            block.OutOfOrder = block.OutOfOrder || decrease;
        }
        if (stop == window.End) {
            return;
        }
        if (*stop == EndOfFileMark) {
            block.Stop = TBlockStop::EndOfFile;
            return;
        }
        p = lines.After(stop);
    }
}

// The ordered pass: each line's outcome taken in file order, the lines of a block as they
// were converted on its thread.
template <class TRule> class TOrderedPass {
  public:
    TOrderedPass(TWorkData& data, const TRule& rule, char separator, std::uint64_t fileSize, bool anyOrder)
        : FLines(data, rule, separator, fileSize, anyOrder) {}

    void Finish(TReadSummary& summary) { FLines.Finish(summary); }

    // A line read whole, outside the blocks: the one that ran across windows. False when it
    // ended the reading.
    bool Line(std::string_view line, TMessageSink& messages, TReadSummary& summary) {
        return FLines.Line(line, messages, summary);
    }

    // The lines of one block; false when they ended the reading.
    bool Block(const TBlock& block, TMessageSink& messages, TReadSummary& summary) {
        const std::size_t count = block.Times.size();
        FLines.Skip(block.SkippedBeforeFirstPoint);
        if (block.OutOfOrder) {
            // Any order is allowed, so that no point ends the reading: each is taken alone.
            FLines.NoteLineRead(block.FirstLine.size());
            for (std::size_t i = 0; i < count; ++i) {
                FLines.Point(block.Times[i], block.Values[i], ErrorOf(block, i), block.FirstLine,
                             block.FirstTimeText, messages, summary);
            }
            FLines.Skip(block.Skipped - block.SkippedBeforeFirstPoint);
        } else if (count != 0) {
            FLines.NoteLineRead(block.FirstLine.size());
            if (!FLines.Point(block.Times[0], block.Values[0], ErrorOf(block, 0), block.FirstLine,
                              block.FirstTimeText, messages, summary)) {
                return false;
            }
            FLines.Skip(block.Skipped - block.SkippedBeforeFirstPoint);
            const std::size_t inOrder = block.Stop == TBlockStop::Decrease ? count - 1 : count;
            if (inOrder > 1) {
                FLines.PointsInOrder(block.Times.data() + 1, block.Values.data() + 1,
                                     block.Errors.empty() ? nullptr : block.Errors.data() + 1, inOrder - 1);
            }
        }
        if (block.OwnsLines && (count != 0 || block.Stop == TBlockStop::BadLine)) {
            FLines.NoteLineRead(block.LastLine.size());
        }
        switch (block.Stop) {
        case TBlockStop::Decrease:
            // Below the point before it, as the block found: the order rule ends the reading.
            return FLines.Point(block.Times[count - 1], block.Values[count - 1], ErrorOf(block, count - 1),
                                block.LastLine, block.LastTimeText, messages, summary);
        case TBlockStop::BadLine:
            summary = FLines.BadLine(block.LastLine, messages);
            return false;
        case TBlockStop::EndOfFile:
            summary = {};
            return false;
        case TBlockStop::None:
        case TBlockStop::Open:
            return true;
        }
        return true;
    }

  private:
    static double ErrorOf(const TBlock& block, std::size_t i) {
        return block.Errors.empty() ? 0 : block.Errors[i];
    }

    TLineRules<TRule> FLines;
};

// One window's bytes and the outcome of its blocks; two of them take turns, so that the
// ordered pass over one runs while the other is read and converted.
struct TWindowSlot {
    std::unique_ptr<char[]> Buffer;
    std::vector<TBlock> Blocks;
    std::vector<std::size_t> Got;
    TWindow Window;
    std::uint64_t Offset = 0;
    std::size_t Wanted = 0;
    std::size_t Used = 0;
    // The file ended before its snapshot size inside this window.
    bool Changed = false;
    std::atomic<std::size_t> NextRead{0};
    std::atomic<std::size_t> NextBlock{0};
    // Every block is read and measured: the blocks may be converted.
    std::atomic<bool> Readable{false};
    std::mutex FailureMutex;
    std::exception_ptr ReadFailure;

    char* Bytes() const noexcept { return Buffer.get() + LookBehind; }
};

template <class TRule> class TParallelReading {
  public:
    TParallelReading(TWorkData& data, const TDataFile& file, std::uint64_t start, unsigned threads,
                     const TRule& rule, char separator, TMessageSink& messages, const TReadOptions& options)
        : FFile(file), FStart(start), FRule(rule), FSeparator(separator), FMessages(messages),
          FOptions(options),
          FBlockBytes(std::max(options.BlockBytes != 0 ? options.BlockBytes : DefaultBlockBytes, LookBehind)),
          FBlockCount(std::size_t{threads} * BlocksPerThread), FWindowBytes(FBlockBytes * FBlockCount),
          FTeam(threads), FWorkers(FTeam.Size() - 1),
          FPass(data, rule, separator, file.Size(), options.AnyOrder) {
        for (TWindowSlot& slot : FSlots) {
            slot.Buffer.reset(new char[LookBehind + FWindowBytes]);
            slot.Blocks.resize(FBlockCount);
            slot.Got.resize(FBlockCount);
        }
    }

    TReadSummary Run() {
        TReadSummary summary = Windows();
        FPass.Finish(summary);
        return summary;
    }

  private:
    TReadSummary Windows() {
        TWindowSlot* pending = nullptr;
        std::uint64_t offset = FStart;
        for (std::size_t turn = 0;; ++turn) {
            TWindowSlot* const next = offset < FFile.Size() ? &FSlots[turn % 2] : nullptr;
            if (next == nullptr && pending == nullptr) {
                return {};
            }
            if (next != nullptr) {
                Prepare(*next, offset, pending);
            }
            bool goOn = true;
            if (next == nullptr) {
                goOn = Pass(*pending);
            } else if (FWorkers == 0) {
                // No thread to be had: this one reads the next window, as the others would
                // have beside the pass, then passes the pending one and converts.
                ReadBlocks(*next);
                Measure(*next);
                goOn = pending == nullptr || Pass(*pending);
                if (goOn) {
                    Convert(*next);
                }
            } else {
                // The calling thread takes the ordered pass, so that messages are shown where
                // the reading was started; the others read and convert the next window.
                std::barrier readDone(static_cast<std::ptrdiff_t>(FWorkers),
                                      [next, this]() noexcept { Measure(*next); });
                FTeam.Run([&](unsigned member) {
                    if (member == 0) {
                        goOn = pending == nullptr || Pass(*pending);
                        // Then it helps with the blocks, once they are read.
                        if (goOn) {
                            next->Readable.wait(false, std::memory_order_acquire);
                            Convert(*next);
                        }
                    } else {
                        ReadAndConvert(*next, readDone);
                    }
                });
            }
            if (next != nullptr && next->ReadFailure) {
                std::rethrow_exception(next->ReadFailure);
            }
            if (!goOn) {
                return FSummary;
            }
            if (next != nullptr && FOptions.Progress != nullptr &&
                !FOptions.Progress->Advance(
                    next->Offset + static_cast<std::uint64_t>(next->Window.End - next->Window.Begin),
                    FFile.Size())) {
                throw TReadCancelled{};
            }
            pending = next;
            offset += FWindowBytes;
        }
    }

    void Prepare(TWindowSlot& slot, std::uint64_t offset, const TWindowSlot* before) {
        slot.Offset = offset;
        slot.Wanted = static_cast<std::size_t>(std::min<std::uint64_t>(FWindowBytes, FFile.Size() - offset));
        slot.NextRead = 0;
        slot.NextBlock = 0;
        slot.Readable = false;
        slot.ReadFailure = nullptr;
        if (before != nullptr) {
            std::copy(before->Window.End - LookBehind, before->Window.End, slot.Buffer.get());
        }
    }

    template <class TBarrier> void ReadAndConvert(TWindowSlot& slot, TBarrier& readDone) {
        ReadBlocks(slot);
        readDone.arrive_and_wait();
        Convert(slot);
    }

    void ReadBlocks(TWindowSlot& slot) {
        const std::size_t reads = (slot.Wanted + FBlockBytes - 1) / FBlockBytes;
        for (std::size_t i; (i = slot.NextRead++) < reads;) {
            const std::size_t from = i * FBlockBytes;
            try {
                slot.Got[i] = FFile.ReadAt(slot.Bytes() + from, std::min(FBlockBytes, slot.Wanted - from),
                                           slot.Offset + from);
            } catch (...) {
                slot.Got[i] = 0;
                const std::lock_guard lock(slot.FailureMutex);
                if (!slot.ReadFailure) {
                    slot.ReadFailure = std::current_exception();
                }
            }
        }
    }

    void Convert(TWindowSlot& slot) {
        for (std::size_t i; (i = slot.NextBlock++) < slot.Used;) {
            ConvertBlock(slot.Blocks[i], slot.Window, FRule, FSeparator, FOptions.AnyOrder);
        }
    }

    // Once every block is read: how much of the window the file gave, and its blocks.
    void Measure(TWindowSlot& slot) noexcept {
        const std::size_t reads = (slot.Wanted + FBlockBytes - 1) / FBlockBytes;
        // Up to the first short read, where the file ended before its snapshot size.
        std::size_t available = 0;
        for (std::size_t i = 0; i < reads; ++i) {
            available += slot.Got[i];
            if (slot.Got[i] != std::min(FBlockBytes, slot.Wanted - i * FBlockBytes)) {
                break;
            }
        }
        slot.Changed = available != slot.Wanted;
        char* const bytes = slot.Bytes();
        slot.Window = {bytes, bytes + available, !slot.Changed && slot.Offset + available == FFile.Size()};
        // A failed read converts nothing: the failure ends the reading.
        slot.Used = slot.ReadFailure ? 0 : (available + FBlockBytes - 1) / FBlockBytes;
        for (std::size_t i = 0; i < slot.Used; ++i) {
            slot.Blocks[i].Reset(bytes + i * FBlockBytes, bytes + std::min(available, (i + 1) * FBlockBytes),
                                 slot.Offset == FStart && i == 0);
        }
        slot.Readable.store(true, std::memory_order_release);
        slot.Readable.notify_one();
    }

    // The ordered pass over one window; false when the reading ended in it.
    bool Pass(TWindowSlot& slot) {
        const TWindow& window = slot.Window;
        bool blocksLeft = true;
        if (FCarrying) {
            // The line that ran on past the last window ends at the first line end here.
            const char* const stop = TWindowLines<TRule::Ends>(window).FindStop(window.Begin, window.End);
            Carry(window.Begin, stop);
            if (stop != window.End || window.EndsTheData) {
                FCarrying = false;
                if (!FPass.Line(FCarry.View(), FMessages, FSummary)) {
                    return false;
                }
                if (stop != window.End && *stop == EndOfFileMark) {
                    FSummary = {};
                    return false;
                }
            } else {
                blocksLeft = false;
            }
        }
        for (std::size_t i = 0; blocksLeft && i < slot.Used; ++i) {
            const TBlock& block = slot.Blocks[i];
            if (!FPass.Block(block, FMessages, FSummary)) {
                return false;
            }
            if (block.Stop == TBlockStop::Open) {
                FCarry.Clear();
                Carry(block.OpenStart, window.End);
                FCarrying = true;
                blocksLeft = false;
            }
        }
        if (slot.Changed) {
            FFile.FailChanged();
        }
        return true;
    }

    // Keeps the bytes of the line that runs on past the window that the fields need, no more.
    void Carry(const char* first, const char* last) {
        const std::size_t need = FRule.LineBytesNeeded();
        const std::size_t room = need - std::min(need, FCarry.View().size());
        FCarry.Append(first, first + std::min(room, static_cast<std::size_t>(last - first)));
    }

    const TDataFile& FFile;
    std::uint64_t FStart;
    const TRule& FRule;
    char FSeparator;
    TMessageSink& FMessages;
    const TReadOptions& FOptions;
    std::size_t FBlockBytes;
    std::size_t FBlockCount;
    std::size_t FWindowBytes;
    TWindowSlot FSlots[2];
    TWorkerTeam FTeam;
    std::size_t FWorkers;
    TOrderedPass<TRule> FPass;
    TLineBuffer FCarry;
    bool FCarrying = false;
    TReadSummary FSummary;
};

} // namespace

unsigned ReadingThreads(std::uint64_t bytesLeft, const TReadOptions& options) noexcept {
    if (options.Threads != 0) {
        return options.Threads;
    }
    const std::uint64_t useful = bytesLeft / BytesPerThread;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(useful, 1, UsableCpuCount()));
}

template <class TRule>
TReadSummary ReadParallel(TWorkData& data, const TDataFile& file, std::uint64_t start, unsigned threads,
                          const TRule& rule, char decimalSeparator, TMessageSink& messages,
                          const TReadOptions& options) {
    return TParallelReading<TRule>(data, file, start, threads, rule, decimalSeparator, messages, options)
        .Run();
}

template TReadSummary ReadParallel(TWorkData&, const TDataFile&, std::uint64_t, unsigned,
                                   const TFixedColumns&, char, TMessageSink&, const TReadOptions&);
template TReadSummary ReadParallel(TWorkData&, const TDataFile&, std::uint64_t, unsigned,
                                   const TFixedColumnsAnyBreak&, char, TMessageSink&, const TReadOptions&);
template TReadSummary ReadParallel(TWorkData&, const TDataFile&, std::uint64_t, unsigned,
                                   const TDelimitedColumns&, char, TMessageSink&, const TReadOptions&);

} // namespace zeltrovan
