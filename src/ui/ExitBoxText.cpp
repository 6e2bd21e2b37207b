/*
 * Builds the exit box's text from the configured contacts and the program's name and version.
 */
#include "ui/ExitBoxText.h"

#include "model/ProgramVersion.h"
#include "ui/WindowTexts.h"

namespace zeltrovan::ui {

TExitContacts ConfiguredExitContacts() {
    return {.Author = ZELTROVAN_AUTHOR_NAME,
            .Email = ZELTROVAN_AUTHOR_EMAIL,
            .WebAddress = ZELTROVAN_WEB_ADDRESS};
}

std::string ExitBoxText(const TExitContacts& contacts) {
    std::string text = texts::AuthorBoxHeading;
    // Each line brings its break in front, so a skipped contact leaves no blank line: with only
    // Email given, the text has three lines.
    const auto addLine = [&text](std::string_view line) {
        if (!line.empty()) {
            text.append("\n\r").append(line);
        }
    };
    addLine(contacts.Author);
    addLine(contacts.Email);
    addLine(contacts.WebAddress);
    // The temporary string outlives the call, and append copies it.
    addLine(std::string(ProgramName) + " " + std::string(ProgramVersion));
    return text;
}

} // namespace zeltrovan::ui
