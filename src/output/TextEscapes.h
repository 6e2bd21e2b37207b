#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// How a text is written inside a field of each format, so that a reader gets back its bytes.

// A JSON string, quotes included: '"', '\\' and the control characters escaped, valid UTF-8
// as it is, and each byte that is not part of a valid UTF-8 character as the lone surrogate
// \udcXX, XX the byte (80 to ff). That is Python's "surrogateescape": after json.loads,
// text.encode("utf-8", "surrogateescape") gives back the bytes; no valid character is written
// that way, since UTF-8 cannot hold a surrogate.
std::string JsonString(std::string_view text);

// A TSV field in PostgreSQL's text form: backslash, tab, line feed and carriage return become
// \\, \t, \n and \r, everything else stays as it is.
void AppendTsvText(std::string& line, std::string_view text);

// A CSV field, quoted where it holds a comma, a quote or a line end, its quotes doubled.
void AppendCsvText(std::string& line, std::string_view text);

} // namespace zeltrovan
