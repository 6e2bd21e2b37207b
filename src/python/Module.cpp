// The extension inside the zeltrovan package; the package's functions call these.
#include "batch/BatchOptions.h"
#include "batch/OptionChecks.h"
#include "batch/SummaryRun.h"
#include "model/ProgramVersion.h"
#include "model/UsableCpus.h"
#include "python/ChainCalls.h"
#include "python/ChainResult.h"

#include <pybind11/stl.h>

namespace py = pybind11;
using namespace zeltrovan;

// Fills the Python module when it is imported: it registers the exception and the result types,
// then publishes the batch tool's defaults, columns and limits as attributes and the calls as
// functions. The result types are bound before the functions that return them, so that pybind11
// can write their Python names into the signatures help() shows. The constants come from the batch
// code itself, so a change there reaches the package without a second copy to keep in step.
PYBIND11_MODULE(_zeltrovan, module) {
    module.doc() = "The compiled core of the zeltrovan package; use the package's functions.";
    python::RegisterError(module);
    python::BindResults(module);
    module.attr("__version__") = std::string(ProgramVersion);
    // The window's boxes' defaults, as zeltrovan-batch's options hold them, as the functions'
    // defaults.
    const batch::TBatchOptions defaults;
    // py::arg converts each value as it is given, so the dict does not depend on defaults, which
    // ends with this function.
    module.attr("box_defaults") =
        py::dict(py::arg("time_from") = defaults.Boxes.Edit3, py::arg("time_to") = defaults.Boxes.Edit4,
                 py::arg("func_from") = defaults.Boxes.Edit5, py::arg("func_to") = defaults.Boxes.Edit6,
                 py::arg("skip") = defaults.Boxes.Edit7, py::arg("period") = defaults.Edit1);
    // Options left out of the braces keep their defaults, so each of the two lists below differs
    // from this plain one by a single option.
    module.attr("columns") = py::cast(batch::SummaryColumns());
    module.attr("periodogram_columns") = py::cast(batch::SummaryColumns({.Periodogram = true}));
    module.attr("box_columns") = py::cast(batch::SummaryColumns({.Box = true}));
    module.attr("period_bounds") = py::make_tuple(batch::SmallestPeriod, batch::LargestPeriod);
    module.attr("largest_scan_count") = batch::LargestScanCount;
    // Asked at each call instead of being stored at import like the limits above.
    module.def(
        "usable_cpus", [] { return UsableCpuCount(); },
        "The CPUs this process may run on (affinity mask and cgroup quota).");
    module.def("read", &python::Read, py::arg("args"),
               "Reads the one file of zeltrovan-batch's arguments args up to the import stage.");
    // dy and periods have no default, so the caller must pass None where there are none;
    // pybind11/stl.h turns None into an empty optional. Only bands may be left out.
    module.def("chain", &python::Chain, py::arg("args"), py::arg("t"), py::arg("y"), py::arg("dy"),
               py::arg("periods"), py::arg("threads"), py::arg("bands") = py::none(),
               "Runs the steps after the reading on the function (t, y) up to args' --stage.");
    module.def("survey", &python::Survey, py::arg("args"), py::arg("periods"),
               py::arg("progress") = py::none(),
               "The columns and the summary rows of the files of args, as dicts by column in their order.");
    module.def("array_summary", &python::ArraySummary, py::arg("args"), py::arg("t"), py::arg("y"),
               py::arg("dy"), py::arg("periods"),
               "The columns and the summary rows of the function (t, y) as a file holding it would give.");
    module.def("baluev_fap", &python::BaluevFap, py::arg("power"), py::arg("t"), py::arg("dy"),
               py::arg("highest_frequency"), "Baluev's false-alarm probability of each power.");
    module.def("reason", &python::Reason, py::arg("note"), py::arg("status"),
               "The code and the English text of a note or message for its exit status.");
    // Every column's type in a catalogue, which the tables' columns take.
    py::dict types;
    // The options are switched on together so that the columns each of them adds get a type here
    // too.
    for (const TCatalogueColumn& column : batch::CatalogueColumns({.Periodogram = true,
                                          .CountingSkipped = true,
                                          .Harmonics = true,
                                          .Box = true,
                                          .Grouped = true})) {
        // Whatever is neither Integer nor Real counts as text, so a new TColumnType would come out
        // as "text" until it gets its own branch.
        types[py::str(column.Name)] = column.Type == TColumnType::Integer ? "integer"
                                      : column.Type == TColumnType::Real  ? "real"
                                                                          : "text";
    }
    module.attr("column_types") = types;
}
