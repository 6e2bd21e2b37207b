// A seeded random walk over everything a user can do in the window: button presses, box edits,
// file-dialog outcomes and chart gestures. After every step the series must still be in
// ascending x order, nothing may have escaped the error report, and no busy cursor may be left
// over. The walk is deterministic: a failure names the seed and the step to replay.
#include "ScriptedDialogs.h"
#include "ui/Unit1.h"
#include "ui/chart/Chart.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zeltrovan::ui {
namespace {

namespace fs = std::filesystem;

// Starts both the walk's engine and the separate one in JunkBytes, so a new value changes the
// steps and the content of junk.bin together.
constexpr std::uint32_t Seed = 20261222;
// The closing expectations of the test need a walk long enough to reach a 21-bar spectrum, a saved
// and a copied picture and an error report, so a much smaller number can make them fail.
constexpr int Steps = 2000;

// A sine of period 1 with a few spikes for the three-sigma filter, in the default layout.
std::string GoodFile(int lines) {
    std::string text;
    char line[64];
    for (int i = 0; i < lines; ++i) {
        const double t = 0.01 * i;
        const double value = std::sin(2 * std::numbers::pi * t) + (i % 97 == 13 ? 9.0 : 0.0);
        // Each line takes 9 + 1 + 8 + 2 = 20 bytes, and DataFiles cuts the text at multiples of 20
        // to get whole lines. Other widths here would move those cuts into the middle of a line.
        std::snprintf(line, sizeof line, "%9.3f %8.4f\r\n", t, value);
        text += line;
    }
    return text;
}

std::string JunkBytes(std::size_t count) {
    // A local engine leaves FRandom alone, so the amount of junk does not shift the steps of the
    // walk.
    std::mt19937 random(Seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Name must point to a string literal: SetUp keeps the bare pointer in FDataNames after the vector
// of files is gone.
struct TDataFile {
    const char* Name;
    std::string Bytes;
};

std::vector<TDataFile> DataFiles() {
    // The good file has to stay first, because OpenAnswer favours index 0. The variants are cut
    // from it: decreasing_time.txt has 40 lines and then the first 10 again, so its time falls
    // from 0.390 back to 0.000.
    const std::string good = GoodFile(300);
    return {
        {"good.txt", good},
        {"bad_line.txt", good.substr(0, 20 * 20) + "    1.000   abc\r\n" + good.substr(20 * 20)},
        {"decreasing_time.txt", good.substr(0, 40 * 20) + good.substr(0, 10 * 20)},
        {"single_line.txt", good.substr(0, 20)},
        {"empty.txt", ""},
        {"junk.bin", JunkBytes(4096)},
        {"equal_times.txt", "    0.000   1.0000\r\n    0.000   2.0000\r\n    1.000   3.0000\r\n"},
        {"flat.txt",
         "    0.000   1.0000\r\n    1.000   1.0000\r\n    2.000   1.0000\r\n    3.000   1.0000\r\n"},
        {"overflowing.txt", "    0.000  1.7e308\r\n    0.001 -1.7e308\r\n    0.002  1.7e308\r\n"},
        {"lf_only.txt", "    0.000   1.0000\n    0.500   2.0000\n    1.000   0.5000\n"},
        {"ctrl_z.txt", "    0.000   1.0000\r\n\x1A    0.500   2.0000\r\n    1.000   0.5000\r\n"},
    };
}

// Box texts: each box's sensible values, and odd ones any box may get.
const std::map<std::string, std::vector<const char*>> SensibleTexts = {
    {"Edit1", {"1.00", "1", "0.5", "2.00", "0.9"}},
    {"Edit3", {"1", "2"}},
    {"Edit4", {"9", "EOL", "8"}},
    {"Edit5", {"11", "12"}},
    {"Edit6", {"18", "EOL", "eol"}},
    {"Edit7", {"0", "1", "5"}},
};
// Several texts sit on the limits of number types: 2147483647 is the largest signed 32-bit value
// and 2147483648 is one past it, while 1e400 is beyond the range of a double. The text 1,00 has
// the decimal comma of the German locale that SwitchLocale can set.
const char* const OddTexts[] = {
    "EOL",
    "eol",
    "0",
    "-1",
    "$FF",
    " 5",
    "1e3",
    "",
    "abc",
    "2147483647",
    "2147483648",
    "-2147483648",
    "99999999999999999999",
    "1,00",
    "0.00",
    "1.00",
    "0x10",
    "$7FFFFFFF",
    "1.0e308",
    "1e-320",
    "-0",
    "nan",
    "inf",
    "1.5",
    " ",
    "+3",
    "\xD9\xA3",
    "\t9",
    "18 ",
    "EOL1",
    "$",
    "-$1",
    "1e400",
    "0.0000001",
    "300",
};
// Each name needs a non-empty entry in SensibleTexts: the lookups use at(), which throws for an
// unknown key, and ResetBoxes takes the first text of the entry as the default.
const char* const EditNames[] = {"Edit1", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7"};

class WindowStress : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and the test body is then not run, so no step
        // works without its folder.
        ASSERT_TRUE(Folder.isValid());
        fs::create_directory(Root() / "data");
        fs::create_directory(Root() / "pictures");
        for (const TDataFile& file : DataFiles()) {
            // Binary mode keeps the line ends and the 0x1A byte exactly as listed on every
            // platform. The temporary stream closes at the end of the statement, before any step
            // can open the file.
            std::ofstream(Root() / "data" / file.Name, std::ios::binary) << file.Bytes;
            FDataNames.push_back(file.Name);
        }
        MakeForm();
    }
    // The working directory belongs to the whole process. It is put back before the fixture's
    // destruction removes Folder, so a later test does not start in a deleted directory.
    void TearDown() override { fs::current_path(StartDirectory); }

    fs::path Root() const { return fs::path(Folder.path().toStdString()); }

    // The old form is destroyed before the new one is built, so two forms never share FDialogs.
    // The new form starts in the C locale even if SwitchLocale had chosen the German one.
    void MakeForm() {
        FForm.reset();
        FForm = std::make_unique<TForm1>(QStringLiteral("/opt/zeltrovan/bin/zeltrovan"), &FDialogs);
        FForm->setLocale(QLocale::c());
        FForm->show();
    }
    // The standard fixes the raw output of mt19937 but not that of its distributions, so the
    // remainder gives the same draws with any standard library. The count must not be zero.
    std::size_t Pick(std::size_t count) { return FRandom() % count; }
    // Both ends are included: Between(-300, 300) has 601 outcomes. If high were one less than low,
    // Pick would get zero and divide by it.
    int Between(int low, int high) {
        return low + static_cast<int>(Pick(static_cast<std::size_t>(high - low + 1)));
    }
    bool Chance(int percent) { return Pick(100) < static_cast<std::size_t>(percent); }
    // findChild gives null unless a child has both this object name and this type. The callers use
    // the result unchecked, so the names in this test must match the form's.
    template <class T> T* Find(const char* name) { return FForm->findChild<T*>(QString::fromLatin1(name)); }

    // An empty optional stands for a cancelled dialog. Four draws in ten give a cancel, a missing
    // file, a missing folder or a folder in place of a file; the other six name an existing file.
    std::optional<fs::path> OpenAnswer() {
        switch (Pick(10)) {
        case 0:
            return std::nullopt;
        case 1:
            return Root() / "data" / "missing.txt";
        case 2:
            return Root() / "missing" / "good.txt";
        case 3:
            return Root() / "data";
        default:
            // With 11 files, good.txt comes up in 1/2 + 1/2 * 1/11, about 55 percent of these
            // draws, so that later steps often have data to work on.
            return Root() / "data" / FDataNames[Chance(50) ? 0 : Pick(FDataNames.size())];
        }
    }
    std::optional<fs::path> SaveAnswer() {
        switch (Pick(8)) {
        case 0:
            return std::nullopt;
        case 1:
            return Root() / "missing" / "chart.bmp";
        case 2:
            // Appending an empty name leaves a trailing separator, so this answer is a folder path
            // with no file name in it.
            return Root() / "pictures" / "";
        case 3:
            return Root() / "pictures";
        case 4:
            return Root() / "pictures" / "\xD0\xB3\xD1\x80\xD0\xB0\xD1\x84\xD0\xB8\xD0\xBA.bmp";
        default:
            return Root() / "pictures" / (Chance(50) ? "function" : "spectrum.bmp");
        }
    }

    // What the step does, noted before it is done, for the failure message.
    void Note(const std::string& what) { FWhat += FWhat.empty() ? what : "; " + what; }

    // Presses a button through its click(), with the dialog's answer scripted first.
    void Press(const char* name) {
        const std::string button = name;
        if (button == "Button1") {
            const auto answer = OpenAnswer();
            FDialogs.OpenAnswers.push_back(answer);
            Note(button + (answer ? " open " + answer->string() : " open cancelled"));
        } else if (button == "Button3" || button == "Button8") {
            const auto answer = SaveAnswer();
            FDialogs.SaveAnswers.push_back(answer);
            Note(button + (answer ? " save " + answer->string() : " save cancelled"));
        } else {
            Note(button);
        }
        Find<QPushButton>(name)->click();
        // An answer the click did not use, for instance because no dialog opened, must not wait
        // for a later press, whose note would then name a different answer.
        FDialogs.OpenAnswers.clear();
        FDialogs.SaveAnswers.clear();
        // The form is replaced only after click() has returned, since the clicked button belongs
        // to the form that MakeForm destroys.
        if (button == "Button2") {
            MakeForm(); // the window closed: the next run of the program
        }
    }

    void EditBox() {
        const char* name = EditNames[Pick(std::size(EditNames))];
        const std::vector<const char*>& sensible = SensibleTexts.at(name);
        // Half of the edits draw from the odd texts, and the text stays in the box for the steps
        // that follow until another edit or ResetBoxes replaces it.
        const char* text = Chance(50) ? sensible[Pick(sensible.size())] : OddTexts[Pick(std::size(OddTexts))];
        Note(std::string(name) + " = '" + text + "'");
        Find<QLineEdit>(name)->setText(QString::fromUtf8(text));
    }

    void ResetBoxes() {
        Note("boxes to their defaults");
        for (const char* name : EditNames) {
            Find<QLineEdit>(name)->setText(QString::fromUtf8(SensibleTexts.at(name).front()));
        }
    }

    void SwitchLocale() {
        const bool german = Chance(50);
        Note(german ? "German locale" : "C locale");
        FForm->setLocale(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    }

    // A click, a zoom drag either way, a short drag or a right drag on one of the charts.
    void Gesture() {
        static const char* const charts[] = {"Chart1", "Chart2", "Chart3"};
        const char* name = charts[Pick(std::size(charts))];
        TChart* chart = Find<TChart>(name);
        const QPoint from(Between(0, chart->width() - 1), Between(0, chart->height() - 1));
        // The press is always inside the chart, but the offset may carry the release outside it,
        // so releases beyond the edge are part of the walk too.
        const QPoint by(Between(-300, 300), Between(-200, 200));
        const Qt::MouseButton button = Chance(25) ? Qt::RightButton : Qt::LeftButton;
        const QPoint to = Chance(20) ? from : from + by;
        Note(std::string(name) + (button == Qt::LeftButton ? " left " : " right ") +
             std::to_string(from.x()) + "," + std::to_string(from.y()) + " to " + std::to_string(to.x()) +
             "," + std::to_string(to.y()));
        QTest::mousePress(chart, button, {}, from);
        QTest::mouseMove(chart, (from + to) / 2);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, button, {}, to);
    }

    void Step() {
        static const char* const buttons[] = {"Button1", "Button3", "Button4", "Button5",
                                              "Button6", "Button7", "Button8"};
        // One draw shares out the steps: 35 percent single presses, 10 the whole chain, 20 edits,
        // 4 resets, 1 locale and 30 gestures. Button2 gets 1 percent of the single presses, about
        // 7 of 2000 steps.
        const std::size_t kind = Pick(100);
        if (kind < 35) {
            Press(Chance(1) ? "Button2" : buttons[Pick(std::size(buttons))]);
        } else if (kind < 45) {
            // The whole chain in order, so that the later steps also meet data.
            for (const char* name : {"Button1", "Button5", "Button6", "Button7", "Button4"}) {
                Press(name);
            }
        } else if (kind < 65) {
            EditBox();
        } else if (kind < 69) {
            ResetBoxes();
        } else if (kind < 70) {
            SwitchLocale();
        } else {
            Gesture();
        }
    }

    // What must hold after every step; empty when it does.
    std::string Broken() const {
        // The checks run in order and the first broken rule is returned, so one message can hide a
        // second problem in the same step.
        const TWorkData& data = FForm->WorkData();
        const std::pair<const char*, const TSeries*> series[] = {{"Series1", &data.Series1},
                                                                 {"Series2", &data.Series2},
                                                                 {"Series4", &data.Series4},
                                                                 {"Series5", &data.Series5}};
        for (const auto& [name, points] : series) {
            // Equal neighbours pass, so repeated x values are allowed; only a fall in x breaks the
            // rule.
            if (!std::is_sorted(points->XValues().begin(), points->XValues().end())) {
                return std::string(name) + " is out of x order";
            }
        }
        if (QGuiApplication::overrideCursor() != nullptr) {
            return "the busy cursor stayed";
        }
        // This counter is not reset between steps, but the walk stops at the first failure, so a
        // non-zero value belongs to the step just done.
        if (FDialogs.DialogsWhileBusy != 0) {
            return "a file dialog opened under the busy cursor";
        }
        for (const testing::TShownBox& box : FDialogs.Boxes) {
            if (box.BusyCursor) {
                return "a box showed under the busy cursor: " + box.Text.toStdString();
            }
        }
        return {};
    }

    const fs::path StartDirectory = fs::current_path();
    QTemporaryDir Folder;
    std::vector<const char*> FDataNames;
    std::string FWhat; // the running step's actions
    std::mt19937 FRandom{Seed};
    testing::TScriptedDialogs FDialogs;
    // Declared last and so destroyed first: the form holds a pointer to FDialogs, which must
    // outlive it.
    std::unique_ptr<TForm1> FForm;
};

TEST_F(WindowStress, RandomStepsKeepTheSeriesOrderedAndEveryFailureInTheErrorReport) {
    std::map<std::string, int> messages;
    std::map<std::string, int> reports;
    std::size_t mostBars = 0;
    for (int step = 0; step < Steps; ++step) {
        FWhat.clear();
        try {
            Step();
            // Stays inside the try, so an exception that reaches here from painting is reported
            // with the step that led to it.
            QApplication::processEvents(); // paints the charts as they now are
        } catch (const std::exception& error) {
            FAIL() << "seed " << Seed << " step " << step << " (" << FWhat
                   << "): exception escaped: " << error.what();
        } catch (...) {
            FAIL() << "seed " << Seed << " step " << step << " (" << FWhat << "): exception escaped";
        }
        if (const std::string broken = Broken(); !broken.empty()) {
            FAIL() << "seed " << Seed << " step " << step << " (" << FWhat << "): " << broken;
        }
        for (const testing::TShownBox& box : FDialogs.Boxes) {
            ++(box.ErrorReport ? reports : messages)[box.Text.toStdString()];
        }
        // Cleared only after Broken and the tally have read the boxes. Left in place, they would
        // be counted again in the next step.
        FDialogs.Boxes.clear();
        // The maximum is kept because the bars of one step may be gone later, at the latest when
        // Button2 brings a new form.
        mostBars = std::max(mostBars, FForm->WorkData().Series2.Count());
    }

    int reportCount = 0;
    int messageCount = 0;
    for (const auto& [text, count] : messages) {
        messageCount += count;
    }
    std::printf("seed %u, %d steps: %d message boxes; error reports:\n", Seed, Steps, messageCount);
    for (const auto& [text, count] : reports) {
        std::printf("%6d  %s\n", count, text.c_str());
        reportCount += count;
    }
    // The walk reached the deep ends too: a spectrum, saved and copied pictures, failures.
    EXPECT_EQ(mostBars, 21U);
    // Indexing a text that was not shown inserts a count of zero, so the expectation fails
    // normally instead of throwing.
    EXPECT_GT(messages["Диаграмма скопирована в файл."], 0);
    EXPECT_GT(messages["Диаграмма скопирована в буфер."], 0);
    EXPECT_GT(reportCount, 0);
}

} // namespace
} // namespace zeltrovan::ui
