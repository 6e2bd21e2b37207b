// The chain finds the periodogram's components only where its settings ask (summary rows):
// the spectrum is the same either way.

#include "batch/BatchOptions.h"
#include "batch/FileChain.h"
#include "model/Colour.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string_view>

namespace zeltrovan::batch {
namespace {

// RunStepsOnFunction needs a sink; the test judges by the status and the note in the result, so
// the messages are dropped.
class TIgnoredMessages : public TMessageSink {
  public:
    void ShowMessage(const std::string&) override {}
};

// The options come from the real argument parser. Should it refuse the arguments, std::get throws
// std::bad_variant_access and the test fails there. "(arrays)" takes the place of a file name; the
// points come from RunOnSine.
TBatchOptions Options(std::string_view method) {
    const std::string_view args[] = {"--method",     method, "--bootstrap", "20",
                                     "--components", "2",    "(arrays)"};
    return std::get<TBatchOptions>(ParseBatchArguments(args, '.'));
}

// A sine of period 1 on 300 uneven times, through the steps after the reading.
TFileResult RunOnSine(const TChainSettings& settings, TWorkData& data) {
    std::vector<double> t(300);
    std::vector<double> y(t.size());
    for (std::size_t j = 0; j < t.size(); ++j) {
        // The shift by a sine makes the steps uneven but keeps the times increasing: neighbouring
        // sines differ by less than 0.96, so each step lies between about 0.015 and 0.025. The 300
        // points span about six periods.
        t[j] = 0.02 * static_cast<double>(j) + 0.005 * std::sin(static_cast<double>(j));
        y[j] = std::sin(2 * std::numbers::pi * t[j]);
    }
    data.Series1.AppendInOrder(t, y, colours::Red);
    TIgnoredMessages messages;
    return RunStepsOnFunction(data, settings, messages);
}

TEST(ComponentSteps, FoundOnlyWhenTheSettingsAskAndTheSpectrumStaysTheSame) {
    for (const std::string_view method : {"derivative", "lomb-scargle"}) {
        SCOPED_TRACE(method);
        const TBatchOptions options = Options(method);
        ASSERT_TRUE(options.Periodogram);
        // The two settings differ only in FindComponents, so a difference in the spectrum can come
        // from nothing else.
        TChainSettings spectrumOnly{options};
        TChainSettings rows{options};
        rows.FindComponents = true;
        // Each run has its own data because RunOnSine appends to Series1; a shared one would hold
        // 600 points in the second run.
        TWorkData spectrumData;
        TWorkData rowsData;
        const TFileResult spectrum = RunOnSine(spectrumOnly, spectrumData);
        const TFileResult row = RunOnSine(rows, rowsData);
        ASSERT_EQ(spectrum.Status, ExitCompleted) << spectrum.Note;
        ASSERT_EQ(row.Status, ExitCompleted) << row.Note;

        EXPECT_FALSE(spectrum.Periodogram.has_value());
        ASSERT_TRUE(row.Periodogram.has_value());
        ASSERT_FALSE(row.Periodogram->Components.empty());
        const TFoundComponent& first = row.Periodogram->Components.front();
        // The bootstrap probability is there because Options asks for 20 resamplings.
        EXPECT_TRUE(first.FapBootstrap.has_value());
        // The sine has period 1, hence frequency 1.
        EXPECT_NEAR(first.Fit.Frequency, 1, 0.01);

        ASSERT_NE(spectrum.Produced, nullptr);
        ASSERT_NE(row.Produced, nullptr);
        const auto periods = spectrum.Produced->XValues();
        const auto amplitudes = spectrum.Produced->YValues();
        // The equality is exact, with no tolerance, and giving both ends of each range makes a
        // difference in length fail too.
        EXPECT_TRUE(std::equal(periods.begin(), periods.end(), row.Produced->XValues().begin(),
                               row.Produced->XValues().end()));
        EXPECT_TRUE(std::equal(amplitudes.begin(), amplitudes.end(), row.Produced->YValues().begin(),
                               row.Produced->YValues().end()));
        EXPECT_EQ(spectrum.Best, row.Best);
        EXPECT_EQ(spectrum.Power, row.Power);
        // Only the Lomb–Scargle has a power, one a bar.
        EXPECT_EQ(spectrum.Power.size(), method == "lomb-scargle" ? periods.size() : 0U);
    }
}

} // namespace
} // namespace zeltrovan::batch
