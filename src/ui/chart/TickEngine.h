#pragma once

#include "numtext/ValueFormat.h"
#include "ui/chart/ScaleMap.h"

#include <functional>
#include <string>
#include <vector>

namespace zeltrovan::ui {

struct TTick {
    double Value = 0;
    std::string Label; // UTF-8
};

// The chart component's own value format, kept by the bottom axes: at least one integer
// digit, groups of three, at most three decimals.
inline constexpr const char* DefaultValueFormat = "#,##0.###";

// How one axis labels itself.
struct TTickRules {
    TValueFormat Format{DefaultValueFormat};
    char32_t DecimalSeparator = U'.';
    char32_t ThousandsSeparator = U',';
    double MinIncrement = 0;    // no label step below this
    int SeparationPercent = 10; // free space between adjacent labels, in % of a label's size
};

// A label's size along its axis in pixels: its height on an upright axis, its width on a
// lying one.
using TLabelExtent = std::function<double(const std::string& label)>;

struct TTicks {
    double Increment = 0; // 0 when there are no ticks
    std::vector<TTick> Ticks;
};

// Labels at the multiples of the increment within the range, ends included. The increment is
// the smallest 1, 2 or 5 × 10^k that is not below rules.MinIncrement nor below the last
// decimal the format shows (finer steps would repeat labels), and that leaves between the
// places of adjacent labels the largest label's extent plus SeparationPercent of it. No ticks
// for an empty or non-finite range, an axis without length, or a range too narrow for its
// magnitude to tell labels apart.
TTicks ComputeTicks(TAxisRange range, double axisLength, const TTickRules& rules, const TLabelExtent& extent);

// The automatic range for data within bounds: a single value is widened by half its size (by
// 0.5 at zero), then the ends are rounded out to the multiples of the label step the range
// would get with no minimum increment. So tiny data keeps filling its axis even where the
// labels may not step below 0.01.
TAxisRange NiceRange(TAxisRange bounds, double axisLength, const TTickRules& rules,
                     const TLabelExtent& extent);

} // namespace zeltrovan::ui
