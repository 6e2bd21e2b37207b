#include "output/TextEscapes.h"

#include <gtest/gtest.h>

namespace zeltrovan {
namespace {

TEST(TextEscapes, JsonKeepsValidUtf8AndWritesEveryOtherByteAsItsSurrogate) {
    struct TCase {
        std::string Text;
        std::string Json;
    };
    using namespace std::string_literals;
    const TCase cases[] = {
        {"\x01\\\r\x1f\"\t\n"s, R"("\u0001\\\r\u001f\"\t\n")"},
        {"\0"s, R"("\u0000")"},
        // Two, three and four bytes, each at the ends of its range.
        {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"s,
         "\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
        {"\x80"s, R"("\udc80")"},                               // a lone continuation byte
        {"\xC0\xAF"s, R"("\udcc0\udcaf")"},                     // overlong '/'
        {"\xE0\x9F\xBF"s, R"("\udce0\udc9f\udcbf")"},           // overlong three bytes
        {"\xED\xA0\x80"s, R"("\udced\udca0\udc80")"},           // a surrogate itself
        {"\xF4\x90\x80\x80"s, R"("\udcf4\udc90\udc80\udc80")"}, // above U+10FFFF
        {"\xF5\x80\x80\x80"s, R"("\udcf5\udc80\udc80\udc80")"}, // never a lead
        {"\xFF"s, R"("\udcff")"},
        {"a\xE2\x82"s, R"("a\udce2\udc82")"},                        // cut at the end
        {"\xE2\x82\xE2\x82\xAC"s, "\"\\udce2\\udc82\xE2\x82\xAC\""}, // cut, then a whole euro sign
        {"\xD0\x96\xFF"s, "\"\xD0\x96\\udcff\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(JsonString(c.Text), c.Json) << c.Json;
    }
}

TEST(TextEscapes, TsvWritesThePostgresTextFormAndCsvQuotesWhereNeeded) {
    struct TCase {
        std::string Text;
        std::string Tsv;
        std::string Csv;
    };
    const TCase cases[] = {
        {"plain name.txt", "plain name.txt", "plain name.txt"},
        {"a\tb\nc\rd\\e", "a\\tb\\nc\\rd\\\\e", "\"a\tb\nc\rd\\e\""},
        {"\\t", "\\\\t", "\\t"}, // a backslash and a t stay two characters
        {"x,\"y\"", "x,\"y\"", "\"x,\"\"y\"\"\""},
    };
    for (const TCase& c : cases) {
        std::string tsv;
        AppendTsvText(tsv, c.Text);
        EXPECT_EQ(tsv, c.Tsv);
        std::string csv;
        AppendCsvText(csv, c.Text);
        EXPECT_EQ(csv, c.Csv);
    }
}

} // namespace
} // namespace zeltrovan
