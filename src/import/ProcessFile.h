#pragma once

#include "import/ImportBoxes.h"
#include "import/ReadOptions.h"
#include "model/MessageSink.h"
#include "model/Outcome.h"
#include "model/WorkData.h"

namespace zeltrovan {

// The process-file action after its open dialog has closed and the window has taken the
// choice into DataFileName: the settings checks, then the reading. Stopped when a settings
// check failed; failures (bad skip count, unopenable file) throw.
TOutcome Button1Click(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                      TMessageSink& messages, const TReadOptions& options = {});

// The lines to skip that the skip box gives; throws TConversionError where it holds none.
std::int32_t SkipCount(const std::string& box);

// Reads DataFileName, relative to the current directory, into Series1, and says how the
// reading ended (its message, if any, has been shown).
TReadSummary ProcessDataFile(TWorkData& data, const TImportBoxes& boxes, char decimalSeparator,
                             TMessageSink& messages, const TReadOptions& options = {});

} // namespace zeltrovan
