#pragma once

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace zeltrovan::ui {

// Qt's own texts (the file dialogs' labels and buttons, the edit boxes' context menu) in Russian,
// like the rest of the window, whatever the user's locale: loads qtbase_ru from folder into
// application, which owns the translator. Returns it, or nullptr when the translation cannot be
// loaded; Qt's English texts then stay.
QTranslator* InstallQtRussian(QCoreApplication& application,
                              const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace zeltrovan::ui
