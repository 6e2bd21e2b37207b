#pragma once

#include <fstream>
#include <string>

namespace zeltrovan::batch {

// A result file that appears whole or not at all: written under a temporary name in the
// same folder and renamed over the final name by Commit. Dropped without Commit, the
// temporary file is removed and the final name left as it was.
class TAtomicOutput {
  public:
    explicit TAtomicOutput(std::string path);
    ~TAtomicOutput();
    TAtomicOutput(const TAtomicOutput&) = delete;
    TAtomicOutput& operator=(const TAtomicOutput&) = delete;

    // False when the temporary file could not be created; Problem then says why.
    bool IsOpen() const { return FFile.is_open(); }
    std::ostream& Stream() { return FFile; }
    // Closes and renames; false with Problem set when writing or renaming failed.
    bool Commit();
    const std::string& Problem() const { return FProblem; }

  private:
    std::string FPath;
    std::string FTemporary;
    std::ofstream FFile;
    std::string FProblem;
    bool FCommitted = false;
};

} // namespace zeltrovan::batch
