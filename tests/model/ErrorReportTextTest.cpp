/*
 * Runs ErrorReportText over a table of descriptions and compares the whole result.
 */
#include "model/ErrorReportText.h"

#include <gtest/gtest.h>
#include <string_view>
#include <utility>

namespace zeltrovan {
namespace {

// The last byte decides: '/' is 0x2F, just above the period's 0x2E, and gains a period; ')' is
// 0x29 and does not. A last byte of 0xB0 ranks above only when compared as unsigned.
TEST(ErrorReportText, PeriodOnlyAfterCharactersAboveThePeriod) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"List index out of bounds (0)", "List index out of bounds (0)"},
        {"Cannot create file ", "Cannot create file "},
        {"", ""},
        {"done.", "done."},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a!", "a!"},
        {"a/", "a/."},
        {"file 0", "file 0."},
        {"\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0",
         "\xD0\xBE\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0."},
    };
    for (const auto& [description, shown] : cases) {
        EXPECT_EQ(ErrorReportText(description), shown) << description;
    }
}

} // namespace
} // namespace zeltrovan
