#include "output/PointWriter.h"

#include "numtext/SeventeenDigits.h"

#include <cstddef>
#include <vector>

namespace zeltrovan {

namespace {

constexpr std::size_t LongestLine = 2 * SeventeenDigitsMaxLength + 2;
constexpr std::size_t BufferSize = std::size_t{1} << 20;

} // namespace

void WritePoints(const TSeries& series, std::ostream& out) {
    const std::span<const double> xs = series.XValues();
    const std::span<const double> ys = series.YValues();
    std::vector<char> buffer(BufferSize);
    char* const flushAt = buffer.data() + buffer.size() - LongestLine;
    char* at = buffer.data();
    for (std::size_t i = 0; i < xs.size(); ++i) {
        at = PutSeventeenDigits(at, xs[i]);
        *at++ = '\t';
        at = PutSeventeenDigits(at, ys[i]);
        *at++ = '\n';
        if (at >= flushAt) {
            out.write(buffer.data(), at - buffer.data());
            at = buffer.data();
        }
    }
    out.write(buffer.data(), at - buffer.data());
}

} // namespace zeltrovan
