// Time and value in numbered, delimited fields: the same numbers, order rule, skip count and
// messages as the fixed columns.
#include "ImportFixture.h"
#include "import/FieldRules.h"

#include <cstdio>
#include <random>

namespace zeltrovan::testing {
namespace {

using namespace std::string_literals;

class DelimitedFields : public TImportFixture {
  protected:
    TReadSummary ReadDelimited(const std::string& bytes, TDelimitedFields fields, char separator = '.') {
        Data = {};
        Messages.Texts.clear();
        TReadOptions options;
        options.Fields = fields;
        return ReadWith(bytes, options, separator);
    }
};

// The same random values written in fixed columns and in delimited forms read alike: every
// point, PrevTime, and the message at the decreasing time that ends them.
TEST_F(DelimitedFields, ReadLikeFixedColumnsOfTheSameValues) {
    std::mt19937 random(1251);
    std::vector<std::pair<std::string, std::string>> values;
    double time = -50;
    for (int i = 0; i < 3000; ++i) {
        // Mostly rising, now and then equal, once falling near the end.
        time += i == 2900 ? -1.0 : (random() % 8 == 0 ? 0.0 : 0.001 * static_cast<double>(random() % 5000));
        char t[32];
        char v[32];
        std::snprintf(t, sizeof t, "%.4f", time);
        std::snprintf(v, sizeof v, "%.6e", std::uniform_real_distribution<double>(-1e6, 1e6)(random));
        values.emplace_back(t, v);
    }
    std::string fixed = "header line, skipped\r\n";
    for (const auto& [t, v] : values) {
        char row[64];
        std::snprintf(row, sizeof row, "%12s %14s\r\n", t.c_str(), v.c_str());
        fixed += row;
    }
    Boxes = {"1", "12", "14", "EOL", "1"};
    ReadWith(fixed, {});
    const auto expectedPoints = Points();
    const auto expectedMessages = Messages.Texts;
    const double expectedPrevTime = Data.State.PrevTime;
    ASSERT_EQ(expectedPoints.size(), 2901u);
    ASSERT_EQ(expectedMessages.size(), 1u);

    const struct {
        const char* Name;
        TDelimitedFields Fields;
        const char* LineEnd;
        // The row of time t and value v, value first when swapped.
        std::string (*Row)(const std::string& t, const std::string& v);
    } forms[] = {
        {"blanks, LF",
         {1, 2, 0},
         "\n",
         [](const std::string& t, const std::string& v) { return t + " " + v; }},
        {"tabs and blanks around, CR LF",
         {1, 2, 0},
         "\r\n",
         [](const std::string& t, const std::string& v) { return " \t" + t + "\t \t" + v + " "; }},
        {"comma, CR",
         {1, 2, ','},
         "\r",
         [](const std::string& t, const std::string& v) { return t + "," + v; }},
        {"semicolon, quoted, LF",
         {1, 2, ';'},
         "\n",
         [](const std::string& t, const std::string& v) { return "\"" + t + "\";\"" + v + "\""; }},
        {"value first, third column",
         {3, 1, ','},
         "\r\n",
         [](const std::string& t, const std::string& v) { return v + ",x," + t + ",ignored"; }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Name);
        std::string bytes = "header line, skipped"s + form.LineEnd;
        for (const auto& [t, v] : values) {
            bytes += form.Row(t, v) + form.LineEnd;
        }
        Boxes.Edit7 = "1";
        const TReadSummary summary = ReadDelimited(bytes, form.Fields);
        EXPECT_EQ(summary.End, TReadEnd::TimeDecreased);
        EXPECT_EQ(Points(), expectedPoints);
        EXPECT_EQ(Data.State.PrevTime, expectedPrevTime);
        ASSERT_EQ(Messages.Texts.size(), 1u);
        // The message quotes the time field as it stands in the line.
        EXPECT_NE(Messages.Texts.front().find(values[2900].first), std::string::npos)
            << Messages.Texts.front();
    }
}

TEST_F(DelimitedFields, LinesThatConvertAndLinesThatDoNot) {
    const struct {
        const char* Name;
        std::string Bytes;
        TDelimitedFields Fields;
        std::vector<TPointXY> Points;
        std::vector<std::string> Messages;
    } cases[] = {
        {"line ends of every kind",
         "1 10\n2 20\r\n3 30\r4 40",
         {1, 2, 0},
         {{1, 10}, {2, 20}, {3, 30}, {4, 40}},
         {}},
        {"byte 26 ends the file", "1 10\n2 20\x1a\n3 30\n", {1, 2, 0}, {{1, 10}, {2, 20}}, {}},
        {"an empty line does not convert", "1 10\n\n2 20\n", {1, 2, 0}, {{1, 10}}, {M5}},
        {"fewer fields than asked", "1 10\n2\n", {1, 2, 0}, {{1, 10}}, {M5}},
        {"an empty field between delimiters", "1,10\n2,,20\n", {1, 2, ','}, {{1, 10}}, {M5}},
        {"spaces inside a delimited field", " 1 , 10 \n", {1, 2, ','}, {{1, 10}}, {}},
        {"a tab inside a delimited field", "1,\t10\n", {1, 2, ','}, {}, {M5}},
        {"the delimiter inside quotes", "\"1,5\",\"10,5\"\n", {1, 2, ','}, {}, {M5}},
        {"blanks inside quotes stay together", "\"1 \" 10\n", {1, 2, 0}, {{1, 10}}, {}},
        {"a quote inside a field", "1,1\"0\n", {1, 2, ','}, {}, {M5}},
        {"the same field for both", "7;x\n", {1, 1, ';'}, {{7, 7}}, {}},
        {"field 0", "1 10\n", {0, 2, 0}, {}, {M5}},
        // Unlike the window's columns, which end a field at a NUL and read 1e as 1.
        {"a NUL inside a field", "1 10\n2 1.0\0xyz\n"s, {1, 2, 0}, {{1, 10}}, {M5}},
        {"a NUL after a field", "1 10\n2 20\0\n"s, {1, 2, 0}, {{1, 10}}, {M5}},
        {"an exponent letter without digits", "1 10\n2 1e\n", {1, 2, 0}, {{1, 10}}, {M5}},
        {"an exponent sign without digits", "1 10\n2 1E+\n", {1, 2, 0}, {{1, 10}}, {M5}},
        {"exponents with their digits", "1 1e1\n2 2E+1\n", {1, 2, 0}, {{1, 10}, {2, 20}}, {}},
        {"decreasing time quotes the field",
         "2,20\n 1.5 ,10\n",
         {1, 2, ','},
         {{1.5, 10}, {2, 20}},
         {M4(" 1.5 ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ReadDelimited(c.Bytes, c.Fields);
        EXPECT_EQ(Points(), c.Points);
        EXPECT_EQ(Messages.Texts, c.Messages);
    }
    // An error field: a positive sigma beside each point, in the series' order also where a
    // decreasing time puts the last point before others, however small or large; a sigma that
    // is zero, negative, unreadable or missing is a bad line.
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<TPointXY> Points;
        std::vector<double> Errors;
        std::vector<std::string> Messages;
    } withErrors[] = {
        {"positive sigmas", "1 10 0.5\n2 20 0.25\n", {{1, 10}, {2, 20}}, {0.5, 0.25}, {}},
        {"a decreasing time",
         "1 10 0.5\n3 30 3\n2 20 2\n",
         {{1, 10}, {2, 20}, {3, 30}},
         {0.5, 2, 3},
         {M4("2")}},
        {"zero", "1 10 0.5\n2 20 0\n", {{1, 10}}, {0.5}, {M5}},
        {"negative", "1 10 -0.5\n", {}, {}, {M5}},
        {"far from 1", "1 10 1e-320\n2 20 1e300\n", {{1, 10}, {2, 20}}, {1e-320, 1e300}, {}},
        {"not a number", "1 10 x\n", {}, {}, {M5}},
        {"missing", "1 10 0.5\n2 20\n", {{1, 10}}, {0.5}, {M5}},
    };
    for (const auto& c : withErrors) {
        SCOPED_TRACE(c.Name);
        ReadDelimited(c.Bytes, {1, 2, 0, 3});
        EXPECT_EQ(Points(), c.Points);
        EXPECT_EQ(Data.Errors, c.Errors);
        EXPECT_EQ(Messages.Texts, c.Messages);
    }
    // Without an error field nothing is kept.
    ReadDelimited("1 10 0.5\n", {1, 2, 0});
    EXPECT_TRUE(Data.Errors.empty());

    // The decimal separator applies as in fixed columns; a quoted field keeps a comma away
    // from the delimiter.
    ReadDelimited("\"1,5\",\"10,5\"\n", {1, 2, ','}, ',');
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{1.5, 10.5}}));
}

// A row of fields is never longer than TDelimitedColumns::LongestLine: a line of that length
// reads, one byte more is a bad line said as too long, read serially and in parallel alike.
TEST_F(DelimitedFields, ALineLongerThanAnyRowIsABadLine) {
    const std::size_t longest = TDelimitedColumns::LongestLine();
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        for (const std::size_t length : {longest, longest + 1}) {
            const std::string line = "2 20" + std::string(length - 4, ' ');
            Data = {};
            Messages.Texts.clear();
            TReadOptions options;
            options.Fields = TDelimitedFields{1, 2, 0};
            options.Threads = threads;
            const TReadSummary summary = ReadWith("1 10\n" + line + "\n3 30\n", options, '.');
            if (length == longest) {
                EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}, {2, 20}, {3, 30}}));
                EXPECT_FALSE(summary.LineTooLong);
            } else {
                EXPECT_EQ(Points(), (std::vector<TPointXY>{{1, 10}}));
                EXPECT_EQ(Messages.Texts, std::vector<std::string>{M5});
                EXPECT_TRUE(summary.LineTooLong);
            }
        }
    }
}

} // namespace
} // namespace zeltrovan::testing
