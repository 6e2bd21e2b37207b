#pragma once

#include <QIcon>
#include <QString>

namespace zeltrovan::ui {

// The name the desktop knows the program by: its desktop entry's file name without ".desktop"
// and its icon's name in the icon theme.
QString DesktopFileName();

// The window's icon: the installed theme icon where the desktop's theme has a readable one,
// otherwise the copy compiled into the program, so a missing or broken icon file never matters.
QIcon ApplicationIcon();

} // namespace zeltrovan::ui
