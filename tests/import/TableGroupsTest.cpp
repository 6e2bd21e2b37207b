// The index of a table of many series: each series' content is its rows in file order under
// the table's header, whatever the parts the table is indexed in and the threads that index
// them.
#include "import/TableGroups.h"

#include "ImportFixture.h"

#include <map>

namespace zeltrovan::testing {
namespace {

class TableGroups : public TImportFixture {};

// All the bytes a reading of the group takes, asked for `block` bytes at a time.
std::string Content(const TDataFile& file, const TTableGroups& groups, std::size_t group,
                    std::size_t block = 65536) {
    TGroupBytes bytes(file, groups, group);
    std::string content;
    std::vector<char> buffer(block);
    for (std::size_t got; (got = bytes.Read(buffer.data(), block)) != 0;) {
        content.append(buffer.data(), got);
    }
    EXPECT_EQ(bytes.BytesTaken(), content.size());
    return content;
}

// A table of some 8 MB, indexed in parts side by side: series whose rows come in
// runs of different lengths, CR LF and LF line ends, comments and a quoted key.
TEST_F(TableGroups, EachSeriesHoldsItsRowsInFileOrderOnAnyThreads) {
    const std::string prefix = "# survey\r\nid,time,flux\r\n";
    std::string table = prefix;
    std::vector<std::string> order;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 400'000; ++i) {
        const int series = (i / (1 + i % 7)) % 23;
        const std::string key = series == 5 ? "star \"five\"" : "s" + std::to_string(series);
        const std::string field = series == 5 ? "\"star \"\"five\"\"\"" : key;
        std::string line = field + "," + std::to_string(i) + ",0.125" + (i % 3 == 0 ? "\r\n" : "\n");
        if (i % 1000 == 999) {
            line += "# checked\n";
        }
        if (!expected.contains(key)) {
            order.push_back(key);
            expected[key] = prefix;
        }
        expected[key] += line;
        table += line;
    }
    WriteFile("table.csv", table);
    TGroupingRule rule;
    rule.GroupBy = "ID";
    rule.Fields = TDelimitedFields{2, 3, ',', 0};
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TReadSource source("table.csv", false);
        const TTableGroups groups = IndexTableGroups(source, rule, threads);
        ASSERT_EQ(groups.Problem, "");
        ASSERT_EQ(groups.Groups.size(), order.size());
        for (std::size_t g = 0; g < order.size(); ++g) {
            EXPECT_EQ(groups.Groups[g].Key, order[g]);
            EXPECT_TRUE(Content(*source.Seekable(), groups, g) == expected[order[g]]) << order[g];
        }
    }
}

// A last line without its end is given one, so that the next run does not join it; the lines
// before the first row go to the first series. Reads of a few bytes end inside runs and at
// their ends.
TEST_F(TableGroups, ALastLineWithoutItsEndEndsItsRun) {
    WriteFile("t.txt", "# c\n\na 1 2\nb 1 3\na 2 4");
    TGroupingRule rule;
    rule.GroupBy = "1";
    rule.Fields = TDelimitedFields{2, 3};
    TReadSource source("t.txt", false);
    const TTableGroups groups = IndexTableGroups(source, rule);
    ASSERT_EQ(groups.Groups.size(), 2u);
    EXPECT_EQ(Content(*source.Seekable(), groups, 0, 3), "# c\n\na 1 2\na 2 4\n");
    EXPECT_EQ(Content(*source.Seekable(), groups, 1, 3), "b 1 3\n");
}

} // namespace
} // namespace zeltrovan::testing
