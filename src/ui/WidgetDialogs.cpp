#include "ui/WidgetDialogs.h"

#include "ui/MessageBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <utility>

namespace zeltrovan::ui {

namespace {

// Enter on the completion list of a typed name is passed on to the name box, and the dialog
// closes inside the box's handling of it while the box still holds the focus. The completer
// hides its list only when the box loses the focus, which comes later, so without this the
// list stays on the screen over the window until the next click.
void CloseCompletionLists(const QFileDialog& dialog) {
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        if (const QCompleter* completer = edit->completer();
            completer != nullptr && completer->popup() != nullptr && completer->popup()->isVisible()) {
            completer->popup()->hide();
        }
    }
}

} // namespace

QString DialogStartDirectory(const QString& argv0) {
    const QFileInfo start(argv0.isEmpty() ? QStringLiteral(".") : argv0);
    return start.isDir() ? start.absoluteFilePath() : start.absolutePath();
}

void OfferInOpenDialog(QWidget& owner, const QString& path) {
    auto* dialog = owner.findChild<QFileDialog*>(QStringLiteral("OpenDialog1"), Qt::FindDirectChildrenOnly);
    if (dialog != nullptr && !path.isEmpty()) {
        dialog->selectFile(QFileInfo(path).absoluteFilePath());
    }
}

TWidgetDialogs::TWidgetDialogs(QWidget* owner, const QString& title, const QString& argv0)
    : FOwner(owner), FTitle(title), FStartDirectory(DialogStartDirectory(argv0)),
      FOpenDialog1(MakeFileDialog("OpenDialog1", false)), FSaveDialog1(MakeFileDialog("SaveDialog1", true)) {}

TWidgetDialogs::TFileDialog TWidgetDialogs::MakeFileDialog(const char* name, bool save) const {
    auto* dialog = new QFileDialog(FOwner);
    dialog->setObjectName(QString::fromLatin1(name));
    // Qt's own dialog behaves the same on every platform; the native ones differ in whether a
    // typed name of a missing file is accepted.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile: no check that the file exists; opening a missing file fails later, visibly.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(FStartDirectory);
    return TFileDialog{dialog, QString()};
}

std::optional<std::filesystem::path> TWidgetDialogs::Execute(TFileDialog& file) const {
    // The first showing finds the dialog as it was set up, with any offered file; later ones
    // forget where a cancelled showing went and what its file-name box held.
    const bool first = !std::exchange(file.Shown, true);
    if (!file.LastConfirmed.isEmpty()) {
        file.Dialog->selectFile(file.LastConfirmed);
    } else if (!first) {
        file.Dialog->setDirectory(FStartDirectory);
        // selectFile ignores an empty name; left in the box, an offered file's name would
        // stand for a file of that name in the start folder.
        if (auto* name = file.Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->clear();
        }
    }
    const int result = file.Dialog->exec();
    CloseCompletionLists(*file.Dialog);
    if (result != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = file.Dialog->selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    file.LastConfirmed = chosen.front();
    return QFileInfo(file.LastConfirmed).filesystemAbsoluteFilePath();
}

void TWidgetDialogs::ShowMessage(const QString& text) {
    ShowMessageBox(FOwner, FTitle, text);
}

void TWidgetDialogs::ShowErrorReport(const QString& text) {
    ShowErrorBox(FOwner, FTitle, text);
}

std::optional<std::filesystem::path> TWidgetDialogs::ExecuteOpenDialog() {
    return Execute(FOpenDialog1);
}

std::optional<std::filesystem::path> TWidgetDialogs::ExecuteSaveDialog() {
    return Execute(FSaveDialog1);
}

} // namespace zeltrovan::ui
