/*
 * Turns one command-line option at a time into settings, from a single table of rows that also
 * yields the text of --help. FindOption finds the row of a typed name, and TakeOption converts and
 * range-checks the value of a whole-number row, then calls the row's Take. The handler writes what
 * it read into the TParseState it is given and returns a problem text, where an empty text means
 * success. Rows of kind Text get the raw text and check it themselves, with the limits of their
 * row where it has some. OptionHelp walks the same rows in order, so limits and defaults filled
 * into the help come from the values the rows hold.
 */
#include "batch/BatchOptionTable.h"

#include "batch/BatchTexts.h"
#include "batch/BoxTexts.h"
#include "batch/OptionChecks.h"
#include "numtext/NumberText.h"
#include "periodogram/HarmonicSums.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace zeltrovan::batch {

namespace {

// The size in the type has to match the rows listed: a larger one would leave an entry with an
// empty name, and Named would then accept an empty text as a stage. The same holds for the tables
// below.
constexpr std::array<std::pair<std::string_view, TBatchStage>, 7> StageNames{{
    {"import", TBatchStage::Import},
    {"derivative", TBatchStage::Derivative},
    {"sigma", TBatchStage::Sigma},
    {"offset", TBatchStage::Offset},
    {"spectrum", TBatchStage::Spectrum},
    {"window", TBatchStage::Window},
    {"fold", TBatchStage::Fold},
}};

// Names are compared byte for byte, so "BLS" or "lombscargle" is refused as unknown. A method
// added here also needs its description in the help of --method, which is written by hand.
constexpr std::array<std::pair<std::string_view, TBatchMethod>, 6> MethodNames{{
    {"derivative", TBatchMethod::Derivative},
    {"lomb-scargle", TBatchMethod::LombScargle},
    {"multiband", TBatchMethod::Multiband},
    {"bls", TBatchMethod::Bls},
    {"pdm", TBatchMethod::Pdm},
    {"ce", TBatchMethod::Ce},
}};

// The fourth format, sqlite, is missing on purpose: the handler of --format tells it apart first,
// because it sets a switch of its own beside the text format.
constexpr std::array<std::pair<std::string_view, TTextFormat>, 3> FormatNames{{
    {"tsv", TTextFormat::Tsv},
    {"csv", TTextFormat::Csv},
    {"json", TTextFormat::JsonLines},
}};

// The words of --line-ends; its handler looks them up here and reports any other text.
constexpr std::array<std::pair<std::string_view, TLineEnds>, 2> LineEndNames{{
    {"cr", TLineEnds::CarriageReturn},
    {"any", TLineEnds::AnyBreak},
}};

// Both rules are listed, the default one too, so that a typed "skip" can undo an earlier "stop".
constexpr std::array<std::pair<std::string_view, TMissingRows>, 2> MissingNames{{
    {"skip", TMissingRows::Skip},
    {"stop", TMissingRows::Stop},
}};

// "17" is a word here and not a number: "017" or "16" finds no entry and is refused.
constexpr std::array<std::pair<std::string_view, TNumberDigits>, 2> DigitNames{{
    {"shortest", TNumberDigits::Shortest},
    {"17", TNumberDigits::Seventeen},
}};

// Looks a typed word up in one of the tables above. The value type and the table's size are
// deduced from the argument, so one function serves tables of different enums. The caller turns
// nullopt into the message of its own option.
template <class TValue, std::size_t N>
std::optional<TValue> Named(const std::array<std::pair<std::string_view, TValue>, N>& table,
                            std::string_view name) {
    // A walk from the front is enough for tables of a few entries; should a name stand twice, the
    // first entry would win.
    for (const auto& [entryName, value] : table) {
        if (entryName == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The whole text as decimal digits of a number in [least, most], or nullopt.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t least, std::uint64_t most) {
    // The result is tested before its Value is used, as a failed parse has no number to compare.
    const TParsed<std::uint64_t> parsed = ParseDecimalDigits(text);
    // Both ends belong to the range: with limits 1 and 4096, "1" and "4096" pass while "0" and
    // "4097" give nullopt.
    if (!parsed || parsed.Value < least || parsed.Value > most) {
        return std::nullopt;
    }
    return parsed.Value;
}

// The pieces of text between the separators; exactly `count` of them, or nullopt.
template <std::size_t Count>
std::optional<std::array<std::string_view, Count>> Split(std::string_view text, char separator) {
    // The pieces are views into text, not copies, so they hold only as long as the characters the
    // caller passed in.
    std::array<std::string_view, Count> pieces;
    // Takes the first Count - 1 pieces, each up to the next separator, and leaves the last for
    // after the loop. With Count 3, "1:2:100" gives "1" and "2" here and leaves "100". Two
    // separators side by side give an empty piece, which the caller has to judge.
    for (std::size_t i = 0; i + 1 < Count; ++i) {
        const std::size_t end = text.find(separator);
        // Too few pieces: "1:2" split into three ends here on the second turn.
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        pieces[i] = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    // A separator still in the rest means too many pieces: "1:2:3:4" split into three leaves "3:4"
    // and is refused instead of being cut short.
    if (text.find(separator) != std::string_view::npos) {
        return std::nullopt;
    }
    pieces[Count - 1] = text;
    return pieces;
}

// auto, auto:S:Q with S samples per peak and Nyquist factor Q, or auto:S:Q:L with the longest
// period L spans.
std::string TakeAutoScan(TParseState& state, const TOptionValue& value) {
    // Starts from the rule's own defaults, which a plain "auto" takes unchanged and from which the
    // form with three pieces keeps its Spans.
    TAutoGridRule rule;
    if (value.Text != "auto") {
        std::vector<std::string_view> pieces;
        // Stops at five pieces, since one more than the longest form is enough to know the text is
        // wrong, however many colons follow. "auto:5:5:10" gives the four pieces "auto", "5", "5"
        // and "10".
        for (std::string_view rest = value.Text; pieces.size() < 5;) {
            const std::size_t end = rest.find(':');
            // Without a further colon end is npos, and substr then takes the whole rest as the
            // last piece.
            pieces.push_back(rest.substr(0, end));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
        // The word "auto" counts as a piece, so two numbers make three pieces and three numbers
        // make four.
        const bool counted = pieces.size() == 3 || pieces.size() == 4;
        // With a wrong count the piece is not looked at: "auto:5" has two pieces, and reading
        // pieces[2] would run past the end of the vector. The nullopt given instead leads to the
        // same refusal as a piece that is no positive number.
        const auto piece = [&](std::size_t k) { return counted ? PositivePeriod(pieces[k]) : std::nullopt; };
        const std::optional<double> samples = piece(1);
        const std::optional<double> nyquist = piece(2);
        // The longest period is optional: three pieces keep the default. Five pieces pass here
        // with the default as well, but samples and nyquist are then nullopt, so the text is still
        // refused.
        const std::optional<double> spans = pieces.size() == 4 ? piece(3) : std::optional{rule.Spans};
        if (!samples || !nyquist || !spans) {
            return texts::AutoScanNotTwoNumbers(value.Text);
        }
        // Braces fill the rule in the order its members are declared, so the three numbers must
        // stay in the order of S, Q and L.
        rule = {*samples, *nyquist, *spans};
    }
    state.Options.AutoScan = rule;
    return {};
}

std::string TakeScan(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    // The colon is part of the test so that a word such as "automatic" is not taken for the
    // automatic grid; it falls through to the three-part form and is refused there.
    if (value.Text == "auto" || value.Text.starts_with("auto:")) {
        return TakeAutoScan(state, value);
    }
    const auto pieces = Split<3>(value.Text, ':');
    if (!pieces) {
        return texts::ScanNotThreeValues(value.Text);
    }
    // The two ends are read first and judged in steps, from unreadable to out of bounds to wrong
    // order, so the message names the first thing that is wrong with them.
    const std::optional<double> from = PositivePeriod((*pieces)[0]);
    const std::optional<double> to = PositivePeriod((*pieces)[1]);
    if (!from || !to) {
        return texts::ScanPeriodNotPositive(value.Text);
    }
    if (!PeriodWithinBounds(*from) || !PeriodWithinBounds(*to)) {
        return texts::ScanPeriodsOutOfBounds(value.Text, PeriodBoundsText);
    }
    // Equal ends are refused too: "2:2:10" is no range. Written as a negated comparison, the test
    // would also refuse a pair that does not compare at all.
    if (!(*from < *to)) {
        return texts::ScanFromNotBelowTo(value.Text);
    }
    // The count is checked here, not in TakeOption, because it is one part of a Text value. The
    // row's upper limit has to stay within 32 bits, as the count is narrowed to std::uint32_t
    // below.
    const auto count = WholeNumber((*pieces)[2], row.Limits.Least, row.Limits.Most);
    if (!count) {
        return texts::ScanCountOutOfRange((*pieces)[2], row.Limits.Least, row.Limits.Most);
    }
    state.Options.Scan = TScanRange{*from, *to, static_cast<std::uint32_t>(*count)};
    return {};
}

// D1,D2,...: positive durations.
std::string TakeDurations(TParseState& state, const TOptionRow&, const TOptionValue& value) {
    // Gathered in a vector of its own and stored at the end, so a list with a wrong piece leaves
    // the earlier durations as they were.
    std::vector<double> durations;
    std::string_view rest = value.Text;
    for (bool more = true; more;) {
        const std::size_t comma = rest.find(',');
        // Set from the comma ending this piece, so the piece after the last comma is still read
        // before the loop ends. "0.1,0.2" takes two turns; "0.1," takes two as well, the second
        // with an empty piece that is put to PositivePeriod like the others.
        more = comma != std::string_view::npos;
        const std::optional<double> duration = PositivePeriod(rest.substr(0, comma));
        if (!duration) {
            return texts::DurationsNotPositive(value.Text);
        }
        durations.push_back(*duration);
        // Behind the last piece there is no comma to step over, so the whole rest is dropped;
        // otherwise the comma goes with its piece.
        rest.remove_prefix(more ? comma + 1 : rest.size());
    }
    // Replaces the list instead of adding to it: a second --durations overrides the first.
    state.Options.Box.Durations = std::move(durations);
    return {};
}

// B, or P,M: phase bins, and value bins of the conditional entropy.
std::string TakeBins(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    // One check for both numbers, with the row's limits: 2 to 1000 bins, whether of phase or of
    // value.
    const auto number = [&](std::string_view text) {
        return WholeNumber(text, row.Limits.Least, row.Limits.Most);
    };
    // Split wants exactly one comma. Without one the whole text is read as the phase bins; with
    // two, as in "10,5,2", pair is empty as well, and the whole text then fails as a number.
    const auto pair = Split<2>(value.Text, ',');
    const auto phase = number(pair ? (*pair)[0] : value.Text);
    const auto values = pair ? number((*pair)[1]) : std::nullopt;
    // Missing value bins are an error only when a comma promised them: "10" passes, and "10,1"
    // fails because its second number lies below 2.
    if (!phase || (pair && !values)) {
        return texts::BinsOutOfRange(value.Text, row.Limits.Least, row.Limits.Most);
    }
    TBatchOptions& options = state.Options;
    // Both methods get the phase bins, since the handler does not look at which method is chosen;
    // --method may still follow on the command line.
    options.PhaseDispersion.Bins = options.Entropy.PhaseBins = static_cast<std::size_t>(*phase);
    // With a single number the value bins keep what they held, at first their default.
    if (values) {
        options.Entropy.ValueBins = static_cast<std::size_t>(*values);
    }
    // Records which form was typed last, because the numbers alone no longer tell it: "10" may
    // leave the same settings as "10,5".
    options.BinsPair = pair.has_value();
    return {};
}

// T,F, T,F,E or T,F,E,B: time, value, error and band fields, each a number or a name of the
// header line; E may be left empty before a band (T,F,,B).
std::string TakeFields(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    // Each Split asks for an exact number of pieces, so at most one of the three succeeds: "1,2,3"
    // fails for two and for four. Text with no comma or with more than three matches none and is
    // refused below.
    const auto two = Split<2>(value.Text, ',');
    const auto three = Split<3>(value.Text, ',');
    const auto four = Split<4>(value.Text, ',');
    // Room for the longest form; count tells how many of the pieces were given, and those beyond
    // it stay empty and are not read.
    std::array<std::string_view, 4> pieces{};
    std::size_t count = 0;
    if (two) {
        std::copy(two->begin(), two->end(), pieces.begin());
        count = 2;
    } else if (three) {
        std::copy(three->begin(), three->end(), pieces.begin());
        count = 3;
    } else if (four) {
        pieces = *four;
        count = 4;
    } else {
        return texts::FieldsNotTwoNumbers(value.Text);
    }
    TDelimitedFields fields;
    // Pointers to the four numbers in the order the pieces are typed, so that one index k stands
    // for the same field in pieces, numbers and names.
    std::int32_t* const numbers[] = {&fields.TimeField, &fields.ValueField, &fields.ErrorField,
                                     &fields.BandField};
    // Fields count from 1, so 0 is no field. It stays when no error field is given, when it is
    // left empty before a band, and when it is given by name, in which case the name is held in
    // names.
    fields.ErrorField = 0;
    TFieldNames names;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view piece = pieces[k];
        // Only the third of four pieces may be empty: "1,2,,4" goes on with no error field, while
        // "1,2," has three pieces and is refused by the next test.
        if (piece.empty() && k == 2 && count == 4) {
            continue;
        }
        if (piece.empty()) {
            return texts::FieldsNotTwoNumbers(value.Text);
        }
        // A piece of digits and signs alone is meant as a number, and must be one.
        if (piece.find_first_not_of("0123456789+-") != std::string_view::npos) {
            // Any other character makes the piece a header name, so "flux" is one and so is "1.5",
            // for its point. The number of such a field keeps its initial value, as the header is
            // not read here.
            names[k] = piece;
            continue;
        }
        // Digits and signs that make no field number, such as "0" or "-3", are refused here
        // instead of being searched for as a name in the header. The upper limit keeps the cast
        // below within 32 signed bits.
        const auto number = WholeNumber(piece, row.Limits.Least, row.Limits.Most);
        if (!number) {
            return texts::FieldsNotTwoNumbers(value.Text);
        }
        *numbers[k] = static_cast<std::int32_t>(*number);
    }
    // Stored after the last piece has passed, so a refused text leaves the settings of an earlier
    // --fields alone.
    state.Options.Fields = fields;
    state.Options.FieldNames = std::move(names);
    // Asks for the count of rows left out, as --missing does too; either option alone is enough.
    state.Options.CountSkipped = true;
    return {};
}

std::string TakeSlice(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    const auto pieces = Split<2>(value.Text, '/');
    // N is read before K because it bounds K. Each step runs only when the one before succeeded,
    // so a text without a single slash ends as nullopt in first.
    const auto count = pieces ? WholeNumber((*pieces)[1], row.Limits.Least, row.Limits.Most) : std::nullopt;
    // K runs from 0 to N - 1: "3/4" passes and "4/4" is refused. The subtraction cannot wrap,
    // since the row's least N is 1.
    const auto first = count ? WholeNumber((*pieces)[0], 0, *count - 1) : std::nullopt;
    if (!first) {
        return texts::SliceNotKOfN(value.Text);
    }
    // Neither cast loses anything: the row holds N to the largest 32-bit value, and K is below N.
    state.Options.Slice = TSlice{static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*count)};
    return {};
}

// The handlers the rows share; a row's own conversion is a lambda in the row.
template <std::string TImportBoxes::*Box>
std::string TakeBox(TParseState& state, const TOptionRow&, const TOptionValue& value) {
    // The box is a template argument, so each row names its own instance, and all of them keep the
    // one signature the table's Take needs without any data beside it.
    state.Options.Boxes.*Box = value.Text;
    return {};
}

// An option of no value that sets a switch.
template <bool TBatchOptions::*Switch, bool Value>
std::string TakeSwitch(TParseState& state, const TOptionRow&, const TOptionValue&) {
    // The value is a template argument too, which lets --keep-going and --strict write opposite
    // values to the same switch; given both, the later one holds.
    state.Options.*Switch = Value;
    return {};
}

// A file to read or write, whose name may not be empty.
template <std::optional<std::string> TBatchOptions::*File, const std::string_view& EmptyName>
std::string TakeFileName(TParseState& state, const TOptionRow&, const TOptionValue& value) {
    // An empty name is caught while the option is read, with the text for this kind of file,
    // instead of failing later as a file that cannot be opened. EmptyName is a reference argument,
    // so each row picks its message at compile time.
    if (value.Text.empty()) {
        return std::string(EmptyName);
    }
    // The name is only noted here and nothing is opened; a second use of the option replaces the
    // first name.
    state.Options.*File = value.Text;
    return {};
}

// Upper limit of --fields, whose numbers are stored as std::int32_t.
constexpr std::uint64_t LargestInt32 = std::numeric_limits<std::int32_t>::max();
// Upper limit of --slice, whose two numbers are stored as std::uint32_t.
constexpr std::uint64_t LargestUint32 = std::numeric_limits<std::uint32_t>::max();

// The order of the rows is the order of --help. A box's text is kept exactly as typed: the
// actions check it with the window's own messages.
constexpr TOptionRow Rows[] = {
    {.Name = "--time-from",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take = TakeBox<&TImportBoxes::Edit3>,
     .Help = "first position of the time field (default {default})",
     .Default = DefaultEdit3},
    {.Name = "--time-to",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take = TakeBox<&TImportBoxes::Edit4>,
     .Help = "last position of the time field, or EOL (default {default})",
     .Default = DefaultEdit4},
    {.Name = "--func-from",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take = TakeBox<&TImportBoxes::Edit5>,
     .Help = "first position of the function field (default {default})",
     .Default = DefaultEdit5},
    {.Name = "--func-to",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take = TakeBox<&TImportBoxes::Edit6>,
     .Help = "last position of the function field, or EOL (default {default})",
     .Default = DefaultEdit6},
    {.Name = "--skip",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take = TakeBox<&TImportBoxes::Edit7>,
     .Help = "number of leading lines to ignore, a whole number (default {default})",
     .Default = DefaultEdit7},
    {.Name = "--fields",
     .ValueName = "T,F[,E[,B]]",
     .Kind = TValueKind::Text,
     .Take = TakeFields,
     .Help = "read the time from field T and the value from field F (from 1, or\n"
             "a name of the header line: the first line that is not blank or a\n"
             "comment, any letter case) of each line instead of the positions,\n"
             "with '.' as decimal point unless --decimal-separator says\n"
             "otherwise; a name the header lacks stops the file (status 1);\n"
             "fields are separated by runs of blanks and tabs, or by each\n"
             "--delimiter C (one byte, ',' or ';'; not a line end, a digit, '+',\n"
             "'-', '.', 'e', 'E' or the decimal separator); E: each value's error\n"
             "sigma, weighting the Lomb-Scargle, refit and window by 1 / sigma^2\n"
             "(a zero, negative or unreadable sigma is M5); B: each point's band\n"
             "for --method multiband, a label of any text (a line without it is\n"
             "M5), E then may be left empty (T,F,,B)",
     .Limits = {1, LargestInt32}},
    {.Name = "--missing",
     .ValueName = "RULE",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The row's handler is a lambda without captures, which converts to a plain function
             // pointer and lets the whole table be constexpr. It therefore reaches nothing but its
             // arguments.
             const std::optional<TMissingRows> missing = Named(MissingNames, v.Text);
             if (!missing) {
                 return texts::UnknownMissingRule(v.Text);
             }
             s.Options.Missing = *missing;
             // Set for "skip" too, although that is the default rule: typing the option is what
             // asks for the count of rows left out.
             s.Options.CountSkipped = true;
             return std::string();
         },
     .Help = "skip (default): blank lines, '#' comments and rows of --fields whose\n"
             "time, value or error is empty, nan, null or NA, and rows of a FITS\n"
             "table whose numbers are not finite, are left out and counted\n"
             "(summary column skipped, with --fields or --missing); stop: such\n"
             "a line ends the reading (M5)"},
    {.Name = "--group-by",
     .ValueName = "FIELD",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             if (v.Text.empty()) {
                 return std::string(texts::EmptyGroupBy);
             }
             s.Options.GroupBy = v.Text;
             // A grouped table gives a row for each series, so grouping turns the summary on
             // without --summary being typed.
             s.Options.Summary = true;
             return std::string();
         },
     .Help = "a table of many series, its rows told apart by FIELD (a number or a\n"
             "name of the header line) of --fields, or by a FITS table's column\n"
             "of integers or text: a summary row for each, in the order they\n"
             "first appear, its name in column series"},
    {.Name = "--hdu",
     .ValueName = "N|NAME",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             if (v.Text.empty()) {
                 return std::string(texts::EmptyHdu);
             }
             // Kept as text, since "2" may be a number and "LIGHTCURVE" a name; this handler does
             // not tell the two apart.
             s.Options.Hdu = v.Text;
             return std::string();
         },
     .Help = "the table of a FITS file (recognised by its first bytes, also gzip-\n"
             "compressed): HDU N (0 the primary one) or the one of EXTNAME NAME;\n"
             "default the first table. Its columns: TIME and PDCSAP_FLUX,\n"
             "SAP_FLUX or FLUX (the first there) with its _ERR, or --fields\n"
             "names or numbers"},
    {.Name = "--quality",
     .ValueName = "RULE",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             if (v.Text != "good" && v.Text != "any") {
                 return texts::UnknownQualityRule(v.Text);
             }
             // Writes the switch for both words, so a later "good" takes back an earlier "any".
             s.Options.AnyQuality = v.Text == "any";
             return std::string();
         },
     .Help = "good (default): rows of a FITS table whose QUALITY is not 0 are\n"
             "left out and counted; any: they are read"},
    {.Name = "--line-ends",
     .ValueName = "ENDS",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             const std::optional<TLineEnds> ends = Named(LineEndNames, v.Text);
             if (!ends) {
                 return texts::UnknownLineEnds(v.Text);
             }
             // Written after the lookup succeeded, so an unknown word leaves the setting alone.
             s.Options.LineEnds = *ends;
             return std::string();
         },
     .Help = "what ends a line in the fixed positions: cr (default), a carriage\n"
             "return, as the window reads; any, a line feed alone too, as Unix\n"
             "tools write (lines of --fields end at either)"},
    {.Name = "--delimiter",
     .ValueName = "C",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The size counts bytes, not characters: a character that takes several bytes in
             // UTF-8 is refused like a longer text, and so is an empty one.
             if (v.Text.size() != 1) {
                 return texts::DelimiterNotOneByte(v.Text);
             }
             // Goes to the parse state beside Options, not into Options itself; this handler tests
             // the length of the text alone.
             s.Delimiter = v.Text.front();
             return std::string();
         },
     .Help = "the field separator of --fields"},
    {.Name = "--period",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // Kept as typed and not converted, as its number depends on the decimal separator,
             // which a later option may still set.
             s.Options.Edit1 = v.Text;
             // Needed because the text alone cannot tell a typed period from the default: a user
             // may type the very same digits. The fold stage, for one, folds at a typed period and
             // otherwise at the refitted one.
             s.Options.PeriodGiven = true;
             return std::string();
         },
     .Help = "central period of the spectrum (default {default}), its default written\n"
             "with the decimal separator in force; not zero, its\n"
             "magnitude from {periods}, beyond which the scan overflows",
     .Default = DefaultEdit1},
    {.Name = "--scan",
     .ValueName = "FROM:TO:COUNT",
     .Kind = TValueKind::Text,
     .Take = TakeScan,
     .Help = "the spectrum at COUNT periods from FROM to TO (FROM < TO, both\n"
             "from {periods}, '.' as decimal point), evenly spaced in\n"
             "frequency, instead of the 21 around the central period;\n"
             "COUNT up to {most}\n"
             "(auto, auto:S:Q or auto:S:Q:L: astropy's automatic grid from each\n"
             "file's span and sampling, S samples per peak (default 5), Nyquist\n"
             "factor Q (default 5, and the Nyquist frequency 1/(2 dt) on an even\n"
             "cadence), longest period L spans (default 1; always 1 for the\n"
             "derivative method); astropy's own grid is auto:5:5:10; a file whose\n"
             "grid would need more memory than the process may use stops, status 1)",
     .Limits = {1, LargestScanCount}},
    {.Name = "--scan-periods",
     .ValueName = "FILE",
     .Kind = TValueKind::Text,
     .Take = TakeFileName<&TBatchOptions::ScanPeriodsFile, texts::EmptyPeriodsName>,
     .Help = "the spectrum at the periods listed in FILE, one a line, each from\n"
             "{periods}"},
    {.Name = "--decimal-separator",
     .ValueName = "C",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // One byte is asked for, as with --delimiter, since a single char holds the
             // separator.
             if (v.Text.size() != 1) {
                 return texts::SeparatorNotOneCharacter(v.Text);
             }
             s.Options.DecimalSeparator = v.Text.front();
             // Remembers that the separator was typed. The default depends on whether --fields is
             // used, which may come later on the line, so it cannot be settled here.
             s.SeparatorGiven = true;
             return std::string();
         },
     .Help = "decimal separator of the numbers read (default: the locale's; '.'\n"
             "for --fields)"},
    {.Name = "--stage",
     .ValueName = "STAGE",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             const std::optional<TBatchStage> stage = Named(StageNames, v.Text);
             if (!stage) {
                 return texts::UnknownStage(v.Text);
             }
             // The stages exclude each other, so a second --stage simply replaces the first.
             s.Options.Stage = *stage;
             return std::string();
         },
     .Help = "import, derivative, sigma, offset or spectrum (default spectrum);\n"
             "window: the amplitude spectrum of the sampling alone on the\n"
             "spectrum's grid, to tell aliases from signals; fold: phase, value and\n"
             "model a point, sorted by phase, folded at --period or else at the\n"
             "lomb-scargle's refitted best period (with --terms K harmonics)"},
    {.Name = "--method",
     .ValueName = "METHOD",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             const std::optional<TBatchMethod> method = Named(MethodNames, v.Text);
             if (!method) {
                 return texts::UnknownMethod(v.Text);
             }
             s.Options.Method = *method;
             // Set even for "derivative", the method used by default: naming a method is what asks
             // for the added columns, so "--method derivative" is not the same as leaving the
             // option out.
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "derivative (default: derivative, three-sigma filter, offset\n"
             "removal, eight-phase scan) or lomb-scargle (the generalized\n"
             "Lomb-Scargle of the values as read, on the automatic grid unless\n"
             "--scan says otherwise); multiband: the multiband periodogram\n"
             "(VanderPlas & Ivezic 2015) of the bands of --fields T,F,E,B, with\n"
             "--terms-base K0 shared and --terms-band K1 own harmonics a band and\n"
             "an offset a band, power against the squares about each band's\n"
             "mean; its rows give power and, each a comma list in the order the\n"
             "bands first come, band_names, band_amplitudes (the fundamental's),\n"
             "band_offsets and band_points (points the fit used), and as\n"
             "best_amplitude the weighted root mean square of the bands'\n"
             "amplitudes; more than 64 bands stop the file (status 1). Either of\n"
             "the first two adds to each summary row the power (lomb-scargle),\n"
             "fap (Baluev 2008), snr (Breger et al. 1993:\n"
             "over the residuals' spectrum within 20 peak widths, 20/span, of the\n"
             "peak, or --snr-width), snr_median (the amplitude over the median\n"
             "of the same residual amplitudes, those within one peak width of\n"
             "the peak left out: robust to a neighbouring peak) and the\n"
             "least-squares refit c + a sin(2 pi t / P + phi): fit_period,\n"
             "fit_amplitude, fit_phase (radians at fit_epoch, --epoch) and their\n"
             "errors, multiplied for correlated noise by its level near the\n"
             "frequency over white noise's: the residuals' median amplitude 1 to\n"
             "3 peak widths either side (lomb-scargle; the larger of\n"
             "sqrt(noise_runs/2) and noise_beta for derivative), never by less\n"
             "than 1 (fit_*_error_white: as fitted);\n"
             "noise_runs: the mean length of runs of residuals of one sign (2 for\n"
             "white noise; Schwarzenberg-Czerny 1991); noise_beta: the spread of\n"
             "binned residuals over white noise's (1; Pont et al. 2006);\n"
             "significant: yes when fap (fap_bootstrap with --bootstrap) is below\n"
             "0.01, snr at least 4 and no flag but even-cadence is set; flags,\n"
             "words separated by commas:\n"
             "  red-noise: the residuals are correlated, noise_beta above 1.5 or\n"
             "    noise_runs three white-noise deviations above 2\n"
             "  even-cadence: 90 % of the intervals within 1 % of their median;\n"
             "    the automatic grid stops at the Nyquist frequency 1/(2 dt)\n"
             "  beyond-span: the best period is longer than the span of the\n"
             "    times, so not one cycle of it was seen\n"
             "  few-points: fewer than 5 points per fitted parameter; fap and snr\n"
             "    are empty\n"
             "  not-converged: the refit did not settle; the component is kept\n"
             "    at its grid frequency and amplitude, its errors are empty and\n"
             "    prewhitening goes on\n"
             "  uneven-derivative: the derivative method on intervals that vary\n"
             "    by more than 10 % with a grid wider than the 21 periods; its\n"
             "    amplitudes may be many times the truth\n"
             "  edge-of-grid: the best peak is the grid's first or last point;\n"
             "    the true one may lie beyond it;\n"
             "bls: the box least-squares search of transits (astropy's\n"
             "BoxLeastSquares), each row the box's period, duration, depth,\n"
             "depth_error, depth_snr, transit_time, log_likelihood,\n"
             "transit_count and odd_even_sigma (odd against even depths);\n"
             "pdm (Stellingwerf's theta) or ce (conditional entropy): the period\n"
             "of the lowest statistic, which power holds, and for pdm fap, the\n"
             "F-distribution's probability of so low a theta"},
    {.Name = "--bins",
     .ValueName = "B|P,M",
     .Kind = TValueKind::Text,
     .Take = TakeBins,
     .Help = "pdm: B phase bins (default 10); ce: P phase and M value bins\n"
             "(default 10,5)",
     .Limits = {2, 1000}},
    {.Name = "--covers",
     .ValueName = "C",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // TakeOption has already held the number to the row's 1 to 1000, so this handler,
             // like the others of kind WholeNumber, casts without a test.
             s.Options.PhaseDispersion.Covers = static_cast<std::size_t>(v.Number);
             return std::string();
         },
     .Help = "pdm: each set of bins taken C times, shifted by a bin over C\n"
             "(default {default})",
     .Limits = {1, 1000},
     .Default = "2"},
    {.Name = "--durations",
     .ValueName = "D1,D2,...",
     .Kind = TValueKind::Text,
     .Take = TakeDurations,
     .Help = "bls: the box durations tried (default: five from 1 % to 10 % of\n"
             "the shortest trial period, none below the median time step);\n"
             "without --scan the grid is astropy's autoperiod from them"},
    {.Name = "--oversample",
     .ValueName = "N",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The row's limits also keep 0 away, by which a duration could not be divided.
             s.Options.Box.Oversample = static_cast<unsigned>(v.Number);
             return std::string();
         },
     .Help = "bls: transit epochs in steps of a duration over N (default {default})",
     .Limits = {1, 1000},
     .Default = "10"},
    {.Name = "--objective",
     .ValueName = "NAME",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The names of the objectives are not in a table of this file but come from
             // BoxObjectiveNamed, so a new objective is added there and described in the help
             // here.
             const std::optional<TBoxObjective> objective = BoxObjectiveNamed(v.Text);
             if (!objective) {
                 return texts::UnknownObjective(v.Text);
             }
             s.Options.Box.Objective = *objective;
             return std::string();
         },
     .Help = "bls: likelihood (default: the box's log likelihood against a\n"
             "constant, 0.5 W_in depth^2, W_in the weight in the box) or snr\n"
             "(depth / depth_error), what the box maximises"},
    {.Name = "--bootstrap",
     .ValueName = "N",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The row's limit of a million is far below the 32-bit range, so the cast keeps the
             // number whole.
             s.Options.Bootstrap = static_cast<std::uint32_t>(v.Number);
             // The bootstrap's result is one of the periodogram's columns, so asking for it turns
             // them on without --method.
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "fap_bootstrap: the share of N draws of (value, error) pairs with\n"
             "replacement onto the times whose best peak reaches the observed one",
     .Limits = {1, 1'000'000}},
    {.Name = "--seed",
     .ValueName = "S",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // Taken in full width; the row's limit keeps the seed within the range of a signed
             // 64-bit number as well.
             s.Options.Seed = v.Number;
             return std::string();
         },
     .Help = "seed of the bootstrap's draws (default {default}): the same\n"
             "seed gives the same fap_bootstrap on any machine",
     .Limits = {0, std::numeric_limits<std::int64_t>::max()},
     .Default = "20090101"},
    {.Name = "--components",
     .ValueName = "K",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Components = static_cast<std::uint32_t>(v.Number);
             // Prewhitening needs the fits that go with the periodogram, so even "--components 1"
             // turns them on.
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "prewhitening: up to K components, each found in the spectrum of\n"
             "the values less every earlier one (all refitted together), one\n"
             "summary row each (column component); it stops early, with a note,\n"
             "at a peak whose fap reaches 0.01 (or whose snr is below 4 for the\n"
             "derivative method)",
     .Limits = {1, LargestComponents}},
    {.Name = "--block",
     .ValueName = "L",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow& row, const TOptionValue& v) {
             // The word is tested before the number, which is why the row is of kind Text: as a
             // WholeNumber row it would have "auto" refused by TakeOption before this handler ran.
             if (v.Text == "auto") {
                 s.Options.AutoBlock = true;
                 return std::string();
             }
             // Applies the row's limits by hand, as TakeOption does so for WholeNumber rows alone.
             // The other bound, half the file's points, depends on the file and cannot be tested
             // here.
             const auto block = WholeNumber(v.Text, row.Limits.Least, row.Limits.Most);
             if (!block) {
                 return texts::BlockNotWhole(v.Text);
             }
             s.Options.Block = static_cast<std::size_t>(*block);
             return std::string();
         },
     .Help = "the bootstrap draws blocks of L consecutive (value, error) pairs\n"
             "(a moving-block bootstrap, which keeps correlations shorter than L);\n"
             "auto: L from the runs of each fit's residuals, noise_runs^2 / 2;\n"
             "L from 1 to half the file's points: a longer block is a usage\n"
             "error of that file, its row status 2 and the run's exit status 2",
     .Limits = {1, std::numeric_limits<std::int64_t>::max()}},
    {.Name = "--epoch",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The mean time differs from file to file, so a switch is noted here instead of a
             // number.
             if (v.Text == "mean") {
                 s.Options.EpochAtMean = true;
                 return std::string();
             }
             const TParsed<double> epoch = ParsePlainDecimal(v.Text);
             // The parse is tested first, then the value: an infinity or a NaN would make every
             // phase computed from it meaningless. Zero and negative times pass, unlike in the
             // options that take a positive number.
             if (!epoch || !std::isfinite(epoch.Value)) {
                 return texts::EpochNotTime(v.Text);
             }
             s.Options.Epoch = epoch.Value;
             return std::string();
         },
     .Help = "fit_phase and its error at time T (default 0) or, with mean, at the\n"
             "weighted mean time, where the phase is known best; column fit_epoch"},
    {.Name = "--detrend",
     .ValueName = "K",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Detrend = static_cast<std::uint32_t>(v.Number);
             // Degree 0 turns the periodogram on as well; the switch follows from the option being
             // typed, not from the degree.
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "a polynomial of degree K in time (0 to 10; 0: the floating mean\n"
             "alone) fitted with the sines and removed before each scan of the\n"
             "prewhitening, so a trend takes no period",
     .Limits = {0, 10}},
    {.Name = "--segments",
     .ValueName = "GAP",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The gap must be a positive number and is read by the same function as the periods,
             // but it is not held to the bounds of a period, which --scan tests separately.
             const std::optional<double> gap = PositivePeriod(v.Text);
             if (!gap) {
                 return texts::SegmentGapNotPositive(v.Text);
             }
             // The whole optional is stored, so its being set tells that the option was given.
             s.Options.SegmentGap = gap;
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "one zero point per run of times split at gaps longer than GAP\n"
             "(nights, seasons), fitted with the sines and removed before each\n"
             "scan of the prewhitening"},
    {.Name = "--snr-width",
     .ValueName = "F",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // Like the gap above, a positive number without the bounds of a period: the width is
             // a frequency and those bounds would not fit it.
             const std::optional<double> width = PositivePeriod(v.Text);
             if (!width) {
                 return texts::SnrWidthNotPositive(v.Text);
             }
             s.Options.SnrWidth = width;
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "the S/N's noise from the residuals' spectrum within F (frequency\n"
             "units, positive) of the peak, instead of 20 peak widths (20/span):\n"
             "the same on any grid density"},
    {.Name = "--terms",
     .ValueName = "K",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // MostTerms is the limit for this row and for both multiband rows, so the three share
             // one ceiling.
             s.Options.Terms = static_cast<std::uint32_t>(v.Number);
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "harmonics of the lomb-scargle model (default 1): the generalized\n"
             "periodogram of c + K harmonics of f, each component refitted with\n"
             "its harmonics; rows gain terms and peak_to_peak (the fitted shape's),\n"
             "and fap stays empty above one term (Baluev's holds for one)",
     .Limits = {1, MostTerms}},
    {.Name = "--terms-base",
     .ValueName = "K0",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // Keeps what the other multiband option may have set and makes the default pair only
             // when there is none. "--terms-band 2 --terms-base 3" thus ends with Band 2 and Base
             // 3 in either order.
             s.Options.Multiband = s.Options.Multiband.value_or(TMultibandTerms{});
             s.Options.Multiband->Base = static_cast<unsigned>(v.Number);
             return std::string();
         },
     .Help = "harmonics of --method multiband's model that every band shares\n"
             "(default 1)",
     .Limits = {0, MostTerms}},
    {.Name = "--terms-band",
     .ValueName = "K1",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The same step as in --terms-base; assigning a fresh pair here would lose a Base
             // given earlier.
             s.Options.Multiband = s.Options.Multiband.value_or(TMultibandTerms{});
             s.Options.Multiband->Band = static_cast<unsigned>(v.Number);
             return std::string();
         },
     .Help = "harmonics of --method multiband's model that each band has of its\n"
             "own, beside its offset (default 1); a band of fewer than 2 K1 + 1\n"
             "points is left out, its columns empty, and the note names it",
     .Limits = {0, MostTerms}},
    {.Name = "--keep-going",
     .Kind = TValueKind::None,
     .Take = TakeSwitch<&TBatchOptions::Strict, false>,
     .Help = "a summary exits 0 unless a file failed (3): files that stop (1) or\n"
             "read in part (4) are rows, not failures of the run (the default)"},
    {.Name = "--strict",
     .Kind = TValueKind::None,
     .Take = TakeSwitch<&TBatchOptions::Strict, true>,
     .Help = "a summary exits with its files' most serious status: 3 over 1 over 4"},
    {.Name = "--resume",
     .Kind = TValueKind::None,
     .Take = TakeSwitch<&TBatchOptions::Resume, true>,
     .Help = "keep the rows of the files an earlier --resume run into the same\n"
             "--output finished, while their size and time are unchanged, and\n"
             "run only the rest: a survey killed at any moment, run again,\n"
             "gives the rows of one run; the rows are kept in .FILE.zeltrovan-resume"},
    {.Name = "--summary",
     .Kind = TValueKind::None,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue&) {
             s.Options.Summary = true;
             return std::string();
         },
     .Help = "one row a file, also for a single file"},
    {.Name = "--files-from",
     .ValueName = "LIST",
     .Kind = TValueKind::Text,
     .Take = TakeFileName<&TBatchOptions::FilesFrom, texts::EmptyListName>,
     .Help = "more data files, one path a line; - reads the list from stdin"},
    {.Name = "--null",
     .ShortName = "-0",
     .Kind = TValueKind::None,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue&) {
             // Notes the separator and no more: the list is read after the options, so -0 may
             // stand before or after --files-from.
             s.Options.NullSeparated = true;
             return std::string();
         },
     .Help = "the names in the list end with NUL bytes (find -print0)"},
    {.Name = "--slice",
     .ValueName = "K/N",
     .Kind = TValueKind::Text,
     .Take = TakeSlice,
     .Help = "only every N-th file of the list, starting at the K-th (K from 0)",
     .Limits = {1, LargestUint32}},
    {.Name = "--jobs",
     .ValueName = "N",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Jobs = static_cast<unsigned>(v.Number);
             return std::string();
         },
     .Help = "files run at once (default: the CPUs the process may use, and\n"
             "in a Slurm task at most its SLURM_CPUS_PER_TASK; fewer where that\n"
             "many files' scans and readings would not fit in the memory it may\n"
             "use: MemAvailable, a cgroup's memory.max, ulimit -v)",
     .Limits = {1, 4096}},
    {.Name = "--format",
     .ValueName = "FORMAT",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // Written for each --format, so a later "csv" takes back an earlier "sqlite".
             s.Options.Catalogue = v.Text == "sqlite";
             // With sqlite the text format is set to Tsv without a lookup, because the word is not
             // in FormatNames and would be refused there. Any other word must be found in the
             // table.
             const std::optional<TTextFormat> format =
                 s.Options.Catalogue ? std::optional(TTextFormat::Tsv) : Named(FormatNames, v.Text);
             if (!format) {
                 return texts::UnknownFormat(v.Text);
             }
             s.Options.Format = *format;
             return std::string();
         },
     .Help = "tsv (default, no header; a text's tab, line feed, carriage return\n"
             "and backslash as \\t \\n \\r \\\\), csv (with a header line) or json\n"
             "(JSON Lines: an object a point or row, then\n"
             "{\"messages\":[...],\"status\":N}; a byte of a text that is not UTF-8\n"
             "as \\udcXX, Python's surrogateescape), or sqlite (a summary's rows in\n"
             "the table rows of the --output database, typed, with each file's\n"
             "size, modified_ns and the options; WAL mode, committed in batches)"},
    {.Name = "--digits",
     .ValueName = "DIGITS",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             // The value stays text to this point: read as a number, "shortest" could not be an
             // answer.
             const std::optional<TNumberDigits> digits = Named(DigitNames, v.Text);
             if (!digits) {
                 return texts::UnknownDigits(v.Text);
             }
             s.Options.Digits = *digits;
             return std::string();
         },
     .Help = "significant digits of the numbers written: shortest (default), the\n"
             "fewest that read back to the same number (0.82), or 17, the form\n"
             "of earlier versions (0.81999999999999995)"},
    {.Name = "--output",
     .ValueName = "FILE",
     .Kind = TValueKind::Text,
     .Take = TakeFileName<&TBatchOptions::OutputFile, texts::EmptyOutputName>,
     .Help = "write there instead of standard output, checked before anything\n"
             "is read; a file appears only when the result is complete and keeps\n"
             "the mode and owner of the one it replaces; a device, a FIFO or -\n"
             "(standard output) is written through"},
    {.Name = "--version",
     .ShortName = "-V",
     .Kind = TValueKind::None,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue&) {
             // A request to end is no problem, so the returned text stays empty and the request
             // travels in Ended; whoever reads the options has to look at both.
             s.Ended = TVersionRequest{};
             return std::string();
         },
     .Help = "print the program's name and version and exit"},
    {.Name = "--help",
     .ShortName = "-h",
     .Kind = TValueKind::None,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue&) {
             // Uses the same member as --version, which holds one request at a time.
             s.Ended = THelpRequest{};
             return std::string();
         },
     .Help = "print this text and exit"},
};

// Where the descriptions of --help begin, and the least room between an option and its own.
constexpr std::size_t HelpColumn = 25;
// An option's head and its description share a line only while this much room is left between
// them, so a head may be at most 23 characters long.
constexpr std::size_t HelpGap = 2;

// text with {default} and {most} filled in from row.
std::string Filled(std::string_view text, const TOptionRow& row) {
    // The marks that may stand in a help text. {default} and {most} come from the row, so a row
    // that uses them must set Default or Limits: an empty Default would make its mark vanish
    // without a trace. {periods} is the same for all rows.
    const std::pair<std::string_view, std::string> fields[] = {
        {"{default}", std::string(row.Default)},
        {"{most}", std::to_string(row.Limits.Most)},
        {"{periods}", std::string(PeriodBoundsText)},
    };
    std::string filled;
    // Moves through the text from the front: a mark is replaced whole, anything else is copied a
    // byte at a time. Values go straight to filled and are not searched again, so a brace in a
    // default stays as it is.
    while (!text.empty()) {
        bool replaced = false;
        for (const auto& [name, value] : fields) {
            if (text.starts_with(name)) {
                filled += value;
                text.remove_prefix(name.size());
                replaced = true;
                // The text has moved on, so the search starts over with the first mark at the new
                // place; this also lets two marks stand side by side.
                break;
            }
        }
        // A brace that opens no known mark is plain text, which keeps the JSON sample in the help
        // of --format as written.
        if (!replaced) {
            filled += text.front();
            text.remove_prefix(1);
        }
    }
    return filled;
}

} // namespace

// The rows have static storage, so the span and pointers into it stay valid for the whole run.
std::span<const TOptionRow> OptionTable() {
    return Rows;
}

// Finds the row for a name as typed, dashes included, in its long or short form. Abbreviations are
// not completed: "--comp" gives nullptr, as does any unknown name, and the caller must test for
// that before TakeOption.
const TOptionRow* FindOption(std::string_view name) {
    for (const TOptionRow& row : Rows) {
        // Most rows have no short name; without the test for an empty one, an empty argument would
        // match the first of them and be taken for an option.
        if (row.Name == name || (!row.ShortName.empty() && row.ShortName == name)) {
            return &row;
        }
    }
    return nullptr;
}

// Applies one option: value is its text, and row has to be the one found for its name. Returns the
// problem to show, or an empty text when the state has taken the value.
std::string TakeOption(TParseState& state, const TOptionRow& row, std::string_view value) {
    TOptionValue taken{value};
    if (row.Kind == TValueKind::WholeNumber) {
        // The one range check for all rows of kind WholeNumber. Their handlers rely on it and cast
        // Number to narrower types, so a row's Most must not exceed the type its handler stores.
        const auto number = WholeNumber(value, row.Limits.Least, row.Limits.Most);
        if (!number) {
            return texts::WholeNumberOutOfRange(row.Name, row.Limits.Least, row.Limits.Most, value);
        }
        taken.Number = *number;
    }
    // The row goes along so that handlers which split their text, such as TakeScan or TakeSlice,
    // can apply its limits to the parts.
    return row.Take(state, row, taken);
}

// Builds the text of --help: each option's head on the left, its description from HelpColumn on,
// in the order of the table.
std::string OptionHelp() {
    std::string help;
    for (const TOptionRow& row : Rows) {
        // The head is measured below, so it is put together first. For --null it is "  -0,
        // --null", 12 characters, and 13 blanks follow.
        std::string head =
            "  " + (row.ShortName.empty() ? "" : std::string(row.ShortName) + ", ") + std::string(row.Name);
        if (!row.ValueName.empty()) {
            head += ' ';
            head += row.ValueName;
        }
        // A head too long for the gap gets a line of its own, and the description starts on the
        // next. "  --decimal-separator C" has 23 characters, and 23 + 2 is not above 25, so it
        // just stays on the line with two blanks behind it.
        if (head.size() + HelpGap > HelpColumn) {
            head += '\n';
            head.append(HelpColumn, ' ');
        } else {
            // The branch above guarantees that the head is shorter than the column; otherwise this
            // unsigned subtraction would wrap to a huge count.
            head.append(HelpColumn - head.size(), ' ');
        }
        std::string_view lines = row.Help;
        help += head;
        // Goes line by line, as each further line has to be indented by hand. Filled sees one line
        // at a time, so a mark such as {default} must not be broken across two lines of a help
        // text.
        for (std::size_t lineEnd; (lineEnd = lines.find('\n')) != std::string_view::npos;) {
            help += Filled(lines.substr(0, lineEnd), row);
            help += '\n';
            // Indents the line that follows, which exists because a line feed was just found; a
            // help text should therefore not end with one, or the option would close with a line
            // of blanks.
            help.append(HelpColumn, ' ');
            lines.remove_prefix(lineEnd + 1);
        }
        // The last line, or the only one, has no line feed of its own and gets it here.
        help += Filled(lines, row) + '\n';
    }
    return help;
}

} // namespace zeltrovan::batch
