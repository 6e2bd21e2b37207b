// Prints the box search of a series for comparison with other implementations:
// box-least-squares DATA PERIODS DURATIONS OVERSAMPLE OBJECTIVE [THREADS [search]], DATA holding
// "t y" or "t y sigma" a line, PERIODS a file of periods one a line, DURATIONS "D1,D2,...",
// OBJECTIVE likelihood or snr; every period by the rule, or with "search" the scan at survey
// speed. Output: "period power depth depth_error duration transit_time depth_snr log_likelihood"
// a line, 17 significant digits, and with "search" a last line of the best's place; the seconds
// the scan took to standard error.
#include "SeriesFile.h"
#include "periodogram/BoxLeastSquares.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    const bool search = argc == 8 && std::string(argv[7]) == "search";
    if (argc < 6 || argc > 8 || (argc == 8 && !search)) {
        std::fprintf(
            stderr,
            "usage: box-least-squares DATA PERIODS DURATIONS OVERSAMPLE OBJECTIVE [THREADS [search]]\n");
        return 2;
    }
    const auto [t, y, weights] = testing::ReadSeriesFile(argv[1]);
    std::vector<double> periods;
    std::ifstream listed(argv[2]);
    for (double p; listed >> p;) {
        periods.push_back(p);
    }
    TBoxOptions options;
    std::istringstream durations(argv[3]);
    for (std::string d; std::getline(durations, d, ',');) {
        options.Durations.push_back(std::stod(d));
    }
    options.Oversample = static_cast<unsigned>(std::stoul(argv[4]));
    const std::optional<TBoxObjective> objective = BoxObjectiveNamed(argv[5]);
    if (!objective) {
        std::fprintf(stderr, "unknown objective %s\n", argv[5]);
        return 2;
    }
    options.Objective = *objective;
    const unsigned threads = argc >= 7 ? static_cast<unsigned>(std::stoul(argv[6])) : 1;
    const TTrialGrid grid = ListedPeriods(periods);
    const auto start = std::chrono::steady_clock::now();
    const TBoxLeastSquares boxes(t, y, weights, options);
    TBoxLeastSquares::TSearch found;
    if (search) {
        found = boxes.Search(grid, threads);
    } else {
        found.Fits = boxes.Scan(grid, threads);
    }
    const std::vector<TBoxFit>& fits = found.Fits;
    std::fprintf(stderr, "%.6f\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        const TBoxFit& f = fits[k];
        std::printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", grid.Periods[k], f.Power, f.Depth,
                    f.DepthError, f.Duration, f.TransitTime, f.DepthSnr, f.LogLikelihood);
    }
    if (search) {
        std::printf("%zu\n", found.Best);
    }
    return 0;
}
