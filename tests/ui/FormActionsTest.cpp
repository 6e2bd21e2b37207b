// Form1's buttons run their actions through the dialog seam: scripted file-dialog outcomes,
// recorded message boxes and error reports.
#include "FormFixture.h"
#include "model/ProgramVersion.h"

#include <QGuiApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace zeltrovan::ui {
namespace {

namespace fs = std::filesystem;
using testing::SmallFile;
using testing::TShownBox;
using testing::U;

// The tests put file-dialog outcomes into Dialogs.OpenAnswers before a click and read the boxes
// that the click showed from Dialogs.Boxes.
class FormActions : public testing::TFormFixture {};

// No file is processed here, so each of the four actions lacks its input and answers with one
// message. The whole list of boxes is compared, so a press that ran its action twice would fail
// too.
TEST_F(FormActions, EachButtonRunsItsActionAndSaysWhatIsMissing) {
    struct TCase {
        const char* Button;
        const char* Message;
    };
    const TCase cases[] = {
        {"Button5", "Файл не обработан!"},
        {"Button6", "\"Не взята производная (Кнопка \"ПРОИЗВОДНАЯ\")"},
        {"Button7", "Не взята производная (Кнопки \"ПРОИЗВОДНАЯ\" и \"3-SIGMA\")"},
        {"Button4", "Не убрано постоянное смещение (Кнопка \"УБРАТЬ СМЕЩЕНИЕ\")"},
    };
    // A mouse click, or a key on the focused button: Space, and Enter and Return as well.
    const std::optional<Qt::Key> presses[] = {std::nullopt, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    Form.show();
    // A button takes the keyboard focus only in an active window, so the key presses below have to
    // wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    for (const TCase& c : cases) {
        for (const std::optional<Qt::Key> key : presses) {
            // An empty key stands for the mouse click and shows as Key_unknown in the trace.
            SCOPED_TRACE(::testing::Message() << c.Button << " key " << key.value_or(Qt::Key_unknown));
            Dialogs.Boxes.clear();
            if (key) {
                auto* button = Form.findChild<QPushButton*>(QString::fromLatin1(c.Button));
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, *key);
            } else {
                Click(c.Button);
            }
            EXPECT_EQ(Dialogs.Boxes, std::vector{Message(U(c.Message))});
            // A null override cursor means that every busy cursor set by the action was taken
            // back, also on the path that ends in a message.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        }
    }
}

TEST_F(FormActions, ProcessedFileFillsSeries1AndItsNameShows) {
    const fs::path path = WriteDataFile("small.txt", SmallFile);
    Dialogs.OpenAnswers.push_back(path);
    Click("Button1");

    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Dialogs.DialogsWhileBusy, 0);
    ASSERT_EQ(Data.Series1.Count(), 3U);
    EXPECT_EQ(Data.Series1.X(1), 0.5);
    EXPECT_EQ(Data.Series1.Y(2), 0.5);
    EXPECT_EQ(Edit("Edit2")->text(), QStringLiteral("small.txt"));
    // The action moves the current directory to the file's folder. The temporary path may contain
    // symbolic links, which canonical() resolves before the comparison.
    EXPECT_EQ(fs::current_path(), fs::canonical(FolderPath()));

    // Cancelling processes the same name again.
    Data.Series1.Clear();
    // The only scripted answer is used up, so this click is a cancel. The series was emptied
    // first, so three points can only come from a new reading.
    Click("Button1");
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Data.Series1.Count(), 3U);
}

// A reading stopped by the progress dialog's cancel says so, with the points it kept, instead
// of looking complete; those points stay in the series.
TEST_F(FormActions, ACancelledReadingSaysItStoppedAndHowManyPointsItKept) {
    // Each row is 9 + 1 + 8 + 2 = 20 bytes, so the file has 800,000 bytes.
    constexpr int Rows = 40000; // several blocks of the reading
    std::string bytes;
    for (int i = 0; i < Rows; ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%9.3f %8.4f\r\n", 0.001 * i, 1.0);
        bytes += row;
    }
    Dialogs.OpenAnswers.push_back(WriteDataFile("long.txt", bytes));
    // The dialog shows at the second report of progress, and its cancel is pressed as soon as
    // the window takes events with the dialog up.
    using namespace std::chrono;
    // The first two reads of the clock give the start time and each later one gives a second more,
    // so the reading seems slow without any real waiting. The clock refers to locals of this test
    // and must be replaced before they go out of scope, which the second half does.
    int clockReads = 0;
    const steady_clock::time_point start = steady_clock::now();
    Form.SetReadClock([&] { return start + (++clockReads > 2 ? seconds(1) : seconds(0)); });
    QTimer pressCancel;
    QObject::connect(&pressCancel, &QTimer::timeout, [this] {
        // Until the dialog exists the lookup gives null and the tick does nothing; the timer then
        // fires again.
        if (auto* dialog = Form.findChild<QProgressDialog*>(QStringLiteral("ReadProgress"))) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    // Click returns only when the action is over, so the timer has to run before it. With an
    // interval of zero it fires whenever the reading lets events through.
    pressCancel.start(0);
    Click("Button1");
    pressCancel.stop();

    const std::size_t kept = Data.Series1.Count();
    // How far the reading gets before the cancel is not fixed, so the count is only bounded here,
    // and the message below must name that same count.
    EXPECT_GT(kept, 0U);
    EXPECT_LT(kept, static_cast<std::size_t>(Rows));
    EXPECT_EQ(Dialogs.Boxes,
              std::vector{Message(U("Чтение файла прервано! Прочитано точек: ") + QString::number(kept),
                                  QStringLiteral("long.txt"))});
    // A whole reading shows no box.
    Dialogs.Boxes.clear();
    Form.SetReadClock(&steady_clock::now);
    Dialogs.OpenAnswers.push_back(FolderPath() / "long.txt");
    Click("Button1");
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Data.Series1.Count(), static_cast<std::size_t>(Rows));
}

// The buttons from Button5 to Button4 are pressed in the order in which each needs the one before.
// Button3 and Button8 find no scripted answer, so their dialogs count as cancelled.
TEST_F(FormActions, Edit2IsWrittenByTheProcessButtonAloneAndKeepsWhatTheUserTyped) {
    Process(WriteDataFile("small.txt", SmallFile));
    const QString typed = QStringLiteral("typed by the user");
    // Every other action, with and without a message box or an error report on its way.
    for (const char* button : {"Button5", "Button6", "Button7", "Button4", "Button3", "Button8", "Button5"}) {
        // The text is typed anew before each press, so a button that overwrites it is named by its
        // own failure.
        Edit("Edit2")->setText(typed);
        Dialogs.Boxes.clear();
        Click(button);
        EXPECT_EQ(Edit("Edit2")->text(), typed) << button;
        // Each box carries the text Edit2 had while the box was up, which catches a change that is
        // undone before the action ends.
        for (const TShownBox& box : Dialogs.Boxes) {
            EXPECT_EQ(box.Edit2, typed) << button;
        }
    }
    Edit("Edit1")->setText(QStringLiteral("0")); // a failing scan: the error report
    Click("Button4");
    EXPECT_EQ(Edit("Edit2")->text(), typed);

    // The process button writes it before its checks, also when it processes the same name.
    Edit("Edit3")->setText(QStringLiteral("0"));
    Dialogs.Boxes.clear();
    Click("Button1");
    // The second argument of Message is the Edit2 text expected while the box is up, so the typed
    // text must already have given way to the name.
    EXPECT_EQ(Dialogs.Boxes,
              std::vector{Message(U("Знакоместо должно быть больше нуля"), QStringLiteral("small.txt"))});
    EXPECT_EQ(Edit("Edit2")->text(), QStringLiteral("small.txt"));
}

// A failed check does not stop the ones after it. With both fields at 0 the first message comes
// once for each field, and then the order check fails as well, since 0 is not less than 0. Only
// after that is the reading given up, with no point added.
TEST_F(FormActions, SettingsMessagesComeOneAfterAnotherWithTheNameAlreadyShown) {
    const fs::path path = WriteDataFile("small.txt", SmallFile);
    Edit("Edit3")->setText(QStringLiteral("0"));
    Edit("Edit4")->setText(QStringLiteral("0"));
    Dialogs.OpenAnswers.push_back(path);
    Click("Button1");

    const QString m1 = U("Знакоместо должно быть больше нуля");
    const QString m2 = U("Начальное знакоместо должно быть меньше конечного!");
    const QString name = QStringLiteral("small.txt");
    EXPECT_EQ(Dialogs.Boxes, (std::vector{Message(m1, name), Message(m1, name), Message(m2, name)}));
    EXPECT_EQ(Data.Series1.Count(), 0U);
}

// The series is cleared before the file turns out to be missing, so its three points are gone
// although nothing replaces them.
TEST_F(FormActions, MissingFileGoesToTheErrorReportAndTheClearedSeriesStaysCleared) {
    Process(WriteDataFile("small.txt", SmallFile));
    ASSERT_EQ(Data.Series1.Count(), 3U);

    Dialogs.OpenAnswers.push_back(FolderPath() / "missing.txt");
    Click("Button1");

    // This stops the test when there is no box, since front() on an empty vector is undefined.
    ASSERT_EQ(Dialogs.Boxes.size(), 1U);
    const TShownBox& report = Dialogs.Boxes.front();
    EXPECT_TRUE(report.ErrorReport);
    // The busy cursor must be gone when the report comes up, not just after the action.
    EXPECT_FALSE(report.BusyCursor);
    EXPECT_TRUE(report.Text.contains(QStringLiteral("missing.txt"))) << report.Text.toStdString();
    EXPECT_TRUE(report.Text.endsWith(u'.')) << report.Text.toStdString();
    EXPECT_EQ(report.Edit2, QStringLiteral("missing.txt"));
    EXPECT_EQ(Data.Series1.Count(), 0U);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Unlike a cancel after an earlier choice, this one has no name to process again, so the attempt
// fails and Edit2 stays empty.
TEST_F(FormActions, CancelWithoutAnyFileChosenGoesToTheErrorReport) {
    Click("Button1"); // the script has no answer: cancel
    ASSERT_EQ(Dialogs.Boxes.size(), 1U);
    EXPECT_TRUE(Dialogs.Boxes.front().ErrorReport);
    EXPECT_FALSE(Dialogs.Boxes.front().Text.isEmpty());
    EXPECT_TRUE(Edit("Edit2")->text().isEmpty());
    EXPECT_TRUE(Data.Series1.Empty());
}

TEST_F(FormActions, WholeChainOnTheExampleFindsItsPeriod) {
    const fs::path example = fs::path(ZELTROVAN_EXAMPLES_DIR) / "sine-period-1.txt";
    ASSERT_TRUE(fs::exists(example));
    Dialogs.OpenAnswers.push_back(example);
    // The order matters: each action works on what the ones before it left, and pressed too early
    // it would only show its message about the missing step.
    for (const char* button : {"Button1", "Button5", "Button6", "Button7", "Button4"}) {
        Click(button);
    }

    EXPECT_EQ(Dialogs.Boxes,
              std::vector{Message(U("Убрано точек: 12"), QStringLiteral("sine-period-1.txt"))});
    EXPECT_EQ(Data.Series1.Count(), 2000U);
    // 2000 points give 1999 differences between neighbours, and the 12 points reported as removed
    // leave 1987.
    EXPECT_EQ(Data.Series4.Count(), 1999U - 12U);
    EXPECT_EQ(Data.Series5.Count(), Data.Series4.Count());
    ASSERT_EQ(Data.Series2.Count(), 21U);
    const auto amplitudes = Data.Series2.YValues();
    // The difference of the two iterators is the index of the highest bar. Of the 21 bars, index
    // 10 is the middle one, at the period 1.0.
    const auto peak = std::max_element(amplitudes.begin(), amplitudes.end()) - amplitudes.begin();
    EXPECT_EQ(peak, 10);
    EXPECT_EQ(Data.Series2.X(10), 1.0);
    EXPECT_NEAR(amplitudes[10], 1.0, 0.05); // the sine's amplitude
    // Each of the other 20 bars must stay below a tenth of the peak, so the period stands out
    // clearly and is not just the highest by a little.
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
        if (k != 10) {
            EXPECT_LT(amplitudes[k], 0.1 * amplitudes[10]) << Data.Series2.X(k);
        }
    }
}

TEST_F(FormActions, CentralPeriodIsReadWithTheRegionalSeparatorAfterALocaleChange) {
    const fs::path example = fs::path(ZELTROVAN_EXAMPLES_DIR) / "sine-period-1.txt";
    Process(example);
    for (const char* button : {"Button5", "Button6", "Button7"}) {
        Click(button);
    }
    // Drops the box about removed points, so that only the boxes of the scan are compared.
    Dialogs.Boxes.clear();

    // Edit1 keeps its text, which the form now reads with a comma as the decimal separator, so the
    // scan refuses it before any bar is added.
    Form.setLocale(QLocale(QLocale::German, QLocale::Germany)); // a LocaleChange event
    EXPECT_EQ(Form.NumberSeparators().Decimal, ',');
    Click("Button4");
    EXPECT_EQ(Dialogs.Boxes,
              std::vector{Message(U("Неверен формат Центрального периода.\n\rПроверьте соответствие "
                                    "десятичного разделителя."),
                                  QStringLiteral("sine-period-1.txt"))});
    EXPECT_TRUE(Data.Series2.Empty());

    Dialogs.Boxes.clear();
    Edit("Edit1")->setText(QStringLiteral("1,00"));
    Click("Button4");
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Data.Series2.Count(), 21U);
}

TEST_F(FormActions, FailureInTheScanLeavesTheEarlierBarsAndReportsWithAPeriod) {
    const fs::path example = fs::path(ZELTROVAN_EXAMPLES_DIR) / "sine-period-1.txt";
    Process(example);
    for (const char* button : {"Button5", "Button6", "Button7", "Button4"}) {
        Click(button);
    }
    ASSERT_EQ(Data.Series2.Count(), 21U);
    // Kept to show that the failing scan below leaves the old bars in place: the count alone would
    // also be 21 if they had been replaced.
    const double firstBar = Data.Series2.Y(0);
    Dialogs.Boxes.clear();

    Edit("Edit1")->setText(QStringLiteral("0")); // a zero period: a floating-point fault
    Click("Button4");
    ASSERT_EQ(Dialogs.Boxes.size(), 1U);
    EXPECT_TRUE(Dialogs.Boxes.front().ErrorReport);
    EXPECT_TRUE(Dialogs.Boxes.front().Text.endsWith(u'.')) << Dialogs.Boxes.front().Text.toStdString();
    ASSERT_EQ(Data.Series2.Count(), 21U);
    EXPECT_EQ(Data.Series2.Y(0), firstBar);

    // The window goes on: the next action runs as usual.
    Dialogs.Boxes.clear();
    Edit("Edit1")->setText(QStringLiteral("1.00"));
    Click("Button4");
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(FormActions, ExitClearsTheSeriesShowsTheAuthorAndCloses) {
    // The window has to be visible first, or the last check would pass without the action closing
    // anything.
    Form.show();
    Process(WriteDataFile("small.txt", SmallFile));
    Click("Button5");
    ASSERT_FALSE(Data.Series4.Empty());
    Data.Series2.Add(1, 1, colours::Red); // a single point too is cleared

    Click("Button2");
    ASSERT_EQ(Dialogs.Boxes.size(), 1U);
    const TShownBox& box = Dialogs.Boxes.front();
    EXPECT_FALSE(box.ErrorReport);
    // The recorded text still has its \n\r breaks, so it is split at that pair.
    const QStringList lines = box.Text.split(QStringLiteral("\n\r"));
    EXPECT_EQ(lines.front(), U("Автор метода и программы"));
    // The version line, whatever contacts the build was configured with, and no empty line.
    EXPECT_EQ(lines.back(), QStringLiteral("ZELTROVAN ") +
                                QString::fromLatin1(ProgramVersion.data(), qsizetype(ProgramVersion.size())));
    // A null QString equals an empty one, so this finds an empty line anywhere in the text.
    EXPECT_FALSE(lines.contains(QString()));
    for (const TSeries* series : {&Data.Series1, &Data.Series2, &Data.Series4, &Data.Series5}) {
        EXPECT_TRUE(series->Empty());
    }
    EXPECT_FALSE(Form.isVisible());
}

// Unlike Button2, closing the window directly runs no exit action, so no box comes up and the
// points stay.
TEST_F(FormActions, TheCloseBoxEndsWithoutTheAuthorBoxAndKeepsTheSeries) {
    Form.show();
    Process(WriteDataFile("small.txt", SmallFile));
    EXPECT_TRUE(Form.close());
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Data.Series1.Count(), 3U);
}

} // namespace
} // namespace zeltrovan::ui
