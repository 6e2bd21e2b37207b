#pragma once

#include "model/Series.h"
#include "model/WorkState.h"

namespace zeltrovan {

// Series5 is two greens on purpose: its line is drawn lime (the series colour) and the points
// the offset removal adds carry green, which the markers show.
inline constexpr TColour Series5PointColour = colours::Green;

// Everything the actions read and write: the four chart series and the working record.
// One instance lives as long as the main window (or the batch run).
struct TWorkData {
    TSeries Series1{colours::Red};  // function: x = time, y = value
    TSeries Series2{colours::Red};  // spectrum: x = trial period, y = amplitude
    TSeries Series4{colours::Blue}; // derivative
    TSeries Series5{colours::Lime}; // offset-free derivative
    TWorkState State;
};

} // namespace zeltrovan
