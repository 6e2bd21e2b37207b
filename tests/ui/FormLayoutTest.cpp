// Form1 against its layout table: geometry, texts, fonts, colours, tab order, the window
// itself and the charts' gradients.
#include "ScriptedDialogs.h"
#include "ui/Unit1.h"
#include "ui/chart/Chart.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zeltrovan::ui {
namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Purple(128, 0, 128);

// One expected control. Geometry is left, top, width and height in the window's coordinates, and
// Colour is compared for labels only, so the nullopt in the rows of edit boxes and buttons is not
// tested.
struct TControlRow {
    const char* Name;
    QRect Geometry;
    const char* Text;
    int Pixels;
    bool Bold;
    std::optional<QColor> Colour; // nullopt: the window text colour
};

// Edit boxes have the window's default font: 11 px, regular.
const TControlRow ControlTable[] = {
    {"Label2", {16, 448, 77, 13}, "Знакоместа:", 11, true, Blue},
    {"Label4", {16, 464, 56, 16}, "ВРЕМЯ", 13, true, Blue},
    {"Label5", {8, 480, 9, 16}, "с", 13, true, Blue},
    {"Edit3", {24, 480, 33, 21}, "1", 11, false, std::nullopt},
    {"Label6", {40, 504, 19, 16}, "по", 13, true, Blue},
    {"Edit4", {64, 504, 33, 21}, "9", 11, false, std::nullopt},
    {"Label7", {16, 536, 75, 16}, "ФУНКЦИЯ", 13, true, Blue},
    {"Label8", {8, 552, 9, 16}, "с", 13, true, Blue},
    {"Edit5", {24, 552, 33, 21}, "11", 11, false, std::nullopt},
    {"Label9", {40, 576, 19, 16}, "по", 13, true, Blue},
    {"Edit6", {64, 576, 33, 21}, "18", 11, false, std::nullopt},
    {"Label10", {8, 608, 85, 13}, "Игнорировать", 11, true, Red},
    {"Label11", {24, 624, 45, 13}, "первые", 11, true, Red},
    {"Label12", {48, 640, 35, 13}, "строк", 11, true, Red},
    {"Edit7", {8, 640, 33, 21}, "0", 11, false, std::nullopt},
    {"Label3", {112, 624, 103, 13}, "Обработан файл:", 11, true, std::nullopt},
    {"Edit2", {104, 640, 129, 21}, "", 11, false, std::nullopt},
    {"Button1", {104, 464, 129, 33}, "ОБРАБОТАТЬ ФАЙЛ", 11, true, std::nullopt},
    {"Button5", {104, 504, 129, 33}, "ПРОИЗВОДНАЯ", 11, true, std::nullopt},
    {"Button6", {104, 544, 129, 33}, "3-SIGMA", 11, true, std::nullopt},
    {"Button7", {104, 584, 129, 33}, "УБРАТЬ СМЕЩЕНИЕ", 11, true, std::nullopt},
    {"Label1", {240, 456, 100, 16}, "Центральный", 13, true, Purple},
    {"Label13", {240, 472, 55, 16}, "период", 13, true, Purple},
    {"Edit1", {304, 472, 49, 21}, "1.00", 11, false, std::nullopt},
    {"Button4", {240, 504, 113, 33}, "СПЕКТР !", 11, true, std::nullopt},
    {"Button3", {240, 544, 113, 33}, "Сохранить функц.", 11, true, std::nullopt},
    {"Button8", {240, 584, 113, 33}, "Сохранить спектр", 11, true, std::nullopt},
    {"Button2", {240, 632, 113, 33}, "ВЫЙТИ", 11, true, std::nullopt},
};

// The two gradient colours are compared with pixels of the rendered picture, not with a property
// of the chart: GradientTop with the first pixel row, GradientBottom with the last.
struct TChartRow {
    const char* Name;
    QRect Geometry;
    QColor GradientBottom;
    QColor GradientTop;
};

const TChartRow ChartTable[] = {
    {"Chart1", {8, 8, 753, 289}, {255, 255, 128}, {255, 128, 192}},
    {"Chart3", {8, 304, 753, 129}, {255, 128, 255}, {255, 255, 0}},
    {"Chart2", {360, 440, 400, 225}, {128, 255, 128}, {255, 255, 0}},
};

// The buttons and boxes in the order of their tab numbers.
const char* const TabSequence[] = {"Button1", "Button2", "Button3", "Button4", "Edit1",
                                   "Button5", "Button6", "Button7", "Button8", "Edit2",
                                   "Edit3",   "Edit4",   "Edit5",   "Edit6",   "Edit7"};

// Tries the label, then the edit box, and takes what remains for a button. The last cast is used
// without a null check, so a control of another kind in ControlTable needs its own branch here
// first.
QString Text(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    return qobject_cast<const QAbstractButton*>(control)->text();
}

// Compares channel by channel, so one channel out of range is enough to fail. For an expected
// (255, 128, 192), a seen (253, 130, 190) passes, while (255, 124, 192) fails because green is 4
// away.
bool Near(QColor seen, QColor expected) {
    constexpr int tolerance = 3;
    return std::abs(seen.red() - expected.red()) <= tolerance &&
           std::abs(seen.green() - expected.green()) <= tolerance &&
           std::abs(seen.blue() - expected.blue()) <= tolerance;
}

// Dialogs is declared before Form because Form is given its address: members are built in this
// order and destroyed in reverse, so the dialogs outlive the window that points to them.
class FormLayout : public ::testing::Test {
  protected:
    testing::TScriptedDialogs Dialogs;
    TForm1 Form{QStringLiteral("/opt/zeltrovan/bin/zeltrovan"), &Dialogs};
};

TEST_F(FormLayout, EveryControlAsTheTableSays) {
    const QColor windowText = Form.palette().color(QPalette::WindowText);
    for (const TControlRow& row : ControlTable) {
        SCOPED_TRACE(row.Name);
        const auto* control = Form.findChild<QWidget*>(QString::fromLatin1(row.Name));
        // An ASSERT, because the lines below dereference the pointer; a missing control ends the
        // test here under the row's name.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), &Form);
        EXPECT_EQ(control->geometry(), row.Geometry);
        EXPECT_EQ(Text(control), QString::fromUtf8(row.Text));
        EXPECT_EQ(control->font().pixelSize(), row.Pixels);
        EXPECT_EQ(control->font().bold(), row.Bold);
        // Only the first requested family counts, whatever font the system puts in its place.
        // value(0) gives an empty string for an empty list, so that case fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(control->font().families().value(0), QStringLiteral("MS Sans Serif"));
        // Rows without a colour of their own must match the form's own text colour, read before
        // the loop, so Label3 is checked against the palette and not against a fixed black.
        if (qobject_cast<const QLabel*>(control) != nullptr) {
            EXPECT_EQ(control->palette().color(QPalette::WindowText), row.Colour.value_or(windowText));
        }
    }
}

TEST_F(FormLayout, WindowCaptionColourAndOuterGeometry) {
    EXPECT_EQ(Form.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("ZELTROVAN"));
    EXPECT_TRUE(Form.autoFillBackground());
    EXPECT_EQ(Form.palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(Form.font().pixelSize(), 11);
    EXPECT_FALSE(Form.font().bold());

    // The outer geometry includes the frame the window system adds, so it is read only once the
    // window is really on the screen.
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    EXPECT_EQ(Form.frameGeometry(), QRect(226, 27, 785, 706));
    // The client area holds every control.
    EXPECT_GE(Form.width(), 761);
    // Both limits come from the tables. The lowest edges are Chart2 at 440 + 225 and Button2 at
    // 632 + 33, both 665; the rightmost edge is that of Chart1 and Chart3, 8 + 753 = 761.
    EXPECT_GE(Form.height(), 665);
}

TEST_F(FormLayout, ControlsKeepTheirPlacesWhenTheWindowIsResized) {
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    // One size is larger than the area the controls take and one is much smaller. At 300 x 200
    // many controls lie wholly outside the client area and must still keep their coordinates.
    for (const QSize size : {QSize(1200, 900), QSize(300, 200)}) {
        Form.resize(size);
        for (const TChartRow& row : ChartTable) {
            EXPECT_EQ(Form.findChild<QWidget*>(QString::fromLatin1(row.Name))->geometry(), row.Geometry);
        }
        for (const TControlRow& row : ControlTable) {
            EXPECT_EQ(Form.findChild<QWidget*>(QString::fromLatin1(row.Name))->geometry(), row.Geometry)
                << row.Name;
        }
    }
}

TEST_F(FormLayout, TabVisitsButtonsAndBoxesInTabNumberOrderAndSkipsTheCharts) {
    const auto& expected = TabSequence;
    auto* first = Form.findChild<QWidget*>(QStringLiteral("Button1"));
    ASSERT_NE(first, nullptr);
    std::vector<QString> visited;
    QWidget* widget = first;
    // The focus chain is a ring that also holds widgets Tab does not stop at, so the walk filters
    // them and ends on returning to Button1. The size limit lets one name more than expected be
    // collected, which shows a surplus stop in the comparison and still bounds the loop.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled()) {
            visited.push_back(widget->objectName());
        }
        widget = widget->nextInFocusChain();
    } while (widget != first && visited.size() <= std::size(expected));
    std::vector<QString> expectedNames;
    for (const char* name : expected) {
        expectedNames.push_back(QString::fromLatin1(name));
    }
    EXPECT_EQ(visited, expectedNames);
}

TEST_F(FormLayout, Button1HasTheFirstFocusAndTheTabKeysGoRoundTheSequence) {
    Form.show();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could still
    // be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Round the cycle and back to its start, with the keys a user presses.
    std::vector<QString> visited{QApplication::focusWidget()->objectName()};
    // Fifteen presses after the starting widget give sixteen names, the last being the first
    // again; the expected list therefore gets its own front appended.
    for (std::size_t i = 0; i < std::size(TabSequence); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName());
    }
    std::vector<QString> expected(std::begin(TabSequence), std::end(TabSequence));
    expected.push_back(expected.front());
    EXPECT_EQ(visited, expected);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The Tab loop ended on Button1, so one step back must wrap round to the last entry, Edit7.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(std::end(TabSequence)[-1]));
}

TEST_F(FormLayout, ChartsInPlaceWithoutFocusAndWithTheirGradients) {
    for (const TChartRow& row : ChartTable) {
        SCOPED_TRACE(row.Name);
        auto* chart = Form.findChild<TChart*>(QString::fromLatin1(row.Name));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->geometry(), row.Geometry);
        EXPECT_EQ(chart->focusPolicy(), Qt::NoFocus);
        const QImage picture = chart->Render();
        // The pixel positions below are derived from the picture's size, so the size has to be
        // right before they mean anything.
        ASSERT_EQ(picture.size(), row.Geometry.size());
        // Left and right ends of the top and bottom rows lie outside axes and labels.
        for (const int x : {0, picture.width() - 1}) {
            EXPECT_TRUE(Near(picture.pixelColor(x, 0), row.GradientTop)) << x;
            EXPECT_TRUE(Near(picture.pixelColor(x, picture.height() - 1), row.GradientBottom)) << x;
        }
    }
}

// Here the form gets no dialogs argument, unlike in the fixture. The file dialogs must then be
// found among the form's children and start in the folder of the program path passed in, which is
// the temporary folder.
TEST(FormDialogs, WithoutASeamTheWindowOwnsTheRealFileDialogs) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TForm1 form(folder.filePath(QStringLiteral("zeltrovan")));
    for (const char* name : {"OpenDialog1", "SaveDialog1"}) {
        const auto* dialog = form.findChild<QFileDialog*>(QString::fromLatin1(name));
        ASSERT_NE(dialog, nullptr) << name;
        EXPECT_EQ(dialog->directory().absolutePath(), QFileInfo(folder.path()).absoluteFilePath()) << name;
    }
}

} // namespace
} // namespace zeltrovan::ui
