/*
 * Converts between the window's QString and the core's UTF-8 strings; the wording comes from the
 * core and the text tables.
 */
#include "ui/ErrorReport.h"

#include "model/ErrorReportText.h"
#include "ui/WindowTexts.h"

namespace zeltrovan::ui {

QString ErrorReportText(const QString& description) {
    // The name is qualified because the function of the same name in this namespace would hide the
    // core's.
    return QString::fromStdString(zeltrovan::ErrorReportText(description.toStdString()));
}

QString UnknownFailureDescription() {
    return QString::fromUtf8(texts::UnknownFailure);
}

} // namespace zeltrovan::ui
