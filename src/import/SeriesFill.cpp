#include "import/SeriesFill.h"

#include "import/ImportMessages.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace zeltrovan {

void TSeriesFill::PreSize(std::uint64_t fileSize, std::size_t lineLength) noexcept {
    // Lines about as long as the first, each with a CR LF end, and a little room for shorter
    // ones; but never more than a file of lines of one byte and one line end would hold.
    const std::uint64_t lines = fileSize / (lineLength + 2);
    const std::uint64_t estimate = std::min(lines + lines / 16 + 16, fileSize / 2 + 1);
    try {
        FData.Series1.Reserve(static_cast<std::size_t>(estimate));
    } catch (const std::bad_alloc&) {
        // One of the arrays may have been reserved before the other failed.
        FData.Series1.TrimCapacity();
    } catch (const std::length_error&) {
        FData.Series1.TrimCapacity();
    }
}

void TSeriesFill::AcceptInOrder(const double* times, const double* values, const double* errors,
                                std::size_t count) {
    FData.Series1.AppendInOrder({times, count}, {values, count});
    if (FKeepErrors) {
        FData.Errors.insert(FData.Errors.end(), errors, errors + count);
    }
    if (count != 0) {
        FData.State.PrevTime = times[count - 1];
    }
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
