#include "analysis/FastScan.h"

#include "analysis/Amplitude.h"
#include "analysis/LiteralScan.h"
#include "model/Failure.h"
#include "model/UsableCpus.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <span>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace zeltrovan {
namespace {

struct TScanInput {
    std::vector<double> Times;
    std::vector<double> Residuals;
    TTrialPeriods Periods{};
};

// Sorted random times in [start, start + length], residuals of noise plus a component of
// the central period, so that some bars have a clear best phase and others do not.
TScanInput RandomInput(unsigned seed, std::size_t points, double period, double start, double length) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> time(start, start + length);
    std::normal_distribution<double> noise(0, 1);
    TScanInput input;
    input.Times.resize(points);
    std::generate(input.Times.begin(), input.Times.end(), [&] { return time(random); });
    std::sort(input.Times.begin(), input.Times.end());
    for (const double t : input.Times) {
        input.Residuals.push_back(0.7 * std::cos(6.283185307179586 * t / period) + noise(random));
    }
    input.Periods = MakeTrialPeriods(period);
    return input;
}

// Every kernel of the platform's table that this processor runs.
std::vector<const TScanKernel*> RunnableKernels() {
    std::vector<const TScanKernel*> kernels;
    for (const TScanKernel& kernel : ScanKernels()) {
        if (kernel.Runs()) {
            kernels.push_back(&kernel);
        }
    }
    return kernels;
}

struct TRandomCase {
    const char* Name; // test name
    unsigned Seed;
    std::size_t Points;
    double Period;
    double Start;  // in periods
    double Length; // in periods
};

void PrintTo(const TRandomCase& c, std::ostream* os) {
    *os << c.Name;
}

const TRandomCase RandomCases[] = {
    {"DenseFewPeriods", 1, 3000, 1, 0, 40},
    {"SparseUpToAMillionPeriods", 2, 3000, 2.5, 0, 1e6},
    {"LateNearAMillionPeriods", 3, 3000, 0.37, 0.999e6, 1e3},
    {"NegativePeriodNegativeTimes", 4, 3000, -3, -5e5, 1e6},
    {"ShortPeriodLongSpan", 5, 2000, 1e-3, 0, 1e6},
    // Few terms: the rounding of single sine arguments near 10^6 periods does not average out.
    {"FewIntervalsNearAMillionPeriods", 6, 6, 1.3, 1e6 - 3, 3},
    // Chunks of the sums: each must cover its own intervals, once.
    {"SeveralChunks", 8, 2 * ScanChunkIntervals + 5, 0.9, 0, 2e4},
};

class FastScanAgreementTest : public ::testing::TestWithParam<TRandomCase> {};

TEST_P(FastScanAgreementTest, AgreesWithTheLiteralEvaluation) {
    const TRandomCase& c = GetParam();
    const TScanInput input = RandomInput(c.Seed, c.Points, c.Period, c.Start * std::fabs(c.Period),
                                         c.Length * std::fabs(c.Period));
    const double span = input.Times.back() - input.Times.front();
    const TCorrelationSums literal = LiteralCorrelationSums(input.Times, input.Residuals, input.Periods);

    // The sums in amplitude units, so that one tolerance serves every bar.
    const auto amplitude = [&](double sum, std::size_t k) {
        return BarAmplitude(sum, input.Periods[k], span);
    };
    double largest = 0;
    for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
        largest = std::max(largest, std::fabs(amplitude(BestSum(literal[k]), k)));
    }
    ASSERT_GT(largest, 0);
    // Required: within 1e-9 of the largest amplitude, and the same best phase wherever the
    // two best differ by more. The values are held to 1e-11: an argument merely rounded to a
    // double near 10^6 periods is off by up to 1e-10 of a radian, which would pass 1e-9 yet
    // be a loss of precision the argument reduction exists to avoid.
    const double tolerance = 1e-9 * largest;
    const double precision = 1e-11 * largest;

    for (const TScanKernel* kernel : RunnableKernels()) {
        SCOPED_TRACE(kernel->Name);
        const auto fast = FastCorrelationSums(input.Times, input.Residuals, input.Periods, 1, *kernel);
        ASSERT_TRUE(fast.has_value());
        std::size_t decidedPhases = 0;
        for (std::size_t k = 0; k < TrialPeriodCount; ++k) {
            for (std::size_t j = 0; j < PhaseCount; ++j) {
                EXPECT_NEAR(amplitude((*fast)[k][j], k), amplitude(literal[k][j], k), precision)
                    << "bar " << k << " phase " << j;
            }
            EXPECT_NEAR(amplitude(BestSum((*fast)[k]), k), amplitude(BestSum(literal[k]), k), precision);

            std::vector<double> ranked(literal[k].begin(), literal[k].end());
            std::sort(ranked.rbegin(), ranked.rend());
            if (std::fabs(amplitude(ranked[0], k) - amplitude(ranked[1], k)) > tolerance) {
                ++decidedPhases;
                const auto best = [](const TPhaseSums& sums) {
                    return std::max_element(sums.begin(), sums.end()) - sums.begin();
                };
                EXPECT_EQ(best((*fast)[k]), best(literal[k])) << "bar " << k;
            }
        }
        EXPECT_GT(decidedPhases, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(RandomSeries, FastScanAgreementTest, ::testing::ValuesIn(RandomCases),
                         [](const ::testing::TestParamInfo<TRandomCase>& param) {
                             return std::string(param.param.Name);
                         });

TEST(FastScanTest, ThreadsFitTheWorkAndTheCpus) {
    EXPECT_EQ(ScanThreadCount(100), 1u);
    EXPECT_EQ(ScanThreadCount(100, 16), 1u);
    EXPECT_EQ(ScanThreadCount(ScanChunkIntervals, 16), 1u);
    EXPECT_EQ(ScanThreadCount(2 * ScanChunkIntervals, 16), 2u);
    const std::size_t large = 100'000'000;
    EXPECT_EQ(ScanThreadCount(large), std::min(UsableCpuCount(), 64u));
    EXPECT_EQ(ScanThreadCount(large, 7), 7u);
    EXPECT_EQ(ScanThreadCount(large, 0), 1u);
    // Never more threads than chunks, however many CPUs there are.
    const std::size_t chunks = 40;
    EXPECT_EQ(ScanThreadCount(chunks * ScanChunkIntervals, 1000), chunks);
    EXPECT_EQ(ScanThreadCount(chunks * ScanChunkIntervals - 1, 1000), chunks);
#ifdef __linux__
    // Narrowed to one CPU, as by taskset: one thread, whatever the size.
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = ScanThreadCount(large);
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(narrowed, 1u);
#endif
}

TEST(FastScanTest, ResultDoesNotDependOnTheNumberOfThreads) {
    const TScanInput input = RandomInput(7, 300'001, 1.7, 0, 2e5);
    const auto single = FastCorrelationSums(input.Times, input.Residuals, input.Periods, 1, BestScanKernel());
    ASSERT_TRUE(single.has_value());
    for (const unsigned threads : {2u, 5u, 64u}) {
        const auto threaded =
            FastCorrelationSums(input.Times, input.Residuals, input.Periods, threads, BestScanKernel());
        ASSERT_TRUE(threaded.has_value());
        EXPECT_EQ(*threaded, *single) << threads << " threads";
    }
    EXPECT_EQ(CorrelationSums(input.Times, input.Residuals, input.Periods), *single);
}

TEST(FastScanTest, LeavesSeriesOutsideItsRangeToTheLiteralEvaluation) {
    struct TOutside {
        const char* Name;
        std::vector<double> Times;
        std::vector<double> Residuals;
        double Period;
    };
    const TOutside cases[] = {
        {"arguments beyond 2^50 half turns", {0, 1, 0x1p50}, {0, 1, 1}, 1},
        {"weights near the double limit", {0, 1e100, 2e100}, {0, 1e200, 1}, 1e100},
        {"subnormal period", {0, 1, 2}, {0, 1, 1}, 1e-320},
    };
    for (const TOutside& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTrialPeriods periods = MakeTrialPeriods(c.Period);
        EXPECT_FALSE(FastCorrelationSums(c.Times, c.Residuals, periods, 1, BestScanKernel()).has_value());
        EXPECT_EQ(CorrelationSums(c.Times, c.Residuals, periods),
                  LiteralCorrelationSums(c.Times, c.Residuals, periods));
    }
}

TEST(FastScanTest, FaultsAreThoseOfTheLiteralEvaluation) {
    const std::vector<double> times{0, 1, 2};
    const std::vector<double> residuals{0, 1, -1};
    const TTrialPeriods zero = MakeTrialPeriods(0);
    EXPECT_FALSE(FastCorrelationSums(times, residuals, zero, 1, BestScanKernel()).has_value());
    EXPECT_THROW(CorrelationSums(times, residuals, zero), TFloatFault);
    // At time 0 the quotient is 0 / 0, an invalid operation rather than a division by zero.
    EXPECT_THROW(CorrelationSums(std::vector<double>{-1, 0}, residuals, zero), TFloatFault);
    // A term beyond the double range.
    EXPECT_THROW(CorrelationSums(std::vector<double>{0, 1e300}, std::vector<double>{0, 1e300},
                                 MakeTrialPeriods(1e300)),
                 TFloatFault);
}

TEST(FastScanTest, WithoutIntervalsTheSumsAreZero) {
    const TTrialPeriods periods = MakeTrialPeriods(0); // not even a zero period is used
    const std::vector<double> times{0, 1, 2};
    EXPECT_EQ(CorrelationSums(times, std::vector<double>{5}, periods), TCorrelationSums{});
    EXPECT_EQ(CorrelationSums(std::vector<double>{3}, std::vector<double>{1, 2}, periods),
              TCorrelationSums{});
}

} // namespace
} // namespace zeltrovan
