/*
 * Holds the choices that differ between the formats, so that writers can assemble a line without
 * testing the format themselves. Names and texts go through the escaping functions, and TSV is the
 * case left after each switch.
 */
#include "output/TextFormat.h"

#include "output/TextEscapes.h"

namespace zeltrovan {

std::string TTextFormatRules::Header(std::span<const std::string_view> names) const {
    if (FFormat != TTextFormat::Csv) {
        return {};
    }
    std::string header;
    for (std::size_t i = 0; i < names.size(); ++i) {
        header += i == 0 ? "" : ",";
        AppendCsvText(header, names[i]);
    }
    return header + '\n';
}

std::string TTextFormatRules::FieldLead(std::size_t index, std::string_view name) const {
    switch (FFormat) {
    case TTextFormat::Csv:
        return index == 0 ? "" : ",";
    case TTextFormat::JsonLines:
        // For index 1 and the name y this gives ,"y": with the name escaped like any other text.
        return (index == 0 ? "" : ",") + JsonString(name) + ':';
    case TTextFormat::Tsv:
        break;
    }
    return index == 0 ? "" : "\t";
}

std::string_view TTextFormatRules::LineStart() const noexcept {
    return FFormat == TTextFormat::JsonLines ? "{" : "";
}

std::string_view TTextFormatRules::LineEnd() const noexcept {
    return FFormat == TTextFormat::JsonLines ? "}\n" : "\n";
}

void TTextFormatRules::AppendNumber(std::string& line, double value) const {
    char text[NumberRoom];
    // PutNumber returns the end of what it wrote, so the range needs no terminating zero.
    line.append(text, PutNumber(text, value));
}

void TTextFormatRules::AppendText(std::string& line, std::string_view text) const {
    switch (FFormat) {
    case TTextFormat::Csv:
        AppendCsvText(line, text);
        return;
    case TTextFormat::JsonLines:
        line += JsonString(text);
        return;
    case TTextFormat::Tsv:
        break;
    }
    AppendTsvText(line, text);
}

std::string_view TTextFormatRules::Absent() const noexcept {
    // In CSV and TSV an absent field looks the same as an empty text; only JSON tells null from
    // "".
    return FFormat == TTextFormat::JsonLines ? "null" : "";
}

void TTextFormatRules::Finish(std::ostream& out, std::span<const std::string> messages, int status) const {
    if (FFormat != TTextFormat::JsonLines) {
        return;
    }
    // The closing line is built whole before it is sent; with no messages the array is written as
    // [].
    std::string line = "{\"messages\":[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        line += i == 0 ? "" : ",";
        line += JsonString(messages[i]);
    }
    line += "],\"status\":" + std::to_string(status) + "}\n";
    out << line;
}

} // namespace zeltrovan
