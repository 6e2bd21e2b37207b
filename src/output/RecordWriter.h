#pragma once

#include "output/TextFormat.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zeltrovan {

// One field of a record: absent (an empty field, null in JSON), a number written with 17
// significant digits, a whole number, or a text.
using TRecordField = std::variant<std::monostate, double, std::int64_t, std::string>;

// Writes records of named fields to out: Tsv as tab-separated lines without a header, Csv
// after a header line of the names, JsonLines as one object a record; texts are escaped as
// TextEscapes.h says for each.
class TRecordWriter {
  public:
    TRecordWriter(std::ostream& out, TTextFormat format, std::vector<std::string> names);

    // fields holds one field for each name, in the same order.
    void Write(std::span<const TRecordField> fields);

  private:
    std::ostream& FOut;
    TTextFormat FFormat;
    std::vector<std::string> FNames;
    std::string FLine;
};

// The closing object of a JSON Lines run: {"messages":[...],"status":N}.
void WriteJsonRunEnd(std::ostream& out, std::span<const std::string> messages, int status);

} // namespace zeltrovan
