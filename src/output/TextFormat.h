#pragma once

#include <cstdint>

namespace zeltrovan {

// How series and records are written as text: tab-separated lines without a header, CSV with
// a header line, or JSON Lines (one object a line).
enum class TTextFormat : std::uint8_t { Tsv, Csv, JsonLines };

} // namespace zeltrovan
