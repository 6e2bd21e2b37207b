#include "output/PointWriter.h"

#include "numtext/SeventeenDigits.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace zeltrovan {

namespace {

constexpr std::size_t BufferSize = std::size_t{1} << 20;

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

} // namespace

void WritePoints(const TSeries& series, std::ostream& out, TTextFormat format, const TPointNames& names) {
    if (format == TTextFormat::Csv) {
        out << names.X << ',' << names.Y << '\n';
    }
    const TLineFrame frame = FrameOf(format, names);
    const bool nulls = frame.NullForNonFinite;
    const std::size_t longestLine =
        frame.Before.size() + frame.Between.size() + frame.After.size() + 2 * SeventeenDigitsRoom;
    const std::span<const double> xs = series.XValues();
    const std::span<const double> ys = series.YValues();
    std::vector<char> buffer(BufferSize + longestLine);
    char* const flushAt = buffer.data() + BufferSize;
    char* at = buffer.data();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        at = PutText(at, frame.Before);
        at = PutNumber(at, xs[i], nulls);
        at = PutText(at, frame.Between);
        at = PutNumber(at, ys[i], nulls);
        at = PutText(at, frame.After);
        if (at >= flushAt) {
            out.write(buffer.data(), at - buffer.data());
            at = buffer.data();
        }
    }
    out.write(buffer.data(), at - buffer.data());
}

} // namespace zeltrovan
