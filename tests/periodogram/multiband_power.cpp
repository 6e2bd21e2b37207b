// Prints the multiband periodogram of a series for comparison with other implementations:
// multiband-power DATA even:FIRST:STEP:COUNT K0 K1 [THREADS [REPEATS]], DATA holding
// "t y sigma band" a line (band a whole number from 0, sigma 0 for equal weights throughout),
// K0 and K1 the shared and each band's own harmonics, REPEATS the times the periodogram is taken.
// Output: "frequency power" a line, 17 significant digits; the seconds each periodogram took
// (reading and writing apart) go to standard error on one line.
#include "periodogram/AutoGrid.h"
#include "periodogram/Multiband.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    if (argc < 5 || argc > 7) {
        std::fprintf(stderr, "usage: multiband-power DATA even:FIRST:STEP:COUNT K0 K1 [THREADS [REPEATS]]\n");
        return 2;
    }
    const TMultibandTerms terms{static_cast<unsigned>(std::stoul(argv[3])),
                                static_cast<unsigned>(std::stoul(argv[4]))};
    const unsigned threads = argc >= 6 ? static_cast<unsigned>(std::stoul(argv[5])) : 1;
    const unsigned long repeats = argc == 7 ? std::stoul(argv[6]) : 1;
    std::vector<double> t, y, weights;
    std::vector<std::uint32_t> bands;
    std::ifstream data(argv[1]);
    for (std::string line; std::getline(data, line);) {
        std::istringstream fields(line);
        double time = 0, value = 0, sigma = 0;
        std::uint32_t band = 0;
        if (fields >> time >> value >> sigma >> band) {
            t.push_back(time);
            y.push_back(value);
            bands.push_back(band);
            if (sigma > 0) {
                weights.push_back(1 / (sigma * sigma));
            }
        }
    }
    const std::string gridText = argv[2];
    long double first = 0, step = 0;
    std::size_t count = 0;
    char colon = 0;
    std::istringstream(gridText.substr(5)) >> first >> colon >> step >> colon >> count;
    const TTrialGrid grid = EvenFrequencyGrid(first, step, count);
    const std::size_t bandCount = bands.empty() ? 0 : *std::max_element(bands.begin(), bands.end()) + 1;
    TLombScargle result;
    for (unsigned long r = 0; r < std::max(repeats, 1UL); ++r) {
        const auto start = std::chrono::steady_clock::now();
        result = TMultibandSums(t, weights, bands, bandCount, grid, terms, threads).Periodogram(y, threads);
        std::fprintf(stderr, "%.6f ",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::fprintf(stderr, "\n");
    for (std::size_t k = 0; k < grid.Periods.size(); ++k) {
        std::printf("%.17g %.17g\n", static_cast<double>(TrialFrequency(grid, k)), result.Power[k]);
    }
    return 0;
}
