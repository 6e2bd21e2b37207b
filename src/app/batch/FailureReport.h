#pragma once

#include <string>
#include <string_view>

namespace zeltrovan::batch {

// The text of the general error report for a failure's description: a period is appended when
// the last character's code is above the period's (so not after ". ,-!)"); an empty
// description stays empty.
std::string FailureReportText(std::string_view description);

} // namespace zeltrovan::batch
