#pragma once

#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <cstdint>
#include <string_view>

namespace zeltrovan {

// The points of a reading going into Series1 in file order, by the order rule, and the
// messages that end a reading early. Shared by the serial and the parallel reading, so that
// both take the same decisions.
class TSeriesFill {
  public:
    // keepErrors: the rule reads an error field, whose sigmas go into data.Errors beside the
    // points.
    TSeriesFill(TWorkData& data, bool keepErrors) noexcept : FData(data), FKeepErrors(keepErrors) {}

    // Sizes Series1 once for a file of fileSize bytes whose lines are about lineLength long.
    // The estimate is capped by the most lines such a file can hold, and where even that
    // cannot be had the series grows as points come.
    void PreSize(std::uint64_t fileSize, std::size_t lineLength) noexcept;

    // Adds the point at its sorted place; false when its time is below the last accepted
    // one (the point stays), which ends the reading.
    bool Accept(double time, double value, double error) {
        const std::size_t at = FData.Series1.Add(time, value);
        if (FKeepErrors) {
            FData.Errors.insert(FData.Errors.begin() + static_cast<std::ptrdiff_t>(at), error);
        }
        if (FData.Series1.HoldsData() && time < FData.State.PrevTime) {
            return false;
        }
        FData.State.PrevTime = time;
        return true;
    }

    // Points known to be in order, none below the last accepted time.
    void AcceptInOrder(const double* times, const double* values, const double* errors, std::size_t count);

    TReadSummary BadLine(TMessageSink& messages, bool otherSeparatorReads) const;
    TReadSummary TimeDecreased(TMessageSink& messages, std::string_view timeText) const;

  private:
    TWorkData& FData;
    bool FKeepErrors;
};

} // namespace zeltrovan
