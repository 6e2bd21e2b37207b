// Form1's chart export: a click on Chart1 or Chart2 copies its picture to the clipboard, and
// the two save buttons write a chart as a BMP file named as chosen in SaveDialog1.
#include "BmpFileSize.h"
#include "FormFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace zeltrovan::ui {
namespace {

namespace fs = std::filesystem;
using testing::BmpSize;
using testing::ReadAll;
using testing::SmallFile;
using testing::TShownBox;
using testing::U;

const QString SavedToFile = U("Диаграмма скопирована в файл.");
const QString CopiedToClipboard = U("Диаграмма скопирована в буфер.");

// Each test starts with small.txt processed, so that name stands in Edit2 for every expected box,
// and with an empty clipboard.
class FormChartExport : public testing::TFormFixture {
  protected:
    void SetUp() override {
        TFormFixture::SetUp();
        Process(WriteDataFile("small.txt", SmallFile));
        // The clipboard is shared by the whole process, so a picture from an earlier test could
        // otherwise pass for a new copy.
        QGuiApplication::clipboard()->clear();
    }
    // Queues one outcome for the save dialog and presses the button that uses it up; an empty
    // answer is a cancel.
    void Save(const char* button, const std::optional<fs::path>& answer) {
        Dialogs.SaveAnswers.push_back(answer);
        Click(button);
    }
    // QImage treats pictures of different formats as unequal, so the clipboard's picture is
    // brought to one fixed format before it is compared.
    static QImage Clipboard() {
        return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    }
    static TShownBox Saved() { return Message(SavedToFile, QStringLiteral("small.txt")); }
    static TShownBox Copied() { return Message(CopiedToClipboard, QStringLiteral("small.txt")); }
};

TEST_F(FormChartExport, SaveWritesTheChartUnderTheNameAsTypedInTheChosenFolder) {
    fs::create_directory(FolderPath() / "pictures");
    Save("Button3", FolderPath() / "pictures" / "function");

    EXPECT_EQ(Dialogs.Boxes, std::vector{Saved()});
    EXPECT_EQ(Data.State.ChartFileName, "function");
    EXPECT_EQ(fs::current_path(), fs::canonical(FolderPath() / "pictures"));
    EXPECT_EQ(BmpSize(FolderPath() / "pictures" / "function"), QSize(753, 289));
    // BMP rows are padded to a multiple of four bytes: 2259 bytes of pixels become 2260, and with
    // the 54 header bytes the file has 653,194.
    EXPECT_EQ(fs::file_size(FolderPath() / "pictures" / "function"),
              54U + 2260U * 289U); // rows of 753 * 3 + 1
    EXPECT_FALSE(fs::exists(FolderPath() / "pictures" / "function.bmp"));
    EXPECT_EQ(Data.State.DataFileName, "small.txt"); // the data file's name is a field of its own
}

TEST_F(FormChartExport, SavingTheSpectrumUnderTheSameNameOverwritesWithoutAQuestion) {
    const fs::path path = FolderPath() / "chart.bmp";
    Save("Button3", path);
    ASSERT_EQ(BmpSize(path), QSize(753, 289));

    Save("Button8", path);
    EXPECT_EQ(Dialogs.Boxes, (std::vector{Saved(), Saved()}));
    EXPECT_EQ(BmpSize(path), QSize(400, 225));
    // A row of 400 * 3 = 1200 bytes needs no padding, so the file shrinks from 653,194 to 270,054
    // bytes.
    EXPECT_EQ(fs::file_size(path), 54U + 1200U * 225U); // the longer picture's bytes are gone
}

TEST_F(FormChartExport, CancelSavesNothingAndShowsNothing) {
    Save("Button3", std::nullopt); // before any name was chosen
    EXPECT_TRUE(Dialogs.Boxes.empty());
    // The one entry is small.txt, written by SetUp.
    EXPECT_EQ(std::distance(fs::directory_iterator(FolderPath()), fs::directory_iterator()), 1);

    const fs::path path = FolderPath() / "function.bmp";
    Save("Button3", path);
    // The whole content is kept, since a rewritten file could have the same size.
    const std::vector<char> function = ReadAll(path);
    Dialogs.Boxes.clear();

    Save("Button8", std::nullopt); // the spectrum must not replace the saved function chart
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(ReadAll(path), function);
    EXPECT_EQ(BmpSize(path), QSize(753, 289));
    // The cancel also leaves the remembered name as it was.
    EXPECT_EQ(Data.State.ChartFileName, "function.bmp");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormChartExport, FileThatCannotBeWrittenGoesToTheErrorReportWithoutTheSuccessMessage) {
    // The current directory is compared with this path below, so symbolic links are resolved
    // first.
    const fs::path folder = fs::canonical(FolderPath());
    fs::create_directory(folder / "sub");
    struct TCase {
        fs::path Chosen;
        const char* Report;
        fs::path Directory; // the current directory afterwards
    };
    // The cases run in this order on purpose: the first expects the current directory that SetUp
    // left, and the third moves it into sub. A path ending in a slash has an empty file name, so
    // that report ends in a blank, which gets no period.
    std::vector<TCase> cases = {
        // The folder cannot be entered: the current directory stays where it was.
        {folder / "missing" / "chart.bmp", "Cannot create file chart.bmp.", folder},
        {folder / "sub", "Cannot create file sub.", folder},          // a folder of that name
        {folder / "sub" / "", "Cannot create file ", folder / "sub"}, // no name: no period after the blank
    };
    // This device opens like a file but refuses every write for lack of space. It does not exist
    // on every system, hence the check.
    if (fs::exists("/dev/full")) {
        cases.push_back({"/dev/full", "Stream write error.", "/dev"}); // created, but every write fails
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Chosen.string());
        Dialogs.Boxes.clear();
        Save("Button3", c.Chosen);
        EXPECT_EQ(Dialogs.Boxes, std::vector{ErrorReport(U(c.Report), QStringLiteral("small.txt"))});
        // The name is remembered before the file is written, so it changes even when the save
        // fails; for the path ending in a slash it becomes empty.
        EXPECT_EQ(Data.State.ChartFileName, c.Chosen.filename().string());
        EXPECT_EQ(fs::current_path(), c.Directory);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(FormChartExport, LeftClickCopiesChart1OrChart2ToTheClipboard) {
    struct TCase {
        const char* Chart;
        Qt::MouseButton Button;
        QSize Copied; // empty: nothing copied, no box
    };
    const TCase cases[] = {
        {"Chart1", Qt::LeftButton, {753, 289}},
        {"Chart2", Qt::LeftButton, {400, 225}},
        {"Chart3", Qt::LeftButton, {}},
        {"Chart1", Qt::RightButton, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Chart) + (c.Button == Qt::LeftButton ? " left" : " right"));
        Dialogs.Boxes.clear();
        // Without this, the picture copied by the case before would make the cases that expect no
        // copy fail.
        QGuiApplication::clipboard()->clear();
        TChart* chart = Chart(c.Chart);
        ASSERT_NE(chart, nullptr);
        QTest::mouseClick(chart, c.Button, {}, QPoint(100, 50));

        // A default QSize is invalid and so counts as empty, which marks the cases without a copy.
        if (c.Copied.isEmpty()) {
            EXPECT_TRUE(Dialogs.Boxes.empty());
            EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
            continue;
        }
        EXPECT_EQ(Dialogs.Boxes, std::vector{Copied()});
        EXPECT_EQ(Clipboard().size(), c.Copied);
        EXPECT_TRUE(Clipboard() == chart->Render());
    }
}

// The second case depends on the first: it starts from the zoomed chart and undoes the zoom. In
// both, the press copies the picture and the zoom changes only once the box is closed.
TEST_F(FormChartExport, ZoomDragCopiesTheChartAsItWasAndZoomsAfterTheBoxCloses) {
    struct TCase {
        QPoint From;
        QPoint To;
        bool ZoomedAfter;
    };
    const TCase cases[] = {
        {{150, 60}, {400, 200}, true},  // towards the lower right: zoom in
        {{400, 200}, {150, 60}, false}, // any other direction: undo the zoom
    };
    TChart* chart = Chart("Chart1");
    ASSERT_NE(chart, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ZoomedAfter ? "zoom in" : "undo");
        Dialogs.Boxes.clear();
        const QImage before = chart->Render();
        const bool zoomedBefore = chart->IsZoomed();
        // Stays empty if no box comes up, and an empty optional differs from either zoom state, so
        // the comparison below would fail.
        std::optional<bool> zoomedWhileShown;
        QImage copiedWhileShown;
        // Runs while the message box is up. It refers to locals of this loop pass, so it is
        // removed again before they go out of scope.
        Dialogs.WhileShown = [&] {
            zoomedWhileShown = chart->IsZoomed();
            copiedWhileShown = Clipboard();
        };

        QTest::mousePress(chart, Qt::LeftButton, {}, c.From);
        QTest::mouseMove(chart, (c.From + c.To) / 2);
        QTest::mouseMove(chart, c.To);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, c.To);
        Dialogs.WhileShown = nullptr;

        EXPECT_EQ(Dialogs.Boxes, std::vector{Copied()});
        EXPECT_EQ(zoomedWhileShown, zoomedBefore);
        EXPECT_TRUE(copiedWhileShown == before);
        EXPECT_EQ(chart->IsZoomed(), c.ZoomedAfter);
        // The chart now looks different while the clipboard still holds the picture from before
        // the drag, so the zoom did not trigger a second copy.
        EXPECT_FALSE(chart->Render() == before);
        EXPECT_TRUE(Clipboard() == before);
    }
}

} // namespace
} // namespace zeltrovan::ui
