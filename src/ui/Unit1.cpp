/*
 * Builds the window from fixed pixel rectangles and connects its buttons and two of its charts to
 * handlers, which run the core's actions on the UI thread. Each handler goes through RunAction,
 * which shows the busy cursor, catches what the action throws, repaints the charts and only then
 * reports a failure. The actions work on FData, whose series the charts are given at setup, and
 * send their messages back through ShowMessage. FBusy and FProgress point at objects on the
 * running action's stack, so that dialogs opened halfway can pause the cursor or close the
 * progress. The bare file names in FData.State rely on the current directory, which the open and
 * save paths change before using them.
 */
#include "ui/Unit1.h"

#include "analysis/Actions.h"
#include "import/ImportBoxes.h"
#include "import/ProcessFile.h"
#include "model/Failure.h"
#include "output/OutputTexts.h"
#include "ui/ApplicationTitle.h"
#include "ui/BusyCursor.h"
#include "ui/ChosenFile.h"
#include "ui/ErrorReport.h"
#include "ui/ExitBoxText.h"
#include "ui/ReadProgressDialog.h"
#include "ui/WidgetDialogs.h"
#include "ui/WindowCharts.h"
#include "ui/WindowTexts.h"
#include "ui/chart/Chart.h"
#include "ui/export/ChartExport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>
#include <string>
#include <utility>

namespace zeltrovan::ui {

namespace {

// Both values include the window frame. Qt's move takes the frame's corner but resize takes the
// client size, so the margins have to come off first: with AssumedFrame the client area is 785 - 4
// - 4 = 777 by 706 - 23 - 4 = 679.
constexpr QPoint OuterPosition{226, 27};
constexpr QSize OuterSize{785, 706};
// Until the window system tells the real frame: a classic 4-pixel border and 19-pixel caption.
constexpr QMargins AssumedFrame{4, 23, 4, 4};

// A point is 1/72 inch, so 8 * 96 / 72 = 10.67 rounds to 11 and 10 * 96 / 72 = 13.33 to 13. Sizes
// in pixels keep the text in step with the pixel rectangles below, whatever the screen's dpi.
constexpr int SmallPixels = 11; // 8 pt at 96 dpi
constexpr int LargePixels = 13; // 10 pt at 96 dpi

// LabelRows stores the addresses of the text colours, so they have to stay objects that live as
// long as the table.
const QColor Aqua{0, 255, 255};
const QColor Blue{0, 0, 255};
const QColor Red{255, 0, 0};
const QColor Purple{128, 0, 128};

QFont SansSerif(int pixels, bool bold) {
    QFont font;
    // The designed face first; the condensed fallback keeps the captions within their
    // designed widths where neither MS Sans Serif nor an Arial-like face is installed.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    // Guides Qt's choice when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One caption of the window. Name is read as Latin-1 and Text as UTF-8, and Geometry is in client
// pixels.
struct TLabelRow {
    const char* Name;
    QRect Geometry;
    const char* Text;
    int Pixels;
    const QColor* Colour; // nullptr: the window text colour
};

const TLabelRow LabelRows[] = {
    {"Label2", {16, 448, 77, 13}, texts::Label2Caption, SmallPixels, &Blue},
    {"Label4", {16, 464, 56, 16}, texts::Label4Caption, LargePixels, &Blue},
    {"Label5", {8, 480, 9, 16}, texts::Label5Caption, LargePixels, &Blue},
    {"Label6", {40, 504, 19, 16}, texts::Label6Caption, LargePixels, &Blue},
    {"Label7", {16, 536, 75, 16}, texts::Label7Caption, LargePixels, &Blue},
    {"Label8", {8, 552, 9, 16}, texts::Label8Caption, LargePixels, &Blue},
    {"Label9", {40, 576, 19, 16}, texts::Label9Caption, LargePixels, &Blue},
    {"Label10", {8, 608, 85, 13}, texts::Label10Caption, SmallPixels, &Red},
    {"Label11", {24, 624, 45, 13}, texts::Label11Caption, SmallPixels, &Red},
    {"Label12", {48, 640, 35, 13}, texts::Label12Caption, SmallPixels, &Red},
    {"Label3", {112, 624, 103, 13}, texts::Label3Caption, SmallPixels, nullptr},
    {"Label1", {240, 456, 100, 16}, texts::Label1Caption, LargePixels, &Purple},
    {"Label13", {240, 472, 55, 16}, texts::Label13Caption, LargePixels, &Purple},
};

// The form becomes the control's parent and deletes it, which is why TForm1 keeps plain pointers
// and has no clean-up of its own. The object name lets findChild reach the control.
template <class TControl> TControl* Place(QWidget* form, const char* name, const QRect& geometry) {
    auto* control = new TControl(form);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QPushButton* MakeButton(QWidget* form, const char* name, const QRect& geometry, const char* caption) {
    auto* button = Place<QPushButton>(form, name, geometry);
    button->setText(QString::fromUtf8(caption));
    button->setFont(SansSerif(SmallPixels, true));
    // Enter and Return press the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QLineEdit* MakeEdit(QWidget* form, const char* name, const QRect& geometry, const char* text) {
    auto* edit = Place<QLineEdit>(form, name, geometry);
    edit->setText(QString::fromUtf8(text));
    return edit;
}

void MakeLabel(QWidget* form, const TLabelRow& row) {
    auto* label = Place<QLabel>(form, row.Name, row.Geometry);
    label->setText(QString::fromUtf8(row.Text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(SansSerif(row.Pixels, true));
    if (row.Colour != nullptr) {
        // The palette is copied, changed in one role and set back, so the label's other colours
        // still follow the window.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *row.Colour);
        label->setPalette(palette);
    }
}

// The save dialog's choice: the picture is written under the bare name as typed (a path
// ending in a slash names no file), relative to the chosen folder, which becomes the current
// directory. A folder that cannot be entered is one the picture cannot be created in.
void TakeChartFile(TWorkState& state, const std::filesystem::path& chosen) {
    // A choice of /data/pics/a.bmp splits into the name a.bmp and the folder /data/pics.
    const TChosenFile file{chosen.filename().string(), chosen.parent_path()};
    // Stored before the folder is entered, so the name stays in the state even when the step below
    // throws.
    state.ChartFileName = file.Name;
    // The returned error code tests true on failure. On success the whole process has moved to the
    // folder, so a later cancelled open dialog in Button1Click also looks for the last data file
    // there.
    if (EnterChosenFolder(file)) {
        throw TFileError(CannotCreateFile(state.ChartFileName));
    }
}

} // namespace

// The order of the calls matters: CreateControls fills the pointers that SetUpCharts, Connect and
// UpdateNumberSeparators dereference without a check.
TForm1::TForm1(const QString& argv0, TUserDialogs* dialogs) : FFrame(AssumedFrame) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(texts::WindowCaption));
    setFont(SansSerif(SmallPixels, false));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Aqua);
    setPalette(palette);
    setAutoFillBackground(true);

    if (dialogs == nullptr) {
        FOwnDialogs = std::make_unique<TWidgetDialogs>(this, ApplicationTitle(argv0), argv0);
        dialogs = FOwnDialogs.get();
    }
    FDialogs = dialogs;

    CreateControls();
    SetUpCharts();
    Connect();
    UpdateNumberSeparators();

    // The real frame is unknown before the window is shown, so this size rests on AssumedFrame.
    // FitOuterSize later compares against FClientSize to tell whether the window still has the
    // size set here.
    FClientSize = OuterSize.shrunkBy(FFrame);
    resize(FClientSize);
    move(OuterPosition);
}

// Defined here because the header only declares TUserDialogs, and the unique_ptr needs the
// complete type to delete it.
TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    Chart1 = Place<TChart>(this, "Chart1", Chart1Geometry);
    Chart3 = Place<TChart>(this, "Chart3", {8, 304, 753, 129});
    Chart2 = Place<TChart>(this, "Chart2", {360, 440, 400, 225});

    for (const TLabelRow& row : LabelRows) {
        MakeLabel(this, row);
    }

    Edit1 = MakeEdit(this, "Edit1", {304, 472, 49, 21}, DefaultEdit1);
    Edit2 = MakeEdit(this, "Edit2", {104, 640, 129, 21}, "");
    Edit3 = MakeEdit(this, "Edit3", {24, 480, 33, 21}, DefaultEdit3);
    Edit4 = MakeEdit(this, "Edit4", {64, 504, 33, 21}, DefaultEdit4);
    Edit5 = MakeEdit(this, "Edit5", {24, 552, 33, 21}, DefaultEdit5);
    Edit6 = MakeEdit(this, "Edit6", {64, 576, 33, 21}, DefaultEdit6);
    Edit7 = MakeEdit(this, "Edit7", {8, 640, 33, 21}, DefaultEdit7);

    Button1 = MakeButton(this, "Button1", {104, 464, 129, 33}, texts::Button1Caption);
    Button2 = MakeButton(this, "Button2", {240, 632, 113, 33}, texts::Button2Caption);
    Button3 = MakeButton(this, "Button3", {240, 544, 113, 33}, texts::Button3Caption);
    Button4 = MakeButton(this, "Button4", {240, 504, 113, 33}, texts::Button4Caption);
    Button5 = MakeButton(this, "Button5", {104, 504, 129, 33}, texts::Button5Caption);
    Button6 = MakeButton(this, "Button6", {104, 544, 129, 33}, texts::Button6Caption);
    Button7 = MakeButton(this, "Button7", {104, 584, 129, 33}, texts::Button7Caption);
    Button8 = MakeButton(this, "Button8", {240, 584, 113, 33}, texts::Button8Caption);

    // In the order of the tab numbers 0 to 17; the charts take no focus, so Tab passes them.
    QWidget* const tabOrder[] = {Chart1,  Chart2,  Button1, Button2, Button3, Button4, Edit1, Chart3, Button5,
                                 Button6, Button7, Button8, Edit2,   Edit3,   Edit4,   Edit5, Edit6,  Edit7};
    // Each call links one neighbouring pair, so the 18 controls take 17 calls, starting from the
    // second entry.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    // The first of them that takes the focus holds it when the window first appears.
    Button1->setFocus(Qt::OtherFocusReason);
}

// The charts get references to the series inside FData, so an action only has to change the points
// there, and RefreshCharts then brings the charts up to date.
void TForm1::SetUpCharts() {
    SetUpChart1(*Chart1, FData.Series1);
    SetUpChart3(*Chart3, FData.Series4, FData.Series5);
    SetUpChart2(*Chart2, FData.Series2);
}

void TForm1::Connect() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    // Direct connections: the handler must run inside Clicked() for the zoom to wait for it.
    connect(Chart1, &TChart::Clicked, this, &TForm1::Chart1Click, Qt::DirectConnection);
    connect(Chart2, &TChart::Clicked, this, &TForm1::Chart2Click, Qt::DirectConnection);
}

// Runs at construction and again on a locale change. The charts' labels and the decimal character
// passed to the actions come from the same FSeparators, so both change together.
void TForm1::UpdateNumberSeparators() {
    FSeparators = ui::ReadNumberSeparators(locale());
    for (TChart* chart : {Chart1, Chart2, Chart3}) {
        chart->SetNumberSeparators(QChar::fromLatin1(FSeparators.Decimal), FSeparators.Thousands);
    }
}

bool TForm1::event(QEvent* event) {
    // The base class handles the event first. Show and Move are the moments at which the frame
    // margins may have become known or changed.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move) {
        FitOuterSize();
    }
    return handled;
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        UpdateNumberSeparators();
    }
    QWidget::changeEvent(event);
}

// Measures the real frame and corrects the client size so that the outer size stays at OuterSize.
// If the client starts 8 pixels right of and 31 below the outer corner, with 8 more at the right
// and bottom, the client becomes 785 - 16 = 769 by 706 - 39 = 667.
void TForm1::FitOuterSize() {
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
    // Most moves leave the frame as it was. Stopping here keeps them from resizing the window.
    if (frame == FFrame) {
        return;
    }
    FFrame = frame;
    // A different size means that the window was resized since, and that size is kept. The new
    // margins are remembered either way.
    if (size() == FClientSize) {
        FClientSize = OuterSize.shrunkBy(frame);
        resize(FClientSize);
    }
}

// Exceptions end here and do not reach Qt's event loop. The failure text is kept outside the inner
// block, so the report opens only after the busy cursor object is gone.
template <class TAction> void TForm1::RunAction(TAction action) {
    std::optional<QString> failure;
    {
        TBusyCursor busy;
        // The earlier pointer is put back afterwards, so an action started while another one runs
        // leaves the outer one's cursor in place.
        TBusyCursor* const outer = std::exchange(FBusy, &busy);
        try {
            action();
        } catch (const std::exception& error) {
            // The text is copied because the exception object is gone once the handler ends.
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = UnknownFailureDescription();
        }
        // Reached after success and failure alike, as both handlers swallow the exception, and
        // before busy is destroyed, so FBusy does not dangle.
        FBusy = outer;
    }
    // Comes before the report, so that the window behind it shows whatever the action did before
    // it failed.
    RefreshCharts();
    if (failure) {
        FDialogs->ShowErrorReport(ErrorReportText(*failure));
    }
}

void TForm1::RefreshCharts() {
    for (TChart* chart : {Chart1, Chart2, Chart3}) {
        chart->RefreshIfChanged();
    }
}

// Hands over the texts as typed, without parsing them. The values are matched by position: Edit3
// and Edit4 are the time's from and to, Edit5 and Edit6 the function's, and Edit7 the number of
// first lines to ignore. A swapped pair would still compile.
TImportBoxes TForm1::ImportBoxes() const {
    return TImportBoxes{Edit3->text().toStdString(), Edit4->text().toStdString(), Edit5->text().toStdString(),
                        Edit6->text().toStdString(), Edit7->text().toStdString()};
}

std::optional<std::filesystem::path> TForm1::AskOpenDialog() {
    // The pause lasts until the function returns, so it covers the whole time the dialog is open.
    // The caller runs inside RunAction, where FBusy is set.
    const TBusyPause pause(FBusy);
    return FDialogs->ExecuteOpenDialog();
}

std::optional<std::filesystem::path> TForm1::AskSaveDialog() {
    const TBusyPause pause(FBusy);
    return FDialogs->ExecuteSaveDialog();
}

// The core's actions call this through TMessageSink, often halfway through their work, so the
// charts are refreshed here and not only at the end of RunAction.
void TForm1::ShowMessage(const std::string& text) {
    // A message during a reading says how it ended: the progress is over.
    if (FProgress != nullptr) {
        FProgress->Close();
    }
    RefreshCharts();
    const TBusyPause pause(FBusy);
    FDialogs->ShowMessage(QString::fromUtf8(text));
}

void TForm1::Button1Click() {
    RunAction([this] {
        // A cancelled dialog reads the last name again, in the current directory.
        const std::optional<std::filesystem::path> chosen = AskOpenDialog();
        // Stays empty when the dialog was cancelled; the current directory is then left alone.
        std::optional<TChosenFile> file;
        if (chosen) {
            file = SplitChosenPath(*chosen);
            FData.State.DataFileName = file->Name;
        }
        // The name the reading will use goes into Edit2 before the settings are checked, whether
        // or not they pass; nothing else writes the box.
        Edit2->setText(QFile::decodeName(QByteArray::fromStdString(FData.State.DataFileName)));
        if (file) {
            // Only the bare name was stored, so the folder must be current before the reading
            // starts. A failure here ends the action before any reading, with Edit2 already
            // showing the new name.
            if (const std::error_code error = EnterChosenFolder(*file)) {
                throw TFileError(texts::CannotChangeToFolder(file->Folder.string(), error.message()));
            }
        }
        TReadProgressDialog progress(this, FBusy, FReadClock);
        FProgress = &progress;
        // Clears FProgress on every way out, exceptions included. It is declared after progress
        // and therefore destroyed before it, so FProgress never points at a dead dialog.
        struct TForget {
            TReadProgressDialog*& Progress;
            ~TForget() { Progress = nullptr; }
        } forget{FProgress};
        // The qualified name selects the core's function; a plain Button1Click would find this
        // member instead.
        zeltrovan::Button1Click(FData, ImportBoxes(), FSeparators.Decimal, *this,
                                TReadOptions{.Fields = std::nullopt, .Progress = &progress});
        // A stopped reading must not look complete: the charts show what was read.
        if (progress.Cancelled()) {
            // FProgress is still set here, so ShowMessage closes the progress dialog before the
            // box opens.
            ShowMessage(texts::ReadingStopped(FData.Series1.Count()));
        }
    });
}

void TForm1::Button5Click() {
    RunAction([this] { zeltrovan::Button5Click(FData, FSeparators.Decimal, *this); });
}

void TForm1::Button6Click() {
    RunAction([this] { zeltrovan::Button6Click(FData, *this); });
}

void TForm1::Button7Click() {
    RunAction([this] { zeltrovan::Button7Click(FData, *this); });
}

void TForm1::Button4Click() {
    RunAction([this] {
        const std::string edit1 = Edit1->text().toStdString();
        zeltrovan::Button4Click(FData, edit1, FSeparators.Decimal, *this);
    });
}

// The message follows the copy, so it appears only if the copy did not throw. The chart reference
// stays valid because the window owns its charts.
void TForm1::CopyChart(const TChart& chart) {
    RunAction([this, &chart] {
        CopyChartToClipboard(chart);
        ShowMessage(texts::ChartCopiedToClipboard);
    });
}

void TForm1::SaveChart(const TChart& chart) {
    RunAction([this, &chart] {
        const std::optional<std::filesystem::path> chosen = AskSaveDialog();
        if (!chosen) {
            // Cancelled: nothing is written, so no earlier picture is overwritten.
            return;
        }
        // Must come before the write: the picture is saved under the bare name, which lands in the
        // chosen folder only once that folder is current.
        TakeChartFile(FData.State, *chosen);
        SaveChartToBmp(chart, FData.State.ChartFileName);
        ShowMessage(texts::ChartSavedToFile);
    });
}

void TForm1::Chart1Click() {
    CopyChart(*Chart1);
}

void TForm1::Chart2Click() {
    CopyChart(*Chart2);
}

void TForm1::Button3Click() {
    SaveChart(*Chart1);
}

void TForm1::Button8Click() {
    SaveChart(*Chart2);
}

void TForm1::Button2Click() {
    RunAction([this] {
        // These are the series shown on the three charts. ShowMessage refreshes the charts, so the
        // exit box stands over empty ones.
        for (TSeries* series : {&FData.Series1, &FData.Series2, &FData.Series4, &FData.Series5}) {
            series->Clear();
        }
        // If building or showing the box throws, the two calls below are skipped and the window
        // stays open behind the error report.
        ShowMessage(ExitBoxText(ConfiguredExitContacts()));
        close();
        // Only asks the event loop to end. The call returns, and RunAction still finishes its own
        // steps.
        QCoreApplication::quit();
    });
}

} // namespace zeltrovan::ui
