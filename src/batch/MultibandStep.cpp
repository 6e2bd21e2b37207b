/*
 * Checks the multiband options, runs the multiband periodogram over one file's points and turns
 * the band fits into comma lists. MultibandSpectrum first refuses unusable band counts and scans
 * too big for memory, then builds one set of sums and takes both the spectrum and the fit at its
 * best period from it. Each refusal shows a message and returns nullptr before Series2 or the
 * result is touched. BandLists works on the band fits that the spectrum step leaves in the result.
 */
#include "batch/MultibandStep.h"

#include "batch/BatchTexts.h"
#include "batch/MultibandTexts.h"
#include "batch/PeriodogramSteps.h"
#include "model/UsableMemory.h"
#include "numtext/ShortestDigits.h"
#include "periodogram/Multiband.h"

#include <algorithm>
#include <complex>
#include <limits>

namespace zeltrovan::batch {

// Takes the options by reference because it may fill in the band column's name. For another method
// it only looks for options that need multiband; for multiband it goes through the fields, the
// terms and then the options of other searches, and returns the first problem it meets.
std::string MultibandProblem(TBatchOptions& options) {
    const bool termsGiven = options.Multiband.has_value();
    const bool bandField =
        options.Fields && (options.Fields->BandField != 0 || !options.FieldNames[3].empty());
    if (options.Method != TBatchMethod::Multiband) {
        // A band field is reported ahead of the term counts when both are given.
        return bandField    ? std::string(texts::BandFieldNeedsMultiband)
               : termsGiven ? std::string(texts::BandTermsNeedMultiband)
                            : std::string();
    }
    if (!options.Fields) {
        return std::string(texts::MultibandNeedsFields);
    }
    if (!bandField) {
        // Reached only when --fields gave the band neither a number nor a name, so a name the user
        // chose is not overwritten.
        options.FieldNames[3] = "band";
    }
    const TMultibandTerms terms = options.Multiband.value_or(TMultibandTerms{});
    if (terms.Base + terms.Band == 0) {
        return std::string(texts::NoMultibandTerms);
    }
    if (options.Components != 1 || options.Bootstrap != 0 || options.Detrend != 0 || options.SegmentGap ||
        options.Epoch != 0 || options.EpochAtMean || options.SnrWidth || options.Block || options.AutoBlock) {
        return std::string(texts::MultibandFindsOne);
    }
    return {};
}

const TSeries* MultibandSpectrum(TWorkData& data, const TChainSettings& settings, TFileResult& result,
                                 TMessageSink& messages) {
    const TBatchOptions& options = settings.Options;
    if (data.Bands.empty()) {
        messages.ShowMessage(std::string(texts::NoBandsRead));
        return nullptr;
    }
    if (data.BandNames.size() > MostBands) {
        messages.ShowMessage(texts::TooManyBands(data.BandNames.size(), MostBands));
        return nullptr;
    }
    const auto times = data.Series1.XValues();
    const auto values = data.Series1.YValues();
    // --scan auto wins over a grid held by the settings.
    const bool automatic = settings.Grid == nullptr || options.AutoScan;
    const TTrialGrid grid = automatic ? AutoScanGrid(options, times) : *settings.Grid;
    const TMultibandTerms terms = options.Multiband.value_or(TMultibandTerms{});
    // Each band keeps its weights' sums at 2 max(K0, K1) multiples of every frequency and its
    // values' at max(K0, K1): weighed before they are made.
    const double need = static_cast<double>(grid.Periods.size()) *
                        static_cast<double>(data.BandNames.size()) * 3 * std::max(terms.Base, terms.Band) *
                        sizeof(std::complex<double>);
    // With 100000 periods, 5 bands and one term of each kind, need is 100000 * 5 * 3 * 1 * 16 = 24
    // million bytes. It is worked out in double so that a huge scan cannot wrap around to a small
    // number.
    if (need > static_cast<double>(UsableMemoryBytes())) {
        // Converting a double of 2^64 or more to std::uint64_t is undefined, so such a need is
        // shown as the largest value.
        constexpr auto Largest = std::numeric_limits<std::uint64_t>::max();
        messages.ShowMessage(texts::ScanNeedsMemory(
            need < static_cast<double>(Largest) ? static_cast<std::uint64_t>(need) : Largest,
            UsableMemoryBytes()));
        return nullptr;
    }
    const TMultibandSums sums(times, Weights(data), data.Bands, data.BandNames.size(), grid, terms,
                              settings.Threads);
    // A band left out counts 0 points here; when that holds for all of them there is nothing to
    // fit.
    if (std::ranges::all_of(sums.BandPoints(), [](std::size_t points) { return points == 0; })) {
        messages.ShowMessage(texts::NoBandKept(BandPointsNeeded(terms)));
        return nullptr;
    }
    TLombScargle spectrum = sums.Periodogram(values, settings.Threads);
    FillByPeriod(data.Series2, grid, spectrum.Amplitude);
    // best is an index in the grid's order, good for Periods, Amplitude, Power and FitAt alike.
    // Series2 was filled in reverse, so it does not index that.
    const auto best = static_cast<std::size_t>(
        std::max_element(spectrum.Power.begin(), spectrum.Power.end()) - spectrum.Power.begin());
    result.Best = std::pair{grid.Periods[best], spectrum.Amplitude[best]};
    result.Statistic = spectrum.Power[best];
    const TMultibandFit fit = sums.FitAt(values, best);
    TBandsFound found;
    for (std::size_t b = 0; b < data.BandNames.size(); ++b) {
        const std::size_t points = sums.BandPoints()[b];
        found.Bands.push_back({data.BandNames[b], fit.Bands[b], points});
        if (points == 0) {
            // BandPoints gives 0 for a band left out, so the size quoted in the note is counted
            // from the points' own band numbers.
            std::size_t all = 0;
            for (const std::uint32_t band : data.Bands) {
                all += band == b;
            }
            const std::string note = texts::BandLeftOut(data.BandNames[b], all, BandPointsNeeded(terms));
            result.Note += result.Note.empty() ? note : "\n" + note;
        }
    }
    result.Bands = std::move(found);
    // Moved only after the best power has been read from it.
    result.Power = std::move(spectrum.Power);
    return &data.Series2;
}

TBandLists BandLists(const TBandsFound& found) {
    TBandLists lists;
    const auto number = [](std::string& list, double value) {
        char text[ShortestDigitsRoom];
        list.append(text, PutShortestDigits(text, value));
    };
    for (std::size_t b = 0; b < found.Bands.size(); ++b) {
        const TBandsFound::TBand& band = found.Bands[b];
        // The comma goes in for a band left out as well, so the four lists keep the same number of
        // places: bands of 10, 0 and 12 points give Points "10,0,12" and two commas in a row in
        // Amplitudes.
        if (b > 0) {
            for (std::string* list : {&lists.Names, &lists.Amplitudes, &lists.Offsets, &lists.Points}) {
                *list += ',';
            }
        }
        lists.Names += band.Name;
        lists.Points += std::to_string(band.Points);
        if (band.Points != 0) {
            number(lists.Amplitudes, band.Fit.Amplitude);
            number(lists.Offsets, band.Fit.Offset);
        }
    }
    return lists;
}

} // namespace zeltrovan::batch
