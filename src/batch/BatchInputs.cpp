#include "batch/BatchInputs.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    // For "  0.5\t" first is 2 and last is 4, so 3 characters are kept.
    return std::string(text.substr(first, last - first + 1));
}

// How reading the records of a list ended.
struct TRecordsEnd {
    enum { Whole, TooLong, HoldsNul, ReadFailed, Refused } How = Whole;
    std::size_t Number = 0; // the record that was too long or held a NUL
    int Error = 0;          // why the reading failed
    std::string Problem;    // why take refused a record
};

// Hands each record of descriptor to take(record, number), numbered from 1 and ended by
// separator or by the end of the input; under '\n' a CR before the LF is dropped. Memory
// stays bounded whatever the input holds (an endless line, /dev/zero): a record longer than
// longest bytes stops the reading, so does a NUL byte where noNul asks, and take's first
// problem.
template <class TTake>
TRecordsEnd ReadRecords(int descriptor, char separator, std::size_t longest, bool noNul, TTake take) {
    std::string record;
    std::size_t number = 1;
    // The record ended: handed to take, its problem the end of the reading.
    const auto finish = [&]() -> std::optional<TRecordsEnd> {
        if (separator == '\n' && !record.empty() && record.back() == '\r') {
            record.pop_back();
        }
        std::string problem = take(record, number);
        record.clear();
        ++number;
        if (!problem.empty()) {
            return TRecordsEnd{TRecordsEnd::Refused, number - 1, 0, std::move(problem)};
        }
        return std::nullopt;
    };
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t size = ::read(descriptor, block.data(), block.size());
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size < 0) {
            return {TRecordsEnd::ReadFailed, number, errno, {}};
        }
        if (size == 0) {
            break;
        }
        for (const char c : std::string_view(block.data(), static_cast<std::size_t>(size))) {
            if (c == '\0' && noNul && c != separator) {
                return {TRecordsEnd::HoldsNul, number, 0, {}};
            }
            if (c != separator && record.size() >= longest) {
                return {TRecordsEnd::TooLong, number, 0, {}};
            }
            if (c != separator) {
                record += c;
            } else if (std::optional<TRecordsEnd> refused = finish()) {
                return std::move(*refused);
            }
        }
    }
    if (!record.empty()) {
        if (std::optional<TRecordsEnd> refused = finish()) {
            return std::move(*refused);
        }
    }
    return {};
}

// Reads the names of a list from descriptor into names, each ended by separator or by the end
// of the list; under '\n' blank lines are skipped. A name longer than a path may be, or a NUL
// byte where the names are lines, stops the reading. The problem, or an empty text.
std::string ReadNames(int descriptor, const std::string& listName, char separator,
                      std::vector<std::string>& names) {
    const TRecordsEnd end =
        ReadRecords(descriptor, separator, PATH_MAX, true, [&](std::string& name, std::size_t number) {
            // Room for the CR of a CR LF end while reading; without it a path is shorter.
            if (name.size() >= PATH_MAX) {
                return texts::ListNameTooLong(listName, number);
            }
            if (name.empty() && separator != '\n') {
                return texts::ListNameEmpty(listName, number);
            }
            if (!name.empty()) {
                names.push_back(std::move(name));
            }
            return std::string();
        });
    switch (end.How) {
    case TRecordsEnd::TooLong:
        return texts::ListNameTooLong(listName, end.Number);
    case TRecordsEnd::HoldsNul:
        return texts::ListNameHoldsNul(listName, end.Number);
    case TRecordsEnd::ReadFailed:
        return texts::CannotRead(texts::FileList, listName, ErrorText(end.Error));
    case TRecordsEnd::Refused:
        return end.Problem;
    case TRecordsEnd::Whole:
        break;
    }
    return {};
}

// The names of the --files-from list; "-" is the standard input, when it is open.
std::string ReadList(const std::string& listName, char separator, int standardInput,
                     std::vector<std::string>& names) {
    if (listName == "-") {
        if (standardInput < 0) {
            return texts::CannotRead(texts::FileList, listName, texts::StandardInputClosed);
        }
        return ReadNames(standardInput, listName, separator, names);
    }
    const int list = ::open(listName.c_str(), O_RDONLY | O_CLOEXEC);
    if (list < 0) {
        return texts::CannotRead(texts::FileList, listName, ErrorText(errno));
    }
    std::string problem = ReadNames(list, listName, separator, names);
    ::close(list);
    return problem;
}

} // namespace

TDataFiles DataFiles(const TBatchOptions& options, int standardInput) {
    TDataFiles result;
    std::vector<std::string> all = options.Files;
    if (options.FilesFrom) {
        result.Problem =
            ReadList(*options.FilesFrom, options.NullSeparated ? '\0' : '\n', standardInput, all);
        if (!result.Problem.empty()) {
            return result;
        }
        if (all.empty()) {
            result.Problem = std::string(texts::NoFileInList);
            return result;
        }
    }
    // Two readings of one pipe would share out its bytes between them, as they happen to come.
    if (std::ranges::count(all, "-") > 1) {
        result.Problem = std::string(texts::StandardInputAsTwoFiles);
        return result;
    }
    if (!options.Slice) {
        result.Files = std::move(all);
        return result;
    }
    for (std::size_t i = options.Slice->First; i < all.size(); i += options.Slice->Count) {
        result.Files.push_back(std::move(all[i]));
    }
    return result;
}

TScanPeriods ScanPeriods(const TBatchOptions& options) {
    TScanPeriods result;
    if (options.Scan) {
        result.Periods = EvenFrequencyPeriods(options.Scan->From, options.Scan->To, options.Scan->Count);
        return result;
    }
    if (!options.ScanPeriodsFile) {
        return result;
    }
    const std::string& name = *options.ScanPeriodsFile;
    const int file = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        result.Problem = texts::CannotRead(texts::PeriodsFile, name, ErrorText(errno));
        return result;
    }
    // Each line is looked at as it comes: a file of no periods is refused at its first wrong
    // line, whatever follows.
    std::vector<double> periods;
    const TRecordsEnd end =
        ReadRecords(file, '\n', LongestPeriodLine, false, [&](const std::string& line, std::size_t number) {
            const std::string text = Trimmed(line);
            if (text.empty()) {
                return std::string();
            }
            const std::optional<double> period = PositivePeriod(text);
            if (!period) {
                return texts::PeriodsFileLineWrong(name, number);
            }
            if (!PeriodWithinBounds(*period)) {
                return texts::PeriodsFileLineOutOfBounds(name, number, PeriodBoundsText);
            }
            periods.push_back(*period);
            return periods.size() > LargestScanCount ? texts::PeriodsFileTooLong(name, LargestScanCount)
                                                     : std::string();
        });
    ::close(file);
    switch (end.How) {
    case TRecordsEnd::TooLong:
        result.Problem = texts::PeriodsFileLineTooLong(name, end.Number, LongestPeriodLine);
        return result;
    case TRecordsEnd::HoldsNul:
    case TRecordsEnd::ReadFailed:
        result.Problem = texts::CannotRead(texts::PeriodsFile, name, ErrorText(end.Error));
        return result;
    case TRecordsEnd::Refused:
        result.Problem = end.Problem;
        return result;
    case TRecordsEnd::Whole:
        break;
    }
    if (periods.empty()) {
        result.Problem = texts::PeriodsFileEmpty(name);
        return result;
    }
    result.Periods = ListedPeriods(std::move(periods));
    return result;
}

} // namespace zeltrovan::batch
