/*
 * Escapes text for the three output formats. JsonString walks the text one UTF-8 character at a
 * time and relies on Utf8CharacterLength to tell valid characters from stray bytes, while the TSV
 * and CSV functions work byte by byte and append to the caller's line.
 */
#include "output/TextEscapes.h"

namespace zeltrovan {

namespace {

constexpr char Hex[] = "0123456789abcdef";

// The length of the valid UTF-8 character at text[i], or 0 when the byte there starts none:
// no overlong form, no surrogate, nothing above U+10FFFF (the rules Python's decoder keeps).
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned least = 0x80; // the second byte's range, narrower after some leads
    unsigned most = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED, one above 9F would
        // be a surrogate.
        least = lead == 0xE0 ? 0xA0 : least;
        most = lead == 0xED ? 0x9F : most;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4, one above 8F would pass
        // U+10FFFF.
        least = lead == 0xF0 ? 0x90 : least;
        most = lead == 0xF4 ? 0x8F : most;
    } else {
        return 0;
    }
    // The length test must come first, as it keeps the reads of later bytes inside the text.
    if (i + length > text.size() || byte(i + 1) < least || byte(i + 1) > most) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t length = Utf8CharacterLength(text, i);
        if (length == 0) {
            quoted += "\\udc";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 15];
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20) {
            quoted += "\\u00";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 15];
        } else {
            quoted += text.substr(i, length);
        }
        i += length;
    }
    quoted += '"';
    return quoted;
}

void AppendTsvText(std::string& line, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        // Doubling the backslash keeps a literal backslash followed by 't' distinct from an
        // escaped tab.
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

void AppendCsvText(std::string& line, std::string_view text) {
    // Text without special characters is appended unquoted, and an empty text adds nothing.
    // Otherwise a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

} // namespace zeltrovan
