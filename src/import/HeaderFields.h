#pragma once

#include "import/FieldRules.h"
#include "import/ReadOptions.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan {

// The names of a header line's fields, split as splitter splits data lines: blanks and tabs
// around each taken off, and a field that is one quoted part unquoted as RFC 4180 writes it
// (its doubled quotes as one).
std::vector<std::string> HeaderNames(const TDelimitedColumns& splitter, std::string_view line);

// The fields with each of names replaced by its number in header; Problem, when not empty, is the
// message of a name the header lacks (listing the names it has) or names more than once.
struct TNamedFields {
    TDelimitedFields Fields;
    std::string Problem;
};

TNamedFields ResolveFieldNames(const TDelimitedFields& fields, const TFieldNames& names,
                               std::span<const std::string> header);

} // namespace zeltrovan
