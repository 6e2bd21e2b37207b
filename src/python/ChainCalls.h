#pragma once

#include "python/ChainResult.h"

#include <cstdint>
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
// reports (its description, and its exit status as the attribute `status`) and the arrays'
// own checks (status 2, as for an option the batch tool rejects).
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
pybind11::tuple Survey(const std::vector<std::string>& args, const std::optional<TDoubles>& periods);

} // namespace zeltrovan::python
