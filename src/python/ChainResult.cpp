/*
 * Exposes the chain's results to Python as classes whose arrays look straight into the C++ memory
 * instead of copying it. An array getter takes the Python object itself, casts it to its result
 * and passes the values with that object to ReadOnlyView, so the array keeps the result alive.
 * Texts go through MessageOf, which builds a message class of the Python package. BindResults
 * registers the classes, and AddChainAttributes gives Series, Spectrum and Folded their shared
 * attributes, which Reading inherits from Series.
 */
#include "python/ChainResult.h"

#include "batch/NoteReasons.h"
#include "import/ImportMessages.h"
#include "python/ChainCalls.h"

#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <span>

namespace py = pybind11;

namespace zeltrovan::python {

namespace {

// A read-only array over values that owner's memory holds, last to first when reversed;
// owner stays alive as its base.
py::array ReadOnlyView(std::span<const double> values, py::handle owner, bool reversed = false) {
    // numpy wants an address even for no values; this one is never read.
    static const double noValues = 0;
    // The stride is in bytes and must be signed before it is negated: minus an unsigned sizeof
    // would wrap to a huge positive number.
    const auto step = static_cast<py::ssize_t>(sizeof(double));
    // With an owner given as base, pybind11 refers to the memory; without one it would copy the
    // values. Reversed, the view starts at the last value and steps back: of three values it reads
    // indexes 2, 1, 0. The empty test comes first because back() of an empty span is undefined.
    py::array view(py::dtype::of<double>(), {values.size()}, {reversed ? -step : step},
                   values.empty() ? &noValues : (reversed ? &values.back() : values.data()), owner);
    // pybind11 marks an array over a base that is not itself an array as writable, so the flag is
    // cleared here; otherwise Python could write through to values the span holds as const.
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

// A message of the steps as a zeltrovan.Message: its English text, code and original words.
py::object MessageOf(const std::string& text, int status) {
    // The reason is looked up by text and status together, so callers must pass the status that
    // belongs to the text.
    const batch::TNoteReason reason = batch::ReasonOf(text, status);
    // The package is imported when a message is built, not while the extension loads; once it is
    // loaded, Python finds it in sys.modules. Both texts pass through Decoded because they may
    // hold file-name bytes that are not UTF-8, on which a plain string conversion would raise.
    return py::module_::import("zeltrovan")
        .attr("Message")(Decoded(reason.English), reason.Code, Decoded(text));
}

// The series the t, y and length getters read. Produced must be set before a result is handed to
// Python, as it is dereferenced without a test. The reference leads into the result's own Data, so
// it is valid only while the result lives.
const TSeries& Produced(const TChainResult& result) {
    return *result.File.Produced;
}

// Takes the Python object rather than a const TResult&, since the view needs that object as its
// base; TResult only chooses the type to cast to.
template <class TResult> py::array XView(py::object self) {
    return ReadOnlyView(Produced(self.cast<const TResult&>()).XValues(), self);
}

// Goes through the same series as XView and in the same order, so equal indexes in the two arrays
// belong to one point.
template <class TResult> py::array YView(py::object self) {
    return ReadOnlyView(Produced(self.cast<const TResult&>()).YValues(), self);
}

// The Lomb–Scargle power or the box search's objective by period: the result holds it by
// ascending frequency.
py::object PowerView(py::object self) {
    // A period is the inverse of a frequency, so reading backwards puts the power in the order of
    // the ascending periods: frequencies 0.1, 0.2, 0.5 are periods 10, 5, 2, and from the end 2,
    // 5, 10.
    const auto& result = self.cast<const TSpectrumResult&>();
    // No power means the method computes none, which Python sees as None and not as an empty
    // array.
    if (result.File.Power.empty()) {
        return py::none();
    }
    return ReadOnlyView(result.File.Power, self, true);
}

// Best holds the pair (period, amplitude). An empty optional becomes None through pybind11/stl.h.
std::optional<double> BestPeriod(const TSpectrumResult& result) {
    return result.File.Best ? std::optional(result.File.Best->first) : std::nullopt;
}

std::optional<double> BestAmplitude(const TSpectrumResult& result) {
    return result.File.Best ? std::optional(result.File.Best->second) : std::nullopt;
}

// A result with no recorded end counts as read whole. pybind11 copies the name into a Python str.
std::string_view ReadEnd(const TReadingResult& result) {
    return ReadEndName(result.File.ReadEnd.value_or(TReadEnd::Whole));
}

// The message that stopped the reading; for a whole reading the batch tool's own lines about
// it, such as the line-feed hint of a file whose lines end in LF alone.
py::object ReadMessage(const TReadingResult& result) {
    // The status decides, not whether there is a note: only a partial reading shows File.Note, and
    // then OwnLines are left to the messages attribute.
    if (result.File.Status == batch::ExitPartialReading) {
        return MessageOf(result.File.Note, result.File.Status);
    }
    if (result.OwnLines.empty()) {
        return py::none();
    }
    std::string lines;
    // The line feed goes in only once lines holds text, so "a" and "b" become "a\nb" with no
    // leading feed.
    for (const std::string& line : result.OwnLines) {
        lines += lines.empty() ? line : "\n" + line;
    }
    return MessageOf(lines, result.File.Status);
}

// The error sigmas beside the points, when the reading had an error field.
py::object ErrorView(py::object self) {
    // The flag is tested instead of the size of Errors, so a reading that had an error field but
    // kept no points gives an empty array, not None.
    const auto& result = self.cast<const TReadingResult&>();
    if (!result.ReadErrors) {
        return py::none();
    }
    return ReadOnlyView(result.Data.Errors, self);
}

// The attributes every result has: the messages and what the three-sigma filter did.
template <class TClass> void AddChainAttributes(TClass& type) {
    using TResult = typename TClass::type;
    type.def_property_readonly(
            "messages",
            [](const TResult& result) {
                // A new list is built at each access, so changing it in Python leaves the result
                // as it was. Messages holds texts alone, so each is looked up with the file's one
                // status.
                py::list messages;
                for (const std::string& text : result.Messages) {
                    messages.append(MessageOf(text, result.File.Status));
                }
                return messages;
            },
            "The messages the steps showed, in order, each a zeltrovan.Message: its English text "
            "(lines separated by '\\n'), with code and the window's own words as original.")
        .def_property_readonly(
            "removed", [](const TResult& result) { return result.File.Removed; },
            "Points the three-sigma filter removed; None before that step.")
        .def_property_readonly(
            "deriv_mean", [](const TResult& result) { return result.File.DerivMean; },
            "The derivative's mean the three-sigma filter found (value units per time unit); None "
            "before that step.");
    // help() shows the package the user imported, not the extension inside it.
    type.attr("__module__") = "zeltrovan";
}

} // namespace

void BindResults(py::module_& module) {
    // pybind11 refuses a class whose C++ base is not yet registered, so this one comes first and
    // Series before Reading. None of the classes defines an init, so Python code gets them only
    // from the calls. The default holder, std::unique_ptr, matches what Read returns.
    py::class_<TChainResult> base(module, "_ChainResult");

    py::class_<TSeriesResult, TChainResult> series(
        module, "Series",
        "A series of the chain: the function or its derivative.\n\n"
        "t and y are read-only views of the series' memory, which "
        "this object keeps alive (it is their base).");
    series.def_property_readonly("t", &XView<TSeriesResult>, "Times, ascending (time units).")
        .def_property_readonly("y", &YView<TSeriesResult>,
                               "Values at t: the function's or the derivative's.");
    AddChainAttributes(series);
    // With no __bool__ defined here, Python also uses the length as the truth value: a series
    // without points is false.
    series.def("__len__", [](const TSeriesResult& result) { return Produced(result).Count(); });

    py::class_<TReadingResult, TSeriesResult> reading(
        module, "Reading",
        "The function read from a data file: t and y as in Series, and how the reading ended.");
    reading
        .def_property_readonly("end", &ReadEnd,
                               "'none' when every line was read, 'M4' when it stopped at a decreasing "
                               "time, 'M5' at a line that did not convert; the points before were kept.")
        .def_property_readonly("message", &ReadMessage,
                               "The message that stopped the reading early (M4 or M5), a zeltrovan.Message; "
                               "for a whole reading the batch tool's own lines about the file (a file whose "
                               "lines end in a line feed alone, positions that cut a number); or None.")
        .def_property_readonly("dy", &ErrorView,
                               "Each point's error sigma, read-only, when an error field was read; None "
                               "otherwise.")
        .def_property_readonly(
            "skipped", [](const TReadingResult& result) { return result.File.Skipped; },
            "Lines of fields left out (missing='skip'): blank, comment and missing-value rows.");
    // AddChainAttributes is not called for Reading, so its module name has to be set separately.
    reading.attr("__module__") = "zeltrovan";

    // Derived from the common base and not from Series, so isinstance(spectrum, Series) is false
    // and the getters are instantiated for its own type.
    py::class_<TSpectrumResult, TChainResult> spectrum(
        module, "Spectrum",
        "Amplitudes at trial periods. period and amplitude are read-only views of the spectrum's "
        "memory, which this object keeps alive (it is their base).");
    spectrum
        .def_property_readonly("period", &XView<TSpectrumResult>, "Trial periods, ascending (time units).")
        .def_property_readonly("amplitude", &YView<TSpectrumResult>,
                               "The amplitude at each period (value units).")
        .def_property_readonly("power", &PowerView,
                               "The Lomb–Scargle power at each period (0 to 1), or the box search's "
                               "objective, a read-only view like amplitude; None for the derivative "
                               "method, which has none.")
        .def_property_readonly("best_period", &BestPeriod,
                               "The period of the largest amplitude, the first of equals (of the best "
                               "box for the box search); None when empty.")
        .def_property_readonly("best_amplitude", &BestAmplitude,
                               "The largest amplitude (the best box's depth); None when empty.");
    AddChainAttributes(spectrum);
    spectrum.def("__len__", [](const TSpectrumResult& result) { return Produced(result).Count(); });

    py::class_<TFoldedResult, TChainResult> folded(
        module, "Folded",
        "The points folded at a period, sorted by phase: phase, value and model are read-only "
        "views of the result's memory, which this object keeps alive (it is their base).");
    // The model lies in File.Model, outside the series that phase and value view, so its getter
    // calls ReadOnlyView directly.
    folded
        .def_property_readonly("phase", &XView<TFoldedResult>,
                               "Each point's phase, t / P less its whole cycles.")
        .def_property_readonly("value", &YView<TFoldedResult>, "Each point's value.")
        .def_property_readonly(
            "model",
            [](py::object self) { return ReadOnlyView(self.cast<const TFoldedResult&>().File.Model, self); },
            "The fitted shape at each point's time.");
    AddChainAttributes(folded);
    folded.def("__len__", [](const TFoldedResult& result) { return Produced(result).Count(); });
}

} // namespace zeltrovan::python
