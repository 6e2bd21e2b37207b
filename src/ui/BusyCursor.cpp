/*
 * Keeps Qt's stack of override cursors balanced: FShown records whether this object's wait cursor
 * is on it, so repeated calls to Pause or Resume push or pop once. TBusyPause ties such a pair of
 * calls to a scope and does nothing for a null cursor.
 */
#include "ui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zeltrovan::ui {

TBusyCursor::TBusyCursor() {
    Resume();
}

TBusyCursor::~TBusyCursor() {
    Pause();
}

void TBusyCursor::Pause() {
    if (FShown) {
        QGuiApplication::restoreOverrideCursor();
        FShown = false;
    }
}

void TBusyCursor::Resume() {
    if (!FShown) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        FShown = true;
    }
}

TBusyPause::TBusyPause(TBusyCursor* busy) : FBusy(busy) {
    if (FBusy != nullptr) {
        FBusy->Pause();
    }
}

TBusyPause::~TBusyPause() {
    if (FBusy != nullptr) {
        FBusy->Resume();
    }
}

} // namespace zeltrovan::ui
