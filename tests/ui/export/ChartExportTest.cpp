/*
 * Checks that a chart can be saved as a BMP file and copied to the clipboard at its own size. The
 * fixture provides one QApplication for the suite, and for each test a fresh folder and a
 * three-point series from which charts are made. The saved bytes are read back and compared with
 * what the chart renders, and file sizes are checked against the BMP layout of a 54-byte header
 * and padded rows.
 */
#include "ui/export/ChartExport.h"

#include "model/Failure.h"
#include "model/Series.h"
#include "support/SeriesFill.h"
#include "ui/chart/Chart.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace zeltrovan::ui {
namespace {

// Puts together four bytes, lowest first, as BMP stores its numbers. The casts come before the
// shifts because a byte of 128 or more shifted by 24 would not fit a signed int. at() throws on a
// file that is too short instead of reading past its end.
std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
}

class ChartExport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps using argc and argv for as long as it lives, well past
        // the end of this function.
        static int argc = 1;
        static char name[] = "test_chart_export";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. If one exists already, FApplication stays
        // null and the delete in TearDownTestSuite does nothing, so only an application made here
        // is destroyed here.
        if (QApplication::instance() == nullptr) {
            FApplication = new QApplication(argc, argv);
        }
    }
    static void TearDownTestSuite() {
        delete FApplication;
        FApplication = nullptr;
    }

    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder, which TearDown deletes whole.
        FFolder =
            std::filesystem::temp_directory_path() / ("zeltrovan_chart_export_" + std::to_string(::getpid()));
        std::filesystem::create_directories(FFolder);
        testing::Fill(FSeries, {{1, 2}, {2, 5}, {3, 3}});
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    // A chart with a gradient whose bottom and top rows differ, at the given size.
    std::unique_ptr<TChart> MakeChart(int width, int height) {
        auto chart = std::make_unique<TChart>();
        // The chart is given the address of a fixture member, which outlives the charts that the
        // tests hold as locals.
        chart->AddSeries(&FSeries, TSeriesKind::Line);
        chart->SetGradient(QColor(255, 255, 255), QColor(0, 0, 255));
        chart->resize(width, height);
        return chart;
    }

    static std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
        // Binary mode and stream buffer iterators keep each byte as it is, with no skipped blanks.
        // A file that cannot be opened gives an empty vector, which the size check then reports.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static QApplication* FApplication;
    std::filesystem::path FFolder;
    TSeries FSeries{colours::Red};
};

QApplication* ChartExport::FApplication = nullptr;

std::size_t BmpSize(int width, int height) {
    // Rows are padded to a multiple of 4 bytes. 753 pixels take 2259 bytes, padded to 2260, so 289
    // rows give 653194 with the header; 400 pixels take 1200 and need no padding.
    return 54 + (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4 * static_cast<std::size_t>(height);
}

TEST_F(ChartExport, BmpOfEachChartSizeHoldsTheRenderedPixelsBottomUp) {
    for (const QSize size : {QSize(753, 289), QSize(400, 225)}) {
        const auto chart = MakeChart(size.width(), size.height());
        const std::filesystem::path path = FFolder / "chart.bmp";
        SaveChartToBmp(*chart, path.string());

        const std::vector<std::uint8_t> bytes = ReadAll(path);
        ASSERT_EQ(bytes.size(), BmpSize(size.width(), size.height())) << size.width();
        // Byte 2 holds the file size, 18 the width, 22 the height and 28 the bits per pixel. A
        // positive height marks rows stored bottom up.
        EXPECT_EQ(Read32(bytes, 2), bytes.size());
        EXPECT_EQ(Read32(bytes, 18), static_cast<std::uint32_t>(size.width()));
        EXPECT_EQ(Read32(bytes, 22), static_cast<std::uint32_t>(size.height()));
        EXPECT_EQ(bytes[28], 24);

        // The first row of the file is the picture's bottom row, pixels blue, green, red.
        const QImage picture = chart->Render();
        const std::size_t stride = (static_cast<std::size_t>(size.width()) * 3 + 3) / 4 * 4;
        const std::pair<int, int> probes[] = {{0, size.height() - 1},
                                              {size.width() - 1, size.height() - 1},
                                              {0, 0},
                                              {size.width() / 2, size.height() / 2}};
        for (const auto& [x, y] : probes) {
            const QRgb expected = picture.pixel(x, y);
            // Picture row y is file row height - 1 - y. With 289 rows, y = 288 starts at byte 54
            // and y = 0 at 54 + 288 * 2260 = 650934.
            const std::size_t at = 54 + static_cast<std::size_t>(size.height() - 1 - y) * stride +
                                   static_cast<std::size_t>(x) * 3;
            EXPECT_EQ(bytes[at], qBlue(expected)) << x << "," << y;
            EXPECT_EQ(bytes[at + 1], qGreen(expected)) << x << "," << y;
            EXPECT_EQ(bytes[at + 2], qRed(expected)) << x << "," << y;
        }
        // The gradient makes the bottom and the top differ; a flipped file would show it.
        EXPECT_NE(picture.pixel(0, 0), picture.pixel(0, size.height() - 1));
    }
}

TEST_F(ChartExport, SecondSaveUnderTheSameNameOverwritesRelativeToTheWorkingFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(FFolder);
    const auto functionChart = MakeChart(753, 289);
    const auto spectrumChart = MakeChart(400, 225);
    SaveChartToBmp(*functionChart, "picture");
    const std::size_t firstSize = std::filesystem::file_size(FFolder / "picture");
    // The second picture is the smaller one, so a save that wrote over the old file without
    // cutting it short would leave 653194 bytes instead of 270054.
    SaveChartToBmp(*spectrumChart, "picture");
    const std::size_t secondSize = std::filesystem::file_size(FFolder / "picture");
    // The working folder belongs to the whole process, so it is set back before TearDown deletes
    // FFolder.
    std::filesystem::current_path(before);

    EXPECT_EQ(firstSize, BmpSize(753, 289));
    EXPECT_EQ(secondSize, BmpSize(400, 225));
}

TEST_F(ChartExport, EmptyNameCannotBeCreated) {
    const auto chart = MakeChart(400, 225);
    try {
        SaveChartToBmp(*chart, "");
        // Reached only when no exception came. One of another type is not caught here, and
        // GoogleTest reports it as a failure.
        ADD_FAILURE() << "an empty name was saved";
    } catch (const TFileError& failure) {
        EXPECT_STREQ(failure.what(), "Cannot create file ");
    }
}

TEST_F(ChartExport, ClipboardHoldsOnlyThePictureOfTheChartsSize) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // Text is put there first, so that its absence afterwards shows that the copy replaced the
    // contents and did not add to them.
    clipboard->setText("earlier contents");
    for (const QSize size : {QSize(753, 289), QSize(400, 225)}) {
        const auto chart = MakeChart(size.width(), size.height());
        CopyChartToClipboard(*chart);
        const QImage held = clipboard->image();
        EXPECT_EQ(held.size(), size);
        EXPECT_EQ(held.pixel(0, 0), chart->Render().pixel(0, 0));
        ASSERT_NE(clipboard->mimeData(), nullptr);
        EXPECT_FALSE(clipboard->mimeData()->hasText());
    }
}

} // namespace
} // namespace zeltrovan::ui
