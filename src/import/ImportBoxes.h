#pragma once

#include <string>

namespace zeltrovan {

// The texts of the settings boxes, read at the moment an action uses them.
struct TImportBoxes {
    std::string Edit3 = "1";  // first position of the time field
    std::string Edit4 = "9";  // last position of the time field, or EOL
    std::string Edit5 = "11"; // first position of the function field
    std::string Edit6 = "18"; // last position of the function field, or EOL
    std::string Edit7 = "0";  // leading lines to ignore
};

} // namespace zeltrovan
