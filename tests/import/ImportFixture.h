#pragma once

#include "import/ProcessFile.h"
#include "import/SettingsCheck.h"
#include "model/WorkData.h"
#include "support/RecordingSink.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zeltrovan::testing {

struct TPointXY {
    double X;
    double Y;
    friend bool operator==(const TPointXY&, const TPointXY&) = default;
};

inline void PrintTo(const TPointXY& point, std::ostream* out) {
    *out << "(" << point.X << ", " << point.Y << ")";
}

inline std::vector<TPointXY> PointsOf(const TSeries& series) {
    std::vector<TPointXY> points;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        points.push_back({series.X(i), series.Y(i)});
    }
    return points;
}

// Each test works in a fresh folder of its own, which is also the current directory; the
// directory the test started in comes back afterwards.
class TImportFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        FStartDirectory = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zeltrovan-import-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        std::filesystem::current_path(Folder);
    }

    void TearDown() override {
        std::filesystem::current_path(FStartDirectory);
        std::filesystem::remove_all(Folder);
    }

    std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const {
        const auto path = Folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The whole action on bytes written to data.txt, the name the window took from its dialog.
    void Read(const std::string& bytes, char separator = '.') {
        WriteFile("data.txt", bytes);
        Data.State.DataFileName = "data.txt";
        Button1Click(Data, Boxes, separator, Messages);
    }

    // The reading alone on bytes written to data.txt, after the settings checks passed.
    TReadSummary ReadWith(const std::string& bytes, const TReadOptions& options, char separator = '.') {
        WriteFile("data.txt", bytes);
        Data.State.DataFileName = "data.txt";
        EXPECT_TRUE(CheckPositionSettings(Data.State, Boxes, Messages));
        return ProcessDataFile(Data, Boxes, separator, Messages, options);
    }

    std::vector<TPointXY> Points() const { return PointsOf(Data.Series1); }

    std::filesystem::path Folder;
    TWorkData Data;
    TImportBoxes Boxes;
    TRecordingSink Messages;

  private:
    std::filesystem::path FStartDirectory;
};

// The message texts spelled out here rather than taken from the code, so that a changed letter
// shows.
inline const std::string M1 = "Знакоместо должно быть больше нуля";
inline const std::string M2 = "Начальное знакоместо должно быть меньше конечного!";
inline const std::string M3 = "Неверен формат знакомест.\n\rДопускаются натуральные числа\n\r"
                              "или слово EOL (см. описание)";
inline const std::string M5 =
    "Проблема при чтении данных.\n\rПроверьте правильность указания знакомест,\n\r"
    "количества игнорируемых первых строк,\n\rи соответствие десятичного разделителя.";

inline std::string M4(const std::string& timeText) {
    return "Значение времени " + timeText + " меньше предыдующего.\n\rИзвините, такое не обрабатываем.";
}

} // namespace zeltrovan::testing
