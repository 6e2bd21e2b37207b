#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zeltrovan::testing {

// A comparison helper's input: "t y" or "t y sigma" a line, the weights 1 / sigma^2 (empty
// without sigmas); lines that do not start with two numbers are passed over.
struct TSeriesFile {
    std::vector<double> T, Y, Weights;
};

inline TSeriesFile ReadSeriesFile(const char* path) {
    std::ifstream data(path);
    TSeriesFile series;
    for (std::string line; std::getline(data, line);) {
        std::istringstream fields(line);
        double time = 0, value = 0, sigma = 0;
        if (!(fields >> time >> value)) {
            continue;
        }
        series.T.push_back(time);
        series.Y.push_back(value);
        if (fields >> sigma) {
            series.Weights.push_back(1 / (sigma * sigma));
        }
    }
    return series;
}

} // namespace zeltrovan::testing
