#pragma once

#include "python/ChainResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <string>
#include <vector>

namespace zeltrovan::python {

// Arrays of doubles as the module takes them: without a copy when already contiguous float64.
using TDoubles = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;

// The one exception type of every mistake the calls find, a ValueError: what zeltrovan-batch
// reports and the arrays' own checks (status 2, as for an option the batch tool rejects). str()
// is its English text (ReasonOf), `code` its stable name, `original` the batch tool's own words
// and `status` its exit status.
void RegisterError(pybind11::module_& module);

// Every call takes zeltrovan-batch's options as its arguments, checked by its own parser, and
// plans its run by the batch tool's plan: a wide scan that would not fit in the memory the
// process may use is refused with its text before anything is read. A wide scan's periods are
// --scan's, or listed in periods (positive, within the period bounds).

// The options and the one file, read up to the import stage.
std::unique_ptr<TReadingResult> Read(const std::vector<std::string>& args);

// The steps after the reading up to the options' --stage (derivative to window) on the
// function (t, y), with the values' errors dy as an error field gives them and each point's
// band (its label's place in the order the labels first come) as a band field does; the scan on
// `threads` threads (0: the usable CPUs).
pybind11::object Chain(std::vector<std::string> args, const TDoubles& t, const TDoubles& y,
                       const std::optional<TDoubles>& dy, const std::optional<TDoubles>& periods,
                       unsigned threads, const std::optional<std::vector<std::uint32_t>>& bands);

// Summary rows, one a file of args (options, then "--" and the files) or one a component,
// as many files at once as the batch tool's plan takes (--jobs, or the usable CPUs, fewer
// where their memory would not fit): the columns (SummaryColumns of the options) and the
// rows, each a dict of their fields by column.
// progress, when given, is called as progress(done, total) with the files done, on this
// thread, as they finish.
pybind11::tuple Survey(const std::vector<std::string>& args, const std::optional<TDoubles>& periods,
                       const std::optional<pybind11::function>& progress);

// The summary rows the batch tool gives a file that holds the function (t, y), with the errors
// dy: as Survey's, with an empty file name and the reading "none"; and the refit's model when
// the periodogram ran (a dict of offset, offset_error, epoch and each component's harmonics as
// (frequency, amplitude, phase)), None otherwise.
pybind11::tuple ArraySummary(std::vector<std::string> args, const TDoubles& t, const TDoubles& y,
                             const std::optional<TDoubles>& dy, const std::optional<TDoubles>& periods);

// The false-alarm probability of a highest peak of each power of the Lomb–Scargle of the times
// t (with the errors dy) up to the highest frequency, as the summary rows' fap.
pybind11::array_t<double> BaluevFap(const TDoubles& power, const TDoubles& t,
                                    const std::optional<TDoubles>& dy, double highestFrequency);

// The code and the English text of a note, of a message or of an error's description (as the
// batch tool's notes read: one line feed between lines), for its exit status.
pybind11::tuple Reason(const std::string& note, int status);

// A text of the core, UTF-8 but for the bytes of file names that are not, which come out as
// os.fsdecode gives them (surrogate escapes).
pybind11::str Decoded(const std::string& text);

// Runs work on this thread with the GIL released. The work's checks (CheckCancel) on this
// thread take the GIL at most every PollEveryMilliseconds to look for a pending signal
// (Ctrl-C's KeyboardInterrupt) and to call tick; the signal's exception, or the tick's, stops
// the work at its next check on any of its threads and comes out once it has ended. The work's
// own exception comes out as it is.
void RunInterruptibly(const std::function<void()>& work, const std::function<void()>& tick = {});

} // namespace zeltrovan::python
