#pragma once

#include "model/Series.h"
#include "output/TextFormat.h"

#include <ostream>
#include <string_view>

namespace zeltrovan {

// The names of a series' two columns, and of a third one when given, in CSV headers and JSON
// objects.
struct TPointNames {
    std::string_view X = "x";
    std::string_view Y = "y";
    std::string_view Third = {};
};

// Writes every point of series to out, both numbers as the rules write them, with '.' as the
// decimal point whatever the global locale, a block at a time: a series may hold tens of
// millions of points. Tsv gives a line "x<TAB>y" a point; Csv a header of the names, then
// "x,y" lines; JsonLines an object {"X":x,"Y":y} a line, with null for a value that is not
// finite. Blocks of points are formatted on up to `threads` threads and written in order.
// third, when not empty, holds a value a point (as many as the series has) written as a third
// column after y.
void WritePoints(const TSeries& series, std::ostream& out, const TTextFormatRules& rules = TTextFormat::Tsv,
                 const TPointNames& names = {}, unsigned threads = 1, std::span<const double> third = {});

} // namespace zeltrovan
