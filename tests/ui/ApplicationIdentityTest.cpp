// The window's icon comes from the desktop's icon theme when that has a readable one, and from
// the program itself otherwise.
#include "ui/ApplicationIdentity.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zeltrovan::ui {
namespace {

// A one-folder icon theme in a scratch folder, made the application's theme while it lives.
class ScratchIconTheme : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir(Root.path()).mkpath(QStringLiteral("scratch/48x48/apps")));
        QFile index(Root.filePath(QStringLiteral("scratch/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=scratch\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QIcon::setThemeSearchPaths({Root.path()});
        QIcon::setThemeName(QStringLiteral("scratch"));
    }
    void TearDown() override {
        QIcon::setThemeName(SavedName);
        QIcon::setThemeSearchPaths(SavedPaths);
    }

    QString IconPath() const {
        return Root.filePath(QStringLiteral("scratch/48x48/apps/") + DesktopFileName() +
                             QStringLiteral(".png"));
    }

    const QString SavedName = QIcon::themeName();
    const QStringList SavedPaths = QIcon::themeSearchPaths();
    QTemporaryDir Root;
};

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(ScratchIconTheme, ThemeIconWhenReadableOwnCopyOtherwise) {
    const QImage own = QImage(QStringLiteral(":/zeltrovan/zeltrovan-48.png"))
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(own.isNull());
    QImage themed(48, 48, QImage::Format_ARGB32_Premultiplied);
    themed.fill(Qt::darkMagenta);

    // No icon in the theme: the program's own.
    EXPECT_EQ(Drawn(ApplicationIcon()), own);

    // An icon file that is no picture: the program's own.
    {
        QFile broken(IconPath());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    EXPECT_EQ(Drawn(ApplicationIcon()), own);

    // A readable one: the theme's.
    ASSERT_TRUE(QFile::remove(IconPath()));
    ASSERT_TRUE(themed.save(IconPath()));
    EXPECT_EQ(Drawn(ApplicationIcon()), themed);
}

} // namespace
} // namespace zeltrovan::ui
