#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// The failures of writing a picture or a points file, as the general error report shows them.
inline constexpr std::string_view StreamWriteError = "Stream write error";

inline std::string CannotCreateFile(std::string_view name) {
    return "Cannot create file " + std::string(name);
}

} // namespace zeltrovan
