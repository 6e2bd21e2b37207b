/*
 * Finishes a failure description as a sentence.
 */
#include "app/batch/FailureReport.h"

namespace zeltrovan::batch {

std::string FailureReportText(std::string_view description) {
    std::string text(description);
    // Uncast, a non-ASCII last byte could be negative and get no period.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

} // namespace zeltrovan::batch
