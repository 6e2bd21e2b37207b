#include "batch/BatchOptionTable.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"
#include "numtext/NumberText.h"

#include <array>
#include <limits>

namespace zeltrovan::batch {

namespace {

constexpr std::array<std::pair<std::string_view, TBatchStage>, 6> StageNames{{
    {"import", TBatchStage::Import},
    {"derivative", TBatchStage::Derivative},
    {"sigma", TBatchStage::Sigma},
    {"offset", TBatchStage::Offset},
    {"spectrum", TBatchStage::Spectrum},
    {"window", TBatchStage::Window},
}};

constexpr std::array<std::pair<std::string_view, TBatchMethod>, 2> MethodNames{{
    {"derivative", TBatchMethod::Derivative},
    {"lomb-scargle", TBatchMethod::LombScargle},
}};

constexpr std::array<std::pair<std::string_view, TTextFormat>, 3> FormatNames{{
    {"tsv", TTextFormat::Tsv},
    {"csv", TTextFormat::Csv},
    {"json", TTextFormat::JsonLines},
}};

constexpr std::array<std::pair<std::string_view, TLineEnds>, 2> LineEndNames{{
    {"cr", TLineEnds::CarriageReturn},
    {"any", TLineEnds::AnyBreak},
}};

constexpr std::array<std::pair<std::string_view, TMissingRows>, 2> MissingNames{{
    {"skip", TMissingRows::Skip},
    {"stop", TMissingRows::Stop},
}};

constexpr std::array<std::pair<std::string_view, TNumberDigits>, 2> DigitNames{{
    {"shortest", TNumberDigits::Shortest},
    {"17", TNumberDigits::Seventeen},
}};

template <class TValue, std::size_t N>
std::optional<TValue> Named(const std::array<std::pair<std::string_view, TValue>, N>& table,
                            std::string_view name) {
    for (const auto& [entryName, value] : table) {
        if (entryName == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The whole text as decimal digits of a number in [least, most], or nullopt.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t least, std::uint64_t most) {
    const TParsed<std::uint64_t> parsed = ParseDecimalDigits(text);
    if (!parsed || parsed.Value < least || parsed.Value > most) {
        return std::nullopt;
    }
    return parsed.Value;
}

// The pieces of text between the separators; exactly `count` of them, or nullopt.
template <std::size_t Count>
std::optional<std::array<std::string_view, Count>> Split(std::string_view text, char separator) {
    std::array<std::string_view, Count> pieces;
    for (std::size_t i = 0; i + 1 < Count; ++i) {
        const std::size_t end = text.find(separator);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        pieces[i] = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    if (text.find(separator) != std::string_view::npos) {
        return std::nullopt;
    }
    pieces[Count - 1] = text;
    return pieces;
}

// auto, or auto:S:Q with S samples per peak and Nyquist factor Q.
std::string TakeAutoScan(TParseState& state, const TOptionValue& value) {
    TAutoGridRule rule;
    if (value.Text != "auto") {
        const auto pieces = Split<3>(value.Text, ':');
        const std::optional<double> samples = pieces ? PositivePeriod((*pieces)[1]) : std::nullopt;
        const std::optional<double> nyquist = pieces ? PositivePeriod((*pieces)[2]) : std::nullopt;
        if (!samples || !nyquist) {
            return texts::AutoScanNotTwoNumbers(value.Text);
        }
        rule = {*samples, *nyquist};
    }
    state.Options.AutoScan = rule;
    return {};
}

std::string TakeScan(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    if (value.Text == "auto" || value.Text.starts_with("auto:")) {
        return TakeAutoScan(state, value);
    }
    const auto pieces = Split<3>(value.Text, ':');
    if (!pieces) {
        return texts::ScanNotThreeValues(value.Text);
    }
    const std::optional<double> from = PositivePeriod((*pieces)[0]);
    const std::optional<double> to = PositivePeriod((*pieces)[1]);
    if (!from || !to) {
        return texts::ScanPeriodNotPositive(value.Text);
    }
    if (!PeriodWithinBounds(*from) || !PeriodWithinBounds(*to)) {
        return texts::ScanPeriodsOutOfBounds(value.Text, PeriodBoundsText);
    }
    if (!(*from < *to)) {
        return texts::ScanFromNotBelowTo(value.Text);
    }
    const auto count = WholeNumber((*pieces)[2], row.Limits.Least, row.Limits.Most);
    if (!count) {
        return texts::ScanCountOutOfRange((*pieces)[2], row.Limits.Least, row.Limits.Most);
    }
    state.Options.Scan = TScanRange{*from, *to, static_cast<std::uint32_t>(*count)};
    return {};
}

// T,F or T,F,E: time, value and error fields, each a number or a name of the header line.
std::string TakeFields(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    const auto two = Split<2>(value.Text, ',');
    const auto three = Split<3>(value.Text, ',');
    const std::array<std::string_view, 3> pieces = two ? std::array{(*two)[0], (*two)[1], std::string_view()}
                                                   : three ? *three
                                                           : std::array<std::string_view, 3>{};
    if (!two && !three) {
        return texts::FieldsNotTwoNumbers(value.Text);
    }
    TDelimitedFields fields;
    std::int32_t* const numbers[] = {&fields.TimeField, &fields.ValueField, &fields.ErrorField};
    TFieldNames names;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k == 2 && two) {
            *numbers[k] = 0;
            break;
        }
        const std::string_view piece = pieces[k];
        if (piece.empty()) {
            return texts::FieldsNotTwoNumbers(value.Text);
        }
        // A piece of digits and signs alone is meant as a number, and must be one.
        if (piece.find_first_not_of("0123456789+-") != std::string_view::npos) {
            names[k] = piece;
            continue;
        }
        const auto number = WholeNumber(piece, row.Limits.Least, row.Limits.Most);
        if (!number) {
            return texts::FieldsNotTwoNumbers(value.Text);
        }
        *numbers[k] = static_cast<std::int32_t>(*number);
    }
    state.Options.Fields = fields;
    state.Options.FieldNames = std::move(names);
    state.Options.CountSkipped = true;
    return {};
}

std::string TakeSlice(TParseState& state, const TOptionRow& row, const TOptionValue& value) {
    const auto pieces = Split<2>(value.Text, '/');
    const auto count = pieces ? WholeNumber((*pieces)[1], row.Limits.Least, row.Limits.Most) : std::nullopt;
    const auto first = count ? WholeNumber((*pieces)[0], 0, *count - 1) : std::nullopt;
    if (!first) {
        return texts::SliceNotKOfN(value.Text);
    }
    state.Options.Slice = TSlice{static_cast<std::uint32_t>(*first), static_cast<std::uint32_t>(*count)};
    return {};
}

// The handlers the rows share; a row's own conversion is a lambda in the row.
template <std::string TImportBoxes::*Box>
std::string TakeBox(TParseState& state, const TOptionRow&, const TOptionValue& value) {
    state.Options.Boxes.*Box = value.Text;
    return {};
}

// A file to read or write, whose name may not be empty.
template <std::optional<std::string> TBatchOptions::*File, const std::string_view& EmptyName>
std::string TakeFileName(TParseState& state, const TOptionRow&, const TOptionValue& value) {
    if (value.Text.empty()) {
        return std::string(EmptyName);
    }
    state.Options.*File = value.Text;
    return {};
}

constexpr std::uint64_t LargestInt32 = std::numeric_limits<std::int32_t>::max();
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
     .ValueName = "T,F[,E]",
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
             "(a zero, negative or unreadable sigma is M5)",
     .Limits = {1, LargestInt32}},
    {.Name = "--missing",
     .ValueName = "RULE",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             const std::optional<TMissingRows> missing = Named(MissingNames, v.Text);
             if (!missing) {
                 return texts::UnknownMissingRule(v.Text);
             }
             s.Options.Missing = *missing;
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
             s.Options.Summary = true;
             return std::string();
         },
     .Help = "a table of many series, its rows told apart by FIELD (a number or a\n"
             "name of the header line) of --fields: a summary row for each, in\n"
             "the order they first appear, its name in column series"},
    {.Name = "--hdu",
     .ValueName = "N|NAME",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             if (v.Text.empty()) {
                 return std::string(texts::EmptyHdu);
             }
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
             if (v.Text.size() != 1) {
                 return texts::DelimiterNotOneByte(v.Text);
             }
             s.Delimiter = v.Text.front();
             return std::string();
         },
     .Help = "the field separator of --fields"},
    {.Name = "--period",
     .ValueName = "T",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Edit1 = v.Text;
             s.PeriodGiven = true;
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
             "(auto or auto:S:Q: astropy's automatic grid from each file's span\n"
             "and sampling, S samples per peak, Nyquist factor Q, default 5:5;\n"
             "from the span's frequency for the derivative method; a file whose\n"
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
             if (v.Text.size() != 1) {
                 return texts::SeparatorNotOneCharacter(v.Text);
             }
             s.Options.DecimalSeparator = v.Text.front();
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
             s.Options.Stage = *stage;
             return std::string();
         },
     .Help = "import, derivative, sigma, offset or spectrum (default spectrum);\n"
             "window: the amplitude spectrum of the sampling alone on the\n"
             "spectrum's grid, to tell aliases from signals"},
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
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "derivative (default: derivative, three-sigma filter, offset\n"
             "removal, eight-phase scan) or lomb-scargle (the generalized\n"
             "Lomb-Scargle of the values as read, on the automatic grid unless\n"
             "--scan says otherwise); either adds to each summary row the\n"
             "power (lomb-scargle), fap (Baluev 2008), snr (Breger et al. 1993,\n"
             "over 201 grid frequencies of the residuals' spectrum) and the\n"
             "least-squares refit c + a sin(2 pi t / P + phi): fit_period,\n"
             "fit_amplitude, fit_phase (radians at t = 0) and their errors"},
    {.Name = "--bootstrap",
     .ValueName = "N",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Bootstrap = static_cast<std::uint32_t>(v.Number);
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "fap_bootstrap: the share of N permutations of the values over the\n"
             "times whose best peak reaches the observed one",
     .Limits = {1, 1'000'000}},
    {.Name = "--seed",
     .ValueName = "S",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Seed = v.Number;
             return std::string();
         },
     .Help = "seed of the bootstrap's permutations (default {default}): the same\n"
             "seed gives the same fap_bootstrap on any machine",
     .Limits = {0, std::numeric_limits<std::int64_t>::max()},
     .Default = "20090101"},
    {.Name = "--components",
     .ValueName = "K",
     .Kind = TValueKind::WholeNumber,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
             s.Options.Components = static_cast<std::uint32_t>(v.Number);
             s.Options.Periodogram = true;
             return std::string();
         },
     .Help = "prewhitening: up to K components, each found in the spectrum of\n"
             "the values less every earlier one (all refitted together), one\n"
             "summary row each (column component); it stops early, with a note,\n"
             "at a peak whose fap reaches 0.01 (or whose snr is below 4 for the\n"
             "derivative method)",
     .Limits = {1, LargestComponents}},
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
             const std::optional<TTextFormat> format = Named(FormatNames, v.Text);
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
             "as \\udcXX, Python's surrogateescape)"},
    {.Name = "--digits",
     .ValueName = "DIGITS",
     .Kind = TValueKind::Text,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue& v) {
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
             s.Ended = TVersionRequest{};
             return std::string();
         },
     .Help = "print the program's name and version and exit"},
    {.Name = "--help",
     .ShortName = "-h",
     .Kind = TValueKind::None,
     .Take =
         [](TParseState& s, const TOptionRow&, const TOptionValue&) {
             s.Ended = THelpRequest{};
             return std::string();
         },
     .Help = "print this text and exit"},
};

// Where the descriptions of --help begin, and the least room between an option and its own.
constexpr std::size_t HelpColumn = 25;
constexpr std::size_t HelpGap = 2;

// text with {default} and {most} filled in from row.
std::string Filled(std::string_view text, const TOptionRow& row) {
    const std::pair<std::string_view, std::string> fields[] = {
        {"{default}", std::string(row.Default)},
        {"{most}", std::to_string(row.Limits.Most)},
        {"{periods}", std::string(PeriodBoundsText)},
    };
    std::string filled;
    while (!text.empty()) {
        bool replaced = false;
        for (const auto& [name, value] : fields) {
            if (text.starts_with(name)) {
                filled += value;
                text.remove_prefix(name.size());
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            filled += text.front();
            text.remove_prefix(1);
        }
    }
    return filled;
}

} // namespace

std::span<const TOptionRow> OptionTable() {
    return Rows;
}

const TOptionRow* FindOption(std::string_view name) {
    for (const TOptionRow& row : Rows) {
        if (row.Name == name || (!row.ShortName.empty() && row.ShortName == name)) {
            return &row;
        }
    }
    return nullptr;
}

std::string TakeOption(TParseState& state, const TOptionRow& row, std::string_view value) {
    TOptionValue taken{value};
    if (row.Kind == TValueKind::WholeNumber) {
        const auto number = WholeNumber(value, row.Limits.Least, row.Limits.Most);
        if (!number) {
            return texts::WholeNumberOutOfRange(row.Name, row.Limits.Least, row.Limits.Most, value);
        }
        taken.Number = *number;
    }
    return row.Take(state, row, taken);
}

std::string OptionHelp() {
    std::string help;
    for (const TOptionRow& row : Rows) {
        std::string head =
            "  " + (row.ShortName.empty() ? "" : std::string(row.ShortName) + ", ") + std::string(row.Name);
        if (!row.ValueName.empty()) {
            head += ' ';
            head += row.ValueName;
        }
        if (head.size() + HelpGap > HelpColumn) {
            head += '\n';
            head.append(HelpColumn, ' ');
        } else {
            head.append(HelpColumn - head.size(), ' ');
        }
        std::string_view lines = row.Help;
        help += head;
        for (std::size_t lineEnd; (lineEnd = lines.find('\n')) != std::string_view::npos;) {
            help += Filled(lines.substr(0, lineEnd), row);
            help += '\n';
            help.append(HelpColumn, ' ');
            lines.remove_prefix(lineEnd + 1);
        }
        help += Filled(lines, row) + '\n';
    }
    return help;
}

} // namespace zeltrovan::batch
