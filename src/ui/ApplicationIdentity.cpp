#include "ui/ApplicationIdentity.h"

namespace zeltrovan::ui {

QString DesktopFileName() {
    return QStringLiteral(ZELTROVAN_APP_ID);
}

QIcon ApplicationIcon() {
    // A theme entry whose file cannot be read still gives a non-null icon, so the test is
    // whether it draws.
    const QIcon themed = QIcon::fromTheme(DesktopFileName());
    if (!themed.pixmap(48).isNull()) {
        return themed;
    }
    QIcon own;
    for (const int size : {48, 256}) {
        own.addFile(QStringLiteral(":/zeltrovan/zeltrovan-%1.png").arg(size), QSize(size, size));
    }
    return own;
}

} // namespace zeltrovan::ui
