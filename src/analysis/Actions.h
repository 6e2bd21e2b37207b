#pragma once

#include "model/MessageSink.h"
#include "model/Outcome.h"
#include "model/WorkData.h"

#include <string_view>

namespace zeltrovan {

// Derivative of Series1 into Series4 ("ПРОИЗВОДНАЯ").
TOutcome Button5Click(TWorkData& data, char decimalSeparator, TMessageSink& messages);
// Three-sigma filter of Series4 ("3-SIGMA").
TOutcome Button6Click(TWorkData& data, TMessageSink& messages);
// Offset removal into Series5 and Residuals ("УБРАТЬ СМЕЩЕНИЕ").
TOutcome Button7Click(TWorkData& data, TMessageSink& messages);
// The central period Edit1 holds when the window opens, and for a command line without one.
inline constexpr char DefaultEdit1[] = "1.00";
// Period scan around the central period typed into Edit1, into Series2 ("СПЕКТР !").
TOutcome Button4Click(TWorkData& data, std::string_view edit1, char decimalSeparator, TMessageSink& messages);

} // namespace zeltrovan
