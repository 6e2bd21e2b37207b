// Runs the built zeltrovan-batch on the fixture files and checks what a script sees: the exit
// status, standard output and standard error.

#include "BatchProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace zeltrovan::testing;

// "Points removed: 0", the expected standard error of a run whose outlier step ran and dropped
// nothing. Runs that end before that step, such as import and derivative, expect an empty standard
// error instead. Texts are compared byte for byte, so this source must keep the encoding the
// program writes.
const std::string RemovedNone = "Убрано точек: 0\n";

// The three points (0,0), (1,2), (3,3) can be followed by hand. Each derivative stands at the
// earlier time of its pair: (2-0)/(1-0) = 2 at 0 and (3-2)/(3-1) = 0.5 at 1, so the last point
// yields none. The offset stage subtracts the plain mean (2+0.5)/2 = 1.25, giving 0.75 and -0.75.
TEST_F(BatchRun, EachStagePrintsTheSeriesItProduced) {
    struct TCase {
        const char* Stage;
        std::string Out;
        std::string Err;
    };
    const TCase cases[] = {
        {"import", "0\t0\n1\t2\n3\t3\n", ""},
        {"derivative", "0\t2\n1\t0.5\n", ""},
        {"sigma", "0\t2\n1\t0.5\n", RemovedNone},
        {"offset", "0\t0.75\n1\t-0.75\n", RemovedNone},
    };
    // The runs share the output files of one scratch folder. That works because Run waits for the
    // process and reads both files before the next start truncates them.
    for (const TCase& c : cases) {
        const TRunResult result = Run({"--stage", c.Stage, Fixture("three_points.txt")});
        EXPECT_EQ(result.ExitStatus, 0) << c.Stage;
        EXPECT_EQ(result.Out, c.Out) << c.Stage;
        EXPECT_EQ(result.Err, c.Err) << c.Stage;
    }
}

// With no --stage the whole chain runs and prints the spectrum, one bar per line as trial period,
// tab, amplitude. The derivative values sum to 0, so lowering them by their mean changes nothing
// and the amplitudes depend on the wave alone.
TEST_F(BatchRun, SpectrumOfTheSquareWaveHasItsKnownBars) {
    // Derivative 0, 1, 0, -1, 0, 1, 0, -1, 0 at times 0..8, function from 0 to 9, central
    // period 4. Amplitudes from an independent evaluation of the literal sums.
    const double amplitudes[21] = {0.289946, 0.331493, 0.357663, 0.411516, 0.450684, 0.469518, 0.472808,
                                   0.465752, 0.503347, 0.538422, 0.565885, 0.582533, 0.585279, 0.572706,
                                   0.579862, 0.590080, 0.588674, 0.578967, 0.563995, 0.546003, 0.526350};
    const TRunResult result = Run({"--period", "4", Fixture("nine_intervals_square_wave.txt")});
    // An assertion rather than an expectation, since parsing the output of a failed run would only
    // bury the real cause, which standard error holds.
    ASSERT_EQ(result.ExitStatus, 0) << result.Err;
    EXPECT_EQ(result.Err, RemovedNone);
    std::istringstream lines(result.Out);
    for (int k = 0; k < 21; ++k) {
        std::string x;
        std::string y;
        ASSERT_TRUE(std::getline(lines, x, '\t') && std::getline(lines, y)) << "bar " << k;
        // The trial period is the double nearest to 4 x (0.80 + 0.02 k).
        char period[16];
        // Integer arithmetic in hundredths builds the exact decimal text, free of rounding: k = 0
        // gives 320 and "3.20", k = 1 gives 328 and "3.28", k = 20 gives 480 and "4.80". Reading
        // that text with strtod allows the exact comparison below, while the amplitudes get a
        // tolerance because their references carry six decimals.
        std::snprintf(period, sizeof period, "%d.%02d", (80 + 2 * k) * 4 / 100, (80 + 2 * k) * 4 % 100);
        EXPECT_EQ(std::strtod(x.c_str(), nullptr), std::strtod(period, nullptr)) << "bar " << k;
        EXPECT_NEAR(std::strtod(y.c_str(), nullptr), amplitudes[k], 1e-6) << "bar " << k;
    }
    std::string rest;
    EXPECT_FALSE(std::getline(lines, rest)) << "more than 21 bars";
}

// The 21 derivative values at times 0 to 20 sum to 10, all of it at time 10, the point that is
// removed. The mean is still taken over all 21, so the 20 remaining zeros become 0 - 10/21. A mean
// taken after the removal would leave them at 0.
TEST_F(BatchRun, SigmaRemovesTheOutlierAndOffsetLowersByTheUnfilteredMean) {
    const TRunResult sigma = Run({"--stage=sigma", Fixture("one_jump_among_twenty_flat_steps.txt")});
    const TRunResult offset = Run({"--stage=offset", Fixture("one_jump_among_twenty_flat_steps.txt")});
    std::string sigmaOut;
    std::string offsetOut;
    for (int t = 0; t <= 20; ++t) {
        if (t != 10) {
            sigmaOut += std::to_string(t) + "\t0\n";
            offsetOut += std::to_string(t) + "\t-0.47619047619047616\n"; // -(10/21)
        }
    }
    EXPECT_EQ(sigma.ExitStatus, 0);
    EXPECT_EQ(sigma.Out, sigmaOut);
    EXPECT_EQ(sigma.Err, "Убрано точек: 1\n");
    EXPECT_EQ(offset.ExitStatus, 0);
    EXPECT_EQ(offset.Out, offsetOut);
    EXPECT_EQ(offset.Err, "Убрано точек: 1\n");
}

// The message for a line that cannot be read, called M5 in the comments below. It asks the user to
// check the column positions, the number of skipped first lines and the decimal separator.
const std::string ReadingProblem =
    "Проблема при чтении данных.\nПроверьте правильность указания знакомест,\n"
    "количества игнорируемых первых строк,\nи соответствие десятичного разделителя.\n";

TEST_F(BatchRun, ReadingStoppedEarlyKeepsThePointsTheChainGoesOnAndTheExitIsFour) {
    const TRunResult emptyLine = Run({"--stage", "import", Fixture("empty_line_before_end.txt")});
    EXPECT_EQ(emptyLine.ExitStatus, 4);
    EXPECT_EQ(emptyLine.Out, "0.1\t2.5\n0.2\t-0.001\n");
    EXPECT_EQ(emptyLine.Err, ReadingProblem);

    // Two derivatives need three points, so the points read before the time went backwards were
    // kept and processed. The blanks before 1.5 in the message are part of the comparison.
    const TRunResult decreasing = Run({"--stage", "derivative", Fixture("decreasing_time.txt")});
    EXPECT_EQ(decreasing.ExitStatus, 4);
    EXPECT_EQ(decreasing.Out, "1\t10\n1.5\t10\n");
    EXPECT_EQ(decreasing.Err,
              "Значение времени       1.5 меньше предыдующего.\nИзвините, такое не обрабатываем.\n");

    // A step that stops after a partial reading is a stop: 1, not 4.
    const TRunResult stopped = Run({"--stage", "sigma", Fixture("empty_line_before_end.txt")});
    // The two points kept from this file give a single derivative value, and the sigma stage stops
    // there. Nothing is printed, not even the points that the import stage shows for the same
    // file.
    EXPECT_EQ(stopped.ExitStatus, 1);
    EXPECT_EQ(stopped.Out, "");
}

TEST_F(BatchRun, TheOtherSeparatorHintFollowsMFiveAtTheFirstLine) {
    const std::string hint = "zeltrovan-batch: the first data line reads with ',' as decimal separator: "
                             "try --decimal-separator ','\n";
    const TRunResult import = Run({"--stage", "import", Fixture("decimal_comma.txt")});
    EXPECT_EQ(import.ExitStatus, 4);
    EXPECT_EQ(import.Out, "");
    EXPECT_EQ(import.Err, ReadingProblem + hint);

    // Import accepts an empty series and ends with 4, but the derivative step cannot go on without
    // points and turns the result into 1. Its own message, "File not processed!", comes after the
    // reading message and the hint.
    const TRunResult nothingRead = Run({"--stage", "derivative", Fixture("decimal_comma.txt")});
    EXPECT_EQ(nothingRead.ExitStatus, 1);
    EXPECT_EQ(nothingRead.Out, "");
    EXPECT_EQ(nothingRead.Err, ReadingProblem + hint + "Файл не обработан!\n");

    // M5 at a later line, or a first line that reads with neither separator: no hint.
    EXPECT_EQ(Run({"--stage", "import", Fixture("empty_line_before_end.txt")}).Err, ReadingProblem);
    EXPECT_EQ(Run({"--stage", "import", "--skip", "1", Fixture("empty_line_before_end.txt")}).Err,
              ReadingProblem);
}

// Fields are counted from 1, the first number of --fields naming the time and the second the
// function.
TEST_F(BatchRun, DelimitedFieldsReadTheSameValuesAsFixedColumns) {
    const std::string points = "0\t0\n1\t2\n3\t3\n";
    const TRunResult blanks =
        Run({"--stage", "import", "--fields", "1,2", "--skip", "1", Fixture("three_points_blanks.txt")});
    EXPECT_EQ(blanks.ExitStatus, 0) << blanks.Err;
    EXPECT_EQ(blanks.Out, points);
    const TRunResult semicolons = Run({"--stage", "import", "--fields", "1,2", "--delimiter", ";", "--skip",
                                       "1", Fixture("three_points_semicolons.txt")});
    EXPECT_EQ(semicolons.ExitStatus, 0) << semicolons.Err;
    EXPECT_EQ(semicolons.Out, points);
    // Field 3 is not there: M5 at the first data line.
    const TRunResult missingField =
        Run({"--stage", "import", "--fields", "1,3", "--skip", "1", Fixture("three_points_blanks.txt")});
    EXPECT_EQ(missingField.ExitStatus, 4);
    EXPECT_EQ(missingField.Out, "");
    EXPECT_EQ(missingField.Err, ReadingProblem);
}

TEST_F(BatchRun, DecimalSeparatorOptionReadsTheFileAndThePeriod) {
    const TRunResult import =
        Run({"--decimal-separator", ",", "--stage", "import", Fixture("decimal_comma.txt")});
    EXPECT_EQ(import.ExitStatus, 0);
    // The option governs reading only: the printed numbers keep the point.
    EXPECT_EQ(import.Out, "0.5\t12.5\n1.5\t-0.25\n2.5\t0.75\n");
    EXPECT_EQ(import.Err, "");

    // The default central period is written with the separator in force; a period typed with
    // the other one is refused before any file is read.
    const TRunResult defaultPeriod = Run({"--decimal-separator=,", Fixture("decimal_comma.txt")});
    EXPECT_EQ(defaultPeriod.ExitStatus, 0) << defaultPeriod.Err;
    const TRunResult commaPeriod =
        Run({"--decimal-separator=,", "--period=1,00", Fixture("decimal_comma.txt")});
    EXPECT_EQ(commaPeriod.ExitStatus, 0) << commaPeriod.Err;
    EXPECT_EQ(std::count(commaPeriod.Out.begin(), commaPeriod.Out.end(), '\n'), 21);
    // Equal output shows that the default central period acts as 1,00 does.
    EXPECT_EQ(defaultPeriod.Out, commaPeriod.Out);

    const TRunResult pointPeriod =
        Run({"--decimal-separator=,", "--period=1.00", Fixture("decimal_comma.txt")});
    EXPECT_EQ(pointPeriod.ExitStatus, 2);
    EXPECT_EQ(pointPeriod.Out, "");
    EXPECT_EQ(pointPeriod.Err, "zeltrovan-batch: the central period '1.00' is not a number written with the "
                               "decimal separator ','\nTry 'zeltrovan-batch --help' for more information.\n");
}

TEST_F(BatchRun, StoppedStepsExitOneWithTheirMessages) {
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const std::string tooSmall = "Знакоместо должно быть больше нуля\n";
    // The first case shows that the checks do not end at the first problem: each 0 is reported by
    // itself, then the pair, because 0 is not less than 0. A single data line stops the derivative
    // because there is no second point to take a difference with.
    const TCase cases[] = {
        {{"--time-from", "0", "--time-to", "0", Fixture("three_points.txt")},
         tooSmall + tooSmall + "Начальное знакоместо должно быть меньше конечного!\n"},
        {{"--time-from=EOL", Fixture("three_points.txt")},
         "Неверен формат знакомест.\nДопускаются натуральные числа\nили слово EOL (см. описание)\n"},
        {{"--stage", "import", "--func-from", "18", Fixture("three_points.txt")},
         "Начальное знакоместо должно быть меньше конечного!\n"},
        {{"--stage", "derivative", Fixture("single_data_line.txt")}, "Файл не обработан!\n"},
        {{"--stage", "derivative", Fixture("equal_neighbour_times.txt")},
         "Два подряд одинаковых значения времени:\n1\nИзвините, бесконечных производных не берём.\n"},
    };
    for (const TCase& c : cases) {
        const TRunResult result = Run(c.Args);
        EXPECT_EQ(result.ExitStatus, 1) << c.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, c.Err);
    }
}

// 1.7e308 - (-1.7e308) is 3.4e308, beyond the largest double of about 1.8e308.
TEST_F(BatchRun, FailuresExitThreeWithTheReportText) {
    // Differences of +-1.7e308 one time unit apart overflow.
    const TRunResult overflow = Run({"--stage", "derivative", Fixture("overflowing_derivative.txt")});
    EXPECT_EQ(overflow.ExitStatus, 3);
    EXPECT_EQ(overflow.Out, "");
    EXPECT_EQ(overflow.Err, "Floating point overflow.\n");

    const TRunResult missingFile = Run({Fixture("no_such_file.txt")});
    EXPECT_EQ(missingFile.ExitStatus, 3);
    EXPECT_EQ(missingFile.Out, "");
    EXPECT_EQ(missingFile.Err,
              "Cannot open file \"" + Fixture("no_such_file.txt") + "\": No such file or directory.\n");
}

// The second run starts one level up and names the folder in its argument. Fixtures must therefore
// have no trailing slash, or filename() would be empty and the argument would become an absolute
// path.
TEST_F(BatchRun, RelativeFileNamesAreOpenedFromTheWorkingFolder) {
    const TRunResult bare = Run({"--stage", "import", "three_points.txt"}, Fixtures);
    const TRunResult withFolder = Run(
        {"--stage", "import", Fixtures.filename().string() + "/three_points.txt"}, Fixtures.parent_path());
    for (const TRunResult& result : {bare, withFolder}) {
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        EXPECT_EQ(result.Out, "0\t0\n1\t2\n3\t3\n");
    }
}

TEST_F(BatchRun, CommandLineErrorsExitTwoAndHelpZero) {
    const TRunResult noFile = Run({"--stage", "import"});
    EXPECT_EQ(noFile.ExitStatus, 2);
    EXPECT_EQ(noFile.Out, "");
    EXPECT_EQ(noFile.Err,
              "zeltrovan-batch: no data file named\nTry 'zeltrovan-batch --help' for more information.\n");

    const TRunResult help = Run({"--help"});
    EXPECT_EQ(help.ExitStatus, 0);
    // rfind with position 0 matches only at the very start, so this checks how the help begins and
    // leaves the rest of its text free to change.
    EXPECT_EQ(help.Out.rfind("Usage: zeltrovan-batch", 0), 0u);
    EXPECT_EQ(help.Err, "");
}

} // namespace
