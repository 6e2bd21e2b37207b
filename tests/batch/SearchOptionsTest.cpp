/*
 * Feeds whole argument lists to ParseBatchArguments and checks which alternative of the returned
 * variant comes back: TBatchOptions for a command line it accepts, TUsageError for one it refuses.
 * The first two tests follow option values into the fields of the separate searches. The last goes
 * through a table of mistakes and compares each message word for word, so rewording a message
 * means changing its row here. The tests share no state and read no data file.
 */
#include "batch/BatchOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan::batch {
namespace {

TEST(SearchOptions, DurationsOversampleAndObjectiveReachTheBoxSearch) {
    const std::vector<std::string_view> args = {
        "--method", "bls",         "--durations", "0.05,0.1,0.2", "--oversample",
        "4",        "--objective", "snr",         "--scan",       "0.5:10:100",
        "f"};
    const TParsedCommandLine parsed = ParseBatchArguments(args, '.');
    const auto* options = std::get_if<TBatchOptions>(&parsed);
    // get_if gives null when the parser returned a usage error; the assertion ends the test before
    // the pointer is used.
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Method, TBatchMethod::Bls);
    // The doubles are compared exactly and in order, so each parsed duration must equal the
    // compiler's value of the same literal.
    EXPECT_EQ(options->Box.Durations, (std::vector<double>{0.05, 0.1, 0.2}));
    EXPECT_EQ(options->Box.Oversample, 4U);
    EXPECT_EQ(options->Box.Objective, TBoxObjective::Snr);
}

TEST(SearchOptions, BinsAndCoversReachThePhaseFoldingStatistics) {
    const std::vector<std::string_view> args = {"--method", "ce", "--bins", "20,8", "--covers", "3", "f"};
    const TParsedCommandLine parsed = ParseBatchArguments(args, '.');
    const auto* options = std::get_if<TBatchOptions>(&parsed);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Method, TBatchMethod::Ce);
    EXPECT_EQ(options->Entropy.PhaseBins, 20U);
    EXPECT_EQ(options->Entropy.ValueBins, 8U);
    // The first number of --bins goes to both statistics, whichever method is chosen: with ce and
    // "20,8", 20 is also the bin count of the phase dispersion, while 8 goes to the entropy alone.
    EXPECT_EQ(options->PhaseDispersion.Bins, 20U);
    EXPECT_EQ(options->PhaseDispersion.Covers, 3U);
}

TEST(SearchOptions, EachMistakeHasItsMessage) {
    struct TCase {
        std::vector<std::string_view> Args;
        std::string Problem;
    };
    // Several rows sit just past a limit: 1 and 1001 bins for a range of 2 to 1000, or a duration
    // of 1 with the scan 1:2:3, where being equal is already too long. "10,5" is well formed, so
    // pdm refuses it with a message of its own.
    const TCase cases[] = {
        {{"--method", "bls", "--objective", "chi2", "--scan", "1:2:3", "f"},
         "unknown objective 'chi2': likelihood or snr"},
        {{"--method", "bls", "--durations", "0.1,,0.2", "--scan", "1:2:3", "f"},
         "--durations '0.1,,0.2' is not a list of positive durations D1,D2,..."},
        {{"--method", "bls", "--durations", "0.1,-1", "--scan", "1:2:3", "f"},
         "--durations '0.1,-1' is not a list of positive durations D1,D2,..."},
        {{"--method", "bls", "--durations", "", "--scan", "1:2:3", "f"},
         "--durations '' is not a list of positive durations D1,D2,..."},
        {{"--method", "bls", "--durations", "0.1,1", "--scan", "1:2:3", "f"},
         "every duration must be shorter than the shortest trial period"},
        {{"--method", "bls", "--scan", "auto", "f"},
         "--method bls without --scan FROM:TO:COUNT or --scan-periods needs --durations: the automatic "
         "grid's "
         "shortest period is twice the longest duration"},
        {{"--method", "bls", "f"},
         "--method bls without --scan FROM:TO:COUNT or --scan-periods needs --durations: the automatic "
         "grid's "
         "shortest period is twice the longest duration"},
        {{"--method", "bls", "--oversample", "0", "--scan", "1:2:3", "f"},
         "--oversample needs a whole number from 1 to 1000, not '0'"},
        {{"--method", "pdm", "--bins", "1", "f"},
         "--bins needs B or P,M, whole numbers from 2 to 1000, not '1'"},
        {{"--method", "ce", "--bins", "1001,5", "f"},
         "--bins needs B or P,M, whole numbers from 2 to 1000, not '1001,5'"},
        {{"--method", "ce", "--bins", "10,1", "f"},
         "--bins needs B or P,M, whole numbers from 2 to 1000, not '10,1'"},
        {{"--method", "ce", "--bins", "10,5,2", "f"},
         "--bins needs B or P,M, whole numbers from 2 to 1000, not '10,5,2'"},
        {{"--method", "pdm", "--bins", "10,5", "f"},
         "--bins for --method pdm is one number of phase bins; P,M is for --method ce"},
        {{"--method", "pdm", "--covers", "0", "f"}, "--covers needs a whole number from 1 to 1000, not '0'"},
    };
    for (const TCase& c : cases) {
        const TParsedCommandLine parsed = ParseBatchArguments(c.Args, '.');
        const auto* error = std::get_if<TUsageError>(&parsed);
        // A command line wrongly accepted ends the whole test here, leaving later rows unchecked;
        // the expected message tells which row it was. A mere difference in wording lets the loop
        // go on.
        ASSERT_NE(error, nullptr) << c.Problem;
        EXPECT_EQ(error->Problem, c.Problem);
    }
}

} // namespace
} // namespace zeltrovan::batch
