// Survey layouts in delimited fields: fields named by a header line, blank, comment and
// missing-value rows left out and counted, and times in any order sorted once read.
#include "ImportFixture.h"
#include "import/HeaderFields.h"
#include "import/ImportMessages.h"

namespace zeltrovan::testing {
namespace {

// Checks the way from a header line to a reading: HeaderNames splits the line into names,
// ResolveFieldNames turns the wanted names into field numbers, and whole readings then show the
// points, errors and messages that come of them. The first two tests call those functions alone;
// the others go through the NamedFields fixture and look at its Data, its Messages and the
// returned summary. The fixture's state outlives a reading, so a test that reads more than once
// has to empty Data in between, through ReadFields or by hand. Expected problems are built with
// FieldNotInHeader and FieldNamedTwice, which pins their arguments and not their wording.
TEST(HeaderNames, SplitAsDataLinesAndUnquotedAsRfc4180) {
    const struct {
        const char* Line;
        char Delimiter;
        std::vector<std::string> Names;
    } cases[] = {
        {"time,flux,flux_err", ',', {"time", "flux", "flux_err"}},
        {" time , flux ,\tflux_err ", ',', {"time", "flux", "flux_err"}},
        {"\"time\",\"flux, corrected\",\"say \"\"hi\"\"\"", ',', {"time", "flux, corrected", "say \"hi\""}},
        {"\"\",,x", ',', {"", "", "x"}},
        {"  time   flux\tflux_err", 0, {"time", "flux", "flux_err"}},
        {"\"a b\" c", 0, {"a b", "c"}},
        // A quote inside an unquoted name stays as written.
        {"a\"b;c", ';', {"a\"b;c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // The field numbers 1 and 2 do not limit the result: a line of three names gives all three
        // back. Delimiter 0 splits at runs of blanks and tabs, so leading blanks make no empty
        // name, while with a comma the line "",,x gives two empty names before x.
        EXPECT_EQ(HeaderNames(TDelimitedColumns(TDelimitedFields{1, 2, c.Delimiter}), c.Line), c.Names);
    }
}

// Names match without regard to letter case and resolve to numbers counted from 1. An empty name
// leaves the number already in Fields as it is: {1, 4} with only "flux" named keeps time 1 and
// turns value 4 into 2. Numbers kept in this way are not held against the header, so value field 9
// passes beside a header of four names.
TEST(HeaderNames, NamesResolveToTheirNumbersOnceEach) {
    const std::vector<std::string> header{"TIME", "Flux", "flux_err", "quality"};
    const struct {
        const char* Name;
        TDelimitedFields Fields;
        TFieldNames Names;
        std::vector<std::string> Header;
        std::int32_t Time;
        std::int32_t Value;
        std::int32_t Error;
        std::string Problem;
    } cases[] = {
        {"any letter case", {}, {"time", "FLUX", "Flux_Err"}, header, 1, 2, 3, ""},
        {"a number beside names", {1, 4, 0, 0}, {"", "flux", ""}, header, 1, 2, 0, ""},
        {"numbers kept where no name", {3, 9, 0, 2}, {"", "", ""}, header, 3, 9, 2, ""},
        {"a name the header lacks",
         {},
         {"time", "mag", ""},
         header,
         1,
         2,
         0,
         FieldNotInHeader("mag", "\"TIME\", \"Flux\", \"flux_err\", \"quality\"")},
        {"an empty header", {}, {"time", "", ""}, {}, 1, 2, 0, FieldNotInHeader("time", "nothing")},
        {"a name twice",
         {},
         {"", "flux", ""},
         {"time", "flux", "FLUX"},
         1,
         2,
         0,
         FieldNamedTwice("flux", 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TNamedFields named = ResolveFieldNames(c.Fields, c.Names, c.Header);
        EXPECT_EQ(named.Problem, c.Problem);
        // Where a problem is expected the numbers are not compared; the 1, 2, 0 in those table
        // rows only fill the columns.
        if (c.Problem.empty()) {
            EXPECT_EQ(named.Fields.TimeField, c.Time);
            EXPECT_EQ(named.Fields.ValueField, c.Value);
            EXPECT_EQ(named.Fields.ErrorField, c.Error);
        }
    }
}

class NamedFields : public TImportFixture {
  protected:
    // The tables call this repeatedly on one fixture, and the refusal tests compare Messages.Texts
    // with a list of exactly one message, so texts of an earlier reading must be gone. Boxes stays
    // as the test set it, which is how the skip count reaches the reading.
    TReadSummary ReadFields(const std::string& bytes, const TReadOptions& options) {
        Data = {};
        Messages.Texts.clear();
        return ReadWith(bytes, options);
    }

    // The numbers 1 and 2 stand for time and value where a name is empty; a name that is given
    // overrides its number, as "flux,time" shows by reading time from field 2.
    static TReadOptions Options(TFieldNames names, char delimiter = ',',
                                TMissingRows missing = TMissingRows::Skip) {
        TReadOptions options;
        options.Fields = TDelimitedFields{1, 2, delimiter};
        options.FieldNames = std::move(names);
        options.Missing = missing;
        return options;
    }
};

TEST_F(NamedFields, TheHeaderIsTheFirstLineAfterTheSkippedOnesThatIsNotAComment) {
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Skip;
        TFieldNames Names;
        std::vector<TPointXY> Points;
        std::vector<double> Errors;
    } cases[] = {
        {"value before time", "flux,time\n10,1\n20,2\n", "0", {"time", "flux", ""}, {{1, 10}, {2, 20}}, {}},
        {"comments and blanks before",
         "# TESS-like\n\n  # more\nTime,Flux,Err\n1,10,0.5\n",
         "0",
         {"time", "flux", "err"},
         {{1, 10}},
         {0.5}},
        {"skipped lines before", "produced by a pipeline\nt,v\n1,10\n", "1", {"t", "v", ""}, {{1, 10}}, {}},
        {"quoted names", "\"t\",\"v\"\n\"1\",\"10\"\n", "0", {"t", "v", ""}, {{1, 10}}, {}},
        {"a header alone", "t,v\n", "0", {"t", "v", ""}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The skip count is applied before the header is looked for. With 0 in place of 1,
        // "produced by a pipeline" would be taken for the header, and the name t would not be
        // found in it.
        Boxes.Edit7 = c.Skip;
        const TReadSummary summary = ReadFields(c.Bytes, Options(c.Names));
        EXPECT_EQ(summary.End, TReadEnd::Whole);
        EXPECT_EQ(Points(), c.Points);
        EXPECT_EQ(Data.Errors, c.Errors);
        EXPECT_TRUE(Messages.Texts.empty());
    }
}

// The error name is held to the same rule as time and value, and a name that matches two header
// fields is refused and not settled by taking the first: "v" finds fields 2 and 3 in "t,v,V". A
// text without a header line, even an empty file, is refused too once names are wanted.
TEST_F(NamedFields, AHeaderThatDoesNotNameEachFieldOnceReadsNothing) {
    const struct {
        const char* Name;
        std::string Bytes;
        TFieldNames Names;
        std::string Message;
    } cases[] = {
        {"a name missing", "t,v\n1,10\n", {"t", "flux", ""}, FieldNotInHeader("flux", "\"t\", \"v\"")},
        {"an error name missing", "t,v\n1,10\n", {"t", "v", "e"}, FieldNotInHeader("e", "\"t\", \"v\"")},
        {"a name twice", "t,v,V\n1,10,11\n", {"t", "v", ""}, FieldNamedTwice("v", 2, 3)},
        {"no header line", "# only\n\n", {"t", "v", ""}, std::string(NoHeaderLine)},
        {"an empty file", "", {"t", "v", ""}, std::string(NoHeaderLine)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReadSummary summary = ReadFields(c.Bytes, Options(c.Names));
        EXPECT_EQ(summary.End, TReadEnd::HeaderRefused);
        EXPECT_EQ(ReadEndName(summary.End), "header");
        // Rows such as "1,10" would read well by the numbers 1 and 2, but these are no fallback
        // for a name that fails to resolve.
        EXPECT_TRUE(Data.Series1.Empty());
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{c.Message});
    }
}

TEST_F(NamedFields, RowsWithoutAPointAreSkippedAndCountedOrStopTheReading) {
    const struct {
        const char* Name;
        std::string Bytes;
        bool WithErrors;
        std::vector<TPointXY> Points;
        std::uint64_t Skipped;
        // The ending under TMissingRows::Skip. Under Stop each of these texts has a line that ends
        // the reading, so BadLine is expected there throughout.
        TReadEnd End;
        std::uint64_t StoppedAt; // points read under TMissingRows::Stop
    } cases[] = {
        {"blank lines and a trailing one",
         "1,10\n\n \t\n2,20\n\n",
         false,
         {{1, 10}, {2, 20}},
         3,
         TReadEnd::Whole,
         1},
        {"comments", "# start\n1,10\n  # between\n2,20\n", false, {{1, 10}, {2, 20}}, 2, TReadEnd::Whole, 0},
        {"missing words in any case",
         "1,nan\nNaN,1\n2,NULL\n3,na\n4, NA \n5,\"nan\"\n6,60\n",
         false,
         {{6, 60}},
         6,
         TReadEnd::Whole,
         0},
        {"empty fields", "1,\n,2\n3,30\n", false, {{3, 30}}, 2, TReadEnd::Whole, 0},
        {"a missing error", "1,10,\n2,20,nan\n3,30,0.5\n", true, {{3, 30}}, 2, TReadEnd::Whole, 0},
        // A word that is not a missing value is a bad line either way.
        {"text", "1,10\n2,x\n3,30\n", false, {{1, 10}}, 0, TReadEnd::BadLine, 1},
        {"inf is no missing word", "1,inf\n", false, {}, 0, TReadEnd::BadLine, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadOptions options;
        // Error field 0 means that no errors are read; with 3, a row whose error is missing is
        // left out whole, its point included.
        options.Fields = TDelimitedFields{1, 2, ',', c.WithErrors ? 3 : 0};
        options.Missing = TMissingRows::Skip;
        const TReadSummary skipped = ReadFields(c.Bytes, options);
        EXPECT_EQ(Points(), c.Points);
        EXPECT_EQ(skipped.Skipped, c.Skipped);
        EXPECT_EQ(skipped.End, c.End);

        options.Missing = TMissingRows::Stop;
        const TReadSummary stopped = ReadFields(c.Bytes, options);
        // Stop treats the first blank, comment or missing-value row as a bad line. "# start" on
        // the first line therefore leaves 0 points, while "1,10" before a blank line leaves 1.
        EXPECT_EQ(Data.Series1.Count(), c.StoppedAt);
        EXPECT_EQ(stopped.Skipped, 0u);
        EXPECT_EQ(stopped.End, TReadEnd::BadLine);
        EXPECT_EQ(Messages.Texts, std::vector<std::string>{M5});
    }
    // A field that is not read is never looked at.
    TReadOptions options;
    options.Fields = TDelimitedFields{1, 2, ','};
    options.Missing = TMissingRows::Skip;
    // With error field 3 these two rows would be left out, since their third fields are nan and
    // empty.
    const TReadSummary unread = ReadFields("1,10,nan\n2,20,\n", options);
    EXPECT_EQ(unread.Skipped, 0u);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}}));
}

TEST_F(NamedFields, TimesInAnyOrderAreSortedStablyWithTheirErrors) {
    TReadOptions options;
    options.Fields = TDelimitedFields{1, 2, 0, 3};
    // Without this the second row, whose time 1 follows 3, would end the reading as a decreasing
    // time.
    options.AnyOrder = true;
    // Equal times keep their file order; the errors follow their points.
    const TReadSummary summary =
        ReadWith("3 30 0.3\n1 10 0.1\n2 21 0.21\n2 22 0.22\n0 0 1\n2 23 0.23\n", options);
    EXPECT_EQ(summary.End, TReadEnd::Whole);
    EXPECT_TRUE(summary.Sorted);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{0, 0}, {1, 10}, {2, 21}, {2, 22}, {2, 23}, {3, 30}}));
    EXPECT_EQ(Data.Errors, (std::vector<double>{1, 0.1, 0.21, 0.22, 0.23, 0.3}));
    // After sorting, PrevTime is the greatest time, 3, and not the 2 of the last line in the text.
    EXPECT_EQ(Data.State.PrevTime, 3);
    EXPECT_TRUE(Messages.Texts.empty());

    // A reading stopped by a bad line keeps the points before it, sorted.
    Data = {};
    // The third line stops the reading, so the row "0 0 1" after it must not turn up as a point,
    // although sorting would have put it first.
    const TReadSummary stopped = ReadWith("2 20 1\n1 10 1\nx 0 1\n0 0 1\n", options);
    EXPECT_EQ(stopped.End, TReadEnd::BadLine);
    EXPECT_TRUE(stopped.Sorted);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}}));

    // In order already: nothing to say.
    Data = {};
    // Equal neighbours count as being in order, so Sorted stays false for times 1, 1, 2: it tells
    // that points were moved, not that AnyOrder was set.
    EXPECT_FALSE(ReadWith("1 10 1\n1 11 1\n2 20 1\n", options).Sorted);
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {1, 11}, {2, 20}}));
}

} // namespace
} // namespace zeltrovan::testing
