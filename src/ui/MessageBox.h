#pragma once

#include <QString>

class QWidget;

namespace zeltrovan::ui {

// The actions' texts separate lines by the pair "\n\r"; a lone '\n' or '\r' (and the pair
// "\r\n") breaks a line too. Returns the text with every break as one '\n'.
QString MessageBoxLines(const QString& text);

// The message box: a modal dialog without icon, centred on the screen, captioned with title,
// the text in the system's message font, broken at its line breaks and wrapped at half the
// screen's width, one "OK" button that Enter and Esc press. Returns when it is closed.
void ShowMessageBox(QWidget* parent, const QString& title, const QString& text);

// The general error report: the platform's message box with a stop icon and one OK button.
// text is shown as given (the period rule is the caller's).
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

} // namespace zeltrovan::ui
