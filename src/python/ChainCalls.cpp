/*
 * Turns Python calls into runs of the batch tool's steps and their results into Python objects. A
 * call parses its arguments as the batch tool's command line, settles the trial grid and run plan,
 * copies in and checks arrays where it takes them, and hands the work to RunInterruptibly, which
 * releases the interpreter lock while it runs. Mistakes found here leave through RaiseError as the
 * one exception type held in ErrorType, so RegisterError must run before the other calls. Python
 * objects are built only while the lock is held: before the work, after it, or inside the poll.
 */
#include "python/ChainCalls.h"

#include "batch/BatchInputs.h"
#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"
#include "batch/NoteReasons.h"
#include "batch/PlainLines.h"
#include "batch/RunPlan.h"
#include "batch/SummaryRun.h"
#include "model/Cancel.h"
#include "model/TrialGrid.h"
#include "periodogram/Baluev.h"
#include "periodogram/ZechmeisterKurster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <pybind11/stl.h>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace py = pybind11;

namespace zeltrovan::python {

namespace {

// Never released: the type outlives every call, and the interpreter frees it at its end.
PyObject* ErrorType = nullptr;

// ErrorType is called like a Python class to make the instance, and the attributes are set on that
// instance. Needs the interpreter lock and a registered ErrorType.
[[noreturn]] void RaiseError(int status, const std::string& description) {
    const batch::TNoteReason reason = batch::ReasonOf(description, status);
    const py::object error = py::reinterpret_borrow<py::object>(ErrorType)(Decoded(reason.English));
    error.attr("status") = status;
    error.attr("code") = reason.Code;
    error.attr("original") = Decoded(description);
    // Given an instance of the type, PyErr_SetObject raises that very object, so status, code and
    // original reach the caller. error_already_set then takes the pending Python error along as a
    // C++ exception, which pybind11 restores at the call's boundary.
    PyErr_SetObject(ErrorType, error.ptr());
    throw py::error_already_set();
}

// A status that zeltrovan-batch reports as a failure becomes the exception.
void RaiseUnlessCompleted(const batch::TFileResult& result) {
    // Other statuses pass without an exception: the caller keeps the result, with the status in
    // its File and whatever messages were gathered.
    if (result.Status == batch::ExitStopped || result.Status == batch::ExitFailure) {
        RaiseError(result.Status, result.Note);
    }
}

// Gathers messages into a vector it only refers to, so the vector must outlive the list.
// PlainLines is applied here, which lets callers pass their text on unchanged.
class TMessageList : public TMessageSink {
  public:
    explicit TMessageList(std::vector<std::string>& messages) : FMessages(messages) {}
    void ShowMessage(const std::string& text) override { FMessages.push_back(batch::PlainLines(text)); }

  private:
    std::vector<std::string>& FMessages;
};

// Between blocks of a reading: a call stopped by a signal (RunInterruptibly) ends the reading.
class TInterruptCheck : public TReadProgress {
  public:
    bool Advance(std::uint64_t, std::uint64_t) override {
        try {
            // CheckCancel reports a cancelled call by throwing TCancelled. It is turned into false
            // here because the reading asks through the return value whether to go on; the Python
            // exception behind the cancellation waits in RunInterruptibly.
            CheckCancel();
            return true;
        } catch (const TCancelled&) {
            return false;
        }
    }
};

// Parsing has three outcomes: options, a usage error, or a request for the help or version text.
// Only the first returns; the other two raise with the usage status, since a call from Python has
// nowhere to print such a text.
batch::TBatchOptions ParsedOptions(const std::vector<std::string>& args) {
    // The views point into the strings of args, which must stay alive and unchanged during the
    // parse.
    const std::vector<std::string_view> views(args.begin(), args.end());
    batch::TParsedCommandLine parsed = batch::ParseBatchArguments(views, '.');
    if (auto* options = std::get_if<batch::TBatchOptions>(&parsed)) {
        return std::move(*options);
    }
    if (const auto* usage = std::get_if<batch::TUsageError>(&parsed)) {
        RaiseError(batch::ExitUsage, usage->Problem);
    }
    RaiseError(batch::ExitUsage, "the options ask for the help or version text");
}

// The batch tool's plan of the run on this machine, or its refusal before anything is read.
batch::TRunPlan Planned(const batch::TBatchOptions& options, const std::optional<TTrialGrid>& wide,
                        const std::vector<std::string>& files) {
    // A run without a grid of its own counts as 0 trial periods, and callers with arrays in memory
    // pass no files.
    batch::TRunPlan plan =
        batch::PlanRun(options, wide ? wide->Periods.size() : 0, files, batch::UsableMachine());
    if (!plan.Problem.empty()) {
        RaiseError(batch::ExitUsage, plan.Problem);
    }
    return plan;
}

// The grid the options (--scan) or the listed periods ask for, when either does.
std::optional<TTrialGrid> ScanGrid(const batch::TBatchOptions& options,
                                   const std::optional<TDoubles>& periods) {
    // The options' scan is examined even when periods are listed, so a faulty --scan raises in
    // either case. When both are good, the listed periods win and the options' grid is dropped.
    batch::TScanPeriods scan = batch::ScanPeriods(options);
    if (!scan.Problem.empty()) {
        RaiseError(batch::ExitUsage, scan.Problem);
    }
    if (periods) {
        return ListedPeriods(std::vector<double>(periods->data(), periods->data() + periods->size()));
    }
    return std::move(scan.Periods);
}

// Returns a view of the array's own memory, not a copy: the array must outlive the span. The
// one-dimension check comes first because size() counts the elements over all dimensions, so a 2
// by 3 array would otherwise pass for 6 values.
std::span<const double> Values(const TDoubles& values) {
    if (values.ndim() != 1) {
        RaiseError(batch::ExitUsage, "t and y must be one-dimensional");
    }
    return {values.data(), static_cast<std::size_t>(values.size())};
}

// The values' errors as a reading of an error field leaves them: positive and finite.
void FillErrors(std::vector<double>& errors, const TDoubles& dy, std::size_t count) {
    // All checks come before the assignment, so errors is left as it was when one fails. BaluevFap
    // relies on the positive and finite rule when it divides by the squares.
    const std::span<const double> sigmas = Values(dy);
    if (sigmas.size() != count) {
        RaiseError(batch::ExitUsage, "dy must have the length of y");
    }
    if (!std::all_of(sigmas.begin(), sigmas.end(), [](double s) { return std::isfinite(s) && s > 0; })) {
        RaiseError(batch::ExitUsage, "dy must be positive and finite");
    }
    errors.assign(sigmas.begin(), sigmas.end());
}

// The bands as a reading of a band field leaves them: a code a point, the codes numbering the
// labels in the order they first come, each label named by its code.
void FillBands(TWorkData& data, const std::vector<std::uint32_t>& bands) {
    // The length is compared with Series1, so FillFunction must have filled it first.
    if (bands.size() != data.Series1.Count()) {
        RaiseError(batch::ExitUsage, "bands must have the length of y");
    }
    // next is the number of labels met so far and also the only new code allowed. Codes 0, 0, 1,
    // 0, 2 take it through 1, 1, 2, 2, 3 and give the names "0", "1", "2"; codes 0, 2 fail at the
    // 2, as next is still 1.
    std::uint32_t next = 0;
    for (const std::uint32_t band : bands) {
        if (band > next) {
            RaiseError(batch::ExitUsage, "band codes must number the labels as they first come");
        }
        next += band == next;
    }
    data.Bands = bands;
    for (std::uint32_t band = 0; band < next; ++band) {
        data.BandNames.push_back(std::to_string(band));
    }
}

// The function as a reading leaves it: finite, the times never decreasing.
void FillFunction(TSeries& function, const TDoubles& t, const TDoubles& y) {
    const std::span<const double> times = Values(t);
    const std::span<const double> values = Values(y);
    if (times.size() != values.size()) {
        RaiseError(batch::ExitUsage, "t and y must have the same length");
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Finiteness is tested before order because a comparison with NaN is false: a NaN time
        // would slip through the test below. Equal neighbouring times are accepted.
        if (!std::isfinite(times[i]) || !std::isfinite(values[i])) {
            RaiseError(batch::ExitUsage, "t and y must be finite");
        }
        if (i > 0 && times[i] < times[i - 1]) {
            RaiseError(batch::ExitUsage, "t must not decrease");
        }
    }
    // Filled as a reading fills it, in one piece.
    const TSeries::TInOrderArrays arrays = function.StartInOrder(times.size());
    // Copied only once the whole input has passed, so a rejected call leaves the function
    // unfilled.
    std::copy(times.begin(), times.end(), arrays.X.begin());
    std::copy(values.begin(), values.end(), arrays.Y.begin());
}

// An empty field becomes None, and text goes through Decoded so that bytes that are not UTF-8 do
// not raise; the other kinds take pybind11's own conversion.
py::object Field(const TRecordField& field) {
    return std::visit(
        [](const auto& value) -> py::object {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return py::none();
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Decoded(value);
            } else {
                return py::cast(value);
            }
        },
        field);
}

// Rows as they finish, in order, and how many files are done, on the thread that runs the
// survey; a call stopped by a signal ends the run between files.
class TPythonRows : public batch::TSummaryRows {
  public:
    // The counts are stored before the check, so they are up to date even when CheckCancel throws.
    // Survey's tick reads them to report progress; nothing here calls into Python.
    void FilesDone(std::size_t done, std::size_t total) override {
        Done = done;
        Total = total;
        CheckCancel();
    }
    void Take(batch::TSummaryRow row) override { Rows.push_back(std::move(row)); }
    std::vector<batch::TSummaryRow> Rows;
    std::size_t Done = 0;
    std::size_t Total = 0;
};

// The rows as the names and a dict of fields by column for each.
py::tuple NamedRows(const std::vector<std::string>& names, const std::vector<batch::TSummaryRow>& rows) {
    // The keys are made once and shared by all the rows' dicts. A row's fields match the names by
    // position, and at() throws if a row has fewer fields than there are names.
    const std::vector<py::str> keys(names.begin(), names.end());
    py::list out;
    for (const batch::TSummaryRow& row : rows) {
        py::dict fields;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            fields[keys[i]] = Field(row.Fields.at(i));
        }
        out.append(fields);
    }
    return py::make_tuple(names, out);
}

} // namespace

void RegisterError(py::module_& module) {
    // The new reference is kept in ErrorType for good. With ValueError as its base, a plain
    // "except ValueError" in Python catches it too.
    ErrorType = PyErr_NewExceptionWithDoc(
        "zeltrovan.Error",
        "Every mistake the module finds, a ValueError: a bad argument value (status 2: an option, a "
        "grid, periods or arrays it rejects, or a scan too large for the memory), a step that stopped "
        "on the data with its message (status 1) or a failure such as a file that cannot be read "
        "(status 3). str() is its English description; code is a stable name of what went wrong "
        "(M4, M5, no-data, equal-times, bad-option, cannot-open, ...), original the words "
        "zeltrovan-batch prints for the same mistake and status its exit status.",
        PyExc_ValueError, nullptr);
    if (ErrorType == nullptr) {
        throw py::error_already_set();
    }
    // add_object takes a reference of its own for the module, so ErrorType stays valid even if the
    // module's attribute is deleted.
    module.add_object("Error", py::handle(ErrorType));
}

std::unique_ptr<TReadingResult> Read(const std::vector<std::string>& args) {
    batch::TBatchOptions options = ParsedOptions(args);
    // Replaces whatever stage the arguments asked for, and must come before the settings and the
    // plan are made from the options.
    options.Stage = batch::TBatchStage::Import;
    const batch::TChainSettings settings{options, nullptr,
                                         Planned(options, std::nullopt, options.Files).Threads};
    auto result = std::make_unique<TReadingResult>();
    TMessageList messages(result->Messages);
    // The batch tool's own lines go among the messages too.
    class TOwnLines : public TMessageSink {
      public:
        TOwnLines(TMessageSink& messages, std::vector<std::string>& lines)
            : FMessages(messages), FLines(lines) {}
        // Each line goes to both places: into the common list, where it keeps its order among the
        // other messages, and into the list of own lines alone. The first gets the raw text
        // because TMessageList applies PlainLines itself.
        void ShowMessage(const std::string& text) override {
            FMessages.ShowMessage(text);
            FLines.push_back(batch::PlainLines(text));
        }

      private:
        TMessageSink& FMessages;
        std::vector<std::string>& FLines;
    } ownLines(messages, result->OwnLines);
    TInterruptCheck interrupt;
    RunInterruptibly([&] {
        result->File = batch::RunFileChain(result->Data, settings, options.Files.front(), messages, ownLines,
                                           &interrupt);
    });
    // A FITS table gives errors where it has the flux's _ERR column.
    result->ReadErrors =
        (options.Fields && (options.Fields->ErrorField != 0 || !options.FieldNames[2].empty())) ||
        !result->Data.Errors.empty();
    // Checked after RunInterruptibly has returned, when the interpreter lock is held again:
    // RaiseError builds Python objects.
    RaiseUnlessCompleted(result->File);
    return result;
}

py::object Chain(std::vector<std::string> args, const TDoubles& t, const TDoubles& y,
                 const std::optional<TDoubles>& dy, const std::optional<TDoubles>& periods, unsigned threads,
                 const std::optional<std::vector<std::uint32_t>>& bands) {
    // The parser wants a data file; the function's arrays stand in for it and it is never opened.
    args.insert(args.end(), {"--", "(arrays)"});
    const batch::TBatchOptions options = ParsedOptions(args);
    const std::optional<TTrialGrid> wide = ScanGrid(options, periods);
    // The arrays are in memory already: only the scan is weighed.
    const batch::TRunPlan plan = Planned(options, wide, {});
    // The settings point into wide, which therefore stays a local of this function until the steps
    // are done. A thread count of 0 means the plan's choice; another value overrides it.
    const batch::TChainSettings settings{options, wide ? &*wide : nullptr,
                                         threads != 0 ? threads : plan.Threads};
    // Shared by the result types below through their common base. The arrays are read while the
    // interpreter lock is held and copied into the result, so the steps that then run without the
    // lock never touch Python's memory. Series1 is filled first, as the errors and bands are
    // measured against its length.
    const auto run = [&](TChainResult& result) {
        FillFunction(result.Data.Series1, t, y);
        if (dy) {
            FillErrors(result.Data.Errors, *dy, result.Data.Series1.Count());
        }
        if (bands) {
            FillBands(result.Data, *bands);
        }
        TMessageList messages(result.Messages);
        RunInterruptibly([&] { result.File = batch::RunStepsOnFunction(result.Data, settings, messages); });
        RaiseUnlessCompleted(result.File);
    };
    // The stage decides which type Python receives. Ownership passes to Python only at the cast,
    // so an exception from run frees the result on the way out.
    if (options.Stage == batch::TBatchStage::Spectrum || options.Stage == batch::TBatchStage::Window) {
        auto result = std::make_unique<TSpectrumResult>();
        run(*result);
        return py::cast(std::move(result));
    }
    if (options.Stage == batch::TBatchStage::Fold) {
        auto result = std::make_unique<TFoldedResult>();
        run(*result);
        return py::cast(std::move(result));
    }
    auto result = std::make_unique<TSeriesResult>();
    run(*result);
    return py::cast(std::move(result));
}

py::tuple Survey(const std::vector<std::string>& args, const std::optional<TDoubles>& periods,
                 const std::optional<py::function>& progress) {
    const batch::TBatchOptions options = ParsedOptions(args);
    const std::optional<TTrialGrid> wide = ScanGrid(options, periods);
    const batch::TRunPlan plan = Planned(options, wide, options.Files);
    const batch::TChainSettings settings{options, wide ? &*wide : nullptr, plan.Threads};
    TPythonRows rows;
    std::size_t shown = 0;
    // Used as the tick of RunInterruptibly, which runs it under the interpreter lock. It calls
    // progress only when the count has changed since the last call, however often it is polled. An
    // exception from progress stops the survey like a signal.
    const auto show = [&] {
        if (progress && rows.Done != shown) {
            shown = rows.Done;
            (*progress)(rows.Done, rows.Total);
        }
    };
    RunInterruptibly([&] { batch::RunSummaryRows(settings, options.Files, plan.Jobs, rows); }, show);
    // The last files' end, which the run does not wait for.
    rows.Total = rows.Total == 0 ? options.Files.size() : rows.Total;
    rows.Done = rows.Total;
    show();
    // --format sqlite --output FILE: the rows go into a catalogue as well, as the batch tool's.
    if (options.Catalogue) {
        try {
            TCatalogueWriter catalogue(*options.OutputFile,
                                       batch::CatalogueTable(batch::ShownColumns(options)));
            const std::string optionsText = batch::CatalogueOptions(args, options);
            for (const batch::TSummaryRow& row : rows.Rows) {
                batch::AddCatalogueRow(catalogue, row.Fields, optionsText);
            }
            catalogue.Finish();
            if (!catalogue.Problem().empty()) {
                // Thrown to the handler just below, so that a problem the writer only records and
                // one it throws leave by the same road: the failure status with the output file's
                // name.
                throw std::runtime_error(catalogue.Problem());
            }
        } catch (const std::runtime_error& failure) {
            RaiseError(batch::ExitFailure,
                       batch::texts::CannotWriteCatalogue(*options.OutputFile, failure.what()));
        }
    }
    return NamedRows(batch::SummaryColumns(batch::ShownColumns(options)), rows.Rows);
}

py::tuple ArraySummary(std::vector<std::string> args, const TDoubles& t, const TDoubles& y,
                       const std::optional<TDoubles>& dy, const std::optional<TDoubles>& periods) {
    args.insert(args.end(), {"--", "(arrays)"});
    const batch::TBatchOptions options = ParsedOptions(args);
    const std::optional<TTrialGrid> wide = ScanGrid(options, periods);
    const batch::TRunPlan plan = Planned(options, wide, {});
    const batch::TChainSettings settings{options, wide ? &*wide : nullptr, plan.Threads, options.Periodogram};
    TChainResult result;
    FillFunction(result.Data.Series1, t, y);
    if (dy) {
        FillErrors(result.Data.Errors, *dy, result.Data.Series1.Count());
    }
    TMessageList messages(result.Messages);
    RunInterruptibly([&] { result.File = batch::RunStepsOnFunction(result.Data, settings, messages); });
    // Arrays are read whole, as a file that reads to its end.
    result.File.ReadEnd = TReadEnd::Whole;
    const batch::TShownColumns shown = batch::ShownColumns(options);
    // The status is not checked with RaiseUnlessCompleted here: a step that stopped still gives
    // its row.
    const py::tuple named =
        NamedRows(batch::SummaryColumns(shown), batch::SummaryRowsOf({}, result.File, {}, shown));
    // The refit's model, which the rows show only in part: its offset, and each component's
    // harmonics as (frequency, amplitude, phase at the epoch).
    py::object fits = py::none();
    // fits stays None when there was no periodogram or it found no component.
    if (result.File.Periodogram && !result.File.Periodogram->Components.empty()) {
        const TPrewhitening& found = *result.File.Periodogram;
        py::list components;
        for (const TFoundComponent& component : found.Components) {
            py::list sines;
            // A component without harmonics gives its single fit as a list of one, so Python can
            // treat both kinds alike.
            for (const TSineComponent& sine : component.Harmonics.empty() ? std::span(&component.Fit, 1)
                                                                          : std::span(component.Harmonics)) {
                sines.append(py::make_tuple(sine.Frequency, sine.Amplitude, sine.Phase));
            }
            components.append(sines);
        }
        fits = py::dict(py::arg("offset") = found.Offset, py::arg("offset_error") = found.OffsetError,
                        py::arg("epoch") = found.Epoch, py::arg("components") = components);
    }
    return py::make_tuple(named[0], named[1], fits);
}

py::array_t<double> BaluevFap(const TDoubles& power, const TDoubles& t, const std::optional<TDoubles>& dy,
                              double highestFrequency) {
    const std::span<const double> times = Values(t);
    std::vector<double> weights;
    if (dy) {
        FillErrors(weights, *dy, times.size());
        for (double& weight : weights) {
            // Turns an error into the weight 1 / sigma^2: errors 1 and 0.5 give 1 and 4, which are
            // normalised below to 0.2 and 0.8.
            weight = 1 / (weight * weight);
        }
    }
    // Without dy the weights are empty and NormalisedWeights gives each time 1/n: times 0, 1, 2
    // have mean 1 and variance 2/3. The result depends on the times and errors alone, so it is
    // worked out once for all the powers.
    const long double variance = WeightedVariance(times, NormalisedWeights(weights, times.size()));
    const std::span<const double> powers = Values(power);
    py::array_t<double> fap(static_cast<py::ssize_t>(powers.size()));
    for (std::size_t k = 0; k < powers.size(); ++k) {
        fap.mutable_at(static_cast<py::ssize_t>(k)) =
            BaluevFalseAlarmProbability(powers[k], times.size(), highestFrequency, variance);
    }
    return fap;
}

py::tuple Reason(const std::string& note, int status) {
    const batch::TNoteReason reason = batch::ReasonOf(note, status);
    return py::make_tuple(reason.Code, Decoded(reason.English));
}

// Bytes that are not valid UTF-8, as a file name may hold, become lone surrogates instead of an
// error: 0xFF turns into U+DCFF, and encoding with the same handler gives the byte back.
py::str Decoded(const std::string& text) {
    PyObject* decoded =
        PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "surrogateescape");
    if (decoded == nullptr) {
        throw py::error_already_set();
    }
    // The decoder returned a new reference, so it is taken over rather than counted again.
    return py::reinterpret_steal<py::str>(decoded);
}

namespace {

// What a call's checks look at: the flag that stops its work, and the signal's or the tick's
// exception that set it.
struct TInterruption {
    // Atomic, so that the work may read it while the poll sets it. Python needs no such care in
    // RunInterruptibly, which reads it after the work has ended.
    std::atomic<bool> Cancel{false};
    std::exception_ptr Python;
    const std::function<void()>* Tick = nullptr;
};

// The callback handed to TCancelOn, run during the work without the interpreter lock held by it.
// It is noexcept, so whatever Python raises is stored here instead of thrown through the work.
void PollInterruption(void* context) noexcept {
    auto& interruption = *static_cast<TInterruption*>(context);
    // The first exception is kept. Later polls return before taking the lock, so neither signal
    // handlers nor the tick run again while the work winds down.
    if (interruption.Python != nullptr) {
        return;
    }
    const py::gil_scoped_acquire gil;
    try {
        // Runs the pending Python signal handlers; a nonzero result means one raised, as Ctrl-C
        // does with KeyboardInterrupt. The error is taken into a C++ exception at once, before the
        // tick could run with it still pending.
        if (PyErr_CheckSignals() != 0) {
            throw py::error_already_set();
        }
        if (*interruption.Tick) {
            (*interruption.Tick)();
        }
    } catch (...) {
        interruption.Python = std::current_exception();
        interruption.Cancel = true;
    }
}

} // namespace

// Runs work with the interpreter lock released, so work must not touch Python objects. Its
// exceptions are held back until the lock is taken again.
void RunInterruptibly(const std::function<void()>& work, const std::function<void()>& tick) {
    TInterruption interruption;
    interruption.Tick = &tick;
    std::exception_ptr failure;
    {
        // The order matters: the locals go in reverse, so the cancellation hook is removed before
        // the lock is taken back. The block ends before anything is rethrown, because a Python
        // exception must be handled with the lock held. interruption lives outside the block, as
        // the hook points to it.
        const py::gil_scoped_release released;
        const TCancelOn cancelled(&interruption.Cancel, {&PollInterruption, &interruption});
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Python's exception comes first: when it cancelled the work, the failure is usually just the
    // resulting TCancelled, and the caller should see the KeyboardInterrupt. It is raised even if
    // the work returned normally, as a reading may after Advance gave false.
    if (interruption.Python != nullptr) {
        std::rethrow_exception(interruption.Python);
    }
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

} // namespace zeltrovan::python
