/*
 * Writes records line by line, leaving separators, quoting and number layout to the format rules.
 * The constructor sends the header at once and stores each field's lead, so Write only joins leads
 * and values in a reused string.
 */
#include "output/RecordWriter.h"

#include <string_view>

namespace zeltrovan {

TRecordWriter::TRecordWriter(std::ostream& out, const TTextFormatRules& rules,
                             const std::vector<std::string>& names)
    : FOut(out), FRules(rules) {
    // These views are needed only for the header; FLeads holds its own strings, so names need not
    // outlive the constructor.
    const std::vector<std::string_view> views(names.begin(), names.end());
    FOut << FRules.Header(views);
    for (std::size_t i = 0; i < names.size(); ++i) {
        FLeads.push_back(FRules.FieldLead(i, names[i]));
    }
}

void TRecordWriter::Write(std::span<const TRecordField> fields) {
    FLine = FRules.LineStart();
    // Stops at the shorter list: surplus fields are dropped and missing ones are not filled in.
    for (std::size_t i = 0; i < fields.size() && i < FLeads.size(); ++i) {
        FLine += FLeads[i];
        const TRecordField& field = fields[i];
        if (const auto* number = std::get_if<double>(&field)) {
            FRules.AppendNumber(FLine, *number);
        } else if (const auto* whole = std::get_if<std::int64_t>(&field)) {
            FLine += std::to_string(*whole);
        } else if (const auto* text = std::get_if<std::string>(&field)) {
            FRules.AppendText(FLine, *text);
        } else {
            FLine += FRules.Absent();
        }
    }
    FLine += FRules.LineEnd();
    FOut << FLine;
}

void TRecordWriter::Finish(std::span<const std::string> messages, int status) {
    FRules.Finish(FOut, messages, status);
}

} // namespace zeltrovan
