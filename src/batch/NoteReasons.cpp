/*
 * Translates a note into English and picks the code of its first reason. ReasonOf eats the note
 * from the front: it tries the table of message box texts first, and hands a line that no box
 * matches to OwnCode, which goes by the exit status and the line's opening words. The table is
 * made from the same message functions and constants that word the boxes, passed through
 * PlainLines, so both sides must be flattened alike for a match.
 */
#include "batch/NoteReasons.h"

#include "analysis/AnalysisMessages.h"
#include "batch/BatchTexts.h"
#include "batch/FileChain.h"
#include "batch/PlainLines.h"
#include "import/ImportMessages.h"

#include <array>
#include <optional>

namespace zeltrovan::batch {

namespace {

// A message box's text around the one value it quotes (none when Suffix is null; to the line's
// end when it is empty), as its plain lines, and what it says in English, the value standing
// for "{}".
struct TBoxText {
    std::string_view Code;
    std::string Prefix;
    std::optional<std::string> Suffix;
    std::string_view English;
};

// The table is a static built on the first call, so the string_views and references taken from it
// stay valid for the rest of the run.
const std::array<TBoxText, 12>& BoxTexts() {
    // The quoting messages split at a value no message holds.
    constexpr std::string_view Mark = "\x01";
    // Gives the text before and after the mark, so a message "a\x01b" becomes "a" and "b". The
    // mark has to come through PlainLines unchanged for this to work.
    const auto split = [Mark](const std::string& text) {
        const std::string plain = PlainLines(text);
        const std::size_t at = plain.find(Mark);
        return std::pair{plain.substr(0, at), std::optional(plain.substr(at + Mark.size()))};
    };
    const auto [timePrefix, timeSuffix] = split(TimeDecreasesMessage(Mark));
    const auto [equalPrefix, equalSuffix] = split(EqualTimesMessage(Mark));
    // The count ends its line.
    std::string removedPrefix = PointsRemovedMessage(1);
    // The sample count is 1, a single digit, so dropping one character leaves just the words
    // before it.
    removedPrefix.pop_back();
    // ReasonOf takes the first entry that fits, so a prefix that begins another must stand after
    // it. An entry with a Suffix, even an empty one, needs "{}" in its English: replacing at a
    // position not found would throw.
    static const std::array<TBoxText, 12> texts{{
        {"M4", timePrefix, timeSuffix,
         "the time {} is smaller than the one before: the reading stopped there"},
        {"M5", PlainLines(DataReadingProblem), std::nullopt,
         "the data could not be read: check the character positions, the number of lines skipped and the "
         "decimal separator"},
        {"no-data", PlainLines(FileNotProcessed), std::nullopt,
         "the file was not processed: it holds fewer than two points"},
        {"equal-times", equalPrefix, equalSuffix,
         "two neighbouring points have the same time {}: their derivative would be infinite"},
        {"no-derivative", PlainLines(DerivativeNotTakenForSigma), std::nullopt,
         "the derivative was not taken (the DERIVATIVE button)"},
        {"no-derivative", PlainLines(DerivativeNotTakenForOffset), std::nullopt,
         "the derivative was not taken (the DERIVATIVE and 3-SIGMA buttons)"},
        {"no-offset-removal", PlainLines(OffsetNotRemoved), std::nullopt,
         "the constant offset was not removed (the REMOVE OFFSET button)"},
        {"bad-period", PlainLines(CentralPeriodFormatWrong), std::nullopt,
         "the central period is not a number: check the decimal separator"},
        {"bad-position", PlainLines(PositionMustBePositive), std::nullopt,
         "a character position must be above zero"},
        {"bad-position", PlainLines(StartMustPrecedeEnd), std::nullopt,
         "the first character position must be smaller than the last"},
        {"bad-position", PlainLines(PositionFormatWrong), std::nullopt,
         "the character positions must be whole numbers or the word EOL"},
        {"points-removed", removedPrefix, "", "points removed: {}"},
    }};
    return texts;
}

// substr stops at the text's end, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The code of an English line of the program's own, by what it begins with.
std::string_view OwnCode(std::string_view line, int status) {
    // A usage error has this code whatever its line says, so the status is looked at before the
    // wording.
    if (status == ExitUsage) {
        return "bad-option";
    }
    if (StartsWith(line, "Cannot open file") || StartsWith(line, "Cannot open the data file")) {
        return "cannot-open";
    }
    if (StartsWith(line, "Cannot read file") || StartsWith(line, "File \"")) {
        return "cannot-read";
    }
    // The whole line must be equal here, not just its beginning.
    if (line == texts::OutOfMemory) {
        return "out-of-memory";
    }
    if (StartsWith(line, "prewhitening stopped")) {
        return "prewhitening-stopped";
    }
    return status == ExitFailure ? "failure" : "note";
}

} // namespace

// Each pass takes one box text or one line, and then the line feed after it. An empty line takes
// nothing itself, but its line feed still goes, so the loop always ends.
TNoteReason ReasonOf(std::string_view note, int status) {
    TNoteReason reason;
    while (!note.empty()) {
        std::string_view code;
        bool matched = false;
        for (const TBoxText& box : BoxTexts()) {
            if (!StartsWith(note, box.Prefix)) {
                continue;
            }
            std::string_view rest = note.substr(box.Prefix.size());
            std::string english(box.English);
            if (box.Suffix) {
                // For a note "<prefix>12\nrest" and an empty suffix, end is 2, the value is "12"
                // and "\nrest" stays for the next pass. Without a line feed, end is npos and the
                // value runs to the end of the note.
                const std::size_t end = box.Suffix->empty() ? rest.find('\n') : rest.find(*box.Suffix);
                const std::string_view value = rest.substr(0, end);
                // A suffix that is absent, or found only on a later line, means this is not the
                // box's text, and the next entry is tried.
                if ((end == std::string_view::npos && !box.Suffix->empty()) ||
                    value.find('\n') != std::string_view::npos) {
                    continue;
                }
                english.replace(english.find("{}"), 2, value);
                rest.remove_prefix(value.size() + box.Suffix->size());
            }
            code = box.Code;
            reason.English += english;
            note = rest;
            matched = true;
            break;
        }
        if (!matched) {
            const std::string_view line = note.substr(0, note.find('\n'));
            code = OwnCode(line, status);
            reason.English += line;
            note.remove_prefix(line.size());
        }
        // Later lines add to the English only; the first code stands.
        if (reason.Code.empty()) {
            reason.Code = code;
        }
        if (!note.empty() && note.front() == '\n') {
            reason.English += '\n';
            note.remove_prefix(1);
        }
    }
    return reason;
}

} // namespace zeltrovan::batch
