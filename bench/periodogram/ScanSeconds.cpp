// The seconds a scan takes in the process, reading apart, for comparison with libraries timed
// around their periodogram call alone: scan-seconds derivative|lomb-scargle DATA FROM:TO:COUNT
// [THREADS [REPEATS]], DATA holding "t y" a line, the grid COUNT periods from FROM to TO evenly
// spaced in frequency, as zeltrovan-batch --scan takes it; one thread and one scan unless told.
// The derivative method's seconds are the wide scan's alone, after the chain's derivative,
// filter and offset removal; the Lomb–Scargle's are its whole periodogram, plan included.
// Prints the first scan's seconds (a fresh process's) and the median over the repeats.
#include "analysis/Actions.h"
#include "analysis/WideScan.h"
#include "model/MessageSink.h"
#include "model/WorkData.h"
#include "periodogram/ScanMethod.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zeltrovan;

class TPrintedMessages final : public TMessageSink {
  public:
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// The wide scan alone: the chain's earlier steps are made once, outside the timing.
std::function<std::size_t()> DerivativeScan(const std::vector<double>& t, const std::vector<double>& y,
                                            const TTrialGrid& grid, unsigned threads) {
    auto data = std::make_shared<TWorkData>();
    data->Series1.AppendInOrder(t, y);
    TPrintedMessages messages;
    if (Button5Click(*data, '.', messages) != TOutcome::Completed ||
        Button6Click(*data, messages) != TOutcome::Completed ||
        Button7Click(*data, messages) != TOutcome::Completed) {
        return nullptr;
    }
    return [data, &grid, threads] {
        TPrintedMessages scanMessages;
        WideSpectrum(*data, grid, threads, scanMessages);
        return data->Series2.Count();
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: scan-seconds derivative|lomb-scargle DATA FROM:TO:COUNT [THREADS [REPEATS]]\n");
        return 2;
    }
    const std::string method = argv[1];
    if (method != "derivative" && method != "lomb-scargle") {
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
    double from = 0, to = 0;
    std::uint32_t count = 0;
    char colon = 0;
    std::istringstream(argv[3]) >> from >> colon >> to >> colon >> count;
    if (count < 2 || !(from > 0) || !(to > from)) {
        std::fprintf(stderr, "scan-seconds: a grid FROM:TO:COUNT with 0 < FROM < TO and COUNT >= 2\n");
        return 2;
    }
    const unsigned threads = argc >= 5 ? static_cast<unsigned>(std::stoul(argv[4])) : 1;
    const std::size_t repeats = std::max<std::size_t>(argc == 6 ? std::stoul(argv[5]) : 1, 1);
    const TTrialGrid grid = EvenFrequencyPeriods(from, to, count);
    std::function<std::size_t()> scan;
    if (method == "derivative") {
        scan = DerivativeScan(t, y, grid, threads);
    } else {
        scan = [&] {
            return TLombScargleMethod().Prepare(t, {}, grid, threads)->Scan(y, threads).Amplitude.size();
        };
    }
    if (!scan) {
        return 1;
    }
    std::vector<double> seconds;
    std::size_t bars = 0;
    for (std::size_t r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        bars = scan();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double first = seconds.front();
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<std::ptrdiff_t>(repeats / 2),
                     seconds.end());
    std::printf("%.6f %.6f %zu\n", first, seconds[repeats / 2], bars);
    return 0;
}
