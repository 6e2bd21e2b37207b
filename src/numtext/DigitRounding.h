#pragma once

#include <cstddef>
#include <string>

namespace zeltrovan {

// Cuts digits (decimal digit characters, most significant first) to its first `keep` and
// rounds half up on the first digit dropped; shorter texts are padded with zeros to `keep`.
// A carry out of the first digit puts a '1' in front, making keep + 1 digits, and returns
// true: the power of ten of the first digit has grown by one.
bool RoundDigitsHalfUp(std::string& digits, std::size_t keep);

} // namespace zeltrovan
