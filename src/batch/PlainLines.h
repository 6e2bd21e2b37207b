#pragma once

#include <string>
#include <string_view>

namespace zeltrovan::batch {

// A message box's text as lines of a stream: the box's line break "\n\r" becomes one line feed.
inline std::string PlainLines(std::string_view text) {
    std::string plain;
    for (std::size_t lineBreak; (lineBreak = text.find("\n\r")) != std::string_view::npos;) {
        plain += text.substr(0, lineBreak);
        plain += '\n';
        text.remove_prefix(lineBreak + 2);
    }
    plain += text;
    return plain;
}

} // namespace zeltrovan::batch
