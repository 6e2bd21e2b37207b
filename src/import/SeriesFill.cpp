#include "import/SeriesFill.h"

#include "import/ImportMessages.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace zeltrovan {

namespace {

// Asks for the large pages of the arrays' memory where the system gives them on request: the
// first write to each 4 KiB page of a fresh array of millions of points is a fault, and those
// faults, taken on the thread that fills the series, cost more than the reading of the rows.
void PreferLargePages([[maybe_unused]] const double* first, [[maybe_unused]] std::size_t count) noexcept {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Large = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(first) + Large - 1) & ~(Large - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(first + count)) & ~(Large - 1);
    if (end > begin) {
        // Advice alone: where it is refused the pages stay small.
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

} // namespace

void TSeriesFill::PreSize(std::uint64_t fileSize, std::size_t lineLength) noexcept {
    // Lines about as long as the first, each with a CR LF end, and a little room for shorter
    // ones; but never more than a file of lines of one byte and one line end would hold.
    const std::uint64_t lines = fileSize / (lineLength + 2);
    const std::uint64_t estimate = std::min(lines + lines / 16 + 16, fileSize / 2 + 1);
    try {
        FData.Series1.Reserve(static_cast<std::size_t>(estimate));
        PreferLargePages(FData.Series1.XValues().data(), static_cast<std::size_t>(estimate));
        PreferLargePages(FData.Series1.YValues().data(), static_cast<std::size_t>(estimate));
        if (FKeepErrors) {
            FData.Errors.reserve(static_cast<std::size_t>(estimate));
            PreferLargePages(FData.Errors.data(), static_cast<std::size_t>(estimate));
        }
    } catch (const std::bad_alloc&) {
        // One of the arrays may have been reserved before the other failed.
        FData.Series1.TrimCapacity();
    } catch (const std::length_error&) {
        FData.Series1.TrimCapacity();
    }
}

void TSeriesFill::AcceptInOrder(const double* times, const double* values, const double* errors,
                                std::size_t count) {
    if (FUnordered) {
        for (std::size_t i = 0; i < count; ++i) {
            KeepUnordered(times[i], values[i], errors != nullptr ? errors[i] : 0);
        }
        return;
    }
    FData.Series1.AppendInOrder({times, count}, {values, count});
    if (FKeepErrors) {
        FData.Errors.insert(FData.Errors.end(), errors, errors + count);
    }
    if (count != 0) {
        FData.State.PrevTime = times[count - 1];
    }
}

void TSeriesFill::KeepUnordered(double time, double value, double error) {
    if (!FUnordered) {
        FUnordered = true;
        const auto times = FData.Series1.XValues();
        const auto values = FData.Series1.YValues();
        FTimes.assign(times.begin(), times.end());
        FValues.assign(values.begin(), values.end());
    }
    FTimes.push_back(time);
    FValues.push_back(value);
    if (FKeepErrors) {
        FData.Errors.push_back(error);
    }
}

bool TSeriesFill::Finish() {
    if (!FUnordered) {
        return false;
    }
    const std::size_t count = FTimes.size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    // Stable by the file order as the second key, with no temporary buffer to allocate.
    std::ranges::sort(order, [this](std::size_t a, std::size_t b) {
        return FTimes[a] < FTimes[b] || (FTimes[a] == FTimes[b] && a < b);
    });
    FData.Series1.Clear();
    const TSeries::TInOrderArrays arrays = FData.Series1.StartInOrder(count);
    std::vector<double> errors(FKeepErrors ? count : 0);
    std::vector<std::uint32_t> bands(FKeepBands ? count : 0);
    for (std::size_t i = 0; i < count; ++i) {
        arrays.X[i] = FTimes[order[i]];
        arrays.Y[i] = FValues[order[i]];
        if (FKeepErrors) {
            errors[i] = FData.Errors[order[i]];
        }
        if (FKeepBands) {
            bands[i] = FData.Bands[order[i]];
        }
    }
    FData.Errors = std::move(errors);
    FData.Bands = std::move(bands);
    FData.State.PrevTime = count != 0 ? arrays.X[count - 1] : FData.State.PrevTime;
    FUnordered = false;
    FTimes = {};
    FValues = {};
    return true;
}

TReadSummary TSeriesFill::BadLine(TMessageSink& messages, bool otherSeparatorReads) const {
    messages.ShowMessage(std::string(DataReadingProblem));
    return {TReadEnd::BadLine, otherSeparatorReads};
}

TReadSummary TSeriesFill::TimeDecreased(TMessageSink& messages, std::string_view timeText) const {
    messages.ShowMessage(TimeDecreasesMessage(timeText));
    return {TReadEnd::TimeDecreased};
}

} // namespace zeltrovan
