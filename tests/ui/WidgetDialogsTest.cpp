// The production dialogs: message box, error report and the two file dialogs, driven while
// their modal loops run.
#include "ui/WidgetDialogs.h"

#include "QtPrinters.h"
#include "ui/QtTranslation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace zeltrovan::ui {
namespace {

// Runs step on the modal window as soon as it is open; gives up (the test then fails on the
// missing effect) after about two seconds.
void WhenModalOpens(std::function<void(QWidget*)> step, int triesLeft = 200) {
    // The caller is blocked in the dialog's modal loop, so the step has to be queued before the
    // dialog is opened and runs from a timer inside that loop. Each miss queues a new 10 ms timer
    // with one try fewer; 200 tries make the two seconds. The lambda is mutable so that step can
    // be moved into the next try. Locals that a step captures by reference must still exist when
    // the timer fires.
    QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            step(modal);
        } else if (triesLeft > 0) {
            WhenModalOpens(std::move(step), triesLeft - 1);
        }
    });
}

void PressKey(QWidget* window, Qt::Key key) {
    // The key goes to the widget that has the focus within the window, as a real key press would,
    // and to the window itself when no child has it.
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

// Folder comes before Dialogs because its path is used to build them, and Owner because the
// dialogs are given its address. The file dialogs can be found by name among Owner's children.
class WidgetDialogs : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    QTemporaryDir Folder;
    QWidget Owner;
    TWidgetDialogs Dialogs{&Owner, QStringLiteral("Zeltrovan"), Folder.filePath(QStringLiteral("zeltrovan"))};
};

TEST_F(WidgetDialogs, MessageBoxHasTitleLinesOneOkAndNoIcon) {
    // Each key must close a box by itself, so every turn opens a new one. If a key were not taken,
    // ShowMessage would not return.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        bool seen = false;
        WhenModalOpens([&](QWidget* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Zeltrovan"));
            // The message is a dialog of its own kind, unlike the error report below, which must
            // be a QMessageBox. It takes only the message box font from Qt.
            EXPECT_EQ(qobject_cast<QMessageBox*>(box), nullptr);
            const auto labels = box->findChildren<QLabel*>();
            // An icon would normally be a second label, so the count rules it out together with
            // the pixmap check below.
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels.front()->text(), QString::fromUtf8("Первая строка\nвторая"));
            EXPECT_TRUE(labels.front()->pixmap().isNull());
            EXPECT_EQ(labels.front()->font(), QApplication::font("QMessageBox"));
            const auto buttons = box->findChildren<QPushButton*>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.front()->text(), QStringLiteral("OK"));
            const QPoint screenCentre = box->screen()->geometry().center();
            // manhattanLength() is the horizontal plus the vertical distance. Four pixels leave
            // room for rounding when odd sizes are halved.
            EXPECT_LE((box->geometry().center() - screenCentre).manhattanLength(), 4);
            PressKey(box, key);
        });
        // The line break passed in is LF followed by CR, while the label must hold a single LF:
        // the CR is not to reach the screen.
        Dialogs.ShowMessage(QString::fromUtf8("Первая строка\n\rвторая"));
        EXPECT_TRUE(seen);
    }
}

TEST_F(WidgetDialogs, MessageBoxWrapsAtHalfTheScreenWidth) {
    // A thousand characters with a space after every four letters, so the text has to wrap and can
    // do so almost anywhere.
    QString text;
    for (int i = 0; i < 200; ++i) {
        text += QStringLiteral("word ");
    }
    bool seen = false;
    WhenModalOpens([&](QWidget* box) {
        seen = true;
        const auto* label = box->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        const int half = box->screen()->geometry().width() / 2;
        EXPECT_LE(label->width(), half);
        // The lower bound shows that the text uses the width it may have and does not wrap early.
        // On a screen 1280 wide the label must be from 321 to 640 pixels wide.
        EXPECT_GT(label->width(), half / 2);
        EXPECT_GT(label->height(), 3 * label->fontMetrics().height());
        PressKey(box, Qt::Key_Return);
    });
    Dialogs.ShowMessage(text);
    EXPECT_TRUE(seen);
}

TEST_F(WidgetDialogs, ErrorReportIsAStopBoxWithOneOk) {
    bool seen = false;
    WhenModalOpens([&](QWidget* window) {
        seen = true;
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Zeltrovan"));
        EXPECT_EQ(box->text(), QStringLiteral("Cannot open <b>file</b>."));
        // Plain text keeps markup in a message, such as a file name with angle brackets, visible
        // as typed; the b tags in the text below test this.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        PressKey(box, Qt::Key_Return);
    });
    Dialogs.ShowErrorReport(QStringLiteral("Cannot open <b>file</b>."));
    EXPECT_TRUE(seen);
}

TEST_F(WidgetDialogs, FileDialogsHaveNoFilterNoSuffixNoChecks) {
    const QString folder = QFileInfo(Folder.path()).absoluteFilePath();
    for (const char* name : {"OpenDialog1", "SaveDialog1"}) {
        SCOPED_TRACE(name);
        auto* dialog = Owner.findChild<QFileDialog*>(QString::fromLatin1(name));
        ASSERT_NE(dialog, nullptr);
        // The tests below look for Qt's own widgets inside the dialog, such as fileNameEdit, and
        // those are there only when the platform's native dialog is not used.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // AnyFile accepts a name that does not exist, so the open dialog can return a missing file
        // and leave it to its caller to report that.
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
        EXPECT_LE(dialog->nameFilters().size(), 1); // Qt's "All Files (*)" at most
        EXPECT_EQ(dialog->directory().absolutePath(), folder);
    }
    EXPECT_EQ(Owner.findChild<QFileDialog*>(QStringLiteral("OpenDialog1"))->acceptMode(),
              QFileDialog::AcceptOpen);
    EXPECT_EQ(Owner.findChild<QFileDialog*>(QStringLiteral("SaveDialog1"))->acceptMode(),
              QFileDialog::AcceptSave);
}

TEST_F(WidgetDialogs, FileDialogsTakeATypedNameAsItIsAndOfferItNextTime) {
    struct TCase {
        const char* Name;
        // A pointer to the member function lets one body test both dialogs; it is called as
        // (Dialogs.*c.Execute)().
        std::optional<std::filesystem::path> (TWidgetDialogs::*Execute)();
        const char* Typed; // a missing file, without an extension
    };
    const TCase cases[] = {
        {"OpenDialog1", &TWidgetDialogs::ExecuteOpenDialog, "missing.txt"},
        {"SaveDialog1", &TWidgetDialogs::ExecuteSaveDialog, "picture"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString typed = QString::fromLatin1(c.Typed);
        // The typed name has no folder, so the result must be that name in the dialog's current
        // folder, with no extension added to "picture".
        const QString path = QFileInfo(Folder.path()).absoluteFilePath() + u'/' + typed;
        WhenModalOpens([&](QWidget* window) {
            EXPECT_EQ(window->objectName(), QString::fromLatin1(c.Name));
            auto* name = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const auto chosen = (Dialogs.*c.Execute)();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QFileInfo(path).filesystemAbsoluteFilePath());

        // The second showing types nothing: it reads what the dialog offers by itself, then leaves
        // with Escape, which must give no path although a file is selected.
        QString offered;
        WhenModalOpens([&](QWidget* window) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(dialog, nullptr);
            offered = dialog->selectedFiles().value(0);
            PressKey(window, Qt::Key_Escape);
        });
        EXPECT_FALSE((Dialogs.*c.Execute)().has_value());
        EXPECT_EQ(offered, path);
    }
}

// Qt's own texts that a user of the window meets: the open dialog's labels and buttons, and an
// edit box's context menu.
QStringList QtTextsShown(QWidget* fileDialog) {
    QStringList texts;
    for (const QLabel* label : fileDialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : fileDialog->findChildren<QAbstractButton*>()) {
        // Buttons that show only an icon have no text and are left out.
        if (!button->text().isEmpty()) {
            texts << button->text();
        }
    }
    QLineEdit edit;
    edit.setText(QStringLiteral("text"));
    // createStandardContextMenu() hands the menu over to its caller, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // The action's text has the form "Copy", a tab, "Ctrl+C". Without the cut, the key
            // names would fail the search for Latin letters in the translated texts.
            texts << action->text().section(u'\t', 0, 0); // without the shortcut's key names
        }
    }
    return texts;
}

QStringList OpenDialogTexts(TWidgetDialogs& dialogs) {
    // Stays empty if the dialog never opens; both checks in the caller then fail, since one looks
    // for a text and the other wants at least eight.
    QStringList texts;
    WhenModalOpens([&](QWidget* window) {
        texts = QtTextsShown(window);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.ExecuteOpenDialog().has_value());
    return texts;
}

TEST(QtTranslation, QtsOwnTextsAreRussianOnceInstalledAndEnglishWhenTheTranslationIsMissing) {
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    {
        // The missing folder is tried first, while no translator is installed, so the English
        // texts that follow show that a failed call changes nothing.
        EXPECT_EQ(InstallQtRussian(*QCoreApplication::instance(), QStringLiteral("/nonexistent-zeltrovan")),
                  nullptr);
        QWidget owner;
        TWidgetDialogs dialogs(&owner, QStringLiteral("Zeltrovan"), QString());
        const QStringList texts = OpenDialogTexts(dialogs);
        EXPECT_TRUE(texts.contains(QStringLiteral("Look in:"))) << texts.join(u'|').toStdString();
    }

    QTranslator* const russian = InstallQtRussian(*QCoreApplication::instance());
    ASSERT_NE(russian, nullptr) << "qtbase_ru not found in "
                                << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    {
        // The window and dialogs are created anew after the installation, so their texts are
        // looked up with the translator in place.
        QWidget owner;
        TWidgetDialogs dialogs(&owner, QStringLiteral("Zeltrovan"), QString());
        const QStringList texts = OpenDialogTexts(dialogs);
        // Without a minimum number the loop below would pass on an empty list.
        EXPECT_GE(texts.size(), 8) << texts.join(u'|').toStdString();
        for (const QString& text : texts) {
            EXPECT_FALSE(text.contains(latin)) << text.toStdString();
        }
    }
    // The translator belongs to the whole application, so it is taken out again before it is
    // deleted; tests that run later in this process would otherwise meet Russian texts.
    QCoreApplication::removeTranslator(russian);
    delete russian;
}

// What the open dialog shows when it opens: its folder and the path in its file-name box.
struct TShown {
    QString Folder;
    QString Selected;
};

// The step fills shown while the dialog is open, because the folder and selection are wanted as
// they were offered, before Escape ends the showing.
TShown ShowOpenDialogAndCancel(TWidgetDialogs& dialogs) {
    TShown shown;
    WhenModalOpens([&](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        shown = {dialog->directory().absolutePath(), dialog->selectedFiles().value(0)};
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialogs.ExecuteOpenDialog().has_value());
    return shown;
}

TEST_F(WidgetDialogs, OfferedFileIsInTheOpenDialogTheFirstTimeOnly) {
    // The offers lie outside the start folder, so that a second showing could not find them
    // there by chance.
    const QString folder = QFileInfo(Folder.path()).absoluteFilePath();
    const QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString elsewhere = QFileInfo(other.path()).absoluteFilePath();
    QFile existing(elsewhere + QStringLiteral("/data.txt"));
    // Opening for writing creates the file; it stays empty, as only its existence matters.
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct TCase {
        const char* Name;
        QString Offered;
        QString Expected; // in the file-name box the first time
    };
    // The offered path comes back unchanged even where nothing exists at it. A relative name is
    // completed from the process's current directory, not from the dialog's start folder.
    const TCase cases[] = {
        {"existing file", existing.fileName(), existing.fileName()},
        {"missing file", elsewhere + QStringLiteral("/missing.txt"),
         elsewhere + QStringLiteral("/missing.txt")},
        {"missing folder", folder + QStringLiteral("/no/such/x.txt"),
         folder + QStringLiteral("/no/such/x.txt")},
        {"relative name", QStringLiteral("relative.txt"),
         QDir::current().absoluteFilePath(QStringLiteral("relative.txt"))},
        {"a folder", elsewhere, elsewhere},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new owner and new dialogs for each case, so that nothing offered or selected in one
        // case is left over in the next.
        QWidget owner;
        TWidgetDialogs dialogs{&owner, QStringLiteral("Zeltrovan"),
                               Folder.filePath(QStringLiteral("zeltrovan"))};
        OfferInOpenDialog(owner, c.Offered);
        EXPECT_EQ(ShowOpenDialogAndCancel(dialogs).Selected, c.Expected);
        // The first showing was cancelled, not confirmed, and the offer must be used up all the
        // same: this one is back at the start folder.
        const TShown second = ShowOpenDialogAndCancel(dialogs);
        EXPECT_EQ(second.Folder, folder);
        EXPECT_EQ(second.Selected, folder); // an empty file-name box
    }
}

TEST_F(WidgetDialogs, OneEnterConfirmsTheOfferedFile) {
    // The file is never created, so one Enter has to confirm even a name that does not exist.
    const QString offered = QFileInfo(Folder.path()).absoluteFilePath() + QStringLiteral("/series.txt");
    OfferInOpenDialog(Owner, offered);
    WhenModalOpens([](QWidget* window) {
        PressKey(window, Qt::Key_Return);
        // An Enter the dialog did not take leaves it open: close it, so the test fails instead
        // of waiting.
        QTimer::singleShot(500, window, [window] {
            // The dialog outlives its showing, since Owner keeps it, so the timer may find it
            // already closed; the visibility check leaves it alone then. A reject() makes the call
            // below return no path, and the test fails there.
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
        });
    });
    const auto chosen = Dialogs.ExecuteOpenDialog();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QFileInfo(offered).filesystemAbsoluteFilePath());
}

TEST_F(WidgetDialogs, AnEmptyOfferLeavesTheDialogAtItsStartFolder) {
    OfferInOpenDialog(Owner, QString());
    const TShown shown = ShowOpenDialogAndCancel(Dialogs);
    EXPECT_EQ(shown.Folder, QFileInfo(Folder.path()).absoluteFilePath());
    // With an empty file-name box Qt reports the dialog's folder as the selection, so equality
    // means that no name was filled in.
    EXPECT_EQ(shown.Selected, shown.Folder);
}

} // namespace
} // namespace zeltrovan::ui
