#pragma once

// Runs the built zeltrovan-batch as a script would and keeps what it sees: the exit status,
// standard output and standard error.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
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

// The lines of an output, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The fields of a line split at separator; a separator at the end leaves an empty last field.
inline std::vector<std::string> Fields(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

// How a process is started besides its arguments.
struct TProcessSetup {
    // A constructor rather than an aggregate, so that a call names only what it changes.
    TProcessSetup(std::filesystem::path workingFolder = Fixtures, std::string standardInput = "",
                  std::optional<std::string> standardOutput = std::nullopt, bool standardInputClosed = false,
                  std::vector<std::string> through = {})
        : WorkingFolder(std::move(workingFolder)), StandardInput(std::move(standardInput)),
          StandardOutput(std::move(standardOutput)), StandardInputClosed(standardInputClosed),
          Through(std::move(through)) {}

    std::filesystem::path WorkingFolder;
    std::string StandardInput;
    // A file that standard output is opened on (it must exist) instead of the one Out is read
    // from; an empty name starts the process with standard output closed.
    std::optional<std::string> StandardOutput;
    bool StandardInputClosed;
    // A program and its arguments that start the executable, such as setpriv as another user.
    std::vector<std::string> Through;
};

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
        return Finish(Start(args, {workingFolder, standardInput}));
    }
    TRunResult Run(const std::vector<std::string>& args, const TProcessSetup& setup) {
        return Finish(Start(args, setup));
    }

    // Starts the executable as Run does, with the ending signals at their default actions
    // whatever the test runner ignores; 0 when it could not start.
    pid_t Start(const std::vector<std::string>& args, const TProcessSetup& setup) {
        const std::string outPath = (FScratch / "stdout").string();
        const std::string errPath = (FScratch / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!setup.StandardOutput) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else if (setup.StandardOutput->empty()) {
            posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, setup.StandardOutput->c_str(), O_WRONLY,
                                             0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string inPath = (FScratch / "stdin").string();
        std::ofstream(inPath, std::ios::binary) << setup.StandardInput;
        if (setup.StandardInputClosed) {
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
        }
        posix_spawn_file_actions_addchdir_np(&actions, setup.WorkingFolder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
            sigaddset(&ending, signal);
        }
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &ending);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        std::vector<char*> argv;
        std::vector<std::string> copies = setup.Through;
        copies.emplace_back(ZELTROVAN_BATCH_EXECUTABLE);
        copies.insert(copies.end(), args.begin(), args.end());
        const std::string program = copies.front();
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        char* environment[] = {locale.data(), nullptr};

        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return 0;
        }
        return child;
    }

    // Waits for a started process; a signal that ended it gives 128 and its number, as a
    // shell reports it.
    TRunResult Finish(pid_t child) {
        TRunResult result;
        if (child == 0) {
            return result;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.Out = ReadFile(FScratch / "stdout");
        result.Err = ReadFile(FScratch / "stderr");
        return result;
    }

    std::filesystem::path FScratch;
};

// The temporary files a run left in folder.
inline std::vector<std::string> LeftTemporaries(const std::filesystem::path& folder) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".zeltrovan-batch-", 0) == 0) {
            left.push_back(entry.path().filename().string());
        }
    }
    return left;
}

inline std::string Fixture(const char* name) {
    return (Fixtures / name).string();
}

} // namespace zeltrovan::testing
