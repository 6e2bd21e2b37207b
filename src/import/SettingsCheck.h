#pragma once

#include "import/ImportBoxes.h"
#include "model/MessageSink.h"
#include "model/WorkState.h"

namespace zeltrovan {

// Converts the four position boxes into TimeFrom..FuncTo, each stored as soon as it converts
// (also when it then fails a check), showing every complaint in order. A box that does not
// convert ends the checks with the format message. True when nothing was wrong.
bool CheckPositionSettings(TWorkState& state, const TImportBoxes& boxes, TMessageSink& messages);

} // namespace zeltrovan
