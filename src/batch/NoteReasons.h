#pragma once

#include <string>
#include <string_view>

namespace zeltrovan::batch {

// What a note says in English, and a stable code for what stopped or failed: the window's
// message boxes, which speak Russian, in English words; the program's own lines, English
// already, as they are. Code names the first line's reason: "M4" and "M5" for the readings
// that stop, "no-data", "equal-times", "bad-position", "bad-period" for the steps that stop on
// the data, "bad-option" for a usage error, "cannot-open" and "cannot-read" for a file,
// "out-of-memory", "failure" for another failure, "prewhitening-stopped", and "note" for
// another line; empty for no note.
struct TNoteReason {
    std::string Code;
    std::string English;
};

// note as PlainLines leaves it (a line feed between lines); status is its file's exit status.
TNoteReason ReasonOf(std::string_view note, int status);

} // namespace zeltrovan::batch
