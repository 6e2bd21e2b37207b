#pragma once

#include "model/SharedDoubles.h"

#include <cstdint>
#include <string>

namespace zeltrovan {

// The values one action leaves for a later one. No action resets another action's fields.
struct TWorkState {
    // Bare file name of the data file last chosen; opened relative to the current directory.
    std::string DataFileName;
    // Bare file name of the chart picture last chosen by either save button.
    std::string ChartFileName;
    // Character positions of the time and function fields, 1-based and inclusive.
    std::int32_t TimeFrom = 0;
    std::int32_t TimeTo = 0;
    std::int32_t FuncFrom = 0;
    std::int32_t FuncTo = 0;
    // Time of the last accepted data line; kept across readings.
    double PrevTime = 0;
    double DerivMean = 0;
    double DerivStdDev = 0;
    // The offset-free derivative, one value for each point of Series5; normally Series5's own
    // y values, shared, and kept as they are when Series5 changes.
    TSharedDoubles Residuals;
};

} // namespace zeltrovan
