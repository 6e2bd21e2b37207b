/*
 * Reports the progress of a long read and lets the user stop it. The caller passes its byte counts
 * to Advance and goes on while that returns true; the clock decides when the dialog appears and
 * how often it repaints, so a short read shows nothing. The busy cursor is paused while the dialog
 * is up and comes back when it closes.
 */
#include "ui/ReadProgressDialog.h"

#include "ui/BusyCursor.h"
#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <algorithm>

namespace zeltrovan::ui {

// FStart calls FClock, so FClock must stay declared before it in the class: members are
// initialised in declaration order.
TReadProgressDialog::TReadProgressDialog(QWidget* window, TBusyCursor* busy, TClock clock)
    : FWindow(window), FBusy(busy), FClock(std::move(clock)), FStart(FClock()) {}

TReadProgressDialog::~TReadProgressDialog() {
    Close();
}

void TReadProgressDialog::Show() {
    FPause = std::make_unique<TBusyPause>(FBusy);
    FDialog = std::make_unique<QProgressDialog>(QString::fromUtf8(texts::ReadingFile),
                                                QString::fromUtf8(texts::CancelReading), 0, Steps, FWindow);
    FDialog->setObjectName(QStringLiteral("ReadProgress"));
    FDialog->setWindowModality(Qt::WindowModal);
    // Shown now and kept until Close(), whatever the bar's value: the delay is ours.
    FDialog->setMinimumDuration(0);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->show();
}

bool TReadProgressDialog::Advance(std::uint64_t bytesRead, std::uint64_t bytesTotal) {
    // A cancel is final: later calls return false at once and do not open the dialog again.
    if (FCancelled) {
        return false;
    }
    const auto now = FClock();
    if (FDialog == nullptr) {
        if (now - FStart < ShowAfter) {
            return true;
        }
        Show();
    } else if (now - FLastRepaint < RepaintEvery) {
        return true;
    }
    FLastRepaint = now;
    // A size not known: the bar only moves.
    FDialog->setRange(0, bytesTotal == 0 ? 0 : Steps);
    if (bytesTotal != 0) {
        // The count is capped at the total, so the value stays within Steps even if more bytes
        // arrive than announced; half the bytes give half of Steps, rounded down.
        const long double share = static_cast<long double>(std::min(bytesRead, bytesTotal)) / bytesTotal;
        FDialog->setValue(static_cast<int>(share * Steps));
    }
    // The window repaints, and a press of the cancel button arrives.
    QCoreApplication::processEvents();
    if (FDialog->wasCanceled()) {
        FCancelled = true;
        // This destroys the dialog, so FDialog must not be used after it.
        Close();
        return false;
    }
    return true;
}

void TReadProgressDialog::Close() {
    // The dialog goes before the pause, whose destructor takes the busy cursor again. Both resets
    // do nothing when already empty, so the destructor may call this after a cancel.
    FDialog.reset();
    FPause.reset();
}

// Null before the dialog is first shown and again after Close().
QProgressDialog* TReadProgressDialog::Dialog() const noexcept {
    return FDialog.get();
}

} // namespace zeltrovan::ui
