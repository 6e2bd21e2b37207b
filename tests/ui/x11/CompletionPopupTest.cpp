// The open dialog under a real X server, typed into with real key events: the completion list
// that opens while a file name is typed is gone from the screen once Enter has closed the
// dialog.
#include "QtPrinters.h"
#include "ui/WidgetDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace zeltrovan::ui {
namespace {

// Waits, handling events, until done() holds or about timeoutMs have passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// xdotool's answer, the events it sends going through the X server to the focused window.
bool XDoTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!WaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, 20000)) {
        tool.kill();
        return false;
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// What the X server says of a window: viewable, or unmapped (not on the screen).
QString MapState(WId window) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    info.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("Map State:"));
    return at < 0 ? QString() : out.mid(at + 10).section(u'\n', 0, 0).trimmed();
}

TEST(CompletionPopup, EnterOnATypedNameClosesTheDialogAndItsCompletionList) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"data.txt", "other.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QWidget owner;
    owner.setGeometry(100, 100, 700, 600);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TWidgetDialogs dialogs(&owner, QStringLiteral("Zeltrovan"), folder.filePath(QStringLiteral("zeltrovan")));

    QAbstractItemView* popup = nullptr;
    WId popupWindow = 0;
    bool typed = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = nullptr;
        if (!WaitFor([&dialog] { return (dialog = QApplication::activeModalWidget()) != nullptr; })) {
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr || !WaitFor([edit] { return edit->hasFocus() && edit->isActiveWindow(); })) {
            return;
        }
        // Slow enough for the completion list to follow the typing.
        typed = XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"),
                         QStringLiteral("data.txt")});
        if (edit->completer() != nullptr) {
            popup = edit->completer()->popup();
        }
        WaitFor([&popup] { return popup != nullptr && popup->isVisible(); }, 3000);
        if (popup != nullptr && popup->isVisible()) {
            popupWindow = popup->window()->winId();
        }
        XDoTool({QStringLiteral("key"), QStringLiteral("Return")});
    });
    const auto chosen = dialogs.ExecuteOpenDialog();

    ASSERT_TRUE(typed) << "xdotool could not type into the dialog";
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->filename(), "data.txt");
    ASSERT_NE(popupWindow, WId(0)) << "the completion list never opened while typing";
    QTest::qWait(300);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(MapState(popupWindow), QStringLiteral("IsUnMapped"));
}

} // namespace
} // namespace zeltrovan::ui
