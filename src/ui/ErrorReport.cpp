#include "ui/ErrorReport.h"

#include "model/ErrorReportText.h"

namespace zeltrovan::ui {

QString ErrorReportText(const QString& description) {
    return QString::fromStdString(zeltrovan::ErrorReportText(description.toStdString()));
}

QString UnknownFailureDescription() {
    return QStringLiteral("Unexpected failure");
}

} // namespace zeltrovan::ui
