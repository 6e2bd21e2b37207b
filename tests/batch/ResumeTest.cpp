// --resume: a survey killed at any moment and run again gives the rows of one uninterrupted
// run to the byte; only files whose rows are not kept, or that changed since, run again.

#include "BatchProcess.h"
#include "CatalogueRows.h"

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

namespace {

using namespace zeltrovan::testing;
namespace fs = std::filesystem;

class Resume : public BatchRun {
  protected:
    void SetUp() override {
        BatchRun::SetUp();
        std::ofstream list(FScratch / "list");
        for (int file = 0; file < 40; ++file) {
            const std::string name = "f" + std::to_string(file) + ".txt";
            WriteSine(FScratch / name, 0.5 + 0.05 * file);
            list << name << '\n';
        }
    }

    static void WriteSine(const fs::path& path, double period) {
        std::ofstream out(path, std::ios::binary);
        char row[40];
        for (int n = 0; n < 3000; ++n) {
            const double t = 0.01 * n;
            std::snprintf(row, sizeof row, "%9.3f %8.4f\r\n", t, std::sin(6.283185307179586 * t / period));
            out << row;
        }
    }

    // The survey's arguments, its rows going to output.
    static std::vector<std::string> Survey(const std::string& output, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--scan",       "0.3:5:200000", "--jobs",   "2",
                                         "--files-from", "list",         "--output", output};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs args with --resume, killing it `kills` times at moments drawn from seed within the
    // first tenth of `whole`, then once to its end. How many kills found it running.
    int KilledAndResumed(const std::vector<std::string>& args, int kills, unsigned seed,
                         std::chrono::microseconds whole) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> moment(0, whole.count() / 10);
        std::vector<std::string> resumed = args;
        resumed.push_back("--resume");
        int running = 0;
        for (int kill = 0; kill < kills; ++kill) {
            const pid_t child = Start(resumed, TProcessSetup(FScratch));
            EXPECT_NE(child, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == 0) {
                ++running;
            }
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        const TRunResult last = Run(resumed, TProcessSetup(FScratch));
        EXPECT_EQ(last.ExitStatus, 0) << last.Err;
        return running;
    }

    std::chrono::microseconds TimedReference(const std::vector<std::string>& args) {
        const auto start = std::chrono::steady_clock::now();
        const TRunResult reference = Run(args, TProcessSetup(FScratch));
        EXPECT_EQ(reference.ExitStatus, 0) << reference.Err;
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }
};

TEST_F(Resume, TwentyKillsAtRandomMomentsGiveTheRowsOfOneRun) {
    const auto whole = TimedReference(Survey("reference.tsv"));
    const int running = KilledAndResumed(Survey("resumed.tsv"), 20, 31, whole);
    // Most kills hit a run in the middle of its files, not one already done.
    EXPECT_GE(running, 10);
    const std::string reference = ReadFile(FScratch / "reference.tsv");
    EXPECT_EQ(Lines(reference).size(), 40u);
    EXPECT_TRUE(ReadFile(FScratch / "resumed.tsv") == reference);
}

TEST_F(Resume, EveryFormatComesBackTheSame) {
    for (const std::string format : {"csv", "json", "sqlite"}) {
        SCOPED_TRACE(format);
        const auto whole = TimedReference(Survey("reference." + format, {"--format", format}));
        KilledAndResumed(Survey("resumed." + format, {"--format", format}), 5, 7, whole);
        const auto contents = [&](const std::string& name) {
            const std::string path = (FScratch / name).string();
            return format == "sqlite" ? CatalogueRows(path) : ReadFile(path);
        };
        // CSV's header and JSON Lines' closing object besides the 40 rows.
        EXPECT_EQ(Lines(contents("reference." + format)).size(), format == "sqlite" ? 40u : 41u);
        EXPECT_TRUE(contents("resumed." + format) == contents("reference." + format));
    }
}

TEST_F(Resume, OnlyFilesNotKeptOrChangedRunAgain) {
    const std::vector<std::string> survey = Survey("rows.tsv", {"--resume"});
    ASSERT_EQ(Run(survey, TProcessSetup(FScratch)).ExitStatus, 0);
    const std::vector<std::string> first = Lines(ReadFile(FScratch / "rows.tsv"));
    ASSERT_EQ(first.size(), 40u);
    // Another period in f3.txt, of another length; f5.txt removed: its row goes, f3's is new.
    WriteSine(FScratch / "f3.txt", 2.5);
    std::ofstream(FScratch / "f3.txt", std::ios::app) << "   30.000   0.0000\r\n";
    fs::remove(FScratch / "f5.txt");
    const TRunResult again = Run(survey, TProcessSetup(FScratch));
    EXPECT_EQ(again.ExitStatus, 3) << again.Err; // f5.txt cannot be opened
    const std::vector<std::string> second = Lines(ReadFile(FScratch / "rows.tsv"));
    ASSERT_EQ(second.size(), 40u);
    for (std::size_t row = 0; row < first.size(); ++row) {
        SCOPED_TRACE(row);
        if (row == 3 || row == 5) {
            EXPECT_NE(second[row], first[row]);
        } else {
            EXPECT_EQ(second[row], first[row]);
        }
    }
    // The rows are those a run from nothing gives.
    EXPECT_EQ(Run(Survey("fresh.tsv"), TProcessSetup(FScratch)).ExitStatus, 3);
    EXPECT_TRUE(ReadFile(FScratch / "rows.tsv") == ReadFile(FScratch / "fresh.tsv"));
    // Other options make other rows: none is kept.
    const TRunResult otherScan =
        Run({"--scan", "0.3:5:1000", "--files-from", "list", "--output", "rows.tsv", "--resume"},
            TProcessSetup(FScratch));
    EXPECT_EQ(otherScan.ExitStatus, 3);
    const TRunResult direct = Run({"--scan", "0.3:5:1000", "--files-from", "list", "--output", "direct.tsv"},
                                  TProcessSetup(FScratch));
    EXPECT_TRUE(ReadFile(FScratch / "rows.tsv") == ReadFile(FScratch / "direct.tsv"));
}

// The series of one table are kept one by one: kills in the middle of the table lose only
// the series under way.
TEST_F(Resume, TheSeriesOfOneTableAreKeptEachAsItIsWritten) {
    std::ofstream table(FScratch / "table.txt", std::ios::binary);
    for (int file = 0; file < 40; ++file) {
        std::istringstream rows(ReadFile(FScratch / ("f" + std::to_string(file) + ".txt")));
        for (std::string row; std::getline(rows, row);) {
            table << "star" << file << ' ' << row << '\n';
        }
    }
    table.close();
    const auto survey = [](const std::string& output) {
        return std::vector<std::string>{"--scan",   "0.3:5:200000", "--jobs",     "2",
                                        "--fields", "2,3",          "--group-by", "1",
                                        "--output", output,         "table.txt"};
    };
    const auto whole = TimedReference(survey("reference.tsv"));
    EXPECT_GE(KilledAndResumed(survey("resumed.tsv"), 10, 17, whole), 5);
    const std::string reference = ReadFile(FScratch / "reference.tsv");
    EXPECT_EQ(Lines(reference).size(), 40u);
    EXPECT_TRUE(ReadFile(FScratch / "resumed.tsv") == reference);
    // Each series has an entry of its own, named by the table and its key.
    const std::string journal = ReadFile(FScratch / ".resumed.tsv.zeltrovan-resume");
    EXPECT_NE(journal.find(std::string("table.txt\0star39", 16)), std::string::npos);
}

TEST_F(Resume, NeedsASummaryWrittenToAFile) {
    const std::string problem =
        "zeltrovan-batch: --resume needs a summary written to a file: give --output FILE "
        "and more than one file or --summary\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--resume", "--files-from", "list"},
          std::vector<std::string>{"--resume", "--output", "r.tsv", "f1.txt"},
          std::vector<std::string>{"--resume", "--output", "-", "--files-from", "list"}}) {
        const TRunResult result = Run(args, TProcessSetup(FScratch));
        EXPECT_EQ(result.ExitStatus, 2);
        EXPECT_EQ(result.Err.substr(0, problem.size()), problem);
    }
}

} // namespace
