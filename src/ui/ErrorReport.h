#pragma once

#include <QString>

namespace zeltrovan::ui {

// The text of the general error report for a failure's description: a period is appended when
// the last character's code is above the period's (so not after '.', ' ', ',', '-', '!' or ')');
// an empty description stays empty.
QString ErrorReportText(const QString& description);

// The description shown for a failure that carries none of its own.
QString UnknownFailureDescription();

} // namespace zeltrovan::ui
