/*
 * Stores finished rows in a binary file beside the output and reads them back when a run is
 * resumed. The file is a header, made of the magic line and the row options, followed by
 * length-framed entries. The constructor opens and locks it, then loading checks the header, fills
 * the map in memory and leaves the write position after the last whole entry, where new entries
 * are appended. Rows are handed out from memory alone, the file keeping its entries for a later
 * run. Packing and unpacking mirror each other field by field, so a change in one needs the same
 * change in the other. Problem has to be looked at after construction, before rows are taken or
 * kept.
 */
#include "batch/ResumeJournal.h"

#include "batch/BatchTexts.h"
#include "batch/DescriptorStream.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

// The first bytes of a journal; a later layout takes another (2: rows with their reason).
constexpr std::string_view Magic = "zeltrovan-batch resume 2\n";

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Bytes in the machine's order: a journal is read back by the program that wrote it.
class TPacked {
  public:
    void Whole(std::uint64_t value) { Raw(&value, sizeof value); }
    void Text(std::string_view text) {
        Whole(text.size());
        Bytes.append(text);
    }
    // No length is written here, so the reader must ask for the same size.
    void Raw(const void* data, std::size_t size) { Bytes.append(static_cast<const char*>(data), size); }
    std::string Bytes;
};

// Reads what TPacked wrote; false from the first read past the end, which a cut entry meets.
class TUnpacked {
  public:
    // The bytes are viewed, not copied, and must outlive the reader.
    explicit TUnpacked(std::string_view bytes) : FBytes(bytes) {}
    bool Whole(std::uint64_t& value) { return Raw(&value, sizeof value); }
    // The length is compared with what remains after the length itself has been read, so a damaged
    // length fails here instead of asking for a huge string.
    bool Text(std::string& text) {
        std::uint64_t size = 0;
        if (!Whole(size) || size > FBytes.size()) {
            return false;
        }
        text.assign(FBytes.substr(0, size));
        FBytes.remove_prefix(size);
        return true;
    }
    // The size is checked before anything is copied: a failed read leaves both the target and the
    // position as they were.
    bool Raw(void* data, std::size_t size) {
        if (size > FBytes.size()) {
            return false;
        }
        std::memcpy(data, FBytes.data(), size);
        FBytes.remove_prefix(size);
        return true;
    }
    bool AtEnd() const { return FBytes.empty(); }

  private:
    std::string_view FBytes;
};

// The values are the indices of the alternatives in TRecordField, since packing writes
// field.index() as the tag. Reordering those alternatives changes the meaning of journals already
// written, which calls for another Magic.
enum class TFieldTag : std::uint8_t { Empty, Number, Whole, Text };

// One tag byte, then the value: an empty field takes 1 byte, a number or whole 1 + 8 = 9, and the
// text "ab" 1 + 8 + 2 = 11. A double goes as its bit pattern, so it comes back exactly, with no
// rounding through text.
void PackField(TPacked& out, const TRecordField& field) {
    const auto tag = static_cast<std::uint8_t>(field.index());
    out.Raw(&tag, 1);
    if (const auto* number = std::get_if<double>(&field)) {
        out.Whole(std::bit_cast<std::uint64_t>(*number));
    } else if (const auto* whole = std::get_if<std::int64_t>(&field)) {
        out.Whole(static_cast<std::uint64_t>(*whole));
    } else if (const auto* text = std::get_if<std::string>(&field)) {
        out.Text(*text);
    }
}

// On false the field keeps its earlier value, and the caller must drop the whole entry, as part of
// the bytes may already be consumed.
bool UnpackField(TUnpacked& in, TRecordField& field) {
    std::uint8_t tag = 0;
    std::uint64_t bits = 0;
    std::string text;
    if (!in.Raw(&tag, 1)) {
        return false;
    }
    switch (static_cast<TFieldTag>(tag)) {
    case TFieldTag::Empty:
        field = std::monostate{};
        return true;
    case TFieldTag::Number:
        if (!in.Whole(bits)) {
            return false;
        }
        field = std::bit_cast<double>(bits);
        return true;
    case TFieldTag::Whole:
        if (!in.Whole(bits)) {
            return false;
        }
        field = static_cast<std::int64_t>(bits);
        return true;
    case TFieldTag::Text:
        if (!in.Text(text)) {
            return false;
        }
        field = std::move(text);
        return true;
    }
    // A tag byte above 3 matches no case and ends here, so the entry counts as unreadable.
    return false;
}

// The options a row depends on, as text: a journal made under others is not reused. The
// format and digits are not among them, the rows being kept as their fields; nor the files,
// the output, the jobs or the slice.
std::string RowOptions(const TBatchOptions& options) {
    TPacked out;
    // Each text carries its length, so "a" then "bc" differs from "ab" then "c".
    for (const std::string* box : {&options.Boxes.Edit3, &options.Boxes.Edit4, &options.Boxes.Edit5,
                                   &options.Boxes.Edit6, &options.Boxes.Edit7, &options.Edit1}) {
        out.Text(*box);
    }
    // The values are told apart by position alone, so an option that is not set still fills its
    // places with zeros. The result is only compared as bytes and never unpacked; adding or moving
    // a value makes earlier journals start again.
    const std::uint64_t choices[] = {
        static_cast<std::uint64_t>(options.DecimalSeparator),
        static_cast<std::uint64_t>(options.Stage),
        static_cast<std::uint64_t>(options.LineEnds),
        static_cast<std::uint64_t>(options.Method),
        options.Periodogram ? 1u : 0u,
        options.Bootstrap,
        options.Seed,
        options.Components,
        options.Fields ? 1u : 0u,
        options.Fields ? static_cast<std::uint64_t>(options.Fields->TimeField) : 0,
        options.Fields ? static_cast<std::uint64_t>(options.Fields->ValueField) : 0,
        options.Fields ? static_cast<std::uint64_t>(options.Fields->ErrorField) : 0,
        options.Fields ? static_cast<std::uint64_t>(options.Fields->Delimiter) : 0,
        options.Scan ? std::bit_cast<std::uint64_t>(options.Scan->From) : 0,
        options.Scan ? std::bit_cast<std::uint64_t>(options.Scan->To) : 0,
        options.Scan ? options.Scan->Count : 0,
        options.AutoScan ? 1u : 0u,
        options.AutoScan ? std::bit_cast<std::uint64_t>(options.AutoScan->SamplesPerPeak) : 0,
        options.AutoScan && options.AutoScan->NyquistFactor
            ? std::bit_cast<std::uint64_t>(*options.AutoScan->NyquistFactor)
            : 0,
        options.AutoScan ? std::bit_cast<std::uint64_t>(options.AutoScan->Spans) : 0,
        options.Terms.value_or(0),
        options.SnrWidth ? std::bit_cast<std::uint64_t>(*options.SnrWidth) : 0,
        options.Block.value_or(0),
        options.AutoBlock ? 1u : 0u,
        std::bit_cast<std::uint64_t>(options.Epoch),
        options.EpochAtMean ? 1u : 0u,
        options.Detrend,
        options.SegmentGap ? std::bit_cast<std::uint64_t>(*options.SegmentGap) : 0,
    };
    for (const std::uint64_t choice : choices) {
        out.Whole(choice);
    }
    // A periods file by its name and stamp: changed, it makes other rows.
    out.Text(options.ScanPeriodsFile.value_or(""));
    const std::optional<TFileStamp> periods =
        options.ScanPeriodsFile ? StampOf(*options.ScanPeriodsFile) : std::nullopt;
    out.Whole(periods ? periods->Size : 0);
    out.Whole(periods ? static_cast<std::uint64_t>(periods->ModifiedNanoseconds) : 0);
    return out.Bytes;
}

// The journal shares the output's folder: "out/rows.csv" gives "out/.rows.csv.zeltrovan-resume",
// and "rows.csv" gives ".rows.csv.zeltrovan-resume".
std::string JournalPath(const std::string& outputPath) {
    const std::size_t slash = outputPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : outputPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    return folder + "." + name + ".zeltrovan-resume";
}

} // namespace

// Symbolic links are followed, so the stamp is that of the file they lead to. Seconds and
// nanoseconds become one number: 2 s and 5 ns give 2000000005.
std::optional<TFileStamp> StampOf(const std::string& path) {
    struct stat status {};
    if (path == "-" || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return TFileStamp{static_cast<std::uint64_t>(status.st_size),
                      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                          status.st_mtim.tv_nsec};
}

TResumeJournal::TResumeJournal(const std::string& outputPath, const TBatchOptions& options)
    : FPath(JournalPath(outputPath)) {
    // O_NOFOLLOW makes the opening fail when the journal's name is a symbolic link, and O_CLOEXEC
    // keeps the descriptor, and with it the lock, out of programs started by exec.
    FDescriptor = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (FDescriptor < 0) {
        FProblem = texts::CannotUseJournal(FPath, ErrorText(errno));
        return;
    }
    // The lock must be held before loading, which may cut the file or start it again under another
    // run's hands. LOCK_NB reports a held lock at once instead of waiting; the journal is then
    // left untouched.
    if (::flock(FDescriptor, LOCK_EX | LOCK_NB) != 0) {
        FProblem = texts::CannotUseJournal(FPath, errno == EWOULDBLOCK ? std::string(texts::JournalInUse)
                                                                       : ErrorText(errno));
        return;
    }
    TPacked header;
    header.Raw(Magic.data(), Magic.size());
    header.Text(RowOptions(options));
    Load(header.Bytes);
}

TResumeJournal::~TResumeJournal() {
    // Closing also releases the lock. The descriptor is still -1 when the opening failed.
    if (FDescriptor >= 0) {
        ::close(FDescriptor);
    }
}

void TResumeJournal::Load(const std::string& header) {
    std::string bytes;
    std::array<char, 1 << 16> block{};
    // Reading with pread at the count of bytes gathered so far leaves the descriptor's own
    // position at 0, where a fresh header is written below. An interrupted read is repeated at the
    // same offset.
    for (ssize_t got;
         (got = ::pread(FDescriptor, block.data(), block.size(), static_cast<off_t>(bytes.size()))) != 0;) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            FProblem = texts::CannotUseJournal(FPath, ErrorText(errno));
            return;
        }
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    // Whole entries after a matching header are kept; the rest (a cut entry, another run's
    // options, a file of no journal's layout) is dropped.
    std::size_t kept = 0;
    if (bytes.starts_with(header)) {
        kept = header.size();
        for (;;) {
            TUnpacked in(std::string_view(bytes).substr(kept));
            std::uint64_t size = 0;
            // The subtraction cannot wrap: reading the length succeeded, so at least 8 bytes
            // follow kept.
            if (!in.Whole(size) || size > bytes.size() - kept - sizeof size) {
                break;
            }
            // The entry is read through a view of its own length, so damaged contents cannot run
            // on into the next entry.
            TUnpacked entry(std::string_view(bytes).substr(kept + sizeof size, size));
            std::string file;
            TEntry read;
            std::uint64_t modified = 0;
            std::uint64_t rows = 0;
            // The order of these reads is the layout itself. A row takes at least 16 bytes and a
            // field at least 1, so a count above the entry's size is surely damaged; refusing it
            // here and below bounds the loop and the resize.
            bool whole = entry.Text(file) && entry.Whole(read.Stamp.Size) && entry.Whole(modified) &&
                         entry.Whole(rows) && rows <= size;
            read.Stamp.ModifiedNanoseconds = static_cast<std::int64_t>(modified);
            for (std::uint64_t r = 0; whole && r < rows; ++r) {
                TSummaryRow row;
                std::uint64_t status = 0;
                std::uint64_t fields = 0;
                whole = entry.Whole(status) && entry.Whole(fields) && fields <= size;
                row.Status = static_cast<int>(status);
                row.Fields.resize(whole ? fields : 0);
                for (TRecordField& field : row.Fields) {
                    whole = whole && UnpackField(entry, field);
                }
                read.Rows.push_back(std::move(row));
            }
            // Bytes left over also mean a damaged entry. Loading stops at the first one, and
            // everything from there on is cut off, later entries included.
            if (!whole || !entry.AtEnd()) {
                break;
            }
            FEntries.emplace(std::move(file), std::move(read));
            kept += sizeof size + size;
        }
    }
    if (kept == 0) {
        FEntries.clear();
    }
    // True when a restart was needed and failed, not when one took place.
    const bool restarted =
        kept == 0 && (::ftruncate(FDescriptor, 0) != 0 || !WriteWhole(FDescriptor, header));
    // The cut tail is removed before the position moves to the end, so that the next entry
    // directly follows the last whole one.
    if (restarted || (kept != 0 && ::ftruncate(FDescriptor, static_cast<off_t>(kept)) != 0) ||
        ::lseek(FDescriptor, 0, SEEK_END) < 0) {
        FProblem = texts::CannotUseJournal(FPath, ErrorText(errno));
    }
}

std::optional<std::vector<TSummaryRow>> TResumeJournal::Take(const std::string& file,
                                                             const std::optional<TFileStamp>& stamp) {
    if (!stamp) {
        return std::nullopt;
    }
    // A file listed twice can have two entries with the same stamp; erasing the one handed out
    // leaves the other for the second listing. Entries with another stamp are passed over.
    auto [first, last] = FEntries.equal_range(file);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.Stamp == *stamp) {
            std::vector<TSummaryRow> rows = std::move(entry->second.Rows);
            FEntries.erase(entry);
            return rows;
        }
    }
    return std::nullopt;
}

// The entry is not added to the map, so rows kept in this run are taken only by a later one.
bool TResumeJournal::Keep(const std::string& file, const TFileStamp& stamp,
                          const std::vector<TSummaryRow>& rows) {
    TPacked entry;
    entry.Text(file);
    entry.Whole(stamp.Size);
    entry.Whole(static_cast<std::uint64_t>(stamp.ModifiedNanoseconds));
    entry.Whole(rows.size());
    for (const TSummaryRow& row : rows) {
        entry.Whole(static_cast<std::uint64_t>(row.Status));
        entry.Whole(row.Fields.size());
        for (const TRecordField& field : row.Fields) {
            PackField(entry, field);
        }
    }
    // The length leaves out its own 8 bytes. For the file "a.dat" with one row of one empty field,
    // the entry is 13 + 8 + 8 + 8 + 8 + 8 + 1 = 54 bytes and 62 are written, the step by which
    // loading advances.
    TPacked framed;
    framed.Whole(entry.Bytes.size());
    framed.Bytes += entry.Bytes;
    if (!WriteWhole(FDescriptor, framed.Bytes)) {
        FProblem = texts::CannotUseJournal(FPath, ErrorText(errno));
        return false;
    }
    return true;
}

} // namespace zeltrovan::batch
