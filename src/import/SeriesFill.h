#pragma once

#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zeltrovan {

// The points of a reading going into Series1 in file order, by the order rule, and the
// messages that end a reading early. Shared by the serial and the parallel reading, so that
// both take the same decisions.
class TSeriesFill {
  public:
    // keepErrors: the rule reads an error field, whose sigmas go into data.Errors beside the
    // points. anyOrder: a decreasing time does not end the reading (TReadOptions::AnyOrder).
    // keepBands: the band codes go into data.Bands beside them (Accept alone takes them).
    TSeriesFill(TWorkData& data, bool keepErrors, bool anyOrder = false, bool keepBands = false) noexcept
        : FData(data), FKeepErrors(keepErrors), FKeepBands(keepBands), FAnyOrder(anyOrder) {}

    // Sizes Series1 (and the errors, where kept) once for a file of fileSize bytes whose lines
    // are about lineLength long.
    // The estimate is capped by the most lines such a file can hold, and where even that
    // cannot be had the series grows as points come.
    void PreSize(std::uint64_t fileSize, std::size_t lineLength) noexcept;

    // Adds the point at its sorted place; false when its time is below the last accepted
    // one (the point stays), which ends the reading. Under anyOrder such a point and all after
    // it are kept in file order until Finish sorts them.
    bool Accept(double time, double value, double error, std::uint32_t band = 0) {
        if (FAnyOrder && (FUnordered || (!FData.Series1.Empty() && time < FData.State.PrevTime))) {
            KeepUnordered(time, value, error);
            if (FKeepBands) {
                FData.Bands.push_back(band);
            }
            return true;
        }
        const std::size_t at = FData.Series1.Add(time, value);
        if (FKeepErrors) {
            FData.Errors.insert(FData.Errors.begin() + static_cast<std::ptrdiff_t>(at), error);
        }
        if (FKeepBands) {
            FData.Bands.insert(FData.Bands.begin() + static_cast<std::ptrdiff_t>(at), band);
        }
        if (FData.Series1.HoldsData() && time < FData.State.PrevTime) {
            return false;
        }
        FData.State.PrevTime = time;
        return true;
    }

    // Whether points from time on, ascending, may go in by AcceptInOrder: time is not below
    // the last accepted one, and no point waits to be sorted.
    bool InOrderAfterLast(double time) const noexcept {
        return !FUnordered && (FData.Series1.Empty() || time >= FData.State.PrevTime);
    }

    // Points known to be in order, none below the last accepted time.
    void AcceptInOrder(const double* times, const double* values, const double* errors, std::size_t count);

    // Once the reading has ended, however: the points kept out of order go into Series1
    // sorted by time, stably (equal times keep their file order), their errors beside them,
    // and PrevTime is the last time. Whether there were such points.
    bool Finish();

    TReadSummary BadLine(TMessageSink& messages, bool otherSeparatorReads) const;
    TReadSummary TimeDecreased(TMessageSink& messages, std::string_view timeText) const;

  private:
    // The first decrease moves the points so far out of Series1, in order, into the lists.
    void KeepUnordered(double time, double value, double error);

    TWorkData& FData;
    bool FKeepErrors;
    bool FKeepBands;
    bool FAnyOrder;
    bool FUnordered = false;
    // The points in file order since the first decrease, with those before it.
    std::vector<double> FTimes;
    std::vector<double> FValues;
};

} // namespace zeltrovan
