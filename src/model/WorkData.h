#pragma once

#include "model/Series.h"
#include "model/WorkState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zeltrovan {

// Everything the actions read and write: the four chart series and the working record.
// One instance lives as long as the main window (or the batch run).
struct TWorkData {
    TSeries Series1{colours::Red};  // function: x = time, y = value
    TSeries Series2{colours::Red};  // spectrum: x = trial period, y = amplitude
    TSeries Series4{colours::Blue}; // derivative
    // Offset-free derivative. Two greens on purpose: its line is drawn lime and its points
    // carry green, which the markers show.
    TSeries Series5{colours::Lime, colours::Green};
    TWorkState State;
    // The error sigma of each Series1 point, in its order, when the reading had an error
    // field; empty otherwise.
    std::vector<double> Errors;
    // The band of each Series1 point, by its label's place in BandNames (in the order the
    // labels first came), when the reading had a band field; empty otherwise.
    std::vector<std::uint32_t> Bands;
    std::vector<std::string> BandNames;
};

} // namespace zeltrovan
