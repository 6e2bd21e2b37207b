#include "output/PointWriter.h"

#include "numtext/SeventeenDigits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zeltrovan {

namespace {

// About a megabyte of text a block.
constexpr std::size_t BlockPoints = 1 << 15;
constexpr std::size_t MostThreads = 64;

// What stands before, between and after the two numbers of a line.
struct TLineFrame {
    std::string Before;
    std::string Between;
    std::string After;
    bool NullForNonFinite = false;
};

TLineFrame FrameOf(TTextFormat format, const TPointNames& names) {
    switch (format) {
    case TTextFormat::Csv:
        return {"", ",", "\n", false};
    case TTextFormat::JsonLines:
        return {"{\"" + std::string(names.X) + "\":", ",\"" + std::string(names.Y) + "\":", "}\n", true};
    case TTextFormat::Tsv:
        break;
    }
    return {"", "\t", "\n", false};
}

char* PutText(char* at, const std::string& text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* PutNumber(char* at, double value, bool nullForNonFinite) {
    if (nullForNonFinite && !std::isfinite(value)) {
        std::memcpy(at, "null", 4);
        return at + 4;
    }
    return PutSeventeenDigits(at, value);
}

// The lines of points [first, last) into text, which is resized to what they take.
void FormatPoints(std::span<const double> xs, std::span<const double> ys, std::size_t first, std::size_t last,
                  const TLineFrame& frame, std::vector<char>& text) {
    const std::size_t longestLine =
        frame.Before.size() + frame.Between.size() + frame.After.size() + 2 * SeventeenDigitsRoom;
    text.resize((last - first) * longestLine);
    char* at = text.data();
    for (std::size_t i = first; i < last; ++i) {
        at = PutText(at, frame.Before);
        at = PutNumber(at, xs[i], frame.NullForNonFinite);
        at = PutText(at, frame.Between);
        at = PutNumber(at, ys[i], frame.NullForNonFinite);
        at = PutText(at, frame.After);
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
}

} // namespace

void WritePoints(const TSeries& series, std::ostream& out, TTextFormat format, const TPointNames& names,
                 unsigned threads) {
    if (format == TTextFormat::Csv) {
        out << names.X << ',' << names.Y << '\n';
    }
    const TLineFrame frame = FrameOf(format, names);
    const std::span<const double> xs = series.XValues();
    const std::span<const double> ys = series.YValues();
    const std::size_t count = xs.size();
    // Blocks of points are formatted side by side, a wave of them at a time, and written in
    // order; the memory held is a block's text per thread.
    const std::size_t parallel = std::clamp<std::size_t>(threads, 1, MostThreads);
    std::vector<std::vector<char>> texts(parallel);
    for (std::size_t wave = 0; wave < count; wave += parallel * BlockPoints) {
        const auto formatBlock = [&](std::size_t t) {
            const std::size_t first = std::min(count, wave + t * BlockPoints);
            FormatPoints(xs, ys, first, std::min(count, first + BlockPoints), frame, texts[t]);
        };
        {
            // Joined when the block ends, also when starting one of them failed.
            std::vector<std::jthread> workers;
            for (std::size_t t = 1; t < parallel && wave + t * BlockPoints < count; ++t) {
                try {
                    workers.emplace_back(formatBlock, t);
                } catch (const std::system_error&) {
                    formatBlock(t); // no thread to be had: this one does the block
                }
            }
            formatBlock(0);
        }
        for (std::size_t t = 0; t < parallel && wave + t * BlockPoints < count; ++t) {
            out.write(texts[t].data(), static_cast<std::streamsize>(texts[t].size()));
        }
    }
}

} // namespace zeltrovan
