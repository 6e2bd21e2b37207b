// The index of a table of many series on arbitrary bytes: the first byte chooses the group
// field (1 to 3), the delimiter (a comma or runs of blanks) and the size of the index's parts,
// the rest is the table. Indexed on one thread in one part and on three in small parts, the
// groups must be the same; their runs must lie in order, apart, after the prefix and inside
// the file; and a run handed on whole must give the bytes of its group wherever that group is
// that run alone.
#include "FuzzScratch.h"
#include "import/TableGroups.h"
#include "model/Failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zeltrovan::fuzzing::ScratchFile;

struct TIndexed {
    zeltrovan::TTableGroups Groups;
    std::map<std::uint64_t, std::string> Handed; // the bytes of each run handed on, by offset
    std::string Failure;
};

TIndexed Index(const zeltrovan::TGroupingRule& rule, unsigned threads) {
    TIndexed indexed;
    std::mutex guard;
    try {
        zeltrovan::TReadSource source(ScratchFile("table.csv").string(), false);
        indexed.Groups =
            zeltrovan::IndexTableGroups(source, rule, threads, [&](const zeltrovan::TRunAhead& run) {
                std::string bytes;
                char buffer[7];
                for (std::size_t got; (got = run.Bytes.Read(buffer, sizeof buffer)) != 0;) {
                    bytes.append(buffer, got);
                }
                const std::scoped_lock lock(guard);
                indexed.Handed[run.Run.Offset] = bytes;
            });
    } catch (const zeltrovan::TFailure& failure) {
        indexed.Failure = failure.what();
    }
    return indexed;
}

std::string Content(const zeltrovan::TDataFile& file, const zeltrovan::TTableGroups& groups,
                    std::size_t group) {
    zeltrovan::TGroupBytes bytes(file, groups, group);
    std::string content;
    char buffer[5];
    for (std::size_t got; (got = bytes.Read(buffer, sizeof buffer)) != 0;) {
        content.append(buffer, got);
    }
    return content;
}

bool SameGroups(const zeltrovan::TTableGroups& a, const zeltrovan::TTableGroups& b) {
    if (a.Problem != b.Problem || a.PrefixSize != b.PrefixSize || a.Groups.size() != b.Groups.size()) {
        return false;
    }
    for (std::size_t g = 0; g < a.Groups.size(); ++g) {
        const auto& x = a.Groups[g].Runs;
        const auto& y = b.Groups[g].Runs;
        if (a.Groups[g].Key != b.Groups[g].Key || x.size() != y.size() ||
            !std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                return p.Offset == q.Offset && p.Size == q.Size;
            })) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::string_view table(reinterpret_cast<const char*>(data) + 1, size - 1);
    zeltrovan::fuzzing::WriteScratch(ScratchFile("table.csv"), table);
    zeltrovan::TGroupingRule rule;
    rule.GroupBy = choice % 4 == 3 ? "id" : std::to_string(1 + choice % 4);
    rule.Fields = zeltrovan::TDelimitedFields{2, 3, (choice & 4) != 0 ? ',' : '\0', 0};
    rule.PartBytes = table.size() + 1;
    const TIndexed whole = Index(rule, 1);
    rule.PartBytes = 8 * (1 + (choice >> 3));
    const TIndexed parts = Index(rule, 3);
    if (whole.Failure != parts.Failure || !SameGroups(whole.Groups, parts.Groups)) {
        std::abort();
    }
    if (!whole.Failure.empty() || !whole.Groups.Problem.empty()) {
        return 0;
    }
    const zeltrovan::TDataFile file(ScratchFile("table.csv").string());
    std::vector<zeltrovan::TTableGroup::TRun> runs;
    for (std::size_t g = 0; g < parts.Groups.Groups.size(); ++g) {
        const zeltrovan::TTableGroup& group = parts.Groups.Groups[g];
        if (group.Runs.empty()) {
            std::abort();
        }
        runs.insert(runs.end(), group.Runs.begin(), group.Runs.end());
        const auto handed = parts.Handed.find(group.Runs.front().Offset);
        if (group.Runs.size() == 1 && handed != parts.Handed.end() &&
            handed->second != Content(file, parts.Groups, g)) {
            std::abort();
        }
    }
    std::ranges::sort(runs, {}, &zeltrovan::TTableGroup::TRun::Offset);
    std::uint64_t at = parts.Groups.PrefixSize;
    for (const zeltrovan::TTableGroup::TRun& run : runs) {
        if (run.Offset < at || run.Size == 0) {
            std::abort();
        }
        at = run.Offset + run.Size;
    }
    if (at > table.size()) {
        std::abort();
    }
    return 0;
}
