#include "ui/ErrorReport.h"

namespace zeltrovan::ui {

QString ErrorReportText(const QString& description) {
    if (!description.isEmpty() && description.back().unicode() > u'.') {
        return description + u'.';
    }
    return description;
}

QString UnknownFailureDescription() {
    return QStringLiteral("Unexpected failure");
}

} // namespace zeltrovan::ui
