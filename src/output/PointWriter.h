#pragma once

#include "model/Series.h"

#include <ostream>

namespace zeltrovan {

// Writes every point of series to out as a line "x<TAB>y", both as C's "%.17g" with '.' as the
// decimal point whatever the global locale, through a large buffer: a series may hold tens of
// millions of points.
void WritePoints(const TSeries& series, std::ostream& out);

} // namespace zeltrovan
