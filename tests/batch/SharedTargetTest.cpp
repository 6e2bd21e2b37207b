// A result file that other hard links share, rewritten in place: whatever ends the run (a
// full disk, an ending signal) and whoever else writes the file, every name holds either the
// old contents or the whole new result.

#include "BatchProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace zeltrovan::testing;
namespace fs = std::filesystem;

// Lines in the default columns (time 1-9, value 11-18); shift changes every value.
void WriteRows(const fs::path& path, int count, int shift) {
    std::ofstream out(path, std::ios::binary);
    char row[40];
    for (int i = 0; i < count; ++i) {
        std::snprintf(row, sizeof row, "%9.3f %8.4f\r\n", 0.01 * i, 0.25 * ((i + shift) % 9));
        out << row;
    }
}

class SharedTarget : public BatchRun {
  protected:
    void SetUp() override {
        BatchRun::SetUp();
        FOut = FScratch / "out";
        fs::create_directory(FOut);
    }
    void TearDown() override {
        if (FMounted) {
            ::umount2(FOut.c_str(), MNT_DETACH);
        }
        BatchRun::TearDown();
    }

    // Makes FOut a tmpfs of size bytes, seen by this process and its children alone; false
    // with the reason in FNoMount when the process may not mount.
    bool MountTinyFolder(std::uint64_t size) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            FNoMount = std::strerror(errno);
            return false;
        }
        const std::string options = "size=" + std::to_string(size);
        if (::mount("zeltrovan-test", FOut.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            FNoMount = std::strerror(errno);
            return false;
        }
        FMounted = true;
        return true;
    }

    // The target and a second name of it, holding old.
    void MakeSharedTarget(const std::string& old) {
        std::ofstream(FOut / "r.tsv", std::ios::binary) << old;
        fs::create_hard_link(FOut / "r.tsv", FOut / "other.tsv");
    }

    // What --stage import gives for data, run to a file of the scratch folder.
    std::string ImportResult(const fs::path& data) {
        const TRunResult result =
            Run({"--stage", "import", "--output", (FScratch / "whole.tsv").string(), data.string()});
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        return ReadFile(FScratch / "whole.tsv");
    }

    fs::path FOut;
    bool FMounted = false;
    std::string FNoMount;
};

TEST_F(SharedTarget, AFullDiskRefusesTheCopyBeforeTheOldContentsChange) {
    WriteRows(FScratch / "data.txt", 40000, 0);
    const std::string whole = ImportResult(FScratch / "data.txt");
    ASSERT_GT(whole.size(), 300000u);
    // Room for the old contents and the whole temporary, not for a second copy of the result.
    const std::string old(whole.size() / 2, 'o');
    if (!MountTinyFolder((whole.size() * 7 / 4) & ~std::uint64_t{4095})) {
        GTEST_SKIP() << "cannot mount a tmpfs of our own (" << FNoMount << "): a full disk is not checked";
    }
    MakeSharedTarget(old);
    const TRunResult result = Run(
        {"--stage", "import", "--output", "r.tsv", (FScratch / "data.txt").string()}, TProcessSetup(FOut));
    EXPECT_EQ(result.ExitStatus, 3);
    EXPECT_EQ(result.Err, "zeltrovan-batch: cannot write the output file 'r.tsv': No space left on device\n");
    EXPECT_TRUE(ReadFile(FOut / "r.tsv") == old);
    EXPECT_TRUE(ReadFile(FOut / "other.tsv") == old);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});

    // With room for both the same run replaces the contents under both names.
    ASSERT_EQ(::umount2(FOut.c_str(), MNT_DETACH), 0);
    FMounted = false;
    ASSERT_TRUE(MountTinyFolder(whole.size() * 3));
    MakeSharedTarget(old);
    const TRunResult roomy = Run({"--stage", "import", "--output", "r.tsv", (FScratch / "data.txt").string()},
                                 TProcessSetup(FOut));
    EXPECT_EQ(roomy.ExitStatus, 0) << roomy.Err;
    EXPECT_TRUE(ReadFile(FOut / "other.tsv") == whole);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(SharedTarget, AnEndingSignalDuringTheCopyWaitsForItsEnd) {
    WriteRows(FScratch / "data.txt", 2000000, 0);
    const std::string whole = ImportResult(FScratch / "data.txt");
    const std::string old(1 << 20, 'o');
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove(FOut / "r.tsv");
        fs::remove(FOut / "other.tsv");
        MakeSharedTarget(old);
        struct stat before {};
        ASSERT_EQ(::stat((FOut / "other.tsv").c_str(), &before), 0);
        const pid_t child =
            Start({"--stage", "import", "--output", "r.tsv", (FScratch / "data.txt").string()},
                  TProcessSetup(FOut));
        ASSERT_NE(child, 0);
        // The signal goes as soon as the shared file changes its length: in the copy.
        bool changed = false;
        int status = 0;
        while (!changed && ::waitpid(child, &status, WNOHANG) == 0) {
            struct stat now {};
            changed = ::stat((FOut / "other.tsv").c_str(), &now) == 0 && now.st_size != before.st_size;
        }
        ASSERT_TRUE(changed) << "the run ended before its copy was seen";
        ::kill(child, signal);
        ::waitpid(child, &status, 0);
        // The signal ends the run once the copy is whole, unless the run had just finished.
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == signal) || status == 0) << status;
        const std::string after = ReadFile(FOut / "other.tsv");
        EXPECT_EQ(after.size(), whole.size());
        EXPECT_TRUE(after == whole);
        EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
    }
}

TEST_F(SharedTarget, TheCopyWaitsForAnotherWritersLock) {
    // Two runs into one shared file copy one after the other: each waits for the lock the
    // other holds, here one this test takes.
    WriteRows(FScratch / "data.txt", 100, 0);
    const std::string whole = ImportResult(FScratch / "data.txt");
    MakeSharedTarget("old\n");
    const int held = ::open((FOut / "other.tsv").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = Start({"--stage", "import", "--output", "r.tsv", (FScratch / "data.txt").string()},
                              TProcessSetup(FOut));
    ASSERT_NE(child, 0);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    pid_t ended = 0;
    while (ended == 0 && std::chrono::steady_clock::now() < until) {
        ended = ::waitpid(child, &status, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ended, 0) << "the run did not wait for the lock";
    EXPECT_EQ(ReadFile(FOut / "r.tsv"), "old\n");
    ::close(held);
    if (ended == 0) {
        ::waitpid(child, &status, 0);
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadFile(FOut / "r.tsv") == whole);
}

} // namespace
