// The small text rules of the window: application title, period rule, line breaks of the
// message box, regional separators, the exit box and the dialogs' start folder.
#include "QtPrinters.h"
#include "model/ProgramVersion.h"
#include "ui/ApplicationTitle.h"
#include "ui/ErrorReport.h"
#include "ui/ExitBoxText.h"
#include "ui/MessageBox.h"
#include "ui/NumberSeparators.h"
#include "ui/WidgetDialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zeltrovan::ui {

// Found by argument-dependent lookup, so outside the unnamed namespace.
void PrintTo(const TNumberSeparators& separators, std::ostream* out) {
    *out << "decimal '" << separators.Decimal << "', thousands U+" << std::hex
         << static_cast<unsigned>(separators.Thousands.unicode());
}

namespace {

// Both strings are UTF-8 and are decoded with QString::fromUtf8 where they are compared, so the
// tables can hold Cyrillic and umlauts. Input also labels a failing case.
struct TTextCase {
    const char* Input;
    const char* Expected;
};

// The title is the part after the last slash, cut at its first point, with the first character
// kept and the rest put in lower case. In /opt/bin/.ZELTROVAN the point comes first, so nothing is
// left. In 1ZELTROVAN.exe the digit is the first character, so the Z already goes to lower case.
TEST(ApplicationTitle, FileNameUpToItsFirstPointWithLaterLettersInLowerCase) {
    const TTextCase cases[] = {
        {"C:/Tools/ZELTROVAN.EXE", "Zeltrovan"},
        {"/usr/local/bin/zeltrovan", "zeltrovan"}, // the first letter keeps its case
        {"./build/src/app/zeltrovan", "zeltrovan"},
        {"ZELTROVAN", "Zeltrovan"},
        {"ZELT.ROVAN.EXE", "Zelt"},               // from the first point on
        {"/opt/my.tools/ZELTROVAN", "Zeltrovan"}, // a point in the folder does not count
        {"/opt/bin/.ZELTROVAN", ""},
        {"/opt/bin/", ""},
        {"", ""},
        {"1ZELTROVAN.exe", "1zeltrovan"},
        {"/opt/ЖУК-2.EXE", "Жук-2"},
        {"ÄRGER", "Ärger"},
        {"zELTROVAN", "zeltrovan"},
    };
    for (const TTextCase& c : cases) {
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Expected)) << c.Input;
    }
}

// Only the last character decides: a code above 46, the period's own, gets a period added. So a
// closing bracket (41) or a hyphen (45) ends the text as it is, a question mark (63) gets a
// period, and an empty text stays empty.
TEST(ErrorReportText, PeriodAppendedAfterCharactersAboveThePeriod) {
    const TTextCase cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"Cannot create file ", "Cannot create file "}, // blank, 32
        {"Done.", "Done."},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a!", "a!"},
        {"(a)", "(a)"},
        {"a\"", "a\""},
        {"a+", "a+"},
        {"a\n", "a\n"},
        {"a/", "a/."}, // 47, the first code above the period
        {"Error 5", "Error 5."},
        {"Ошибка", "Ошибка."},
        {"a?", "a?."},
    };
    for (const TTextCase& c : cases) {
        EXPECT_EQ(ErrorReportText(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Expected)) << c.Input;
    }
    EXPECT_EQ(ErrorReportText(UnknownFailureDescription()).back(), u'.');
}

// Breaks are paired from left to right, and a line feed with a carriage return, in either order,
// is one break. That makes \n\r\n\r two breaks; pairing the inner \r\n first would make it three.
// Two equal characters do not pair, so \n\n\r is two breaks as well.
TEST(MessageBoxLines, EveryBreakFormBecomesOneLineFeed) {
    const TTextCase cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\n\rb", "a\nb"},
        {"a\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\n\r\n\rb", "a\n\nb"},
        {"a\n\n\rb", "a\n\nb"},
        {"a\n\r\rb", "a\n\nb"},
        {"\n\r", "\n"},
        {"a\n\r", "a\n"},
    };
    for (const TTextCase& c : cases) {
        EXPECT_EQ(MessageBoxLines(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Expected)) << c.Input;
    }
}

// Decimal is a single byte and Thousands a QChar, so the two can fail separately: for Egypt the
// decimal falls back to a point while the thousands separator U+066C is kept.
TEST(NumberSeparators, FirstCharacterOfTheLocalesSeparators) {
    struct TCase {
        QLocale Locale;
        TNumberSeparators Expected;
    };
    const TCase cases[] = {
        {QLocale::c(), {'.', u','}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {'.', u','}},
        {QLocale(QLocale::German, QLocale::Germany), {',', u'.'}},
        {QLocale(QLocale::Russian, QLocale::Russia), {',', QChar(0x00A0)}},
        // A decimal point the one-byte core cannot carry counts as unreadable.
        {QLocale(QLocale::Arabic, QLocale::Egypt), {'.', QChar(0x066C)}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ReadNumberSeparators(c.Locale), c.Expected) << c.Locale.name().toStdString();
    }
}

// A contact that is not set adds neither a line nor a break, so a web address alone gives three
// lines: heading, address, program. Those that are set come in the order author, e-mail, web
// address.
TEST(ExitBoxText, ConfiguredContactsThenTheProgramsNameAndVersionAndNoEmptyLines) {
    const std::string heading = "Автор метода и программы";
    const std::string program = "ZELTROVAN " + std::string(ProgramVersion);
    struct TCase {
        TExitContacts Contacts;
        std::string Expected;
    };
    const TCase cases[] = {
        {{}, heading + "\n\r" + program},
        {{.Author = "A. Author"}, heading + "\n\rA. Author\n\r" + program},
        {{.WebAddress = "https://host.test/z"}, heading + "\n\rhttps://host.test/z\n\r" + program},
        {{.Email = "a@host.test", .WebAddress = "https://host.test/z"},
         heading + "\n\ra@host.test\n\rhttps://host.test/z\n\r" + program},
        {{.Author = "Автор", .Email = "a@host.test", .WebAddress = "https://host.test/z"},
         heading + "\n\rАвтор\n\ra@host.test\n\rhttps://host.test/z\n\r" + program},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ExitBoxText(c.Contacts), c.Expected);
    }
    // The version is the project's, as CMake hands it over.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(QString::fromLatin1(ProgramVersion.data(), qsizetype(ProgramVersion.size())))
                    .hasMatch());
}

// An existing file gives its folder and an existing folder gives itself. A path to nothing on disk
// still loses its last part, and a bare name or an empty path falls back to the current directory.
TEST(DialogStartDirectory, ExecutablePathMeansItsFolder) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString executable = dir.filePath(QStringLiteral("zeltrovan"));
    QFile file(executable);
    // Opening for writing creates the file, so the first check below sees a path that exists and
    // is not a folder.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(DialogStartDirectory(executable), dir.path());
    EXPECT_EQ(DialogStartDirectory(dir.path()), dir.path());
    EXPECT_EQ(DialogStartDirectory(QStringLiteral("/nonexistent-zeltrovan/bin/zeltrovan")),
              QStringLiteral("/nonexistent-zeltrovan/bin"));
    EXPECT_EQ(DialogStartDirectory(QStringLiteral("zeltrovan")), QDir::currentPath());
    EXPECT_EQ(DialogStartDirectory(QString()), QDir::currentPath());
}

} // namespace
} // namespace zeltrovan::ui
