/*
 * Checks the progress line drawn on a terminal, first on the progress object alone and then
 * through whole batch runs. String streams stand in for the terminal, so the tests can read back
 * each redraw, which starts with a carriage return. The wiping is done by the destructor, so the
 * object is put in an inner block, or left to RunBatch, before the final text is examined. The
 * same calls with the terminal flag off must draw no bar.
 */
#include "batch/TerminalProgress.h"

#include "batch/RunBatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zeltrovan::batch {
namespace {

TEST(TerminalProgress, DrawsInPlaceOnlyWhenTheShareChangesAndWipesItsLine) {
    std::ostringstream terminal;
    {
        TTerminalProgress progress(terminal, true);
        EXPECT_TRUE(progress.Advance(0, 1000));
        EXPECT_TRUE(progress.Advance(500, 1000));
        const std::string half = terminal.str();
        // The last carriage return marks the latest redraw. The bar is 40 cells wide, so 500 of
        // 1000 fills 20 of them.
        EXPECT_EQ(half.substr(half.rfind('\r')),
                  "\r[" + std::string(20, '#') + std::string(20, ' ') + "] 50%");
        EXPECT_TRUE(progress.Advance(500, 1000)); // same share: nothing drawn
        EXPECT_EQ(terminal.str(), half);
        progress.FilesDone(3, 3);
        EXPECT_NE(terminal.str().find("] 100% 3/3 files"), std::string::npos);
    }
    // The destructor leaves the line blank with the cursor at its start.
    const std::string all = terminal.str();
    // The wipe is 81 characters: a return, 79 blanks and another return.
    EXPECT_EQ(all.substr(all.size() - 81), "\r" + std::string(79, ' ') + "\r");
}

TEST(TerminalProgress, SilentWhenNotATerminalOrWithNothingToRead) {
    std::ostringstream notTerminal;
    {
        TTerminalProgress progress(notTerminal, false);
        progress.Advance(5, 10);
        progress.FilesDone(1, 2);
    }
    EXPECT_EQ(notTerminal.str(), "");
    std::ostringstream empty;
    {
        // A total of zero has no share to show, so even a terminal gets nothing, not even the wipe
        // at the end.
        TTerminalProgress progress(empty, true);
        progress.Advance(0, 0);
    }
    EXPECT_EQ(empty.str(), "");
}

TEST(TerminalProgress, ASummaryOnATerminalShowsFilesAndLeavesTheRowsAlone) {
    const std::string missing = "no_such_file_for_the_progress_test.txt";
    const std::vector<std::string_view> args = {missing, missing, missing};
    for (const bool terminal : {false, true}) {
        std::ostringstream out;
        std::ostringstream err;
        // Files that cannot be found still give one row each, and the run returns 3 with or
        // without a terminal.
        EXPECT_EQ(RunBatch(args, '.', out, err, {-1, terminal}), 3);
        const std::string rows = out.str();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3);
        if (terminal) {
            EXPECT_NE(err.str().find("/3 files"), std::string::npos) << err.str();
            // The wipe ends in a return, so this being the last character shows that the line was
            // cleared before RunBatch returned.
            EXPECT_EQ(err.str().back(), '\r');
        } else {
            EXPECT_EQ(err.str(), "");
        }
    }
}

TEST(TerminalProgress, ASingleReadingOnATerminalDrawsItsShare) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zeltrovan_progress_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream data(file, std::ios::binary);
        for (int i = 0; i < 200000; ++i) {
            char line[32];
            // Each line is 20 bytes, which makes a file of 4,000,000 bytes. The enclosing block
            // closes it before the runs read it.
            std::snprintf(line, sizeof line, "%9d        1\r\n", i);
            data << line;
        }
    }
    // The arguments are views, so this string has to outlive both runs.
    const std::string name = file.string();
    const std::vector<std::string_view> args = {"--stage", "import", name};
    for (const bool terminal : {false, true}) {
        std::ostringstream out;
        std::ostringstream err;
        RunBatch(args, '.', out, err, {-1, terminal});
        const std::string text = err.str();
        if (terminal) {
            EXPECT_NE(text.find("] 100%"), std::string::npos) << text.substr(0, 200);
            // Stops the test here on short output, since size() - 81 would wrap round and make
            // substr throw.
            ASSERT_GE(text.size(), 81u);
            EXPECT_EQ(text.substr(text.size() - 81), "\r" + std::string(79, ' ') + "\r");
        } else {
            // Looks only for the bar's bracket, so other text on the error stream is allowed.
            EXPECT_EQ(text.find('['), std::string::npos);
        }
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace zeltrovan::batch
