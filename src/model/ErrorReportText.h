#pragma once

#include <string>
#include <string_view>

namespace zeltrovan {

// The text of the general error report for a failure's description (UTF-8): a period is
// appended when the last character's code is above the period's, so not after '.', ' ', ',',
// '-', '!' or ')'; an empty description stays empty. In UTF-8 the last byte of any character
// beyond ASCII is above the period too, so testing the last byte is testing the character.
std::string ErrorReportText(std::string_view description);

} // namespace zeltrovan
