// Form1 on a screen of twice the designed density (QT_SCALE_FACTOR=2): the window
// and its charts scale as a whole, the charts drawn at the device's own resolution, while the
// chart pictures for the clipboard and BMP files keep the designed sizes.
#include "BmpFileSize.h"
#include "FormFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace zeltrovan::ui {
namespace {

constexpr int Scale = 2;
const QColor Aqua(0, 255, 255);
// Before main() creates the application, which reads the factor once.
[[maybe_unused]] const bool TwiceTheDensity = qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));

class ScaledWindow : public testing::TFormFixture {
  protected:
    void SetUp() override {
        TFormFixture::SetUp();
        Process(WriteDataFile("small.txt", testing::SmallFile));
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        ASSERT_EQ(Form.devicePixelRatioF(), qreal(Scale));
        // What the screen shows of the window, in device pixels.
        Screen = Form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Screen;
};

TEST_F(ScaledWindow, ControlsStandAtTwiceTheirDesignedPositions) {
    ASSERT_EQ(Screen.size(), Form.size() * Scale);
    // Each control's left edge: aqua just outside it, something else just inside, on the row
    // through its middle.
    struct TEdge {
        const char* Name;
        QRect Designed;
    };
    const TEdge edges[] = {
        {"Chart1", {8, 8, 753, 289}},     {"Chart3", {8, 304, 753, 129}},   {"Chart2", {360, 440, 400, 225}},
        {"Button1", {104, 464, 129, 33}}, {"Button2", {240, 632, 113, 33}}, {"Edit1", {304, 472, 49, 21}},
        {"Edit7", {8, 640, 33, 21}},
    };
    for (const TEdge& edge : edges) {
        SCOPED_TRACE(edge.Name);
        const int row = (edge.Designed.top() + edge.Designed.height() / 2) * Scale;
        EXPECT_EQ(Screen.pixelColor(edge.Designed.left() * Scale - 1, row), Aqua);
        EXPECT_NE(Screen.pixelColor(edge.Designed.left() * Scale + 1, row), Aqua);
        EXPECT_EQ(Screen.pixelColor((edge.Designed.right() + 1) * Scale, row), Aqua);
        EXPECT_NE(Screen.pixelColor((edge.Designed.right() + 1) * Scale - 2, row), Aqua);
    }
}

TEST_F(ScaledWindow, ChartsAreDrawnAtTheDevicesResolutionNotUpscaled) {
    for (const char* name : {"Chart1", "Chart2", "Chart3"}) {
        SCOPED_TRACE(name);
        TChart* chart = Chart(name);
        const QRect onScreen(chart->geometry().topLeft() * Scale, chart->size() * Scale);
        const QImage shown = Screen.copy(onScreen);

        QImage sharp(onScreen.size(), QImage::Format_RGB32);
        sharp.setDevicePixelRatio(Scale);
        {
            QPainter painter(&sharp);
            chart->Draw(painter, chart->rect());
        }
        sharp.setDevicePixelRatio(1);
        EXPECT_EQ(shown, sharp);

        const QImage upscaled = chart->Render().scaled(onScreen.size());
        EXPECT_NE(shown, upscaled);
    }
}

TEST_F(ScaledWindow, ChartPicturesKeepTheDesignedSizes) {
    struct TCase {
        const char* Chart;
        const char* SaveButton;
        QSize Designed;
    };
    const TCase cases[] = {{"Chart1", "Button3", {753, 289}}, {"Chart2", "Button8", {400, 225}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Chart);
        Dialogs.SaveAnswers.push_back(FolderPath() / c.Chart);
        Click(c.SaveButton);
        EXPECT_EQ(testing::BmpSize(FolderPath() / c.Chart), c.Designed);

        QGuiApplication::clipboard()->clear();
        const QPoint middle = Chart(c.Chart)->rect().center();
        QTest::mouseClick(Chart(c.Chart), Qt::LeftButton, {}, middle);
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copied.size(), c.Designed);
        EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), Chart(c.Chart)->Render());
    }
}

} // namespace
} // namespace zeltrovan::ui
