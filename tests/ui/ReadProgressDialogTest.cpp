// The progress dialog of a long reading, driven through Advance() as the reading calls it, on
// a clock the test moves.
#include "ui/ReadProgressDialog.h"

#include "PaintCounter.h"
#include "QtPrinters.h"
#include "ui/BusyCursor.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace zeltrovan::ui {
namespace {

using namespace std::chrono_literals;
using testing::TPaintCounter;

// Progress reads the time through a lambda over Now, so time stands still unless a test moves it.
// Progress is declared last because it uses Window and Now, and is thus destroyed first.
class ReadProgressDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        Window.resize(400, 300);
        Window.installEventFilter(&Counter);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    // The reading has run for elapsed.
    bool AdvanceAt(std::chrono::milliseconds elapsed, std::uint64_t read, std::uint64_t total) {
        // Sets the clock from Start, not from the previous call, so the elapsed times within a
        // test are absolute and should not decrease.
        Now = Start + elapsed;
        return Progress.Advance(read, total);
    }

    QWidget Window;
    TPaintCounter Counter;
    const std::chrono::steady_clock::time_point Start{};
    std::chrono::steady_clock::time_point Now = Start;
    TReadProgressDialog Progress{&Window, nullptr, [this] { return Now; }};
};

TEST_F(ReadProgressDialog, AppearsOnlyAfterHalfASecondWindowModalWithTheShareRead) {
    EXPECT_TRUE(AdvanceAt(0ms, 0, 1000));
    EXPECT_TRUE(AdvanceAt(499ms, 400, 1000));
    EXPECT_EQ(Progress.Dialog(), nullptr);

    EXPECT_TRUE(AdvanceAt(500ms, 400, 1000));
    QProgressDialog* dialog = Progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &Window);
    EXPECT_EQ(dialog->labelText(), QString::fromUtf8("Чтение файла…"));
    EXPECT_EQ(dialog->findChild<QPushButton*>()->text(), QString::fromUtf8("Отмена"));

    // Maximum and Value are what the bar must hold after the call. A negative Value means that the
    // value is not compared, as for an unknown total, where a maximum of 0 makes Qt show a busy
    // bar.
    struct TCase {
        std::uint64_t Read;
        std::uint64_t Total;
        int Maximum;
        int Value;
    };
    // The bar counts in thousandths: 2^40 of 2^41 bytes gives 500, a number that fits the bar's
    // int where the byte counts would not. 5000 of 1000 is held at 1000.
    const TCase cases[] = {
        {0, 1000, 1000, 0},
        {999, 1000, 1000, 999},
        {1000, 1000, 1000, 1000},
        {std::uint64_t{1} << 40, std::uint64_t{1} << 41, 1000, 500}, // beyond 32 bits
        {5000, 1000, 1000, 1000},                                    // a file that grew
        {12345, 0, 0, -1},                                           // no size known: a moving bar
    };
    auto elapsed = 500ms;
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Read << " of " << c.Total);
        // Moves on by a full repaint interval, so that each case is due to be shown. The dialog
        // pointer from above is used throughout, so the dialog has to survive the case that
        // reaches 1000 of 1000.
        elapsed += TReadProgressDialog::RepaintEvery;
        EXPECT_TRUE(AdvanceAt(elapsed, c.Read, c.Total));
        EXPECT_EQ(dialog->maximum(), c.Maximum);
        if (c.Value >= 0) {
            EXPECT_EQ(dialog->value(), c.Value);
        }
    }
}

TEST_F(ReadProgressDialog, TheWindowUnderneathRepaintsWhileTheReadingGoesOn) {
    EXPECT_TRUE(AdvanceAt(600ms, 10, 1000));
    ASSERT_NE(Progress.Dialog(), nullptr);
    for (int step = 1; step <= 3; ++step) {
        const int before = Counter.Paints;
        // update() only queues a paint, and the test runs no event loop of its own here, so a
        // higher count shows that Advance() let the window's events through.
        Window.update();
        EXPECT_TRUE(AdvanceAt(600ms + step * TReadProgressDialog::RepaintEvery, 10 + step, 1000));
        EXPECT_GT(Counter.Paints, before) << step;
    }
}

TEST_F(ReadProgressDialog, CancelEndsTheReadingForGood) {
    EXPECT_TRUE(AdvanceAt(700ms, 100, 1000));
    ASSERT_NE(Progress.Dialog(), nullptr);
    auto* cancel = Progress.Dialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);

    // The answer to the click arrives as the return value of the next Advance(), which also takes
    // the dialog away. The call at ten seconds, long past the half-second delay, checks that the
    // cancellation lasts.
    EXPECT_FALSE(AdvanceAt(700ms + TReadProgressDialog::RepaintEvery, 200, 1000));
    EXPECT_EQ(Progress.Dialog(), nullptr);
    EXPECT_FALSE(AdvanceAt(10s, 300, 1000));
}

TEST(ReadProgressDialogCursor, TheBusyCursorPausesWhileTheDialogShowsAndReturnsAfter) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Declared before progress, which holds its address, so that it is destroyed after it.
    TBusyCursor busy;
    std::chrono::steady_clock::time_point now{};
    TReadProgressDialog progress(&window, &busy, [&now] { return now; });
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    // One second is past the half-second delay, so the next Advance() opens the dialog at once.
    now += 1s;
    EXPECT_TRUE(progress.Advance(1, 2));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    progress.Close();
    EXPECT_EQ(progress.Dialog(), nullptr);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace zeltrovan::ui
