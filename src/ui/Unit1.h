#pragma once

#include "model/MessageSink.h"
#include "model/WorkData.h"
#include "ui/NumberSeparators.h"
#include "ui/ReadProgressDialog.h"

#include <QMargins>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace zeltrovan {
struct TImportBoxes;
}

namespace zeltrovan::ui {

class TBusyCursor;
class TChart;
class TUserDialogs;

// The main window Form1: the three charts, the settings boxes and the buttons, each button
// running one action of the core on the UI thread. The window owns the working data, shows the
// actions' messages and turns every failure that leaves an action into the general error
// report, after which it waits for the next event.
class TForm1 : public QWidget, private TMessageSink {
    Q_OBJECT

  public:
    // argv0 is the program's path as started (argv[0]): the application's title and the file
    // dialogs' start folder come from it. dialogs receives the message boxes, error reports
    // and file-dialog questions and must outlive the window; nullptr gives the window its own
    // (the real dialogs, captioned with the application's title).
    explicit TForm1(const QString& argv0, TUserDialogs* dialogs = nullptr);
    ~TForm1() override;

    TWorkData& WorkData() noexcept { return FData; }
    // The clock the reading's progress dialog runs on; tests set one that runs fast.
    void SetReadClock(TReadProgressDialog::TClock clock) { FReadClock = std::move(clock); }
    const TNumberSeparators& NumberSeparators() const noexcept { return FSeparators; }

    void Button1Click(); // process the data file
    void Button2Click(); // exit
    void Button3Click(); // save the function chart
    void Button4Click(); // spectrum
    void Button5Click(); // derivative
    void Button6Click(); // three-sigma filter
    void Button7Click(); // remove offset
    void Button8Click(); // save the spectrum chart
    // Copy the chart's picture to the clipboard. Connected to the charts' Clicked(), which
    // comes before the zoom of a drag applies: the picture and its box show the chart as it
    // was, and the zoom follows once the box is closed.
    void Chart1Click();
    void Chart2Click();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void CreateControls();
    void SetUpCharts();
    void Connect();
    void UpdateNumberSeparators();
    void FitOuterSize();

    // Runs one action to its end: busy cursor, then the repaint of the changed charts, and
    // the general error report for a failure that left it.
    template <class TAction> void RunAction(TAction action);
    // Repaints the charts whose series changed.
    void RefreshCharts();
    TImportBoxes ImportBoxes() const;
    std::optional<std::filesystem::path> AskOpenDialog();
    std::optional<std::filesystem::path> AskSaveDialog();
    void CopyChart(const TChart& chart);
    void SaveChart(const TChart& chart);
    void ShowMessage(const std::string& text) override;

    TWorkData FData;
    TNumberSeparators FSeparators;
    TReadProgressDialog::TClock FReadClock = &std::chrono::steady_clock::now;
    std::unique_ptr<TUserDialogs> FOwnDialogs;
    TUserDialogs* FDialogs;
    TBusyCursor* FBusy = nullptr;             // the running action's, while one runs
    TReadProgressDialog* FProgress = nullptr; // the running reading's, while one runs

    // The outer size is fixed through the client size, so it is set again whenever the frame
    // margins become known or change, unless the window was resized meanwhile.
    QMargins FFrame;
    QSize FClientSize;

    TChart* Chart1 = nullptr;
    TChart* Chart2 = nullptr;
    TChart* Chart3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
};

} // namespace zeltrovan::ui
