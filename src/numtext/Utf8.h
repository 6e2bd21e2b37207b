#pragma once

#include <string>

namespace zeltrovan {

// One Unicode code point as UTF-8; code points above U+10FFFF and surrogates give U+FFFD.
std::string EncodeUtf8(char32_t codePoint);

} // namespace zeltrovan
