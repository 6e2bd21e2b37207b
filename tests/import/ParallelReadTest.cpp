// The parallel reading against the serial one, which stays the reference: the same points to
// the bit, messages, summary and working record, whatever the blocks and threads.
#include "ImportFixture.h"

#include <bit>
#include <cstring>
#include <random>

namespace zeltrovan::testing {
namespace {

using namespace std::string_literals;

// Reads the same bytes with one thread and with several and compares all that the readings leave
// behind. Outcome runs one reading and copies its results into this record, doubles as bit
// patterns, so that 0.0 and -0.0 differ and a NaN equals itself. ExpectLikeSerial takes the
// one-thread record as the expected one and holds 2, 3 and 5 threads to it at 41 block sizes each.
// The tests feed it tables of edge cases and then random texts. The defaulted comparison covers
// every field here, but a new one is of use only once Outcome fills it.
struct TOutcomeOfReading {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Bits;
    std::vector<std::string> Messages;
    TReadEnd End = TReadEnd::Whole;
    bool OtherSeparatorReads = false;
    std::uint64_t PrevTimeBits = 0;
    std::int32_t TimeTo = 0;
    std::int32_t FuncTo = 0;
    std::vector<std::uint64_t> ErrorBits;
    std::uint64_t Skipped = 0;
    bool Sorted = false;
    TCutField CutField = TCutField::None;
    char LikelyDelimiter = 0;
    friend bool operator==(const TOutcomeOfReading&, const TOutcomeOfReading&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. It prints counts and not contents: two outcomes that differ in the bits of a point, in
// CutField or in LikelyDelimiter print the same line.
void PrintTo(const TOutcomeOfReading& outcome, std::ostream* out) {
    *out << outcome.Bits.size() << " points, " << outcome.Messages.size() << " messages, end "
         << static_cast<int>(outcome.End) << ", other separator " << outcome.OtherSeparatorReads
         << ", TimeTo " << outcome.TimeTo << ", FuncTo " << outcome.FuncTo << ", skipped " << outcome.Skipped
         << ", sorted " << outcome.Sorted;
}

class ParallelRead : public TImportFixture {
  protected:
    // Options are taken by value and the fixture's Data and Messages are reset first, so that
    // readings can follow each other without one outcome leaking into the next. Boxes is not
    // touched and applies to serial and parallel readings alike.
    TOutcomeOfReading Outcome(const std::string& bytes, TReadOptions options, char separator = '.') {
        Data = {};
        Data.State.PrevTime = -7; // kept where nothing is accepted
        Messages.Texts.clear();
        const TReadSummary summary = ReadWith(bytes, options, separator);
        TOutcomeOfReading outcome;
        for (std::size_t i = 0; i < Data.Series1.Count(); ++i) {
            outcome.Bits.emplace_back(std::bit_cast<std::uint64_t>(Data.Series1.X(i)),
                                      std::bit_cast<std::uint64_t>(Data.Series1.Y(i)));
        }
        outcome.Messages = Messages.Texts;
        outcome.End = summary.End;
        outcome.OtherSeparatorReads = summary.OtherSeparatorReads;
        outcome.Skipped = summary.Skipped;
        outcome.Sorted = summary.Sorted;
        outcome.CutField = summary.CutField;
        outcome.LikelyDelimiter = summary.LikelyDelimiter;
        outcome.PrevTimeBits = std::bit_cast<std::uint64_t>(Data.State.PrevTime);
        outcome.TimeTo = Data.State.TimeTo;
        outcome.FuncTo = Data.State.FuncTo;
        for (const double error : Data.Errors) {
            outcome.ErrorBits.push_back(std::bit_cast<std::uint64_t>(error));
        }
        return outcome;
    }

    // The small block sizes put each byte of a short file at the start and at the end of a
    // block and of a window.
    void ExpectLikeSerial(const std::string& bytes, const std::optional<TDelimitedFields>& fields = {},
                          char separator = '.') {
        // Without a value in fields, the reading takes the fixed positions in Boxes.
        TReadOptions serial;
        serial.Fields = fields;
        ExpectLikeSerial(bytes, serial, separator);
    }

    void ExpectLikeSerial(const std::string& bytes, TReadOptions serial, char separator = '.') {
        // One thread makes this the reference reading. It is done once, and the block sizes below
        // are then compared with the same expected outcome.
        serial.Threads = 1;
        const TOutcomeOfReading expected = Outcome(bytes, serial, separator);
        // In the tables below, 257 bytes hold any of the texts whole, so there are also readings
        // with more threads than blocks. With 2 to 40 added, this makes 41 sizes and 123 parallel
        // readings for a text.
        std::vector<std::size_t> blocks{64, 257};
        for (std::size_t block = 2; block <= 40; ++block) {
            blocks.push_back(block);
        }
        for (const unsigned threads : {2u, 3u, 5u}) {
            for (const std::size_t block : blocks) {
                TReadOptions parallel = serial;
                parallel.Threads = threads;
                parallel.BlockBytes = block;
                // A failed ASSERT leaves this function only. It reports the first combination that
                // differs instead of up to 123 of them, and the caller's loop goes on with its
                // next case.
                ASSERT_EQ(Outcome(bytes, parallel, separator), expected)
                    << threads << " threads, blocks of " << block << " bytes";
            }
        }
    }
};

// The last row gets its line end too, so cases about an unfinished last line append that line
// after the call.
std::string Rows(std::initializer_list<const char*> rows, const char* end = "\r\n") {
    std::string bytes;
    for (const char* row : rows) {
        bytes += row;
        bytes += end;
    }
    return bytes;
}

TEST_F(ParallelRead, EveryRuleAtEveryBlockBoundary) {
    // Each row takes 8 bytes with its CR LF, 48 in all. Blocks of 8 cut exactly between rows,
    // while blocks of 7 move the cut by one byte from row to row and so split CR from LF as well.
    const std::string rows = Rows({"1   10", "2   20", "3   30", "4   40", "5   50", "6   60"});
    const struct {
        const char* Name;
        TImportBoxes Boxes;
        std::string Bytes;
    } cases[] = {
        {"whole", {"1", "4", "5", "EOL", "0"}, rows},
        {"no final line end", {"1", "4", "5", "EOL", "0"}, rows + "7   70"},
        {"final CR alone", {"1", "4", "5", "EOL", "0"}, rows + "7   70\r"},
        {"bad line", {"1", "4", "5", "EOL", "0"}, rows + "x   80\r\n" + rows},
        {"empty line", {"1", "4", "5", "EOL", "0"}, rows + "\r\n" + rows},
        {"decreasing time", {"1", "4", "5", "EOL", "0"}, rows + "2.5 25\r\n" + rows},
        {"equal times", {"1", "4", "5", "EOL", "0"}, rows + "6   61\r\n6   62\r\n"},
        {"byte 26 inside a line",
         {"1", "4", "5", "EOL", "0"},
         rows +
             "7   7\x1a"
             "0\r\n" +
             rows},
        {"byte 26 at a line start", {"1", "4", "5", "EOL", "0"}, rows + "\x1a" + rows},
        {"skip count ending inside the first block", {"1", "4", "5", "EOL", "3"}, rows},
        {"skip count past the end", {"1", "4", "5", "EOL", "9"}, rows},
        {"lone LF inside a line",
         {"1", "4", "5", "8", "0"},
         Rows({"1   10", "2  \n20", "3   30\n", "4   40"})},
        {"CR LF LF", {"1", "4", "5", "EOL", "0"}, rows + "\n" + rows},
        {"CR line ends", {"1", "4", "5", "EOL", "0"}, Rows({"1   10", "2   20", "3   30", "4   40"}, "\r")},
        {"a long line across windows",
         {"1", "4", "5", "EOL", "0"},
         rows + "7   70" + std::string(150, ' ') + "\r\n8   80\r\n"},
        {"a long bad line", {"1", "4", "5", "EOL", "0"}, rows + "7   7x" + std::string(150, ' ') + "\r\n"},
        {"lengths of the last line read",
         {"1", "EOL", "1", "EOL", "0"},
         Rows({"1", "22", "  3 ", "4", "5   ", "x"})},
        {"decimal comma in the first line", {"1", "4", "5", "EOL", "0"}, Rows({"1,5 10", "2   20"})},
        {"a cut number", {"1", "2", "5", "EOL", "0"}, Rows({"123 20", "124 30"})},
        {"a cut number in the second block", {"1", "2", "5", "EOL", "1"}, Rows({"head", "123,20", "124,30"})},
        {"decimal comma in the first line after skipping",
         {"1", "4", "5", "EOL", "1"},
         Rows({"head", "1,5 10", "2   20"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The boxes give first and last column of time, first and last column of value, and the
        // number of lines to skip. With 1, 4, 5 and EOL, "1   10" has its time in columns 1 to 4
        // and its value from column 5 on. The cut-number cases end time at column 2, which takes
        // 12 out of 123.
        Boxes = c.Boxes;
        ExpectLikeSerial(c.Bytes);
    }
}

TEST_F(ParallelRead, DelimitedFieldsAtEveryBlockBoundary) {
    // The skip count holds for delimited fields too: each text starts with one line of headings,
    // which as data would be a bad line.
    Boxes = {"1", "4", "5", "EOL", "1"};
    const struct {
        const char* Name;
        TDelimitedFields Fields;
        std::string Bytes;
    } cases[] = {
        {"line ends of every kind", {1, 2, 0}, "t v\n1 10\n2 20\r\n3 30\r4 40\r\n\n5 50\n"},
        {"CR LF runs", {1, 2, ','}, "t,v\r\n1,10\r\n2,20\r\n\r\n3,30\r\n"},
        {"quoted fields", {2, 1, ';'}, "v;t\n\"10\";\"1\"\n\"20\";\"2\"\n\"30\";\"1.5\"\n\"40\";\"4\"\n"},
        {"too few fields", {1, 3, ','}, "h\n1,a,10\n2,b,20\n3,c\n4,d,40\n"},
        {"comma in the first data line", {1, 2, ';'}, "h\n1,5;10,5\n"},
        {"errors", {1, 2, 0, 3}, "t v e\n1 10 0.5\n2 20 0.25\n1.5 30 2\n"},
        {"a zero error", {1, 2, 0, 3}, "t v e\n1 10 0.5\n2 20 0\n3 30 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectLikeSerial(c.Bytes, c.Fields);
    }
}

// Rows left out, named fields and times in any order: the counts, the sorting and where the
// reading stops as the serial reading has them.
TEST_F(ParallelRead, SurveyLayoutsAtEveryBlockBoundary) {
    Boxes = {"1", "4", "5", "EOL", "0"};
    const struct {
        const char* Name;
        TFieldNames Names;
        bool AnyOrder;
        std::string Bytes;
    } cases[] = {
        {"missing rows", {}, false, "1,10\n\n# c\n2,nan\n3,30\n,\n4,40\n\n"},
        {"missing rows then a decrease", {}, false, "1,10\n\n3,30\nNA,1\n2,20\n5,50\n"},
        {"named fields", {"t", "v", "e"}, false, "# head\nv,e,t\n10,1,1\n20,nan,2\n30,2,3\n40,4,4\n"},
        // A block's first point ends the reading: the block's rows left out after it were
        // never reached.
        {"rows left out after the point that ends the reading",
         {"t", "v", ""},
         false,
         "v,t\n11,1\n20,2\n# c\n10,1\n\n12,3\n\n"},
        {"any order", {}, true, "5,50\n1,10\n3,30\n3,31\n2,20\n0,0\n3,32\n7,70\n6,60\n"},
        {"any order with missing rows and a bad line",
         {},
         true,
         "5,50\n\n1,10\nnull,3\n3,30\n2,20\nx,1\n0,0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReadOptions options;
        // The numbers give way to names where there are any: the header "v,e,t" makes time field
        // 3, value field 1 and error field 2. An empty third name asks for no errors.
        options.Fields = TDelimitedFields{1, 2, ',', c.Names[2].empty() ? 0 : 3};
        options.FieldNames = c.Names;
        // Skip makes the count part of the comparison. In the case where a point ends the reading,
        // time falls from 2 to 1 at "10,1", so only "# c" before it may be counted, though a
        // parallel block may hold the blank lines after it as well.
        options.Missing = TMissingRows::Skip;
        options.AnyOrder = c.AnyOrder;
        ExpectLikeSerial(c.Bytes, options);
    }
}

// Random texts rich in line ends, byte 26, separators and digits, under fixed and delimited
// layouts, as a net for the cases the table does not name.
TEST_F(ParallelRead, RandomTextsLikeSerial) {
    // The fixed seed repeats the same texts from run to run, so that a failing round can be found
    // again by its number.
    std::mt19937 random(1310);
    const char alphabet[] = {'1', '2', '3', '0',  ' ',  ' ',  ' ',    '.',
                             ',', '-', 'e', '\r', '\n', '\r', '\x1a', '\t'};
#ifdef ZELTROVAN_REDUCED_RUN
    constexpr int rounds = 6;
#else
    constexpr int rounds = 25;
#endif
    // A round makes three comparisons of 124 readings each, 372 in all: 9300 readings for 25
    // rounds and 2232 for 6.
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        // This counts pieces and not bytes, as a piece may be a whole row. It can be 0, which
        // tests the empty text.
        const std::size_t size = random() % 160;
        for (std::size_t i = 0; i < size; ++i) {
            // Mostly rising rows, so that the readings get past their first lines.
            if (random() % 3 == 0) {
                // The index has at most three digits, so with the three blanks after it the time
                // ends within columns 1 to 4, and the value starts at column 5 or later.
                bytes += std::to_string(i) + "   " + std::to_string(random() % 100) +
                         (random() % 2 ? "\r\n" : "\n");
            } else {
                bytes += alphabet[random() % std::size(alphabet)];
            }
        }
        // Elements of a braced list are evaluated from left to right, which keeps the order of the
        // random draws fixed.
        Boxes = {"1", random() % 3 == 0 ? "EOL" : "4", "5", "EOL", std::to_string(random() % 3)};
        ExpectLikeSerial(bytes);
        ExpectLikeSerial(bytes, TDelimitedFields{1, 2, 0});
        TReadOptions survey;
        survey.Fields = TDelimitedFields{1, 2, 0};
        survey.Missing = TMissingRows::Skip;
        // Blank lines and decreasing times, which end many of the random texts early in the two
        // comparisons above, no longer do so here, and the sorting is compared as well.
        survey.AnyOrder = true;
        ExpectLikeSerial(bytes, survey);
        // The failed ASSERT inside ExpectLikeSerial came back here as a plain return, so the test
        // has to ask for the failure to stop at the first bad round.
        if (HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace zeltrovan::testing
