#pragma once

#include "import/ImportBoxes.h"
#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/Outcome.h"
#include "model/WorkData.h"

#include <filesystem>
#include <optional>

namespace zeltrovan {

// The process-file action after its open dialog has closed. chosen is the confirmed path, or
// nullopt when the dialog was cancelled (DataFileName then keeps its value). On a confirmed
// choice DataFileName becomes the bare file name and the current directory the file's folder.
// Stopped when a settings check failed; failures (bad skip count, unopenable file) throw.
TOutcome Button1Click(TWorkData& data, const TImportBoxes& boxes,
                      const std::optional<std::filesystem::path>& chosen, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options = {});

// Reads DataFileName, relative to the current directory, into Series1, and says how the
// reading ended (its message, if any, has been shown).
TReadSummary ProcessDataFile(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                             TMessageSink& messages, const TReadOptions& options = {});

} // namespace zeltrovan
