#include "output/RecordWriter.h"

#include "numtext/SeventeenDigits.h"
#include "output/TextEscapes.h"

#include <cmath>

namespace zeltrovan {

namespace {

void AppendNumber(std::string& line, double value, TTextFormat format) {
    if (format == TTextFormat::JsonLines && !std::isfinite(value)) {
        line += "null";
        return;
    }
    char text[SeventeenDigitsRoom];
    line.append(text, PutSeventeenDigits(text, value));
}

void AppendField(std::string& line, const TRecordField& field, TTextFormat format) {
    if (const auto* number = std::get_if<double>(&field)) {
        AppendNumber(line, *number, format);
    } else if (const auto* whole = std::get_if<std::int64_t>(&field)) {
        line += std::to_string(*whole);
    } else if (const auto* text = std::get_if<std::string>(&field)) {
        if (format == TTextFormat::JsonLines) {
            line += JsonString(*text);
        } else if (format == TTextFormat::Csv) {
            AppendCsvText(line, *text);
        } else {
            AppendTsvText(line, *text);
        }
    } else if (format == TTextFormat::JsonLines) {
        line += "null";
    }
}

} // namespace

TRecordWriter::TRecordWriter(std::ostream& out, TTextFormat format, std::vector<std::string> names)
    : FOut(out), FFormat(format), FNames(std::move(names)) {
    if (FFormat == TTextFormat::Csv) {
        for (std::size_t i = 0; i < FNames.size(); ++i) {
            FLine += i == 0 ? "" : ",";
            AppendCsvText(FLine, FNames[i]);
        }
        FOut << FLine << '\n';
    }
}

void TRecordWriter::Write(std::span<const TRecordField> fields) {
    FLine.clear();
    const bool json = FFormat == TTextFormat::JsonLines;
    const char separator = FFormat == TTextFormat::Tsv ? '\t' : ',';
    if (json) {
        FLine += '{';
    }
    for (std::size_t i = 0; i < fields.size() && i < FNames.size(); ++i) {
        if (i > 0) {
            FLine += separator;
        }
        if (json) {
            FLine += JsonString(FNames[i]);
            FLine += ':';
        }
        AppendField(FLine, fields[i], FFormat);
    }
    FLine += json ? "}\n" : "\n";
    FOut << FLine;
}

void WriteJsonRunEnd(std::ostream& out, std::span<const std::string> messages, int status) {
    std::string line = "{\"messages\":[";
    for (std::size_t i = 0; i < messages.size(); ++i) {
        line += i == 0 ? "" : ",";
        line += JsonString(messages[i]);
    }
    line += "],\"status\":" + std::to_string(status) + "}\n";
    out << line;
}

} // namespace zeltrovan
