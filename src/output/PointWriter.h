#pragma once

#include "model/Series.h"
#include "output/TextFormat.h"

#include <ostream>
#include <string_view>

namespace zeltrovan {

// The names of a series' two columns in CSV headers and JSON objects.
struct TPointNames {
    std::string_view X = "x";
    std::string_view Y = "y";
};

// Writes every point of series to out, both numbers as the rules write them, with '.' as the
// decimal point whatever the global locale, a block at a time: a series may hold tens of
// millions of points. Tsv gives a line "x<TAB>y" a point; Csv a header of the names, then
// "x,y" lines; JsonLines an object {"X":x,"Y":y} a line, with null for a value that is not
// finite. Blocks of points are formatted on up to `threads` threads and written in order.
void WritePoints(const TSeries& series, std::ostream& out, const TTextFormatRules& rules = TTextFormat::Tsv,
                 const TPointNames& names = {}, unsigned threads = 1);

} // namespace zeltrovan
