// The English words and the codes of the notes a summary row carries: each of the window's
// Russian messages, those that quote a value with it, and the program's own lines.

#include "batch/NoteReasons.h"

#include "analysis/AnalysisMessages.h"
#include "batch/BatchTexts.h"
#include "batch/FileChain.h"
#include "batch/PlainLines.h"
#include "import/ImportMessages.h"

#include <gtest/gtest.h>

namespace zeltrovan::batch {
namespace {

TEST(NoteReasons, EachMessageHasItsCodeAndEnglishWords) {
    const struct {
        std::string Note;
        int Status;
        std::string Code;
        std::string English;
    } cases[] = {
        {PlainLines(TimeDecreasesMessage("  12.5")), ExitPartialReading, "M4",
         "the time   12.5 is smaller than the one before: the reading stopped there"},
        {PlainLines(DataReadingProblem), ExitPartialReading, "M5",
         "the data could not be read: check the character positions, the number of lines skipped and the "
         "decimal separator"},
        {std::string(FileNotProcessed), ExitStopped, "no-data",
         "the file was not processed: it holds fewer than two points"},
        {PlainLines(EqualTimesMessage("3.25")), ExitStopped, "equal-times",
         "two neighbouring points have the same time 3.25: their derivative would be infinite"},
        {PlainLines(CentralPeriodFormatWrong), ExitStopped, "bad-period",
         "the central period is not a number: check the decimal separator"},
        {PlainLines(PositionFormatWrong), ExitStopped, "bad-position",
         "the character positions must be whole numbers or the word EOL"},
        {PointsRemovedMessage(12), ExitCompleted, "points-removed", "points removed: 12"},
        {CannotOpenFile("a.txt", "No such file or directory") + ".", ExitFailure, "cannot-open",
         "Cannot open file \"a.txt\": No such file or directory."},
        {std::string(texts::OutOfMemory), ExitFailure, "out-of-memory", std::string(texts::OutOfMemory)},
        {"Floating point overflow.", ExitFailure, "failure", "Floating point overflow."},
        {texts::UnknownMethod("fourier"), ExitUsage, "bad-option", texts::UnknownMethod("fourier")},
        {texts::PrewhiteningStoppedBySnr(1), ExitCompleted, "prewhitening-stopped",
         texts::PrewhiteningStoppedBySnr(1)},
        {"", ExitCompleted, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Note);
        const TNoteReason reason = ReasonOf(c.Note, c.Status);
        EXPECT_EQ(reason.Code, c.Code);
        EXPECT_EQ(reason.English, c.English);
    }
}

// A note of several lines, as a row joins a message, the program's hints and prewhitening's end:
// each message put in English where it stands, the code the first's.
TEST(NoteReasons, JoinedLinesAreEachPutInEnglishInTheirOrder) {
    const std::string note = PlainLines(TimeDecreasesMessage("5")) + "\n" + std::string(texts::LineFeedHint) +
                             "\n" + std::string(FileNotProcessed);
    const TNoteReason reason = ReasonOf(note, ExitPartialReading);
    EXPECT_EQ(reason.Code, "M4");
    EXPECT_EQ(reason.English, "the time 5 is smaller than the one before: the reading stopped there\n" +
                                  std::string(texts::LineFeedHint) +
                                  "\nthe file was not processed: it holds fewer than two points");
}

} // namespace
} // namespace zeltrovan::batch
