#include "output/PointWriter.h"

#include "model/Parallel.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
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

} // namespace

void WritePoints(const TSeries& series, std::ostream& out, const TTextFormatRules& rules,
                 const TPointNames& names, unsigned threads) {
    const std::string_view columns[] = {names.X, names.Y};
    out << rules.Header(columns);
    const TLineFrame frame = FrameOf(rules, names);
    const std::span<const double> xs = series.XValues();
    const std::span<const double> ys = series.YValues();
    const std::size_t count = xs.size();
    const std::size_t blocks = (count + BlockPoints - 1) / BlockPoints;
    // Blocks are formatted on threads into a ring of two a thread, while the calling thread
    // writes them out in order: the memory held is the ring's text.
    const std::size_t parallel = std::min<std::size_t>({threads, MostThreads, blocks});
    std::vector<std::vector<char>> texts(std::max<std::size_t>(2 * parallel, 1));
    TOrderedWork work;
    work.Count = blocks;
    work.Slots = texts.size();
    work.Make = [&](std::size_t block, std::size_t slot) {
        const std::size_t first = block * BlockPoints;
        FormatPoints(xs, ys, first, std::min(count, first + BlockPoints), rules, frame, texts[slot]);
    };
    work.Consume = [&](std::size_t, std::size_t slot) {
        out.write(texts[slot].data(), static_cast<std::streamsize>(texts[slot].size()));
    };
    RunOrdered(work, static_cast<unsigned>(std::max<std::size_t>(parallel, 1)));
}

} // namespace zeltrovan
