/*
 * Renders the chart to an image and hands it to the clipboard or to the BMP writer.
 */
#include "ui/export/ChartExport.h"

#include "model/Failure.h"
#include "output/BmpWriter.h"
#include "ui/WindowTexts.h"
#include "ui/chart/Chart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace zeltrovan::ui {

void CopyChartToClipboard(const TChart& chart) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        throw TFailure(texts::CannotOpenClipboard);
    }
    const QImage picture = chart.Render();
    clipboard->setImage(picture);
    // The platform may refuse the data without saying so; what it hands back tells.
    const QImage held = clipboard->image();
    // Only presence and size are compared, not the pixels.
    if (held.isNull() || held.size() != picture.size()) {
        throw TFailure(texts::CannotOpenClipboard);
    }
}

void SaveChartToBmp(const TChart& chart, const std::string& fileName) {
    // BGR888 stores blue, green, red in that byte order, as 24-bit BMP rows do.
    const QImage picture = chart.Render().convertToFormat(QImage::Format_BGR888);
    const TBmpPixels pixels{
        picture.width(),
        picture.height(),
        24,
        static_cast<std::size_t>(picture.bytesPerLine()),
        {picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes())},
    };
    WriteBmpFile(fileName, pixels);
}

} // namespace zeltrovan::ui
