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

// Writes every point of series to out, both numbers as C's "%.17g" with '.' as the decimal
// point whatever the global locale, through a large buffer: a series may hold tens of
// millions of points. Tsv gives a line "x<TAB>y" a point; Csv a header of the names, then
// "x,y" lines; JsonLines an object {"X":x,"Y":y} a line, with null for a value that is not
// finite.
void WritePoints(const TSeries& series, std::ostream& out, TTextFormat format = TTextFormat::Tsv,
                 const TPointNames& names = {});

} // namespace zeltrovan
