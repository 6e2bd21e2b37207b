#pragma once

#include "ScriptedDialogs.h"
#include "ui/Unit1.h"
#include "ui/chart/Chart.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace zeltrovan::testing {

inline QString U(const char* text) {
    return QString::fromUtf8(text);
}

// Form1 on scripted dialogs, in the C locale, with a temporary folder for data and picture
// files. The current directory, which confirmed file dialogs move, is restored after each test.
class TFormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        Form.setLocale(QLocale::c());
        Dialogs.Edit2Text = [this] { return Edit("Edit2")->text(); };
    }
    void TearDown() override { std::filesystem::current_path(StartDirectory); }

    QLineEdit* Edit(const char* name) { return Form.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    ui::TChart* Chart(const char* name) { return Form.findChild<ui::TChart*>(QString::fromLatin1(name)); }
    void Click(const char* name) {
        auto* button = Form.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    std::filesystem::path FolderPath() const { return std::filesystem::path(Folder.path().toStdString()); }
    std::filesystem::path WriteDataFile(const char* name, const std::string& bytes) const {
        const std::filesystem::path path = FolderPath() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Processes a file through Button1 and forgets the boxes that showed.
    void Process(const std::filesystem::path& path) {
        Dialogs.OpenAnswers.push_back(path);
        Click("Button1");
        Dialogs.Boxes.clear();
    }
    static TShownBox Message(const QString& text, const QString& edit2 = QString()) {
        return {false, text, false, edit2};
    }
    static TShownBox ErrorReport(const QString& text, const QString& edit2 = QString()) {
        return {true, text, false, edit2};
    }

    const std::filesystem::path StartDirectory = std::filesystem::current_path();
    QTemporaryDir Folder;
    TScriptedDialogs Dialogs;
    ui::TForm1 Form{QStringLiteral("/opt/zeltrovan/bin/zeltrovan"), &Dialogs};
    TWorkData& Data = Form.WorkData();
};

// A small file in the default layout: times in 1-9, values in 11-18, CR LF.
inline const std::string SmallFile = "    0.000   1.0000\r\n    0.500   2.0000\r\n    1.000   0.5000\r\n";

} // namespace zeltrovan::testing
