#pragma once

#include <string>

namespace zeltrovan::ui {

class TChart;

// Puts the chart, drawn as on the screen into a picture of its own size, on the clipboard as an
// image, replacing everything the clipboard held. Throws TFailure "Cannot open clipboard" when
// there is no clipboard or it does not take the picture.
void CopyChartToClipboard(const TChart& chart);

// Writes the chart, drawn as on the screen, as a 24-bit BMP file named fileName (relative to
// the current directory), created or emptied first. Throws TFileError as WriteBmpFile does.
void SaveChartToBmp(const TChart& chart, const std::string& fileName);

} // namespace zeltrovan::ui
