#pragma once

// The files each fuzz input is written to, in a folder of the process's own, removed when
// libFuzzer ends the run by exit (a crash leaves it, with the input that caused it).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zeltrovan::fuzzing {

class TScratchFolder {
  public:
    TScratchFolder() {
        char folder[] = "/tmp/zeltrovan-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::abort();
        }
        FFolder = folder;
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::filesystem::path File(const std::string& name) const { return FFolder / name; }

  private:
    std::filesystem::path FFolder;
};

// The path of name in the process's scratch folder.
inline std::filesystem::path ScratchFile(const std::string& name) {
    static const TScratchFolder folder;
    return folder.File(name);
}

inline void WriteScratch(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace zeltrovan::fuzzing
