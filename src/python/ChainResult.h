#pragma once

#include "batch/FileChain.h"
#include "model/WorkData.h"

#include <pybind11/pybind11.h>
#include <string>
#include <vector>

namespace zeltrovan::python {

// One call's working data, whose series the arrays handed to Python view, and how its chain
// went. Made on the heap and never moved: File.Produced points into Data.
struct TChainResult {
    TWorkData Data;
    batch::TFileResult File;
    std::vector<std::string> Messages;
};

// The Python types over it: Series (a function or a derivative), Reading (the function read
// from a file, with the reading's end) and Spectrum (periods and amplitudes).
struct TSeriesResult : TChainResult {};
struct TReadingResult : TSeriesResult {
    // The batch tool's own lines about the file (the hints it prints on standard error), also
    // among Messages.
    std::vector<std::string> OwnLines;
    bool ReadErrors = false; // an error field was read into Data.Errors
};
struct TSpectrumResult : TChainResult {};
struct TFoldedResult : TChainResult {};

void BindResults(pybind11::module_& module);

} // namespace zeltrovan::python
