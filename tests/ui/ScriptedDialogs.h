#pragma once

#include "QtPrinters.h"
#include "ui/UserDialogs.h"

#include <QGuiApplication>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace zeltrovan::testing {

// One box the window showed, with what the user saw around it.
struct TShownBox {
    bool ErrorReport = false;
    QString Text;
    bool BusyCursor = false; // an override cursor was in force while the box was open
    QString Edit2;           // the processed-file box's text at that moment

    friend bool operator==(const TShownBox&, const TShownBox&) = default;
    friend void PrintTo(const TShownBox& box, std::ostream* out) {
        *out << (box.ErrorReport ? "error report " : "message ");
        PrintTo(box.Text, out);
        *out << (box.BusyCursor ? " (busy cursor)" : "") << ", Edit2 ";
        PrintTo(box.Edit2, out);
    }
};

// Answers the file dialogs from scripts (cancel when a script runs out) and records every box.
class TScriptedDialogs : public ui::TUserDialogs {
  public:
    void ShowMessage(const QString& text) override { Record(false, text); }
    void ShowErrorReport(const QString& text) override { Record(true, text); }
    std::optional<std::filesystem::path> ExecuteOpenDialog() override { return Next(OpenAnswers); }
    std::optional<std::filesystem::path> ExecuteSaveDialog() override { return Next(SaveAnswers); }

    std::deque<std::optional<std::filesystem::path>> OpenAnswers;
    std::deque<std::optional<std::filesystem::path>> SaveAnswers;
    std::vector<TShownBox> Boxes;
    std::function<QString()> Edit2Text; // set by the owner of the window
    std::function<void()> WhileShown;   // runs while each box is open, after it is recorded
    int DialogsWhileBusy = 0;

  private:
    void Record(bool errorReport, const QString& text) {
        Boxes.push_back({errorReport, text, QGuiApplication::overrideCursor() != nullptr,
                         Edit2Text ? Edit2Text() : QString()});
        if (WhileShown) {
            WhileShown();
        }
    }
    std::optional<std::filesystem::path> Next(std::deque<std::optional<std::filesystem::path>>& answers) {
        DialogsWhileBusy += QGuiApplication::overrideCursor() != nullptr ? 1 : 0;
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace zeltrovan::testing
