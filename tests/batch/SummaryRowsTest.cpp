// A summary row's fields against its column names: one result whose every field differs from
// the others, read back by name in both layouts.

#include "batch/BatchTexts.h"
#include "batch/SummaryRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <variant>

namespace zeltrovan::batch {
namespace {

// A file read in part, whose prewhitening found two components, the first significant on an
// even cadence, the second's fit unsettled, its period beyond the span, and the refit without
// it failing too.
TFileResult PartlyReadWithTwoComponents() {
    TFileResult result;
    result.Status = ExitPartialReading;
    result.ReadEnd = TReadEnd::BadLine;
    result.Points = 7;
    result.Removed = 3;
    result.DerivMean = 0.25;
    result.Best = std::pair{2.5, 0.75};
    result.Note = "line 8";
    TPrewhitening found;
    TFoundComponent first;
    first.GridPeriod = 2.5;
    first.GridFrequency = 0.4;
    first.GridAmplitude = 0.75;
    first.Power = 0.9;
    first.Fap = 1e-9;
    first.FapBootstrap = 0.001;
    first.Flags.Set(TComponentFlag::EvenCadence);
    first.Snr = 12;
    first.SnrMedian = 13;
    first.Fit = {0.5, 0.7, 1.5};
    first.Error = {0.001, 0.02, 0.03};
    first.ErrorWhite = {0.0005, 0.01, 0.015};
    TFoundComponent second;
    second.GridPeriod = 8;
    second.GridFrequency = 0.125;
    second.GridAmplitude = 0.2;
    second.Power = 0.3;
    second.Fap = 0.004;
    second.Snr = 5;
    second.Fit = {0.125, 0.19, 2.5};
    second.Error = {0.01, 0.02, 0.03};
    second.Flags.Set(TComponentFlag::NotConverged);
    second.Flags.Set(TComponentFlag::BeyondSpan);
    found.Components = {first, second};
    found.Noise = {2.5, 1.25};
    found.Epoch = 2450000.5;
    found.Converged = false;
    found.Stop = TPrewhiteningStop::NotConverged;
    result.Periodogram = found;
    return result;
}

struct TColumnCase {
    std::string Name;
    TRecordField First;  // the first component's row
    TRecordField Second; // the second's
};

TEST(SummaryRows, EachFieldStandsUnderItsName) {
    const std::string hint = "own line";
    const std::string note = "line 8\n" + hint;
    const TRecordField none;
    const std::vector<TColumnCase> columns = {
        {"file", std::string("a.txt"), std::string("a.txt")},
        {"points", std::int64_t{7}, std::int64_t{7}},
        {"reading", std::string("M5"), std::string("M5")},
        {"removed", std::int64_t{3}, std::int64_t{3}},
        {"deriv_mean", 0.25, 0.25},
        // A later component's peak is the residuals' one.
        {"best_period", 2.5, 8.0},
        {"best_amplitude", 0.75, 0.2},
        {"component", std::int64_t{1}, std::int64_t{2}},
        {"power", 0.9, 0.3},
        {"fap", 1e-9, 0.004},
        // Where the bootstrap ran, its fap decides; the second's flags void its fap.
        {"fap_bootstrap", 0.001, none},
        {"snr", 12.0, 5.0},
        {"snr_median", 13.0, none},
        {"significant", std::string("yes"), std::string("no")},
        {"flags", std::string("even-cadence"), std::string("beyond-span,not-converged")},
        // The unsettled fit shows the grid values it was kept at, without errors.
        {"fit_period", 2.0, 8.0},
        {"fit_period_error", 0.004, none},
        {"fit_amplitude", 0.7, 0.19},
        {"fit_amplitude_error", 0.02, none},
        {"fit_phase", 1.5, 2.5},
        {"fit_phase_error", 0.03, none},
        {"fit_epoch", 2450000.5, 2450000.5},
        {"fit_period_error_white", 0.002, none},
        {"fit_amplitude_error_white", 0.01, none},
        {"fit_phase_error_white", 0.015, none},
        {"noise_runs", 2.5, 2.5},
        {"noise_beta", 1.25, 1.25},
        {"status", std::int64_t{ExitPartialReading}, std::int64_t{ExitPartialReading}},
        {"note", note,
         note + "\n" + texts::PrewhiteningStoppedUnsettled(2) + "\n" + texts::ComponentNotConverged(2)},
        // English notes are their own reasons.
        {"reason", note,
         note + "\n" + texts::PrewhiteningStoppedUnsettled(2) + "\n" + texts::ComponentNotConverged(2)},
    };
    std::vector<std::string> names;
    for (const TColumnCase& column : columns) {
        names.push_back(column.Name);
    }
    ASSERT_EQ(SummaryColumns({.Periodogram = true}), names);

    const TFileResult result = PartlyReadWithTwoComponents();
    const std::vector<TSummaryRow> rows = SummaryRowsOf("a.txt", result, hint, {.Periodogram = true});
    ASSERT_EQ(rows.size(), 2U);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].Status, ExitPartialReading);
        ASSERT_EQ(rows[k].Fields.size(), columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            EXPECT_EQ(rows[k].Fields[c], k == 0 ? columns[c].First : columns[c].Second)
                << columns[c].Name << " of row " << k;
        }
    }

    // Without the periodogram's columns: one row, the others' fields under the same names.
    const std::vector<std::string> plainNames = SummaryColumns();
    const std::vector<std::string> expectedPlain = {"file",       "points",      "reading",        "removed",
                                                    "deriv_mean", "best_period", "best_amplitude", "status",
                                                    "note",       "reason"};
    ASSERT_EQ(plainNames, expectedPlain);
    const std::vector<TSummaryRow> plain = SummaryRowsOf("a.txt", result, hint, {});
    ASSERT_EQ(plain.size(), 1U);
    ASSERT_EQ(plain[0].Fields.size(), plainNames.size());
    for (std::size_t c = 0; c < plainNames.size(); ++c) {
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const TColumnCase& known) {
            return known.Name == plainNames[c];
        });
        EXPECT_EQ(plain[0].Fields[c], column->First) << plainNames[c];
    }
}

// Every column of a run with the periodogram and harmonics, in its order and with its type in
// a catalogue: the significance, flags, epoch, white-noise errors and the residuals' colour
// stand with the periodogram's columns, before those of the harmonics.
TEST(SummaryRows, EveryColumnHasItsCatalogueType) {
    const TShownColumns shown{.Periodogram = true, .Harmonics = true};
    const std::vector<TCatalogueColumn> columns = CatalogueColumns(shown);
    const std::vector<std::pair<std::string, TColumnType>> expected = {
        {"file", TColumnType::Text},
        {"points", TColumnType::Integer},
        {"reading", TColumnType::Text},
        {"removed", TColumnType::Integer},
        {"deriv_mean", TColumnType::Real},
        {"best_period", TColumnType::Real},
        {"best_amplitude", TColumnType::Real},
        {"component", TColumnType::Integer},
        {"power", TColumnType::Real},
        {"fap", TColumnType::Real},
        {"fap_bootstrap", TColumnType::Real},
        {"snr", TColumnType::Real},
        {"snr_median", TColumnType::Real},
        {"significant", TColumnType::Text},
        {"flags", TColumnType::Text},
        {"fit_period", TColumnType::Real},
        {"fit_period_error", TColumnType::Real},
        {"fit_amplitude", TColumnType::Real},
        {"fit_amplitude_error", TColumnType::Real},
        {"fit_phase", TColumnType::Real},
        {"fit_phase_error", TColumnType::Real},
        {"fit_epoch", TColumnType::Real},
        {"fit_period_error_white", TColumnType::Real},
        {"fit_amplitude_error_white", TColumnType::Real},
        {"fit_phase_error_white", TColumnType::Real},
        {"noise_runs", TColumnType::Real},
        {"noise_beta", TColumnType::Real},
        {"terms", TColumnType::Integer},
        {"peak_to_peak", TColumnType::Real},
        {"relation", TColumnType::Text},
        {"status", TColumnType::Integer},
        {"note", TColumnType::Text},
        {"reason", TColumnType::Text},
    };
    ASSERT_EQ(columns.size(), expected.size());
    std::vector<std::string> names;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        EXPECT_EQ(columns[c].Name, expected[c].first) << c;
        EXPECT_EQ(columns[c].Type, expected[c].second) << expected[c].first;
        names.push_back(expected[c].first);
    }
    EXPECT_EQ(SummaryColumns(shown), names);
    // The harmonics' columns need the periodogram's.
    EXPECT_EQ(SummaryColumns({.Harmonics = true}), SummaryColumns());
}

// A file whose chain stopped before the spectrum has one row with the periodogram's columns,
// every one of them empty; the note is the chain's alone.
TEST(SummaryRows, NoComponentLeavesThePeriodogramsColumnsEmpty) {
    TFileResult result;
    result.Status = ExitStopped;
    result.ReadEnd = TReadEnd::Whole;
    result.Points = 1;
    result.Note = "too few points";
    const std::vector<TSummaryRow> rows = SummaryRowsOf("b.txt", result, "", {.Periodogram = true});
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> names = SummaryColumns({.Periodogram = true});
    ASSERT_EQ(rows[0].Fields.size(), names.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        const bool filled = names[c] == "file" || names[c] == "points" || names[c] == "reading" ||
                            names[c] == "status" || names[c] == "note" || names[c] == "reason";
        EXPECT_EQ(!std::holds_alternative<std::monostate>(rows[0].Fields[c]), filled) << names[c];
    }
    EXPECT_EQ(rows[0].Fields.back(), TRecordField{std::string("too few points")});
    EXPECT_EQ(rows[0].Fields[names.size() - 3], TRecordField{std::int64_t{ExitStopped}});
}

TEST(SummaryRows, EachSearchShowsItsOwnColumnsWithTheirCatalogueTypes) {
    TBatchOptions options;
    options.Periodogram = true;
    options.Method = TBatchMethod::Bls;
    const TShownColumns box = ShownColumns(options);
    EXPECT_TRUE(box.Box);
    EXPECT_FALSE(box.Periodogram);
    EXPECT_FALSE(box.Folding);
    const std::vector<std::string> plain = SummaryColumns();
    const std::vector<std::string> boxNames = SummaryColumns(box);
    // The box search keeps every plain column, with component, power and its own.
    for (const std::string& name : plain) {
        EXPECT_NE(std::ranges::find(boxNames, name), boxNames.end()) << name;
    }
    for (const char* name : {"fap", "snr", "fit_period", "terms"}) {
        EXPECT_EQ(std::ranges::find(boxNames, name), boxNames.end()) << name;
    }
    const std::vector<TCatalogueColumn> typed = CatalogueColumns(box);
    ASSERT_EQ(typed.size(), boxNames.size());
    const auto typeOf = [&](std::string_view name) {
        const auto found = std::ranges::find(typed, name, &TCatalogueColumn::Name);
        EXPECT_NE(found, typed.end()) << name;
        return found != typed.end() ? found->Type : TColumnType::Text;
    };
    EXPECT_EQ(typeOf("component"), TColumnType::Integer);
    EXPECT_EQ(typeOf("transit_count"), TColumnType::Integer);
    for (const char* name : {"power", "period", "duration", "depth", "depth_error", "depth_snr",
                             "transit_time", "log_likelihood", "odd_even_sigma"}) {
        EXPECT_EQ(typeOf(name), TColumnType::Real) << name;
    }

    options.Method = TBatchMethod::Pdm;
    const TShownColumns folding = ShownColumns(options);
    EXPECT_TRUE(folding.Folding);
    EXPECT_FALSE(folding.Periodogram || folding.Box);
    std::vector<std::string> foldingNames = plain;
    foldingNames.insert(std::ranges::find(foldingNames, "status"), {"power", "fap", "fap_bootstrap"});
    EXPECT_EQ(SummaryColumns(folding), foldingNames);
    options.Method = TBatchMethod::Ce;
    EXPECT_EQ(SummaryColumns(ShownColumns(options)), foldingNames);

    // Without a search the plain columns alone, whatever the method.
    options.Periodogram = false;
    options.Method = TBatchMethod::Bls;
    EXPECT_EQ(SummaryColumns(ShownColumns(options)), plain);
}

} // namespace
} // namespace zeltrovan::batch
