/*
 * Sends the same records through each text format and compares the whole output, then checks how a
 * run is closed. A writer is given its stream, format rules and column names at construction,
 * takes records through Write and ends with Finish. Finish adds a line of messages and status in
 * JSON Lines and nothing in the other two formats.
 */
#include "output/RecordWriter.h"

#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace zeltrovan {
namespace {

TEST(RecordWriter, EachFormatWritesTheSameRecords) {
    // The string holds a comma, quotes, a tab and a newline, so each format has something to
    // escape. The values stand in the order of the column names passed to the writer below.
    const std::vector<TRecordField> fields = {std::string("a,b \"c\"\tend\nnext"), std::int64_t{-3}, 0.1,
                                              TRecordField{}, std::numeric_limits<double>::quiet_NaN()};
    struct TCase {
        TTextFormatRules Rules;
        std::string Expected;
    };
    // Tab-separated and CSV text keep an absent value (empty) apart from NaN (nan); JSON writes
    // null for both.
    const TCase cases[] = {
        {TTextFormat::Tsv, "a,b \"c\"\\tend\\nnext\t-3\t0.1\t\tnan\n"},
        {TTextFormat::Csv, "name,n,x,none,bad\n\"a,b \"\"c\"\"\tend\nnext\",-3,0.1,,nan\n"},
        {TTextFormat::JsonLines, "{\"name\":\"a,b \\\"c\\\"\\tend\\nnext\",\"n\":-3,\"x\":0.1,"
                                 "\"none\":null,\"bad\":null}\n"},
        {{TTextFormat::Tsv, TNumberDigits::Seventeen},
         "a,b \"c\"\\tend\\nnext\t-3\t0.10000000000000001\t\tnan\n"},
        {{TTextFormat::Csv, TNumberDigits::Seventeen},
         "name,n,x,none,bad\n\"a,b \"\"c\"\"\tend\nnext\",-3,0.10000000000000001,,nan\n"},
    };
    for (const TCase& c : cases) {
        std::ostringstream out;
        TRecordWriter writer(out, c.Rules, {"name", "n", "x", "none", "bad"});
        writer.Write(fields);
        EXPECT_EQ(out.str(), c.Expected);
    }
}

TEST(RecordWriter, TheJsonRunEndCarriesTheMessages) {
    std::ostringstream out;
    const std::vector<std::string> messages = {"Убрано точек: 0", "two\nlines"};
    // No record is written first, so the closing line is the entire output.
    TRecordWriter(out, TTextFormat::JsonLines, {"a"}).Finish(messages, 4);
    EXPECT_EQ(out.str(), "{\"messages\":[\"Убрано точек: 0\",\"two\\nlines\"],\"status\":4}\n");
}

TEST(RecordWriter, OnlyJsonLinesClosesTheRun) {
    const std::vector<std::string> messages = {"M"};
    for (const TTextFormat format : {TTextFormat::Tsv, TTextFormat::Csv}) {
        std::ostringstream out;
        TRecordWriter writer(out, format, {"a"});
        // Taken before Finish, so the comparison holds whatever the constructor has already
        // written.
        const std::string header = out.str();
        writer.Finish(messages, 1);
        EXPECT_EQ(out.str(), header);
    }
}

} // namespace
} // namespace zeltrovan
