// Prints the generalized Lomb–Scargle power and amplitude of a series for comparison with
// other implementations: lomb-scargle-power DATA FREQUENCIES, DATA holding "t y" or
// "t y sigma" a line, FREQUENCIES one a line (or the word "auto" for the automatic grid).
// Output: "frequency power amplitude" a line, 17 significant digits.
#include "periodogram/ZechmeisterKurster.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    if (argc != 3) {
        std::fprintf(stderr, "usage: lomb-scargle-power DATA FREQUENCIES|auto\n");
        return 2;
    }
    std::ifstream data(argv[1]);
    std::vector<double> t, y, weights;
    for (std::string line; std::getline(data, line);) {
        std::istringstream fields(line);
        double time = 0, value = 0, sigma = 0;
        if (!(fields >> time >> value)) {
            continue;
        }
        t.push_back(time);
        y.push_back(value);
        if (fields >> sigma) {
            weights.push_back(1 / (sigma * sigma));
        }
    }
    TFrequencyGrid grid;
    if (std::string(argv[2]) == "auto") {
        grid = AutoFrequencyGrid(t, {});
    } else {
        std::ifstream listed(argv[2]);
        std::vector<double> frequencies;
        for (double f; listed >> f;) {
            frequencies.push_back(f);
        }
        grid = ListedFrequencyGrid(std::move(frequencies));
    }
    const TLombScargle result = ZechmeisterKursterPeriodogram(t, y, weights, grid, 1);
    for (std::size_t k = 0; k < grid.Frequencies.size(); ++k) {
        std::printf("%.17g %.17g %.17g\n", grid.Frequencies[k], result.Power[k], result.Amplitude[k]);
    }
    return 0;
}
