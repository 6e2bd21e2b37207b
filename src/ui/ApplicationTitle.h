#pragma once

#include <QString>

namespace zeltrovan::ui {

// The title that captions every message box and error report: argv[0]'s file name without its
// folder and without everything from its first point on, every character after the first in
// lower case ("C:/Tools/ZELTROVAN.EXE" gives "Zeltrovan"). An empty name gives an empty title.
QString ApplicationTitle(const QString& argv0);

} // namespace zeltrovan::ui
