#include "batch/BatchInputs.h"

#include "batch/BatchTexts.h"

#include <cerrno>
#include <cstring>
#include <fstream>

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

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

TDataFiles DataFiles(const TBatchOptions& options, std::istream& standardInput) {
    TDataFiles result;
    std::vector<std::string> all = options.Files;
    if (options.FilesFrom) {
        const std::string& listName = *options.FilesFrom;
        std::vector<std::string> listed;
        bool read = false;
        if (listName == "-") {
            read = ReadLines(standardInput, listed);
        } else {
            std::ifstream list(listName, std::ios::binary);
            read = list.is_open() && ReadLines(list, listed);
        }
        if (!read) {
            result.Problem = texts::CannotRead(texts::FileList, listName, std::strerror(errno));
            return result;
        }
        for (std::string& name : listed) {
            if (!name.empty()) {
                all.push_back(std::move(name));
            }
        }
        if (all.empty()) {
            result.Problem = std::string(texts::NoFileInList);
            return result;
        }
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
