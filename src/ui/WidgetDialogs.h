#pragma once

#include "ui/UserDialogs.h"

class QFileDialog;
class QWidget;

namespace zeltrovan::ui {

// The folder a file dialog starts in, from argv[0]: a folder as it is, anything else (the
// executable's path) its folder; relative paths are taken from the current directory now.
QString DialogStartDirectory(const QString& argv0);

// Offers path in OpenDialog1's file-name box the first time that dialog opens; owner is the
// owner given to TWidgetDialogs. A file named on the window's command line arrives this way:
// nothing is read at start, and one confirmation of the dialog reads it. An empty path offers
// nothing; a missing or odd one is offered as it stands and the reading reports on it later.
void OfferInOpenDialog(QWidget& owner, const QString& path);

// The production dialogs: ShowMessageBox / ShowErrorBox captioned with the application's
// title, and the two file dialogs OpenDialog1 and SaveDialog1, children of owner kept for the
// program's lifetime so that each offers the full path last confirmed in it.
class TWidgetDialogs : public TUserDialogs {
  public:
    TWidgetDialogs(QWidget* owner, const QString& title, const QString& argv0);

    void ShowMessage(const QString& text) override;
    void ShowErrorReport(const QString& text) override;
    std::optional<std::filesystem::path> ExecuteOpenDialog() override;
    std::optional<std::filesystem::path> ExecuteSaveDialog() override;

  private:
    struct TFileDialog {
        QFileDialog* Dialog = nullptr; // owned by FOwner
        QString LastConfirmed;
        bool Shown = false;
    };
    TFileDialog MakeFileDialog(const char* name, bool save) const;
    std::optional<std::filesystem::path> Execute(TFileDialog& file) const;

    QWidget* FOwner;
    QString FTitle;
    QString FStartDirectory;
    TFileDialog FOpenDialog1;
    TFileDialog FSaveDialog1;
};

} // namespace zeltrovan::ui
