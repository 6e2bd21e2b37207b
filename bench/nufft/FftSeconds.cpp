// The transform's FFT stage beside FFTW's own threads on the same size, in one process:
// fft-seconds SIZE THREADS [REPEATS]. First a plan of FFTW's threads library with its own
// threads (before any of ours exists, which would route its loops to the program's kept
// threads), then TFftwPlan, as the transform runs it. Prints the median seconds of each and
// their ratio.

#include "nufft/FftwPlan.h"

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <fftw3.h>
#include <string>
#include <vector>

namespace {

using namespace zeltrovan;

template <class TRun> double MedianSeconds(int repeats, TRun run) {
    std::vector<double> seconds;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fft-seconds SIZE THREADS [REPEATS]\n");
        return 2;
    }
    const std::size_t size = std::stoul(argv[1]);
    const int threads = std::stoi(argv[2]);
    const int repeats = argc > 3 ? std::stoi(argv[3]) : 9;
    TFftwArray data = AllocateFftwArray(size);
    std::fill(data.get(), data.get() + size, std::complex<double>(1, 0.5));
    auto* values = reinterpret_cast<fftw_complex*>(data.get());

    fftw_init_threads();
    fftw_plan_with_nthreads(threads);
    fftw_plan theirs = fftw_plan_dft_1d(static_cast<int>(size), values, values, FFTW_BACKWARD, FFTW_ESTIMATE);
    const double fftw = MedianSeconds(repeats, [&] { fftw_execute(theirs); });
    fftw_destroy_plan(theirs);

    const TFftwPlan ours(size);
    const double zeltrovan =
        MedianSeconds(repeats, [&] { ours.Execute(data.get(), static_cast<unsigned>(threads)); });
    std::printf("size %zu, %d threads: FFTW's threads %.4f s, the transform's FFT %.4f s, ratio %.2f\n", size,
                threads, fftw, zeltrovan, zeltrovan / fftw);
}
