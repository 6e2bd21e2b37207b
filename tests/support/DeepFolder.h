#pragma once

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace zeltrovan::testing {

// A chain of folders whose absolute path is longer than the system's path limit, made and
// removed one folder at a time.
class TDeepFolder {
  public:
    static constexpr int Depth = PATH_MAX / 100 + 2;
    static inline const std::string Part = std::string(99, 'd');

    explicit TDeepFolder(const std::filesystem::path& base) : FBase(base) {
        std::filesystem::current_path(base);
        for (int i = 0; i < Depth; ++i) {
            std::filesystem::create_directory(Part);
            std::filesystem::current_path(Part);
        }
        std::ofstream("data.txt", std::ios::binary) << "     0.5   12.5\r\n";
        std::filesystem::current_path(base);
    }

    ~TDeepFolder() {
        std::filesystem::current_path(FBase);
        for (int i = 0; i < Depth; ++i) {
            std::filesystem::current_path(Part);
        }
        std::filesystem::remove("data.txt");
        for (int i = 0; i < Depth; ++i) {
            std::filesystem::current_path("..");
            std::filesystem::remove(Part);
        }
    }

    // The file's path from the base folder.
    static std::string RelativeFile() {
        std::string path;
        for (int i = 0; i < Depth; ++i) {
            path += Part + "/";
        }
        return path + "data.txt";
    }

  private:
    std::filesystem::path FBase;
};

} // namespace zeltrovan::testing
