// The index of a table of many series: each series' content is its rows in file order under
// the table's header, whatever the parts the table is indexed in and the threads that index
// them.
#include "import/TableGroups.h"

#include "ImportFixture.h"

#include <algorithm>
#include <map>
#include <mutex>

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
    const auto add = [&](const std::string& key, const std::string& line) {
        if (!expected.contains(key)) {
            order.push_back(key);
            expected[key] = prefix;
        }
        expected[key] += line;
        table += line;
    };
    for (int i = 0; i < 400'000; ++i) {
        const int series = (i / (1 + i % 7)) % 23;
        const std::string key = series == 5 ? "star \"five\"" : "s" + std::to_string(series);
        const std::string field = series == 5 ? "\"star \"\"five\"\"\"" : key;
        std::string line = field + "," + std::to_string(i) + ",0.125" + (i % 3 == 0 ? "\r\n" : "\n");
        if (i % 1000 == 999) {
            line += "# checked\n";
        }
        add(key, line);
    }
    // Then series of one run each, which the index hands on whole, and one ("back") whose
    // second run comes parts later, which it hands on too but whose bytes are all its runs.
    for (int i = 0; i < 100'000; ++i) {
        const int series = i / 700;
        const std::string key = series == 40 ? "back" : "u" + std::to_string(series);
        add(key, key + "," + std::to_string(i) + ",1\n");
    }
    add("back", "back,1,1\n");
    WriteFile("table.csv", table);
    TGroupingRule rule;
    rule.GroupBy = "ID";
    rule.Fields = TDelimitedFields{2, 3, ',', 0};
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TReadSource source("table.csv", false);
        std::mutex guard;
        std::map<std::uint64_t, std::pair<std::string, std::string>> handed; // key, bytes by offset
        const TTableGroups groups = IndexTableGroups(source, rule, threads, [&](const TRunAhead& run) {
            std::string content;
            char buffer[1000];
            for (std::size_t got; (got = run.Bytes.Read(buffer, sizeof buffer)) != 0;) {
                content.append(buffer, got);
            }
            const std::scoped_lock lock(guard);
            EXPECT_TRUE(handed.try_emplace(run.Run.Offset, std::string(run.Key), content).second);
        });
        ASSERT_EQ(groups.Problem, "");
        ASSERT_EQ(groups.Groups.size(), order.size());
        std::size_t whole = 0;
        for (std::size_t g = 0; g < order.size(); ++g) {
            const TTableGroup& group = groups.Groups[g];
            EXPECT_EQ(group.Key, order[g]);
            EXPECT_TRUE(Content(*source.Seekable(), groups, g) == expected[order[g]]) << order[g];
            const auto run = handed.find(group.Runs.front().Offset);
            if (group.Runs.size() == 1 && run != handed.end()) {
                EXPECT_EQ(run->second.first, group.Key);
                EXPECT_TRUE(run->second.second == expected[order[g]]) << order[g];
                ++whole;
            }
        }
        // The one-run series but those at the edges of the index's parts (of 1 MiB).
        EXPECT_GT(whole, 100u);
        EXPECT_EQ(std::ranges::count(handed, "back", [](const auto& run) { return run.second.first; }), 1);
    }
}

// Byte 26 ends the table as it ends a file: no row after it belongs to any series.
TEST_F(TableGroups, ByteTwentySixEndsTheTable) {
    WriteFile("t.csv", "k,t,y\na,1,2\nb,1,3\na,2\x1a,4\nc,1,1\na,3,3\n");
    TGroupingRule rule;
    rule.GroupBy = "k";
    rule.Fields = TDelimitedFields{2, 3, ',', 0};
    TReadSource source("t.csv", false);
    const TTableGroups groups = IndexTableGroups(source, rule);
    ASSERT_EQ(groups.Groups.size(), 2u);
    EXPECT_EQ(Content(*source.Seekable(), groups, 0), "k,t,y\na,1,2\na,2\n");
    EXPECT_EQ(Content(*source.Seekable(), groups, 1), "k,t,y\nb,1,3\n");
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
