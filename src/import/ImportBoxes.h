#pragma once

#include <string>

namespace zeltrovan {

// What the boxes hold when the window opens, and for a command line that leaves them out.
inline constexpr char DefaultEdit3[] = "1";  // first position of the time field
inline constexpr char DefaultEdit4[] = "9";  // last position of the time field, or EOL
inline constexpr char DefaultEdit5[] = "11"; // first position of the function field
inline constexpr char DefaultEdit6[] = "18"; // last position of the function field, or EOL
inline constexpr char DefaultEdit7[] = "0";  // leading lines to ignore

// The texts of the settings boxes, read at the moment an action uses them.
struct TImportBoxes {
    std::string Edit3 = DefaultEdit3;
    std::string Edit4 = DefaultEdit4;
    std::string Edit5 = DefaultEdit5;
    std::string Edit6 = DefaultEdit6;
    std::string Edit7 = DefaultEdit7;
};

} // namespace zeltrovan
