// Prints the generalized Lomb–Scargle power and amplitude of a series for comparison with
// other implementations: lomb-scargle-power DATA GRID [THREADS [REPEATS [TERMS]]], DATA holding
// "t y" or "t y sigma" a line, GRID a file of frequencies one a line, "auto" for the automatic
// grid or "even:FIRST:STEP:COUNT", REPEATS the times the periodogram is taken and TERMS the
// harmonics of the model (each 1 unless given).
// Output: "frequency power amplitude" a line, 17 significant digits; the seconds each
// periodogram took (reading and writing apart), the first in a fresh process, go to standard
// error on one line.
#include "SeriesFile.h"
#include "periodogram/AutoGrid.h"
#include "periodogram/HarmonicSums.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: lomb-scargle-power DATA FREQUENCIES|auto|even:FIRST:STEP:COUNT [THREADS "
                             "[REPEATS [TERMS]]]\n");
        return 2;
    }
    const unsigned threads = argc >= 4 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
    const unsigned long repeats = argc >= 5 ? std::stoul(argv[4]) : 1;
    const unsigned terms = argc == 6 ? static_cast<unsigned>(std::stoul(argv[5])) : 1;
    const auto [t, y, weights] = testing::ReadSeriesFile(argv[1]);
    TTrialGrid grid;
    const std::string gridText = argv[2];
    if (gridText == "auto") {
        grid = AutoFrequencyGrid(t, {});
    } else if (gridText.starts_with("even:")) {
        long double first = 0, step = 0;
        std::size_t count = 0;
        char colon = 0;
        std::istringstream(gridText.substr(5)) >> first >> colon >> step >> colon >> count;
        grid = EvenFrequencyGrid(first, step, count);
    } else {
        std::ifstream listed(argv[2]);
        // Frequencies, each the grid's point at its period; the one evaluated is printed.
        std::vector<double> periods;
        for (double f; listed >> f;) {
            periods.push_back(1 / f);
        }
        grid = ListedPeriods(std::move(periods));
    }
    TLombScargle result;
    for (unsigned long r = 0; r < std::max(repeats, 1UL); ++r) {
        const auto start = std::chrono::steady_clock::now();
        result = terms == 1 ? TZechmeisterKurster(t, weights, grid, threads).Periodogram(y, threads)
                            : THarmonicSums(t, weights, grid, terms, threads).Periodogram(y, threads);
        std::fprintf(stderr, "%.6f ",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::fprintf(stderr, "\n");
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        std::printf("%.17g %.17g %.17g\n", static_cast<double>(TrialFrequency(grid, k)), result.Power[k],
                    result.Amplitude[k]);
    }
    return 0;
}
