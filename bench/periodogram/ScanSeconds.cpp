// The seconds one scan takes in the process, reading apart, for comparison with libraries
// timed around their periodogram call alone: scan-seconds derivative|lomb-scargle DATA
// FROM:TO:COUNT [THREADS], DATA holding "t y" a line, the grid COUNT frequencies evenly spaced
// from 1 / TO to 1 / FROM as zeltrovan-batch --scan takes it; one thread unless told.
#include "periodogram/ScanMethod.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    using namespace zeltrovan;
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: scan-seconds derivative|lomb-scargle DATA FROM:TO:COUNT [THREADS]\n");
        return 2;
    }
    const std::string method = argv[1];
    std::unique_ptr<TScanMethod> scan;
    if (method == "derivative") {
        scan = std::make_unique<TDerivativeMethod>();
    } else if (method == "lomb-scargle") {
        scan = std::make_unique<TLombScargleMethod>();
    } else {
        std::fprintf(stderr, "scan-seconds: unknown method %s\n", argv[1]);
        return 2;
    }
    std::ifstream data(argv[2]);
    std::vector<double> t, y;
    for (std::string line; std::getline(data, line);) {
        std::istringstream fields(line);
        double time = 0, value = 0;
        if (fields >> time >> value) {
            t.push_back(time);
            y.push_back(value);
        }
    }
    long double from = 0, to = 0;
    std::size_t count = 0;
    char colon = 0;
    std::istringstream(argv[3]) >> from >> colon >> to >> colon >> count;
    if (count < 2 || !(from > 0) || !(to > from)) {
        std::fprintf(stderr, "scan-seconds: a grid FROM:TO:COUNT with 0 < FROM < TO and COUNT >= 2\n");
        return 2;
    }
    const unsigned threads = argc == 5 ? static_cast<unsigned>(std::stoul(argv[4])) : 1;
    const TFrequencyGrid grid =
        EvenFrequencyGrid(1 / to, (1 / from - 1 / to) / static_cast<long double>(count - 1), count);
    const auto start = std::chrono::steady_clock::now();
    const TSpectrum spectrum = scan->Prepare(t, {}, grid, threads)->Scan(y, threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %zu\n", seconds, spectrum.Amplitude.size());
    return 0;
}
