// Runs the whole analysis chain on a data file in the window, as a user pressing the buttons
// in order with the default settings would, and saves the window's picture.
// Usage: zeltrovan_screenshot DATA_FILE OUTPUT.png   (under a display, e.g. xvfb-run -a)
#include "ScriptedDialogs.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FILE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    zeltrovan::testing::TScriptedDialogs dialogs;
    dialogs.OpenAnswers.push_back(std::filesystem::absolute(argv[1]));
    zeltrovan::ui::TForm1 form(QString::fromLocal8Bit(argv[0]), &dialogs);
    form.setLocale(QLocale::c()); // the example file has '.' as its decimal point
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    for (const char* name : {"Button1", "Button5", "Button6", "Button7", "Button4"}) {
        form.findChild<QPushButton*>(QString::fromLatin1(name))->click();
        QTest::qWait(50);
    }
    for (const zeltrovan::testing::TShownBox& box : dialogs.Boxes) {
        std::printf("%s: %s\n", box.ErrorReport ? "error report" : "message", qPrintable(box.Text));
    }
    if (form.WorkData().Series2.Count() != 21) {
        std::fprintf(stderr, "the chain did not reach the spectrum\n");
        return 1;
    }
    QTest::qWait(200);
    if (!form.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("saved %s\n", qPrintable(output));
    return 0;
}
