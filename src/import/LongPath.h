#pragma once

namespace zeltrovan {

// open(2) of name as given, relative to the current directory or absolute, also where the
// path, or the folder it is relative to, is longer than the system's path limit: the path is
// then walked one folder at a time. Returns the descriptor, or -1 with errno set.
int OpenPath(const char* name, int flags) noexcept;

} // namespace zeltrovan
