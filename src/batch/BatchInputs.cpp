#include "batch/BatchInputs.h"

#include "batch/BatchTexts.h"
#include "batch/OptionChecks.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

// The line without the carriage return of a CR LF end.
std::string_view WithoutCarriageReturn(const std::string& line) {
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    return text;
}

bool ReadLines(std::istream& in, std::vector<std::string>& lines) {
    for (std::string line; std::getline(in, line);) {
        lines.emplace_back(WithoutCarriageReturn(line));
    }
    return !in.bad();
}

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Reads the names of a list from descriptor into names, each ended by separator or by the end
// of the list; under '\n' a CR before the LF is dropped and blank lines are skipped. Memory
// stays bounded whatever the list holds: a name longer than a path may be, or a NUL byte
// where the names are lines, stops the reading. The problem, or an empty text.
std::string ReadNames(int descriptor, const std::string& listName, char separator,
                      std::vector<std::string>& names) {
    std::string name;
    std::size_t number = 1;
    const auto finish = [&]() -> std::string {
        if (separator == '\n' && !name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        if (name.size() >= PATH_MAX) {
            return texts::ListNameTooLong(listName, number);
        }
        if (name.empty() && separator != '\n') {
            return texts::ListNameEmpty(listName, number);
        }
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
        name.clear();
        ++number;
        return {};
    };
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t size = ::read(descriptor, block.data(), block.size());
        if (size < 0 && errno == EINTR) {
            continue;
        }
        if (size < 0) {
            return texts::CannotRead(texts::FileList, listName, ErrorText(errno));
        }
        if (size == 0) {
            break;
        }
        for (const char c : std::string_view(block.data(), static_cast<std::size_t>(size))) {
            if (c == separator) {
                if (std::string problem = finish(); !problem.empty()) {
                    return problem;
                }
            } else if (c == '\0') {
                return texts::ListNameHoldsNul(listName, number);
            } else if (name.size() > PATH_MAX) {
                return texts::ListNameTooLong(listName, number);
            } else {
                name += c;
            }
        }
    }
    return name.empty() ? std::string() : finish();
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
    std::ifstream file(name, std::ios::binary);
    std::vector<std::string> lines;
    if (!file.is_open() || !ReadLines(file, lines)) {
        result.Problem = texts::CannotRead(texts::PeriodsFile, name, std::strerror(errno));
        return result;
    }
    std::vector<double> periods;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = Trimmed(lines[i]);
        if (text.empty()) {
            continue;
        }
        const std::optional<double> period = PositivePeriod(text);
        if (!period) {
            result.Problem = texts::PeriodsFileLineWrong(name, i + 1);
            return result;
        }
        if (!PeriodWithinBounds(*period)) {
            result.Problem = texts::PeriodsFileLineOutOfBounds(name, i + 1, PeriodBoundsText);
            return result;
        }
        periods.push_back(*period);
        if (periods.size() > LargestScanCount) {
            result.Problem = texts::PeriodsFileTooLong(name, LargestScanCount);
            return result;
        }
    }
    if (periods.empty()) {
        result.Problem = texts::PeriodsFileEmpty(name);
        return result;
    }
    result.Periods = ListedPeriods(std::move(periods));
    return result;
}

} // namespace zeltrovan::batch
