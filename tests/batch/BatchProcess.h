#pragma once

// Runs the built zeltrovan-batch as a script would and keeps what it sees: the exit status,
// standard output and standard error.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zeltrovan::testing {

inline const std::filesystem::path Fixtures = ZELTROVAN_BATCH_FIXTURES;

struct TRunResult {
    int ExitStatus = -1;
    std::string Out;
    std::string Err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchRun : public ::testing::Test {
  protected:
    void SetUp() override {
        FScratch = std::filesystem::temp_directory_path() /
                   ("zeltrovan_batch_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FScratch);
    }
    void TearDown() override { std::filesystem::remove_all(FScratch); }

    // Runs the executable in workingFolder under the C locale, so the default decimal
    // separator is '.'.
    TRunResult Run(const std::vector<std::string>& args,
                   const std::filesystem::path& workingFolder = Fixtures,
                   const std::string& standardInput = "") {
        const std::string outPath = (FScratch / "stdout").string();
        const std::string errPath = (FScratch / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string inPath = (FScratch / "stdin").string();
        std::ofstream(inPath, std::ios::binary) << standardInput;
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

        std::vector<char*> argv;
        std::string program = ZELTROVAN_BATCH_EXECUTABLE;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        char* environment[] = {locale.data(), nullptr};

        TRunResult result;
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return result;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.Out = ReadFile(outPath);
        result.Err = ReadFile(errPath);
        return result;
    }

    std::filesystem::path FScratch;
};

inline std::string Fixture(const char* name) {
    return (Fixtures / name).string();
}

} // namespace zeltrovan::testing
