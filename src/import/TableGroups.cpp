#include "import/TableGroups.h"

#include "import/FieldRules.h"
#include "import/HeaderFields.h"
#include "import/ImportMessages.h"
#include "import/LineReader.h"
#include "model/Parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zeltrovan {

namespace {

// Most groups of one part whose runs are read ahead: a part of more holds series of a few rows
// each, likely a table of too many groups, whose refusal must not wait for their reading.
constexpr std::size_t MostKeysAhead = 4096;

// The group field's number: given as one, or found in the header line as a named field is.
struct TGroupField {
    std::int32_t Number = 0;
    std::string Problem;
};

bool NamesGroupField(const TGroupingRule& rule) {
    return rule.GroupBy.find_first_not_of("0123456789") != std::string::npos;
}

TGroupField GroupFieldOf(const TGroupingRule& rule, const TDelimitedColumns& splitter,
                         std::string_view header) {
    if (!NamesGroupField(rule)) {
        const auto number = rule.GroupBy.size() <= 9 ? std::stoi(rule.GroupBy) : 0;
        return number >= 1 ? TGroupField{number, {}} : TGroupField{0, std::string(GroupFieldFromOne)};
    }
    const TNamedFields named =
        ResolveFieldNames(rule.Fields, {rule.GroupBy, "", ""}, HeaderNames(splitter, header));
    return {named.Fields.TimeField, named.Problem};
}

// The first line start at or after at: past the first line end there (CR, LF or CR LF).
std::uint64_t LineStartFrom(const TDataFile& file, std::uint64_t at) {
    char block[4096];
    while (at < file.Size()) {
        const std::size_t got = file.ReadAt(
            block, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, file.Size() - at)), at);
        const char* const first = block;
        const char* const end = first + got;
        const char* const stop = std::find_if(first, end, [](char c) { return c == '\n' || c == '\r'; });
        if (stop != end) {
            std::uint64_t start = at + static_cast<std::uint64_t>(stop - block) + 1;
            char next = 0;
            if (*stop == '\r' && start < file.Size() && file.ReadAt(&next, 1, start) == 1 && next == '\n') {
                ++start;
            }
            return start;
        }
        if (got == 0) {
            break;
        }
        at += got;
    }
    return file.Size();
}

// The runs of one part of the table in the order they come, each by its key's place in Keys
// (its first appearance in the part); NoKey: the lines before the part's first keyed line,
// which go on the run before.
struct TPartRuns {
    static constexpr std::uint32_t NoKey = std::numeric_limits<std::uint32_t>::max();
    struct TRun {
        std::uint32_t Key;
        std::uint64_t Offset;
        std::uint64_t Size;
    };
    std::vector<std::string> Keys;
    std::vector<TRun> Runs;
    bool TooMany = false;       // past MostTableGroups keys or MostTableRuns runs in this part alone
    bool EndOfFileMark = false; // byte 26 ended the part, and with it the table
};

// The key of a group field's text: unquoted, a quoted key's doubled quotes standing for one
// as in a header's names. scratch holds it where it is not the text itself.
std::string_view KeyOf(std::string_view text, std::string& scratch) {
    const std::string_view unquoted = TDelimitedColumns::Unquoted(text);
    if (unquoted.size() == text.size() || unquoted.find('"') == std::string_view::npos) {
        return unquoted;
    }
    scratch.clear();
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        scratch += unquoted[i];
        i += unquoted[i] == '"' && i + 1 < unquoted.size() && unquoted[i + 1] == '"';
    }
    return scratch;
}

// Where the lines of a part of the table stopped: at the part's end, or at byte 26, which ends
// the table.
struct TLinesEnd {
    std::size_t Offset; // in the part
    bool EndOfFileMark;
};

// Calls take(offset, line) for each line of bytes, whole lines, without its end (CR, LF or
// CR LF) as the line reader splits them, offset counted in bytes. The line ends are found 64
// bytes at a time, the last block copied out so that every block is whole.
template <class TTake> TLinesEnd EachLineIn(std::string_view bytes, TTake take) {
    const char* const first = bytes.data();
    std::size_t start = 0;            // of the line under way
    bool afterCarriageReturn = false; // the last line ended in a CR, the byte before start
    for (std::size_t block = 0; block < bytes.size(); block += 64) {
        char tail[64] = {};
        const char* words = first + block;
        if (bytes.size() - block < sizeof tail) {
            std::memcpy(tail, words, bytes.size() - block);
            words = tail;
        }
        for (std::uint64_t stops = LineStopBits(words); stops != 0; stops &= stops - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(stops));
            const char stop = first[at];
            if (stop == LineFeed && afterCarriageReturn && at == start) {
                start = at + 1;
                afterCarriageReturn = false;
                continue;
            }
            take(start, std::string_view(first + start, at - start));
            if (stop == EndOfFileMark) {
                return {at, true};
            }
            start = at + 1;
            afterCarriageReturn = stop == CarriageReturn;
        }
    }
    if (start < bytes.size()) {
        take(start, bytes.substr(start));
    }
    return {bytes.size(), false};
}

// Indexes the part [begin, end) of the table, read whole into bytes.
void IndexPart(const TDataFile& file, std::uint64_t begin, std::uint64_t end,
               const TDelimitedColumns& splitter, std::int32_t field, std::string& bytes, TPartRuns& part) {
    part.Keys.clear();
    part.Runs.clear();
    part.TooMany = false;
    bytes.resize(static_cast<std::size_t>(end - begin));
    if (file.ReadAt(bytes.data(), bytes.size(), begin) != bytes.size()) {
        file.FailChanged(); // the file was cut while it was indexed
    }
    std::unordered_map<std::string, std::uint32_t> places;
    std::uint32_t current = TPartRuns::NoKey;
    std::uint64_t runStart = begin;
    std::string scratch;
    // The current run's group field as it stands in its first line, where a line that starts
    // with it may be taken for the run's without being split (a first field without quotes).
    std::string runText;
    bool quickly = false;
    const auto line = [&](std::size_t at, std::string_view text) {
        if ((quickly && splitter.FirstFieldIs(text, runText)) || part.TooMany ||
            TDelimitedColumns::HoldsNoFields(text)) {
            return;
        }
        std::string_view fieldText;
        const bool found = splitter.EachField(text, [&](std::int32_t number, std::string_view each) {
            fieldText = each;
            return number != field;
        });
        if (!found) {
            return;
        }
        const std::string_view key = KeyOf(fieldText, scratch);
        if (current != TPartRuns::NoKey && key == part.Keys[current]) {
            return;
        }
        quickly = field == 1 && !fieldText.empty() && fieldText.front() != ' ' && fieldText.front() != '\t' &&
                  fieldText.find('"') == std::string_view::npos;
        if (quickly) {
            runText.assign(fieldText);
        }
        const std::uint64_t start = begin + at;
        if (start != runStart) {
            part.Runs.push_back({current, runStart, start - runStart});
        }
        runStart = start;
        const auto [place, added] =
            places.try_emplace(std::string(key), static_cast<std::uint32_t>(part.Keys.size()));
        if (added) {
            part.Keys.emplace_back(key);
        }
        current = place->second;
        part.TooMany = part.Keys.size() > MostTableGroups || part.Runs.size() > MostTableRuns;
    };
    const TLinesEnd stopped = EachLineIn(bytes, line);
    part.EndOfFileMark = stopped.EndOfFileMark;
    if (!part.TooMany && begin + stopped.Offset != runStart) {
        part.Runs.push_back({current, runStart, begin + stopped.Offset - runStart});
    }
}

// The parts' runs joined in order: each key's group at its first appearance in the table, and
// a run that goes on where its group's last one ended made one with it.
class TGroupMerge {
  public:
    explicit TGroupMerge(TTableGroups& table) : FTable(table) {}

    // False where the table holds too many groups or runs: Problem says which.
    bool Take(const TPartRuns& part) {
        std::vector<std::size_t> groups(part.Keys.size());
        for (std::size_t k = 0; k < part.Keys.size(); ++k) {
            const auto [place, added] = FPlaces.try_emplace(part.Keys[k], FTable.Groups.size());
            if (added) {
                if (FTable.Groups.size() == MostTableGroups) {
                    FTable.Problem = GroupedTableTooManyGroups(MostTableGroups);
                    return false;
                }
                FTable.Groups.push_back({part.Keys[k], {}});
            }
            groups[k] = place->second;
        }
        for (const TPartRuns::TRun& run : part.Runs) {
            if (run.Key != TPartRuns::NoKey) {
                FCurrent = groups[run.Key];
            } else if (!FCurrent) {
                // The lines before the table's first keyed line go to its first group.
                FLead += run.Size;
                continue;
            }
            std::vector<TTableGroup::TRun>& runs = FTable.Groups[*FCurrent].Runs;
            const std::uint64_t offset = runs.empty() && FLead != 0 ? run.Offset - FLead : run.Offset;
            const std::uint64_t size = run.Size + (runs.empty() ? std::exchange(FLead, 0) : 0);
            if (!runs.empty() && runs.back().Offset + runs.back().Size == offset) {
                runs.back().Size += size;
                continue;
            }
            if (++FRuns > MostTableRuns) {
                FTable.Problem = GroupedTableTooManyRuns(MostTableRuns);
                return false;
            }
            runs.push_back({offset, size});
        }
        return true;
    }

  private:
    TTableGroups& FTable;
    std::unordered_map<std::string, std::size_t> FPlaces;
    std::optional<std::size_t> FCurrent;
    std::uint64_t FLead = 0;
    std::size_t FRuns = 0;
};

// Hands the whole runs of a part, read into bytes from begin, to ahead.
void ReadAhead(const TDataFile& file, std::uint64_t prefixSize, std::uint64_t begin, std::string_view bytes,
               const TPartRuns& part, const TReadAhead& ahead) {
    std::vector<std::uint32_t> runsOfKey(part.Keys.size(), 0);
    for (const TPartRuns::TRun& run : part.Runs) {
        if (run.Key != TPartRuns::NoKey) {
            ++runsOfKey[run.Key];
        }
    }
    // The part's first and last runs may go on in the parts beside it.
    for (std::size_t r = 1; r + 1 < part.Runs.size(); ++r) {
        const TPartRuns::TRun& run = part.Runs[r];
        if (run.Key != TPartRuns::NoKey && runsOfKey[run.Key] == 1) {
            const std::string_view runBytes = bytes.substr(static_cast<std::size_t>(run.Offset - begin),
                                                           static_cast<std::size_t>(run.Size));
            TGroupBytes groupBytes(file, prefixSize, runBytes);
            ahead({part.Keys[run.Key], {run.Offset, run.Size}, groupBytes});
        }
    }
}

} // namespace

TTableGroups IndexTableGroups(TReadSource& source, const TGroupingRule& rule, unsigned threads,
                              const TReadAhead& ahead) {
    TTableGroups table;
    source.KeepCopy();
    const TDataFile& file = *source.Seekable();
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

    // Parts that start at line starts, indexed side by side and joined in order.
    std::vector<std::uint64_t> starts{table.PrefixSize};
    while (starts.back() < file.Size()) {
        const std::uint64_t nominal = starts.back() + std::max<std::uint64_t>(rule.PartBytes, 1);
        starts.push_back(nominal >= file.Size() ? file.Size() : LineStartFrom(file, nominal - 1));
    }
    const std::size_t parts = starts.size() - 1;
    const unsigned used =
        std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(parts, 1))));
    // A part's runs are small once its bytes are gone, so that many slots let the threads run
    // far ahead of a part that is slow to come; the bytes are a buffer a thread.
    std::vector<TPartRuns> slots(std::min<std::size_t>(parts, 16 * std::size_t{used}));
    std::vector<std::string> buffers(used);
    std::vector<std::string*> idle;
    for (std::string& buffer : buffers) {
        idle.push_back(&buffer);
    }
    std::mutex idleGuard;
    TGroupMerge merge(table);
    std::atomic<bool> stopped = false;
    // Groups joined so far: a table refused for too many of them reads little ahead.
    std::atomic<std::size_t> joined = 0;
    TOrderedWork work;
    work.Count = parts;
    work.Slots = slots.size();
    work.Make = [&](std::size_t item, std::size_t slot) {
        if (stopped) {
            return;
        }
        std::string* bytes = nullptr;
        {
            const std::scoped_lock lock(idleGuard);
            bytes = idle.back();
            idle.pop_back();
        }
        struct TGiveBack {
            std::string* Bytes;
            std::vector<std::string*>& Idle;
            std::mutex& Guard;
            ~TGiveBack() {
                const std::scoped_lock lock(Guard);
                Idle.push_back(Bytes);
            }
        } giveBack{bytes, idle, idleGuard};
        TPartRuns& part = slots[slot];
        IndexPart(file, starts[item], starts[item + 1], splitter, field.Number, *bytes, part);
        if (ahead && !part.TooMany && part.Keys.size() <= MostKeysAhead &&
            joined + part.Keys.size() <= MostTableGroups) {
            ReadAhead(file, table.PrefixSize, starts[item], *bytes, part, ahead);
        }
    };
    work.Consume = [&](std::size_t, std::size_t slot) {
        if (stopped) {
            return;
        }
        if (slots[slot].TooMany) {
            table.Problem = slots[slot].Keys.size() > MostTableGroups
                                ? GroupedTableTooManyGroups(MostTableGroups)
                                : GroupedTableTooManyRuns(MostTableRuns);
            stopped = true;
            return;
        }
        // Nothing after byte 26 belongs to the table.
        stopped = !merge.Take(slots[slot]) || slots[slot].EndOfFileMark;
        joined = table.Groups.size();
    };
    RunOrdered(work, used);
    if (!table.Problem.empty()) {
        return {0, {}, table.Problem};
    }
    return table;
}

TGroupBytes::TGroupBytes(const TDataFile& file, const TTableGroups& groups, std::size_t group) : FFile(file) {
    FParts.push_back({0, groups.PrefixSize});
    const std::vector<TTableGroup::TRun>& runs = groups.Groups[group].Runs;
    FParts.insert(FParts.end(), runs.begin(), runs.end());
    for (const TTableGroup::TRun& part : FParts) {
        FTotal += part.Size;
    }
}

TGroupBytes::TGroupBytes(const TDataFile& file, std::uint64_t prefixSize, std::string_view run)
    : FFile(file), FParts{{0, prefixSize}, {0, run.size()}}, FMemory(run.data()),
      FTotal(prefixSize + run.size()) {}

std::size_t TGroupBytes::Read(char* buffer, std::size_t size) {
    while (FPart < FParts.size() && size != 0) {
        const TTableGroup::TRun& part = FParts[FPart];
        if (FAt == part.Size) {
            ++FPart;
            FAt = 0;
            // A part that ends without a line end (the table's last line) is given one.
            if (FLast != '\n' && FLast != '\r') {
                FLast = '\n';
                *buffer = '\n';
                ++FTaken;
                return 1;
            }
            continue;
        }
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, part.Size - FAt));
        const bool inMemory = FMemory != nullptr && FPart != 0;
        if (inMemory) {
            std::memcpy(buffer, FMemory + part.Offset + FAt, count);
        }
        const std::size_t got = inMemory ? count : FFile.ReadAt(buffer, count, part.Offset + FAt);
        if (got == 0) {
            FFile.FailChanged(); // the file was cut since it was indexed
        }
        FAt += got;
        FTaken += got;
        FLast = buffer[got - 1];
        return got;
    }
    return 0;
}

} // namespace zeltrovan
