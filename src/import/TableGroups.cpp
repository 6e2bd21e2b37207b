#include "import/TableGroups.h"

#include "import/FieldRules.h"
#include "import/HeaderFields.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"

#include <string_view>
#include <unordered_map>

namespace zeltrovan {

namespace {

// The group field's number: given as one, or found in the header line as a named field is.
struct TGroupField {
    std::int32_t Number = 0;
    std::string Problem;
};

TGroupField GroupFieldOf(const TGroupingRule& rule, const TDelimitedColumns& splitter,
                         std::string_view header) {
    if (rule.GroupBy.find_first_not_of("0123456789") == std::string::npos) {
        const auto number = rule.GroupBy.size() <= 9 ? std::stoi(rule.GroupBy) : 0;
        return number >= 1 ? TGroupField{number, {}} : TGroupField{0, std::string(GroupFieldFromOne)};
    }
    const TNamedFields named =
        ResolveFieldNames(rule.Fields, {rule.GroupBy, "", ""}, HeaderNames(splitter, header));
    return {named.Fields.TimeField, named.Problem};
}

bool NamesGroupField(const TGroupingRule& rule) {
    return rule.GroupBy.find_first_not_of("0123456789") != std::string::npos;
}

} // namespace

TTableGroups IndexTableGroups(TReadSource& source, const TGroupingRule& rule) {
    TTableGroups table;
    if (source.Seekable() == nullptr) {
        table.Problem = std::string(GroupedTableNotRegular);
        return table;
    }
    const TDelimitedColumns splitter(rule.Fields);
    TLineReader reader(source.Bytes(), TDelimitedColumns::Ends);
    for (std::int32_t skipped = 0; skipped < rule.Skip && !reader.AtEnd(); ++skipped) {
        (void)reader.NextLine();
    }
    // A header line names the fields of the reading or the group's: it is the first line that
    // holds fields, and it ends the prefix.
    const bool header = NamesAnyField(rule.FieldNames) || NamesGroupField(rule);
    std::string_view headerLine;
    while (header && headerLine.empty() && !reader.AtEnd()) {
        const std::string_view line = reader.NextLine();
        if (!TDelimitedColumns::HoldsNoFields(line)) {
            headerLine = line;
        }
    }
    if (header && headerLine.empty()) {
        table.Problem = std::string(NoHeaderLine);
        return table;
    }
    const TGroupField field = GroupFieldOf(rule, splitter, headerLine);
    if (!field.Problem.empty()) {
        table.Problem = field.Problem;
        return table;
    }
    table.PrefixSize = reader.NextLineOffset();

    std::unordered_map<std::string, std::size_t> places;
    std::size_t runs = 0;
    std::size_t current = 0; // the group of the run the lines go to
    std::string key;
    std::uint64_t runStart = table.PrefixSize;
    const auto endRun = [&](std::uint64_t at) {
        // The lines before the first data line (comments, short lines) go to the first group.
        if (table.Groups.empty()) {
            return;
        }
        if (at != runStart) {
            table.Groups[current].Runs.push_back({runStart, at - runStart});
            ++runs;
        }
        runStart = at;
    };
    while (!reader.AtEnd()) {
        const std::uint64_t start = reader.NextLineOffset();
        const std::string_view line = reader.NextLine();
        if (TDelimitedColumns::HoldsNoFields(line)) {
            continue;
        }
        bool found = false;
        splitter.EachField(line, [&](std::int32_t number, std::string_view text) {
            found = number == field.Number;
            if (found) {
                // A quoted key's doubled quotes stand for one, as in a header's names.
                const std::string_view unquoted = TDelimitedColumns::Unquoted(text);
                const bool quoted = unquoted.size() != text.size();
                key.clear();
                for (std::size_t i = 0; i < unquoted.size(); ++i) {
                    key += unquoted[i];
                    i += quoted && unquoted[i] == '"' && i + 1 < unquoted.size() && unquoted[i + 1] == '"';
                }
            }
            return !found;
        });
        if (!found || (!table.Groups.empty() && key == table.Groups[current].Key)) {
            continue;
        }
        endRun(start);
        const auto [place, added] = places.try_emplace(key, table.Groups.size());
        if (added) {
            if (table.Groups.size() == MostTableGroups) {
                return {0, {}, GroupedTableTooManyGroups(MostTableGroups)};
            }
            table.Groups.push_back({key, {}});
        }
        current = place->second;
        if (runs == MostTableRuns) {
            return {0, {}, GroupedTableTooManyRuns(MostTableRuns)};
        }
    }
    endRun(reader.NextLineOffset());
    return table;
}

std::string GroupContent(const TDataFile& file, const TTableGroups& groups, std::size_t group) {
    std::uint64_t size = groups.PrefixSize;
    for (const TTableGroup::TRun& run : groups.Groups[group].Runs) {
        size += run.Size + 1;
    }
    std::string content;
    content.reserve(size);
    const auto append = [&](std::uint64_t offset, std::uint64_t count) {
        const std::size_t at = content.size();
        content.resize(at + count);
        content.resize(at + file.ReadAt(content.data() + at, count, offset));
        if (!content.empty() && content.back() != '\n' && content.back() != '\r') {
            content += '\n';
        }
    };
    append(0, groups.PrefixSize);
    for (const TTableGroup::TRun& run : groups.Groups[group].Runs) {
        append(run.Offset, run.Size);
    }
    return content;
}

} // namespace zeltrovan
