/*
 * Loads Qt's Russian texts and installs them, leaving no translator behind when either step fails.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace zeltrovan::ui {

QTranslator* InstallQtRussian(QCoreApplication& application, const QString& folder) {
    auto* translator = new QTranslator(&application);
    // Installing is tried only after a successful load. On failure the translator is deleted at
    // once instead of staying with its parent.
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace zeltrovan::ui
