#pragma once

#include "output/TextFormat.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zeltrovan {

// One field of a record: absent (an empty field, null in JSON), a number written with the
// rules' digits, a whole number, or a text.
using TRecordField = std::variant<std::monostate, double, std::int64_t, std::string>;

// Writes records of named fields to out as the format's rules say: Tsv as tab-separated lines
// without a header, Csv after a header line of the names, JsonLines as one object a record.
class TRecordWriter {
  public:
    TRecordWriter(std::ostream& out, const TTextFormatRules& rules, const std::vector<std::string>& names);

    // fields holds one field for each name, in the same order.
    void Write(std::span<const TRecordField> fields);

    // Ends the run as the format does (JSON Lines' closing object).
    void Finish(std::span<const std::string> messages, int status);

  private:
    std::ostream& FOut;
    TTextFormatRules FRules;
    std::vector<std::string> FLeads; // what precedes each field
    std::string FLine;
};

} // namespace zeltrovan
