#include "ui/ApplicationIdentity.h"
#include "ui/QtTranslation.h"
#include "ui/Unit1.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// What Qt says while it connects to the display is held back: when no display can be reached
// the user gets one line saying how to start the window instead of the platform plugin's
// diagnostics, and on success the held messages go out as usual.
struct THeldMessage {
    QtMsgType Type;
    QString Text;
};
std::vector<THeldMessage> HeldMessages;

[[noreturn]] void ReportNoDisplay() {
    QString reason;
    for (const THeldMessage& message : HeldMessages) {
        if (message.Type != QtDebugMsg && message.Type != QtInfoMsg) {
            reason = message.Text.simplified();
            break;
        }
    }
    std::fprintf(stderr,
                 "zeltrovan: no display could be reached%s; start the window under a virtual display: "
                 "xvfb-run -a ./scripts/run.sh (or xvfb-run -a <path to zeltrovan>)\n",
                 reason.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1)").arg(reason)));
    std::_Exit(EXIT_FAILURE);
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        ReportNoDisplay();
    }
    HeldMessages.push_back({type, text});
}

} // namespace

int main(int argc, char* argv[]) {
    const QString argv0 = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();

    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const THeldMessage& message : std::exchange(HeldMessages, {})) {
        previous(message.Type, QMessageLogContext(), message.Text);
    }

    QGuiApplication::setDesktopFileName(zeltrovan::ui::DesktopFileName());
    QApplication::setWindowIcon(zeltrovan::ui::ApplicationIcon());

    zeltrovan::ui::InstallQtRussian(application);
    zeltrovan::ui::TForm1 form(argv0);
    // "Open with" names the file after Qt's own options, which Qt has taken out by now; it
    // waits in the open dialog, nothing is read at start.
    if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1) {
        zeltrovan::ui::OfferInOpenDialog(form, arguments.at(1));
    }
    form.show();
    return QApplication::exec();
}
