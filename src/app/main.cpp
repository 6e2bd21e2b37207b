#include "model/ProgramVersion.h"
#include "ui/ApplicationIdentity.h"
#include "ui/CommandLineTexts.h"
#include "ui/QtTranslation.h"
#include "ui/Unit1.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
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
// The program as it was started, for the line that says how to start it without a display.
const char* StartedAs = "zeltrovan";

[[noreturn]] void ReportNoDisplay() {
    QString reason;
    for (const THeldMessage& message : HeldMessages) {
        if (message.Type != QtDebugMsg && message.Type != QtInfoMsg) {
            reason = message.Text.simplified();
            break;
        }
    }
    std::string line(zeltrovan::ui::texts::NoDisplayStart);
    if (!reason.isEmpty()) {
        line += " (" + reason.toStdString() + ")";
    }
    line += zeltrovan::ui::texts::NoDisplayAdvice;
    line += StartedAs;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::_Exit(EXIT_FAILURE);
}

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        ReportNoDisplay();
    }
    HeldMessages.push_back({type, text});
}

// Prints text on standard output; the status to end with, a failure when it could not be
// written whole.
int PrintAndExit(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Help and version are answered before the application needs a display; a "--" ends the
// options, so that a file of either name can still be offered.
std::optional<int> AnswerInformationOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            return PrintAndExit(zeltrovan::ui::texts::CommandLineHelp);
        }
        if (argument == "--version" || argument == "-V") {
            // The form zeltrovan-batch and the GNU tools print: NAME (PACKAGE) VERSION.
            return PrintAndExit("zeltrovan (" + std::string(zeltrovan::ProgramName) + ") " +
                                std::string(zeltrovan::ProgramVersion) + "\n");
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = AnswerInformationOptions(argc, argv)) {
        return *status;
    }
    if (argc > 0) {
        StartedAs = argv[0];
    }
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
