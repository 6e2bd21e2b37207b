#include "FormFixture.h"
#include "support/DeepFolder.h"

#include <optional>

namespace zeltrovan::testing {
namespace {

namespace fs = std::filesystem;

class FormChosenFile : public TFormFixture {};

// What the open dialog's path becomes: the name in Edit2 and DataFileName, which are the same,
// and the folder it is read in. A name that is not UTF-8 is shown as the file system decodes it.
TEST_F(FormChosenFile, ThePathBecomesTheShownNameAndTheFolder) {
    const fs::path base = FolderPath();
    fs::create_directories(base / "a");
    fs::create_directory(base / "dir");
    WriteDataFile("small.txt", SmallFile);
    WriteDataFile("a/b.txt", SmallFile);
    const std::string notUtf8 = "\xff\xfe.txt";
    WriteDataFile(notUtf8.c_str(), SmallFile);
    const TDeepFolder deep(base);
    const QString isAFolder = QStringLiteral("Cannot open file \"dir\": Is a directory");

    const struct {
        const char* Name;
        fs::path Chosen;
        QString Edit2;
        std::string DataFileName;
        std::optional<fs::path> Folder; // under base; nullopt where the path is too long to compare
        std::size_t Points;             // 0: the opening fails with ErrorText
        QString ErrorText;
    } cases[] = {
        {"a plain name", "small.txt", QStringLiteral("small.txt"), "small.txt", fs::path("."), 3, {}},
        {"a full path", base / "a" / "b.txt", QStringLiteral("b.txt"), "b.txt", fs::path("a"), 3, {}},
        {"dir/", "dir/", QStringLiteral("dir"), "dir", fs::path("."), 0, isAFolder},
        {"dir//", "dir//", QStringLiteral("dir"), "dir", fs::path("."), 0, isAFolder},
        {"./dir/", "./dir/", QStringLiteral("dir"), "dir", fs::path("."), 0, isAFolder},
        {"a//b.txt", "a//b.txt", QStringLiteral("b.txt"), "b.txt", fs::path("a"), 3, {}},
        {"longer than PATH_MAX",
         TDeepFolder::RelativeFile(),
         QStringLiteral("data.txt"),
         "data.txt",
         std::nullopt,
         1,
         {}},
        {"not UTF-8", notUtf8, QString::fromUtf8("\uFFFD\uFFFD.txt"), notUtf8, fs::path("."), 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::current_path(base);
        Data.Series1.Clear();
        Dialogs.Boxes.clear();
        Dialogs.OpenAnswers.push_back(c.Chosen);
        Click("Button1");

        EXPECT_EQ(Edit("Edit2")->text(), c.Edit2);
        EXPECT_EQ(Data.State.DataFileName, c.DataFileName);
        // The name is found in the folder that became current.
        EXPECT_TRUE(fs::exists(c.DataFileName));
        if (c.Folder) {
            EXPECT_EQ(fs::current_path(), fs::canonical(base / *c.Folder));
        }
        EXPECT_EQ(Data.Series1.Count(), c.Points);
        if (c.Points != 0) {
            EXPECT_TRUE(Dialogs.Boxes.empty());
        } else {
            ASSERT_EQ(Dialogs.Boxes.size(), 1U);
            EXPECT_TRUE(Dialogs.Boxes[0].ErrorReport);
            EXPECT_TRUE(Dialogs.Boxes[0].Text.startsWith(c.ErrorText)) << Dialogs.Boxes[0].Text.toStdString();
            EXPECT_EQ(Dialogs.Boxes[0].Edit2, c.Edit2);
        }
    }
    fs::current_path(base);
    // The temporary folder's own removal goes by decoded names, which lose these bytes.
    fs::remove(base / notUtf8);
}

// A folder that cannot be entered stops the action before the settings are checked; the name
// already shows.
TEST_F(FormChosenFile, AFolderThatCannotBeEnteredGoesToTheErrorReport) {
    Process(WriteDataFile("small.txt", SmallFile));
    Dialogs.OpenAnswers.push_back(FolderPath() / "no-such-folder" / "data.txt");
    Click("Button1");
    ASSERT_EQ(Dialogs.Boxes.size(), 1U);
    EXPECT_TRUE(Dialogs.Boxes[0].ErrorReport);
    EXPECT_TRUE(Dialogs.Boxes[0].Text.startsWith(QStringLiteral("Cannot change to folder \"")))
        << Dialogs.Boxes[0].Text.toStdString();
    EXPECT_TRUE(Dialogs.Boxes[0].Text.contains(QStringLiteral("No such file or directory")))
        << Dialogs.Boxes[0].Text.toStdString();
    EXPECT_EQ(Dialogs.Boxes[0].Edit2, QStringLiteral("data.txt"));
    EXPECT_EQ(fs::current_path(), fs::canonical(FolderPath()));
    EXPECT_EQ(Data.Series1.Count(), 3U);
}

} // namespace
} // namespace zeltrovan::testing
