// Prints what prewhitening with the Lomb–Scargle method reports of each component's
// significance, for comparison with other implementations: prewhitening-fap DATA COMPONENTS,
// DATA holding "t y" or "t y sigma" a line, on the automatic grid and with no false-alarm
// limit, so that every component asked for is reported. Output: the grid's highest frequency
// on the first line, then "power fap" a component, 17 significant digits.
#include "SeriesFile.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/Prewhitening.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    if (argc != 3) {
        std::fprintf(stderr, "usage: prewhitening-fap DATA COMPONENTS\n");
        return 2;
    }
    const auto [t, y, weights] = testing::ReadSeriesFile(argv[1]);
    // astropy's own automatic grid, which its fap is computed on.
    const TTrialGrid grid = AutoFrequencyGrid(t, {5, 5, 10});
    TPrewhiteningOptions options;
    options.Components = std::stoul(argv[2]);
    options.FapLimit = 1;
    const TLombScargleMethod method;
    const TPrewhitening found = TPeriodogram(method, t, y, weights, grid, 1).Prewhiten(options);
    std::printf("%.17g\n", static_cast<double>(TrialFrequency(grid, grid.Periods.size() - 1)));
    for (const TFoundComponent& component : found.Components) {
        std::printf("%.17g %.17g\n", *component.Power, *component.Fap);
    }
    return 0;
}
