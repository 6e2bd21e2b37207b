/*
 * Closes a description with a period, comparing bytes as unsigned so that UTF-8 bytes above 127
 * count as high.
 */
#include "model/ErrorReportText.h"

namespace zeltrovan {

std::string ErrorReportText(std::string_view description) {
    std::string text(description);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

} // namespace zeltrovan
