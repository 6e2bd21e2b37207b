#pragma once

#include <QString>
#include <filesystem>
#include <optional>

namespace zeltrovan::ui {

// Everything through which the window waits for the user: message boxes, the general error
// report and the file dialogs. The window owns the production one; tests script the outcomes.
class TUserDialogs {
  public:
    virtual ~TUserDialogs() = default;

    // A message box with the action's text; returns when it is closed.
    virtual void ShowMessage(const QString& text) = 0;
    // The general error report with its final text (the period rule already applied).
    virtual void ShowErrorReport(const QString& text) = 0;
    // OpenDialog1 / SaveDialog1: the confirmed full path, or nullopt when cancelled.
    virtual std::optional<std::filesystem::path> ExecuteOpenDialog() = 0;
    virtual std::optional<std::filesystem::path> ExecuteSaveDialog() = 0;
};

} // namespace zeltrovan::ui
