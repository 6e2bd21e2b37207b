// Prints a phase-folding statistic of a series for comparison with other implementations:
// phase-folding DATA PERIODS pdm BINS COVERS [THREADS] or phase-folding DATA PERIODS ce
// PHASE_BINS VALUE_BINS [THREADS], DATA holding "t y" a line, PERIODS a file of periods one a
// line. Output: "period statistic" a line, 17 significant digits; the seconds the scan took to
// standard error.
#include "SeriesFile.h"
#include "periodogram/ConditionalEntropy.h"
#include "periodogram/PhaseDispersion.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    const std::string method = argc > 3 ? argv[3] : "";
    if (argc < 6 || argc > 7 || (method != "pdm" && method != "ce")) {
        std::fprintf(stderr, "usage: phase-folding DATA PERIODS pdm|ce BINS COVERS|VALUE_BINS [THREADS]\n");
        return 2;
    }
    const auto [t, y, weights] = testing::ReadSeriesFile(argv[1]);
    std::vector<double> periods;
    std::ifstream listed(argv[2]);
    for (double p; listed >> p;) {
        periods.push_back(p);
    }
    const TTrialGrid grid = ListedPeriods(periods);
    const std::size_t first = std::stoul(argv[4]);
    const std::size_t second = std::stoul(argv[5]);
    const unsigned threads = argc == 7 ? static_cast<unsigned>(std::stoul(argv[6])) : 1;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<double> statistic = method == "pdm"
                                              ? PhaseDispersion(t, y, grid, {first, second}, threads)
                                              : ConditionalEntropy(t, y, grid, {first, second}, threads);
    std::fprintf(stderr, "%.6f\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        std::printf("%.17g %.17g\n", grid.Periods[k], statistic[k]);
    }
    return 0;
}
