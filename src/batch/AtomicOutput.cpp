#include "batch/AtomicOutput.h"

#include "batch/BatchTexts.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zeltrovan::batch {

namespace {

// Unique among the runs of this process and, through the process id, among processes.
std::string TemporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

} // namespace

TAtomicOutput::TAtomicOutput(std::string path) : FPath(std::move(path)), FTemporary(TemporaryName(FPath)) {
    FFile.open(FTemporary, std::ios::binary | std::ios::trunc);
    if (!FFile.is_open()) {
        FProblem = texts::CannotWriteOutput(FPath, std::strerror(errno));
    }
}

TAtomicOutput::~TAtomicOutput() {
    if (!FCommitted) {
        FFile.close();
        std::error_code ignored;
        std::filesystem::remove(FTemporary, ignored);
    }
}

bool TAtomicOutput::Commit() {
    FFile.flush();
    const bool written = FFile.good();
    FFile.close();
    if (!written || FFile.fail()) {
        FProblem = texts::CannotWriteOutput(FPath, "writing failed");
        return false;
    }
    std::error_code error;
    std::filesystem::rename(FTemporary, FPath, error);
    if (error) {
        FProblem = texts::CannotWriteOutput(FPath, error.message());
        return false;
    }
    FCommitted = true;
    return true;
}

} // namespace zeltrovan::batch
