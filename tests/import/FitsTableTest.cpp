// FITS binary tables written by cfitsio in a TESS light curve's layout and read back: the
// columns by default and by name, the HDU, rows left out by QUALITY and non-finite numbers,
// and a clear refusal for each table that cannot be read.
#include "import/FitsTable.h"

#include "ImportFixture.h"
#include "import/ImportMessages.h"
#include "support/FitsTables.h"
#include "support/GzipBytes.h"

#include <cmath>
#include <limits>

namespace zeltrovan::testing {
namespace {

// Stands for a gap in a column. It compares unequal even to itself, so the expected points and
// errors hold only rows without it, and the tests look for it with std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Six cadences, the third flagged, the fifth a gap in PDCSAP_FLUX.
TLightCurve SixCadences() {
    // The lists are time, flux, flux error and quality, one entry per row. Rows 1, 2, 4 and 6 are
    // the good ones, and no two share a time, flux or error, so a value paired with the wrong row
    // shows in a comparison.
    return {{1000.5, 1000.75, 1001, 1001.25, 1001.5, 1001.75},
            {10, 20, 30, 40, NaN, 60},
            {0.5, 0.25, 1, 2, 3, 4},
            {0, 0, 128, 0, 0, 0}};
}

// A survey's reading, as the batch tool's: rows without their numbers left out.
TReadOptions Skipping() {
    TReadOptions options;
    options.Missing = TMissingRows::Skip;
    return options;
}

// Writes tables into the test's own folder and reads them back through ProcessDataFile. Results
// land in the fixture's Data and Messages, which each ReadFits or ReadName starts afresh, so a
// test copies what it wants to compare across readings.
class FitsTable : public TImportFixture {
  protected:
    // Overwrites lc.fits on each call, so a test that needs the file's bytes must take them before
    // the next reading. Refusal expects this same name.
    TReadSummary ReadFits(const std::vector<TFitsHdu>& hdus, TReadOptions options = Skipping()) {
        WriteFits((Folder / "lc.fits").string(), hdus);
        return ReadName("lc.fits", options);
    }

    TReadSummary ReadName(const std::string& name, TReadOptions options) {
        // Without this reset the points, errors and messages of an earlier reading in the same
        // test would mix with the new ones. It also clears the state, so the file name has to be
        // set after it.
        Data = {};
        Messages.Texts.clear();
        Data.State.DataFileName = name;
        // Set here for each reading of the fixture, whatever the caller passed: without it the
        // file is read as lines of text, as the last check of the first test shows. The options
        // come by value, so the caller's copy keeps its setting.
        options.Streams = true;
        return ProcessDataFile(Data, Boxes, '.', Messages, options);
    }

    // Binary mode keeps each byte as it is on disk, which the compressed and damaged copies made
    // from the result depend on. A file that does not open gives an empty string.
    std::string Bytes(const std::string& name) const {
        std::ifstream in(Folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The whole message expected for lc.fits. With an empty reason it serves as the beginning that
    // a message must have when the rest is cfitsio's wording.
    std::string Refusal(std::string_view reason) const { return FitsProblem("lc.fits", reason); }
};

TEST_F(FitsTable, ALightCurveGivesItsGoodRowsWithTheirErrors) {
    const TReadSummary summary = ReadFits(TessLayout(SixCadences()));
    EXPECT_EQ(summary.End, TReadEnd::Whole);
    // The row flagged 128 and the row whose flux is NaN: six rows less two leaves the four points
    // below.
    EXPECT_EQ(summary.Skipped, 2u);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1000.5, 10}, {1000.75, 20}, {1001.25, 40}, {1001.75, 60}}));
    EXPECT_EQ(Data.Errors, (std::vector<double>{0.5, 0.25, 2, 4}));
    EXPECT_TRUE(Messages.Texts.empty());

    // Flagged rows read with AnyQuality; a gap ends the reading under Stop.
    TReadOptions options = Skipping();
    // The flag no longer counts, so only the NaN row is left out: one skipped, five points.
    options.AnyQuality = true;
    EXPECT_EQ(ReadFits(TessLayout(SixCadences()), options).Skipped, 1u);
    EXPECT_EQ(Data.Series1.Count(), 5u);
    // AnyQuality is still set, so the flagged third row is kept and the reading stops at the
    // fifth: four points stay, and the message is the one for a line that does not convert.
    options.Missing = TMissingRows::Stop;
    EXPECT_EQ(ReadFits(TessLayout(SixCadences()), options).End, TReadEnd::BadLine);
    EXPECT_EQ(Data.Series1.Count(), 4u);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{M5});

    // Compressed, the same table.
    WriteFits((Folder / "plain.fits").string(), TessLayout(SixCadences()));
    WriteFile("lc.fits.gz", GzipBytes(Bytes("plain.fits")));
    const TReadSummary inflated = ReadName("lc.fits.gz", Skipping());
    EXPECT_EQ(inflated.Skipped, 2u);
    EXPECT_EQ(Data.Errors, (std::vector<double>{0.5, 0.25, 2, 4}));

    // The window reads text alone: a FITS file is lines that do not convert.
    Data = {};
    // Calls ProcessDataFile directly, since ReadName would turn Streams on; that is why Data is
    // reset by hand just before.
    Data.State.DataFileName = "plain.fits";
    EXPECT_EQ(ProcessDataFile(Data, Boxes, '.', Messages, {}).End, TReadEnd::BadLine);
}

TEST_F(FitsTable, TheOrderRuleAndAnyOrderActAsOnLines) {
    TLightCurve curve = SixCadences();
    // The second row's time, 1, is below the first row's 3, so the order rule fails there. The
    // next two lines fill the gap and clear the flag, so that all six rows take part and nothing
    // but the order can end the reading.
    curve.Time = {3, 1, 2, 5, 4, 0};
    curve.Flux[4] = 50;
    curve.Quality[2] = 0;
    EXPECT_EQ(ReadFits(TessLayout(curve)).End, TReadEnd::TimeDecreased);
    EXPECT_EQ(Messages.Texts, std::vector<std::string>{M4("1")});
    TReadOptions options = Skipping();
    options.AnyOrder = true;
    const TReadSummary sorted = ReadFits(TessLayout(curve), options);
    EXPECT_TRUE(sorted.Sorted);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{0, 60}, {1, 20}, {2, 30}, {3, 10}, {4, 50}, {5, 40}}));
    // The errors must move with their points when these are sorted: the last row, time 0 with flux
    // 60 and error 4, comes first in both lists.
    EXPECT_EQ(Data.Errors, (std::vector<double>{4, 0.25, 1, 0.5, 3, 2}));
}

// A long table read in windows (of some 30,000 rows here) on threads: the same points, errors,
// counts and end as on one thread, for gaps, flags, a decrease and a bad error in later
// windows.
TEST_F(FitsTable, ThreadsGiveTheSerialReading) {
    // Enough rows for several windows, so the altered rows below, 47,777 and 73,001, lie beyond
    // the first one.
    const std::size_t rows = 100000;
    TLightCurve base;
    for (std::size_t i = 0; i < rows; ++i) {
        base.Time.push_back(static_cast<double>(i) * 0.01);
        // Gaps fall on multiples of 97 and flags on multiples of 89, so they drift against each
        // other. Row 0 is both, and must still count as one row left out.
        base.Flux.push_back(i % 97 == 0 ? NaN : static_cast<double>(i % 1000));
        base.FluxError.push_back(1);
        base.Quality.push_back(i % 89 == 0 ? 8 : 0);
    }
    TLightCurve decrease = base;
    // The rows before it have reached about 730, so 1 is a decrease. Row 73,001 is a multiple of
    // neither 97 nor 89; a row left out for a gap or a flag would not put the order rule to the
    // test.
    decrease.Time[73001] = 1;
    TLightCurve badError = base;
    // An error of zero ends the reading as a bad line even though missing rows are skipped. This
    // row too is neither a gap nor flagged, so its error is what decides.
    badError.FluxError[47777] = 0;
    // The rows left out before row `end`, counted one by one.
    const auto leftOut = [&](std::size_t end) {
        // Counting from base is right for the altered curves too, as they change only a time or an
        // error. The count stops before `end`, because rows after the one that ended the reading
        // must not be counted, even if another thread has already read them.
        std::uint64_t count = 0;
        for (std::size_t i = 0; i < end; ++i) {
            count += base.Quality[i] != 0 || std::isnan(base.Flux[i]) ? 1 : 0;
        }
        return count;
    };
    const struct {
        const char* Name;
        const TLightCurve& Curve;
        bool AnyOrder;
        TReadEnd End;
        std::uint64_t Skipped;
    } cases[] = {
        {"gaps and flags", base, false, TReadEnd::Whole, leftOut(rows)},
        {"a decrease", decrease, false, TReadEnd::TimeDecreased, leftOut(73001)},
        {"a decrease in any order", decrease, true, TReadEnd::Whole, leftOut(rows)},
        {"a zero error", badError, false, TReadEnd::BadLine, leftOut(47777)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadOptions options = Skipping();
        options.AnyOrder = c.AnyOrder;
        options.Threads = 1;
        const TReadSummary serial = ReadFits(TessLayout(c.Curve), options);
        EXPECT_EQ(serial.End, c.End);
        EXPECT_EQ(serial.Skipped, c.Skipped);
        // Copies, because the parallel readings below clear Data and Messages.
        const std::vector<TPointXY> points = Points();
        const std::vector<double> errors = Data.Errors;
        const std::vector<std::string> messages = Messages.Texts;
        for (const unsigned threads : {2u, 5u}) {
            options.Threads = threads;
            const TReadSummary parallel = ReadFits(TessLayout(c.Curve), options);
            EXPECT_EQ(parallel.End, serial.End) << threads;
            EXPECT_EQ(parallel.Skipped, serial.Skipped) << threads;
            EXPECT_EQ(parallel.Sorted, serial.Sorted) << threads;
            EXPECT_EQ(Points(), points) << threads;
            EXPECT_EQ(Data.Errors, errors) << threads;
            EXPECT_EQ(Messages.Texts, messages) << threads;
        }
    }
}

TEST_F(FitsTable, ColumnsByDefaultByNameAndByNumber) {
    const std::vector<double> time{1, 2};
    const auto table = [&](std::vector<TFitsColumn> columns) {
        return std::vector<TFitsHdu>{{"LIGHTCURVE", std::move(columns), 2}};
    };
    const struct {
        const char* Name;
        std::vector<TFitsHdu> Hdus;
        // Empty leaves the choice of columns to the defaults. A default TDelimitedFields goes with
        // the names in Names, and one with numbers, such as {1, 8}, picks the columns by position.
        std::optional<TDelimitedFields> Fields;
        TFieldNames Names;
        std::vector<TPointXY> Points;
        std::vector<double> Errors;
    } cases[] = {
        {"SAP_FLUX without PDCSAP_FLUX",
         table({{"TIME", "D", time, {}}, {"SAP_FLUX", "E", {5, 6}, {}}, {"SAP_FLUX_ERR", "E", {1, 2}, {}}}),
         {},
         {},
         {{1, 5}, {2, 6}},
         {1, 2}},
        {"FLUX without an error",
         table({{"time", "D", time, {}}, {"flux", "E", {7, 8}, {}}}),
         {},
         {},
         {{1, 7}, {2, 8}},
         {}},
        {"named fields, any letter case",
         TessLayout({time, {3, 4}, {0.5, 0.5}, {0, 0}}),
         TDelimitedFields{},
         {"time", "sap_flux", "Sap_Flux_Err"},
         {{1, 3}, {2, 4}},
         {0.5, 0.5}},
        {"numbered fields, no error unless named",
         TessLayout({time, {3, 4}, {0.5, 0.5}, {0, 0}}),
         TDelimitedFields{1, 8},
         {},
         {{1, 3}, {2, 4}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadOptions options = Skipping();
        options.Fields = c.Fields;
        options.FieldNames = c.Names;
        EXPECT_EQ(ReadFits(c.Hdus, options).End, TReadEnd::Whole) << ::testing::PrintToString(Messages.Texts);
        EXPECT_EQ(Points(), c.Points);
        EXPECT_EQ(Data.Errors, c.Errors);
    }
}

// Each binary column type, read from the rows' bytes, and the ones cfitsio scales (U and V
// are unsigned integers stored with a TZERO), whose numbers it converts: the values as
// written, the flagged row left out, in a table read from disk and one inflated from gzip.
TEST_F(FitsTable, EachColumnTypeGivesItsNumbers) {
    const std::vector<double> time{1, 2, 3, 4, 5};
    const std::vector<double> flux{3, 1, 200, 7, 255};
    const std::vector<double> quality{0, 0, 5, 0, 0};
    const std::vector<TPointXY> kept{{1, 3}, {2, 1}, {4, 7}, {5, 255}};
    // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so it comes back
    // right only if the column's TZERO is applied. The values in flux stay within 255 so that they
    // fit the byte column as well.
    const std::vector<double> unsignedFlux{40000, 1, 7, 3000000000.0, 65535};
    for (const char* form : {"B", "I", "J", "K", "E", "D", "U", "V"}) {
        // The flag is read through its own column type, so each flux type is paired with each
        // quality type; the third row, with quality 5, must be left out in all of them.
        for (const char* quality_form : {"B", "I", "J", "K", "U"}) {
            SCOPED_TRACE(std::string(form) + " flux, " + quality_form + " quality");
            const bool wide = std::string(form) == "V";
            const std::vector<TFitsHdu> hdus = {{"LIGHTCURVE",
                                                 {{"TIME", "D", time, {}},
                                                  {"FLUX", form, wide ? unsignedFlux : flux, {}},
                                                  {"FLUX_ERR", "E", {1, 1, 1, 1, 1}, {}},
                                                  {"QUALITY", quality_form, quality, {}}},
                                                 5}};
            std::vector<TPointXY> expected = kept;
            if (wide) {
                expected = {{1, 40000}, {2, 1}, {4, 3000000000.0}, {5, 65535}};
            }
            EXPECT_EQ(ReadFits(hdus).Skipped, 1u) << ::testing::PrintToString(Messages.Texts);
            EXPECT_EQ(Points(), expected);
            WriteFile("lc.fits.gz", GzipBytes(Bytes("lc.fits")));
            EXPECT_EQ(ReadName("lc.fits.gz", Skipping()).Skipped, 1u);
            EXPECT_EQ(Points(), expected);
        }
    }
}

TEST_F(FitsTable, EachTableThatCannotBeReadIsRefusedWithItsReason) {
    const std::vector<double> two{1, 2};
    const auto table = [](std::vector<TFitsColumn> columns, std::string name = "LIGHTCURVE") {
        return TFitsHdu{std::move(name), std::move(columns), 2};
    };
    // An HDU without columns is written as an image, which the cases below count on for an HDU
    // that is no table.
    const TFitsHdu image{"APERTURE", {}, 0};
    const TFitsHdu lightCurve = TessLayout({two, two, two, {0, 0}})[0];
    const struct {
        const char* Name;
        std::vector<TFitsHdu> Hdus;
        // Empty names no HDU. Numbers start at 0 with the primary HDU, so a file with two
        // extensions holds HDUs 0 to 2, and asking for "3" is refused with a count of 3.
        std::string Hdu;
        TFieldNames Names;
        std::string Reason;
    } cases[] = {
        {"no table", {image}, "", {}, std::string(FitsHoldsNoTable)},
        {"no flux column",
         {table({{"TIME", "D", two, {}}, {"BKG", "E", two, {}}})},
         "",
         {},
         std::string(FitsNoFluxColumn)},
        {"no time column", {table({{"FLUX", "E", two, {}}})}, "", {}, FieldNotInHeader("TIME", "\"FLUX\"")},
        {"a named column missing",
         {table({{"TIME", "D", two, {}}, {"FLUX", "E", two, {}}})},
         "",
         {"TIME", "PDCSAP_FLUX", ""},
         FieldNotInHeader("PDCSAP_FLUX", "\"TIME\", \"FLUX\"")},
        {"a column named twice",
         {table({{"TIME", "D", two, {}}, {"FLUX", "E", two, {}}, {"flux", "E", two, {}}})},
         "",
         {},
         FieldNamedTwice("FLUX", 2, 3)},
        {"a value of text",
         {table({{"TIME", "D", two, {}}, {"FLUX", "8A", {}, {"bright", "faint"}}})},
         "",
         {},
         FitsColumnNotNumbers("FLUX")},
        {"a vector column",
         {table({{"TIME", "D", two, {}}, {"FLUX", "3E", {1, 2, 3, 4, 5, 6}, {}}})},
         "",
         {},
         FitsColumnNotScalar("FLUX", 3)},
        {"an HDU beyond the last", {lightCurve, image}, "3", {}, FitsNoSuchHdu("3", 3)},
        {"an image HDU", {lightCurve, image}, "2", {}, FitsHduNotATable("2")},
        {"the primary HDU", {lightCurve}, "0", {}, FitsHduNotATable("0")},
        {"a name no HDU has",
         {lightCurve, image},
         "TARGET",
         {},
         FitsNoHduNamed("TARGET", "\"LIGHTCURVE\", \"APERTURE\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadOptions options = Skipping();
        options.Hdu = c.Hdu;
        // Names[1] is the flux name. Only a case that gives one asks for columns by name; the
        // others keep the default choice, whose refusals they check.
        if (!c.Names[1].empty()) {
            options.Fields = TDelimitedFields{};
            options.FieldNames = c.Names;
        }
        EXPECT_EQ(ReadFits(c.Hdus, options).End, TReadEnd::HeaderRefused);
        EXPECT_TRUE(Data.Series1.Empty());
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{Refusal(c.Reason)});
    }
    // The HDU by its number or its name in any letter case.
    for (const char* hdu : {"1", "lightcurve"}) {
        TReadOptions options = Skipping();
        options.Hdu = hdu;
        EXPECT_EQ(ReadFits({lightCurve, image}, options).End, TReadEnd::Whole) << hdu;
        EXPECT_EQ(Data.Series1.Count(), 2u) << hdu;
    }
}

// The file with its TTYPE1 card's value replaced by 70 letters without quotes.
std::string LongName(std::string bytes) {
    const std::size_t card = bytes.find("TTYPE1  = ");
    // The keyword and "= " take 10 of a card's 80 bytes, so 70 letters fill the rest exactly. The
    // file keeps its length and the cards after this one stay in place.
    bytes.replace(card + 10, 70, std::string(70, 'u'));
    return bytes;
}

TEST_F(FitsTable, ATruncatedOrCorruptFileIsRefusedWithCfitsiosReason) {
    std::vector<double> times(5000);
    for (std::size_t i = 0; i < times.size(); ++i) {
        times[i] = static_cast<double>(i);
    }
    WriteFits((Folder / "whole.fits").string(),
              TessLayout({times, times, times, std::vector<double>(5000, 0)}));
    const std::string whole = Bytes("whole.fits");
    std::string corrupt = whole;
    // FITS headers come in blocks of 2880 bytes made of 80-byte cards, so this overwrites the
    // whole first card of the second block and shifts nothing.
    corrupt.replace(2880, 80, std::string(80, '\x01'));
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"cut inside the table", whole.substr(0, whole.size() / 2)},
        {"cut inside the first header", whole.substr(0, 200)},
        {"a header card of control bytes", corrupt},
        {"nothing but the magic", "SIMPLE  ="},
        // cfitsio would copy the name into 70 bytes and overflow them.
        {"a column name of 70 unquoted letters", LongName(whole)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("lc.fits", c.Bytes);
        EXPECT_EQ(ReadName("lc.fits", Skipping()).End, TReadEnd::HeaderRefused);
        EXPECT_TRUE(Data.Series1.Empty());
        // An ASSERT, because the lines below index the first message.
        ASSERT_EQ(Messages.Texts.size(), 1u);
        EXPECT_TRUE(Messages.Texts[0].starts_with(Refusal(""))) << Messages.Texts[0];
        // The reason is cfitsio's own text, so the test asks only that one follows the fixed
        // beginning, not how it is worded.
        EXPECT_GT(Messages.Texts[0].size(), Refusal("").size()) << Messages.Texts[0];
    }
}

} // namespace
} // namespace zeltrovan::testing
