/*
 * Cuts the program's path down to a caption: first the folder goes, then everything from the first
 * point, and last the case is changed.
 */
#include "ui/ApplicationTitle.h"

#include <QDir>

namespace zeltrovan::ui {

QString ApplicationTitle(const QString& argv0) {
    const QString path = QDir::fromNativeSeparators(argv0);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (const qsizetype point = name.indexOf(u'.'); point >= 0) {
        name.truncate(point);
    }
    return name.left(1) + name.mid(1).toLower();
}

} // namespace zeltrovan::ui
