#include "batch/ScanBytes.h"

namespace zeltrovan::batch {

std::uint64_t ScanBytes(const TBatchOptions& options, std::size_t periods) noexcept {
    // Bytes a period: the largest resident size over the periods at 10^7 periods of a series of
    // 2000 points (bench/scan-memory.sh) and some 7 % more, as the fine grid's size and its
    // FFT's factors move the figure by some percent between grids. The grid's periods, the transform's fine
    // grid of twice the frequencies and its FFT tables, the sums and the spectrum: the
    // derivative chain keeps a cosine and a sine sum a period, the Lomb-Scargle the weights'
    // sums at one and two frequencies besides its power and amplitude, the window about what
    // the derivative chain does. The other methods keep an earlier, rougher figure.
    const bool components = options.Summary && options.Periodogram;
    std::uint64_t perPeriod = 140;
    if (options.Stage == TBatchStage::Window) {
        perPeriod = 89;
    } else if (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::Derivative) {
        perPeriod = components ? 97 : 89;
    } else if (options.Stage == TBatchStage::Spectrum && options.Method == TBatchMethod::LombScargle) {
        perPeriod = components ? 144 : 127;
    }
    return perPeriod * static_cast<std::uint64_t>(periods);
}

} // namespace zeltrovan::batch
