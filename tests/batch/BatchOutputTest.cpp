// Where a result goes and what can go wrong there: the kinds of target --output may name,
// the checks made before anything is read, the signals that end a run, the write errors of
// every mode.

#include "BatchProcess.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <vector>

namespace {

using namespace zeltrovan::testing;
namespace fs = std::filesystem;

// What the import stage writes for three_points.txt: time, tab, value and a line feed for each
// point.
const std::string ThreePoints = "0\t0\n1\t2\n3\t3\n";

// lstat looks at the name itself, so a symbolic link is not followed. When it fails, the test is
// marked failed and a zeroed status comes back, so the caller's own checks still run.
struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Gives each test an empty folder for its targets inside the scratch folder, so what stands there
// after a run was put there by the test or by the run. That is what lets the tests ask for an
// empty list of left temporaries.
class BatchOutput : public BatchRun {
  protected:
    void SetUp() override {
        // The base goes first: create_directory makes only the last folder of a path, so FScratch
        // has to exist by then.
        BatchRun::SetUp();
        FOut = FScratch / "out";
        fs::create_directory(FOut);
    }
    // Starts the program in FOut as the user nobody; nullopt where that cannot be done.
    std::optional<TProcessSetup> AsNobody() const {
        const passwd* nobody = ::getpwnam("nobody");
        // Only root can become another user, so an ordinary test run gets nullopt and its caller
        // skips.
        if (::geteuid() != 0 || nobody == nullptr || !fs::exists("/usr/bin/setpriv")) {
            return std::nullopt;
        }
        // setpriv changes the user and then starts the program in its place. Without
        // --clear-groups the run would keep root's supplementary groups, and with them access that
        // nobody does not have.
        return TProcessSetup(FOut, "", std::nullopt, false,
                             {"/usr/bin/setpriv", "--reuid", std::to_string(nobody->pw_uid), "--regid",
                              std::to_string(nobody->pw_gid), "--clear-groups"});
    }
    static constexpr const char* NoNobody = "needs root, the user nobody and /usr/bin/setpriv: not checked";

    fs::path FOut; // the targets' folder, holding nothing else
};

TEST_F(BatchOutput, EachKindOfTargetGetsTheResultAndKeepsWhatItIs) {
    struct TCase {
        const char* Kind;
        std::string Target;                           // the --output name, in FOut
        std::function<void(const fs::path&)> Prepare; // makes the target before the run
        std::function<void(const fs::path&)> Check;   // the target after the run
    };
    const auto holdsResult = [](const fs::path& file) { EXPECT_EQ(ReadFile(file), ThreePoints) << file; };
    // Common Linux file systems allow 255 bytes in a name, so a temporary called after this target
    // with more than five bytes added could not be made.
    const std::string longName(250, 'n');
    const TCase cases[] = {
        {"a new file", "new.tsv", [](const fs::path&) {}, holdsResult},
        {"a file replaced", "old.tsv", [](const fs::path& p) { std::ofstream(p) << "old\n"; }, holdsResult},
        {"a 250-byte name", longName, [](const fs::path&) {}, holdsResult},
        {"a symbolic link", "link.tsv",
         [&](const fs::path& p) {
             // The link's text is relative and is resolved from the link's own folder, so it leads
             // to this file in FOut.
             std::ofstream(FOut / "real.tsv") << "old\n";
             fs::create_symlink("real.tsv", p);
         },
         [&](const fs::path& p) {
             // A rename over the link's name would leave a plain file there and "old" in real.tsv,
             // so both the link and the file behind it are checked.
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p)));
             holdsResult(FOut / "real.tsv");
         }},
        {"a link to a name not yet there", "dangling.tsv",
         [&](const fs::path& p) { fs::create_symlink("made.tsv", p); },
         [&](const fs::path& p) {
             // The link has to be followed even though nothing stands at its end yet: the result
             // makes made.tsv, and the link stays a link.
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p)));
             holdsResult(FOut / "made.tsv");
         }},
        {"a hard link", "linked.tsv",
         [&](const fs::path& p) {
             std::ofstream(p) << "old\n";
             fs::create_hard_link(p, FOut / "other-name.tsv");
         },
         [&](const fs::path& p) {
             // Equal inode numbers show that both names still mean one file. A rename onto
             // linked.tsv would give it a new inode and leave the other name with the old bytes.
             EXPECT_EQ(StatusOf(p).st_ino, StatusOf(FOut / "other-name.tsv").st_ino);
             holdsResult(FOut / "other-name.tsv");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        // The folder is emptied for each case, so that real.tsv or other-name.tsv of an earlier
        // one cannot stand in for a result.
        fs::remove_all(FOut);
        fs::create_directory(FOut);
        c.Prepare(FOut / c.Target);
        // The run starts in FOut, so the target can be a bare name while the data file is given
        // through Fixture.
        const TRunResult result = Run(
            {"--stage", "import", "--output", c.Target, Fixture("three_points.txt")}, TProcessSetup(FOut));
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Out, "");
        c.Check(FOut / c.Target);
        EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
    }
}

TEST_F(BatchOutput, DevicesAndFifosAreWrittenThroughNotReplaced) {
    // A device of its own, the same as /dev/null, so that a fault cannot replace the real one.
    const fs::path device = FOut / "null";
    // Device 1, 3 is Linux's null device. Making a node takes a privilege that many users and
    // containers lack, and without it the whole test is skipped, the pipe's part included.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): not checked";
    }
    const TRunResult toDevice = Run({"--stage", "import", "--output", device.string(), "three_points.txt"});
    EXPECT_EQ(toDevice.ExitStatus, 0) << toDevice.Err;
    // Had the result been renamed into place, a regular file would stand here now.
    EXPECT_TRUE(S_ISCHR(StatusOf(device).st_mode));

    const fs::path fifo = FOut / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading first, without waiting for a writer; the few bytes fit in the pipe.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // The reader stays open during the run: opening a pipe for writing waits until someone has it
    // open for reading, so without it the program would hang.
    ASSERT_GE(reader, 0);
    const TRunResult toFifo = Run({"--stage", "import", "--output", fifo.string(), "three_points.txt"});
    EXPECT_EQ(toFifo.ExitStatus, 0) << toFifo.Err;
    char received[64] = {};
    const ssize_t size = ::read(reader, received, sizeof received);
    ::close(reader);
    // read gives -1 on an error. Taken as 0 it makes an empty string that fails the comparison,
    // where a cast of -1 would ask for a string of enormous length.
    EXPECT_EQ(std::string(received, static_cast<std::size_t>(std::max<ssize_t>(size, 0))), ThreePoints);
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));

    // "-" is standard output.
    const TRunResult dash = Run({"--stage", "import", "--output", "-", "three_points.txt"});
    EXPECT_EQ(dash.ExitStatus, 0);
    EXPECT_EQ(dash.Out, ThreePoints);
    // /dev/stdout reaches the file standard output is open on through the kernel's own links.
    const TRunResult devStdout = Run({"--stage", "import", "--output", "/dev/stdout", "three_points.txt"});
    // Here the target's path ends in an open descriptor rather than in a folder where a temporary
    // could be renamed, and the result still has to arrive there.
    EXPECT_EQ(devStdout.ExitStatus, 0) << devStdout.Err;
    EXPECT_EQ(devStdout.Out, ThreePoints);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(BatchOutput, AReplacedFileKeepsItsModeAndOwnerAndANewOneTakesTheUmask) {
    const fs::path kept = FOut / "private.tsv";
    std::ofstream(kept) << "old\n";
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0 && nobody != nullptr;
    // Only root may give a file to another user, so the owner's part of the test depends on it.
    if (root) {
        ASSERT_EQ(::chown(kept.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Child processes inherit the umask, so it is set just for the two runs and put back before
    // the checks, lest later tests make their files with it.
    const mode_t before = ::umask(077);
    const TRunResult replaced = Run({"--stage", "import", "--output", kept.string(), "three_points.txt"});
    const TRunResult made =
        Run({"--stage", "import", "--output", (FOut / "made.tsv").string(), "three_points.txt"});
    ::umask(before);
    EXPECT_EQ(replaced.ExitStatus, 0) << replaced.Err;
    EXPECT_EQ(ReadFile(kept), ThreePoints);
    // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(StatusOf(kept).st_mode & 07777, 0600u);
    EXPECT_EQ(made.ExitStatus, 0) << made.Err;
    // A new file asks for 0666 by custom, and 0666 without the bits of 077 is 0600.
    EXPECT_EQ(StatusOf(FOut / "made.tsv").st_mode & 07777, 0600u);
    // The skip comes after the checks that need no root, so they have counted by now.
    if (!root) {
        GTEST_SKIP() << "not root: that the owner is kept is not checked";
    }
    // The program ran as root, so a file newly made and renamed into place would be root's unless
    // its owner was set again.
    EXPECT_EQ(StatusOf(kept).st_uid, nobody->pw_uid);
    EXPECT_EQ(StatusOf(kept).st_gid, nobody->pw_gid);
}

TEST_F(BatchOutput, AFileTheUserMayNotWriteIsNotReplacedThroughItsWritableFolder) {
    const std::optional<TProcessSetup> nobodysRun = AsNobody();
    if (!nobodysRun) {
        GTEST_SKIP() << NoNobody;
    }
    const TProcessSetup& asNobody = *nobodysRun;
    const passwd* nobody = ::getpwnam("nobody");
    // Renaming and removing names is a right on the folder, not on the file, so as the folder's
    // owner nobody could put another file in place of root's.
    ASSERT_EQ(::chown(FOut.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path rootsFile = FOut / "roots.tsv";
    std::ofstream(rootsFile) << "old\n";
    // 0644 lets nobody read the file but not write it.
    ASSERT_EQ(::chmod(rootsFile.c_str(), 0644), 0);
    // The rename alone would succeed: the folder is nobody's.
    const TRunResult refused =
        Run({"--stage", "import", "--output", "roots.tsv", Fixture("three_points.txt")}, asNobody);
    EXPECT_EQ(refused.ExitStatus, 3);
    EXPECT_EQ(refused.Err, "zeltrovan-batch: cannot write the output file 'roots.tsv': Permission denied\n");
    EXPECT_EQ(ReadFile(rootsFile), "old\n");
    // The owner is checked besides the bytes: a file put in its place by the run would belong to
    // nobody.
    EXPECT_EQ(StatusOf(rootsFile).st_uid, 0u);
    // The same user makes a new file in the same folder, which shows that the refusal came from
    // the old file's permissions and not from the folder.
    const TRunResult made =
        Run({"--stage", "import", "--output", "nobodys.tsv", Fixture("three_points.txt")}, asNobody);
    EXPECT_EQ(made.ExitStatus, 0) << made.Err;
    EXPECT_EQ(StatusOf(FOut / "nobodys.tsv").st_uid, nobody->pw_uid);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(BatchOutput, AFileInAStickyFolderIsWrittenWhereTheShellCouldWriteIt) {
    const std::optional<TProcessSetup> asNobody = AsNobody();
    if (!asNobody) {
        GTEST_SKIP() << NoNobody;
    }
    // A shared folder like /tmp: nobody may write root's file but not rename over it.
    ASSERT_EQ(::chmod(FOut.c_str(), 01777), 0);
    // The file is root's because the test makes it, and 0666 opens it to everyone's writing; the
    // sticky bit alone stands against replacing it.
    const fs::path shared = FOut / "shared.tsv";
    std::ofstream(shared) << "old\n";
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    const TRunResult result =
        Run({"--stage", "import", "--output", "shared.tsv", Fixture("three_points.txt")}, *asNobody);
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(shared), ThreePoints);
    // Still root's, so the bytes went into the existing file. A file that nobody had made and
    // renamed would carry nobody's id.
    EXPECT_EQ(StatusOf(shared).st_uid, 0u);
    EXPECT_EQ(StatusOf(shared).st_mode & 07777, 0666u);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(BatchOutput, AReplacedFileKeepsItsExtendedAttributes) {
    const fs::path kept = FOut / "kept.tsv";
    std::ofstream(kept) << "old\n";
    const std::string note = "survey of 2027";
    // Attributes of the user namespace depend on the file system, so a refusal here says nothing
    // about the program and skips the test.
    if (::setxattr(kept.c_str(), "user.zeltrovan-note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "no user attributes here (" << std::strerror(errno) << "): not checked";
    }
    const TRunResult result =
        Run({"--stage", "import", "--output", "kept.tsv", Fixture("three_points.txt")}, TProcessSetup(FOut));
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(kept), ThreePoints);
    std::string got(64, '\0');
    // getxattr returns the length and ends the value with no zero byte, so the buffer is cut to
    // that length before it is compared.
    const ssize_t size = ::getxattr(kept.c_str(), "user.zeltrovan-note", got.data(), got.size());
    ASSERT_GE(size, 0) << std::strerror(errno);
    got.resize(static_cast<std::size_t>(size));
    // Attributes belong to the inode: a new file renamed over the old one has them only if they
    // were carried over.
    EXPECT_EQ(got, note);
}

TEST_F(BatchOutput, ATargetThatCannotBeTheResultIsRefusedBeforeAnythingIsRead) {
    fs::create_directory(FOut / "sub");
    fs::copy_file(Fixture("decreasing_time.txt"), FOut / "data.txt");
    // A second name for the data file: comparing paths as text cannot show that the two are the
    // same file.
    fs::create_hard_link(FOut / "data.txt", FOut / "data-link.txt");
    std::ofstream(FOut / "list.txt") << "data.txt\n";
    std::ofstream(FOut / "periods.txt") << "1\n2\n";
    const std::string folder = "' names a folder: give the name of a file\n";
    // decreasing_time.txt stops at M4 with a message: a stderr of the one line shows that it
    // was never read.
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string Err; // after the program's name
    };
    // Status 2 is for a target the command line itself rules out, a folder or one of the run's own
    // inputs; 3 is for one the system does not let be written. A closing slash names a folder even
    // where nothing stands, as with not-yet/.
    const TCase cases[] = {
        {{"--output", "sub", "data.txt"}, 2, "the output file 'sub" + folder},
        {{"--output", "sub/", "data.txt"}, 2, "the output file 'sub/" + folder},
        {{"--output", "not-yet/", "data.txt"}, 2, "the output file 'not-yet/" + folder},
        {{"--output", ".", "data.txt"}, 2, "the output file '." + folder},
        {{"--output", "sub/..", "data.txt"}, 2, "the output file 'sub/.." + folder},
        {{"--output", "no-folder/r.tsv", "data.txt"},
         3,
         "cannot write the output file 'no-folder/r.tsv': No such file or directory\n"},
        // Only root may write the file, and then its folder takes no new one.
        {{"--output", "/proc/version", "data.txt"},
         3,
         ::geteuid() == 0
             ? "cannot write the output file '/proc/version': no file can be made beside it in its "
               "folder '/proc' (its file system makes no new files)\n"
             : "cannot write the output file '/proc/version': Permission denied\n"},
        {{"--output", "./data.txt", "data.txt"},
         2,
         "the output file './data.txt' is the data file 'data.txt': it would be replaced\n"},
        {{"--output", "data-link.txt", "sub/../data.txt"},
         2,
         "the output file 'data-link.txt' is the data file 'sub/../data.txt': it would be replaced\n"},
        {{"--output", "list.txt", "--files-from", "list.txt"},
         2,
         "the output file 'list.txt' is the file list 'list.txt': it would be replaced\n"},
        {{"--output", "periods.txt", "--scan-periods", "periods.txt", "data.txt"},
         2,
         "the output file 'periods.txt' is the periods file 'periods.txt': it would be replaced\n"},
    };
    for (const TCase& c : cases) {
        const TRunResult result = Run(c.Args, TProcessSetup(FOut));
        EXPECT_EQ(result.ExitStatus, c.Status) << c.Err;
        // All of stderr is compared, so one more message from reading the data would fail the
        // case.
        EXPECT_EQ(result.Err, "zeltrovan-batch: " + c.Err);
        EXPECT_EQ(result.Out, "");
    }
    // The inputs named as targets must come out byte for byte as they went in.
    EXPECT_EQ(ReadFile(FOut / "data.txt"), ReadFile(Fixture("decreasing_time.txt")));
    EXPECT_EQ(ReadFile(FOut / "list.txt"), "data.txt\n");
    EXPECT_EQ(ReadFile(FOut / "periods.txt"), "1\n2\n");
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(BatchOutput, TheFileStandardInputReadsIsNeverReplaced) {
    fs::copy_file(Fixture("three_points.txt"), FOut / "data.txt");
    const std::string data = ReadFile(Fixture("three_points.txt"));
    // The run's standard input is this file, written with the case's bytes before each run.
    const std::string input = (FScratch / "stdin").string();
    const std::string asData = " is the standard input, read as the data file: it would be replaced\n";
    const std::string asList = " is the standard input, read as the file list: it would be replaced\n";
    // The file is reached by its own path and through /dev/stdin, as data and as the file list. In
    // the second case "-" follows a named file, so every data file has to be looked at, not just
    // the first.
    const struct {
        std::vector<std::string> Args;
        std::string Input;
        std::string Err; // after the program's name
    } cases[] = {
        {{"--summary", "--output", input, "-"}, data, "the output file '" + input + "'" + asData},
        {{"--output", input, "data.txt", "-"}, data, "the output file '" + input + "'" + asData},
        {{"--output", "/dev/stdin", "-"}, data, "the output file '/dev/stdin'" + asData},
        {{"--files-from", "-", "--output", input}, "data.txt\n", "the output file '" + input + "'" + asList},
        {{"--output", "/dev/stdin", "--files-from", "-"},
         "data.txt\n",
         "the output file '/dev/stdin'" + asList},
    };
    for (const auto& c : cases) {
        const TRunResult result = Run(c.Args, {FOut, c.Input});
        EXPECT_EQ(result.ExitStatus, 2) << c.Err;
        EXPECT_EQ(result.Err, "zeltrovan-batch: " + c.Err);
        // Opening the target with truncation would already have emptied the input, even with the
        // right message printed.
        EXPECT_EQ(ReadFile(input), c.Input) << c.Err;
    }
    // Another file as standard input leaves the output free.
    const TRunResult other = Run({"--summary", "--output", "rows.tsv", "-"}, {FOut, data});
    EXPECT_EQ(other.ExitStatus, 0) << other.Err;
    // One line: the row of the series read from standard input.
    EXPECT_EQ(Lines(ReadFile(FOut / "rows.tsv")).size(), 1u);
    EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
}

TEST_F(BatchOutput, ASingleFileThatGivesNoSeriesLeavesTheTargetAsItWas) {
    std::ofstream(FOut / "empty.txt") << "";
    // Status 1 is a file that was read but gives no series for the stage asked for; 3 is a file
    // that cannot be opened.
    const struct {
        std::vector<std::string> Args;
        int Status;
    } cases[] = {
        {{"empty.txt"}, 1},
        {{"--format", "json", "empty.txt"}, 1},
        {{"--stage", "derivative", Fixture("single_data_line.txt")}, 1},
        {{"missing.txt"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        // Written again for each case, so that a target spoiled by one case does not fail the
        // next.
        std::ofstream(FOut / "r.tsv") << "old\n";
        std::vector<std::string> args = {"--output", "r.tsv"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TRunResult result = Run(args, TProcessSetup(FOut));
        EXPECT_EQ(result.ExitStatus, c.Status) << result.Err;
        EXPECT_EQ(ReadFile(FOut / "r.tsv"), "old\n");
        EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
    }
    // A summary's rows are its result, a stopped file's row among them.
    const TRunResult summary = Run({"--summary", "--output", "r.tsv", "empty.txt"}, TProcessSetup(FOut));
    // For a summary a stopped file is no failure of the run: it ends with 0 and replaces the old
    // target.
    EXPECT_EQ(summary.ExitStatus, 0);
    EXPECT_EQ(Lines(ReadFile(FOut / "r.tsv")).size(), 1u);
    // rfind from position 0 can match only at the start, so this asks whether the row begins with
    // the file's name.
    EXPECT_EQ(ReadFile(FOut / "r.tsv").rfind("empty.txt\t", 0), 0u);
}

TEST_F(BatchOutput, TheResultIsSyncedBeforeItsRenameAndItsFolderAfter) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh brings it): not checked";
    }
    const fs::path calls = FScratch / "calls";
    // LeakSanitizer refuses to run under ptrace; a sanitizer build checks leaks in the other tests.
    const TProcessSetup traced(Fixtures, "", std::nullopt, false,
                               {"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-qq",
                                "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o",
                                calls.string()});
    const TRunResult result =
        Run({"--stage", "import", "--output", (FOut / "r.tsv").string(), "three_points.txt"}, traced);
    // Where tracing is forbidden, strace fails and records no call. A failure with calls recorded
    // came after tracing had begun and is not excused.
    if (result.ExitStatus != 0 && ReadFile(calls).empty()) {
        GTEST_SKIP() << "strace cannot trace here (" << result.Err << "): not checked";
    }
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(ReadFile(FOut / "r.tsv"), ThreePoints);
    std::vector<std::string> order;
    std::istringstream lines(ReadFile(calls));
    for (std::string line; std::getline(lines, line);) {
        // With -f each line starts with a process id. In "1234 fsync(5) = 0" the name starts at 5
        // and the bracket is at 10, so five characters, "fsync", are taken.
        const std::size_t call = line.find_first_not_of("0123456789 ");
        const std::string name = line.substr(call, line.find('(') - call);
        // aarch64 has no rename system call: its C library renames through renameat.
        order.push_back(name.starts_with("rename") ? "rename" : name);
    }
    // The first fsync puts the bytes on disk before the target's name leads to them, so a power
    // cut cannot leave the name on an empty file; the second makes the rename itself last. The
    // trace also covers fdatasync, so a change to it would show here.
    const std::vector<std::string> expected = {"fsync", "rename", "fsync"};
    EXPECT_EQ(order, expected) << ReadFile(calls);
}

// Whether the process holds a file of folder open: a temporary, named or not (an unnamed one
// reads as "folder/#inode (deleted)").
bool HoldsFileIn(pid_t process, const fs::path& folder) {
    // Each entry of this folder is a link named after a descriptor and leading to what it has
    // open.
    const fs::path open = "/proc/" + std::to_string(process) + "/fd";
    std::error_code error;
    // With an error code the iterator comes out empty when the process has gone, where the other
    // form would throw.
    for (const auto& entry : fs::directory_iterator(open, error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        // The slash keeps a neighbour out: files in "/x/out2" do not count for the folder
        // "/x/out".
        if (!error && target.string().rfind(folder.string() + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST_F(BatchOutput, NoSignalLeavesATemporaryAndEachEndsTheRunAsItWould) {
    // A scan long enough to be interrupted: 10^7 periods on 20,000 points.
    {
        // The stream closes at the end of the block, so the whole file is written out before a run
        // reads it.
        std::ofstream data(FScratch / "long.txt", std::ios::binary);
        for (int n = 0; n < 20000; ++n) {
            char line[32];
            // A line is 9 + 1 + 8 + 2 = 20 characters and fits the buffer with its zero byte. The
            // values run 0, 0.5 up to 3 and start again every seven points: n = 8 gives time 0.080
            // and value 0.5.
            std::snprintf(line, sizeof line, "%9.3f %8.4f\r\n", n * 0.01, (n % 7) * 0.5);
            data << line;
        }
    }
    // The signals that dump a core would write one of the whole scan.
    const struct rlimit noCore { 0, 0 };
    // Children inherit the limit, so setting it once here holds for each run started below.
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    // SIGKILL cannot be caught, so no cleanup of the program runs for it, and the folder stays
    // empty only if the temporary had no name there.
    std::vector<int> signals = {SIGHUP, SIGINT, SIGTERM, SIGKILL, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU};
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer takes a SIGSEGV for a report of its own and exits instead.
    signals.push_back(SIGSEGV);
#endif
    for (const int signal : signals) {
        SCOPED_TRACE(signal);
        // Start returns while the program is still running, which leaves time to send the signal.
        const pid_t child = Start({"--scan", "0.5:50:10000000", "--output", (FOut / "r.tsv").string(),
                                   (FScratch / "long.txt").string()},
                                  TProcessSetup(FOut));
        ASSERT_NE(child, 0);
        // The temporary is made before the data file is read.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waiting for the open temporary makes the signal arrive while there is something to leave
        // behind. The deadline of 20 seconds is shared with the wait for the end below.
        while (!HoldsFileIn(child, FOut) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(HoldsFileIn(child, FOut));
        ::kill(child, signal);
        int status = 0;
        // With WNOHANG waitpid gives 0 as long as the child runs, so the loop can watch the
        // deadline.
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                // The loop goes on after the kill until waitpid has collected the child, so none
                // is left over for the next signal.
                ADD_FAILURE() << "the signal did not end the run";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The run must die of the signal itself: a handler that cleaned up and then called exit
        // would hide from the parent what ended it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(FOut / "r.tsv"));
    }
}

// ulimit -f: the output stops at the limit, by SIGXFSZ or, where that is ignored, by the write
// error; either way the old file stays as it was and no temporary is left.
TEST_F(BatchOutput, AFileSizeLimitLeavesTheTargetAsItWas) {
    // With sh -c the first argument after the script becomes $0, here the program, and the rest
    // become $@. The quotes keep each argument whole. The limit is in bytes.
    const std::string limit = "prlimit --fsize=100000 \"$0\" \"$@\"";
    // A signal ignored by the shell stays ignored across exec, so in the second case the write
    // fails with an error instead of ending the process. A death by signal is expected as 128 plus
    // its number.
    const struct {
        const char* Script;
        int ExitStatus;
        std::string Err;
    } cases[] = {
        {"exec ", 128 + SIGXFSZ, ""},
        {"trap '' XFSZ; exec ", 3, "zeltrovan-batch: cannot write the output file 'r.tsv': File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        std::ofstream(FOut / "r.tsv") << "old rows\n";
        TProcessSetup setup(FOut);
        setup.Through = {"/bin/sh", "-c", c.Script + limit};
        const TRunResult result =
            Run({"--scan", "0.5:50:100000", "--output", "r.tsv", Fixture("three_points.txt")}, setup);
        EXPECT_EQ(result.ExitStatus, c.ExitStatus) << result.Err;
        // Every text ends with the empty string, so the first case leaves stderr open.
        EXPECT_TRUE(result.Err.ends_with(c.Err)) << result.Err;
        EXPECT_EQ(ReadFile(FOut / "r.tsv"), "old rows\n");
        EXPECT_EQ(LeftTemporaries(FOut), std::vector<std::string>{});
    }
}

TEST_F(BatchOutput, ARunRemovesTheNamedTemporariesOfWritersThatDied) {
    // A process id no process has any more, and this test's own.
    const pid_t gone = Start({"--version"}, TProcessSetup(FOut));
    ASSERT_NE(gone, 0);
    // Finish waits for the process, which frees its id; until then it would still count as
    // existing.
    Finish(gone);
    const std::string dead = ".zeltrovan-batch-" + std::to_string(gone) + "-AbCdEfGhIj";
    const std::string alive = ".zeltrovan-batch-" + std::to_string(::getpid()) + "-AbCdEfGhIj";
    // Without a process id in the name, nothing tells whether its writer still lives, so the file
    // has to stay.
    const std::string other = ".zeltrovan-batch-KlMnOpQrSt"; // no writer named
    for (const std::string& name : {dead, alive, other}) {
        std::ofstream(FOut / name) << "partial rows\n";
    }
    const TRunResult result =
        Run({"--summary", "--output", "r.tsv", Fixture("three_points.txt")}, TProcessSetup(FOut));
    EXPECT_EQ(result.ExitStatus, 0) << result.Err;
    std::vector<std::string> left = LeftTemporaries(FOut);
    // A folder is listed in no fixed order. After sorting, the name with the id comes first, as
    // digits stand before capital letters.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{alive, other}));
}

TEST_F(BatchOutput, EveryWriteErrorExitsThreeWithItsReason) {
    const std::string full = "No space left on device";
    const std::string closed = "Bad file descriptor";
    struct TCase {
        std::vector<std::string> Args;
        std::string StandardOutput; // "" closed
        std::string Reason;
    };
    const std::vector<std::string> summary = {"three_points.txt", "decreasing_time.txt"};
    // /dev/full takes no byte: each write to it fails for lack of space. Help and version texts
    // are among the cases, as a script may depend on their status as well.
    const TCase cases[] = {
        {{"--stage", "import", "three_points.txt"}, "/dev/full", full},
        {{"--format", "json", "--period", "4", "nine_intervals_square_wave.txt"}, "/dev/full", full},
        {{"three_points.txt", "decreasing_time.txt"}, "/dev/full", full},
        {{"--format", "json", "three_points.txt", "decreasing_time.txt"}, "/dev/full", full},
        {{"--format", "csv", "--summary", "three_points.txt"}, "/dev/full", full},
        {{"--help"}, "/dev/full", full},
        {{"--version"}, "/dev/full", full},
        {{"--stage", "import", "three_points.txt"}, "", closed},
        {{"three_points.txt", "decreasing_time.txt"}, "", closed},
        {{"--help"}, "", closed},
    };
    for (const TCase& c : cases) {
        const TRunResult result = Run(c.Args, {Fixtures, "", c.StandardOutput});
        SCOPED_TRACE(c.Args.front() + " to " +
                     (c.StandardOutput.empty() ? "a closed stdout" : c.StandardOutput));
        EXPECT_EQ(result.ExitStatus, 3);
        // Only the end of stderr is compared, since the runs with decreasing_time.txt may report
        // that file first.
        const std::string last = "zeltrovan-batch: cannot write to standard output: " + c.Reason + "\n";
        // The sizes are unsigned: with a shorter stderr the subtraction below would wrap and
        // substr would throw.
        ASSERT_GE(result.Err.size(), last.size()) << result.Err;
        EXPECT_EQ(result.Err.substr(result.Err.size() - last.size()), last);
    }
    // As a named target the same device gives the message with the file's name instead of standard
    // output, and here stderr must hold nothing else.
    const TRunResult device = Run({"--output", "/dev/full", "three_points.txt", "decreasing_time.txt"});
    EXPECT_EQ(device.ExitStatus, 3);
    EXPECT_EQ(device.Err, "zeltrovan-batch: cannot write the output file '/dev/full': " + full + "\n");
}

} // namespace
