#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"
#include "batch/RunBatch.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan::batch {
namespace {

TBatchOptions ParseOptions(std::vector<std::string_view> args, char defaultSeparator = '.') {
    TParsedCommandLine parsed = ParseBatchArguments(args, defaultSeparator);
    if (const auto* error = std::get_if<TUsageError>(&parsed)) {
        ADD_FAILURE() << "usage error: " << error->Problem;
    }
    const auto* options = std::get_if<TBatchOptions>(&parsed);
    return options != nullptr ? *options : TBatchOptions{};
}

TEST(BatchArguments, DefaultsAreTheWindowsBoxTexts) {
    const TBatchOptions options = ParseOptions({"data.txt"}, ',');
    EXPECT_EQ(options.Boxes.Edit3, "1");
    EXPECT_EQ(options.Boxes.Edit4, "9");
    EXPECT_EQ(options.Boxes.Edit5, "11");
    EXPECT_EQ(options.Boxes.Edit6, "18");
    EXPECT_EQ(options.Boxes.Edit7, "0");
    EXPECT_EQ(options.Edit1, "1.00");
    EXPECT_EQ(options.DecimalSeparator, ',');
    EXPECT_EQ(options.Stage, TBatchStage::Spectrum);
    EXPECT_EQ(options.FileName, "data.txt");
}

TEST(BatchArguments, BothOptionFormsReachTheirBoxesUnchanged) {
    // Values are box texts: kept byte for byte, even when they look like options.
    const TBatchOptions separate = ParseOptions({"--time-from", " 2", "--time-to", "eol", "--func-from", "$B",
                                                 "--func-to", "-1", "--skip", "--", "--period", "4,5",
                                                 "--decimal-separator", ",", "--stage", "offset", "f.txt"});
    const TBatchOptions joined =
        ParseOptions({"--time-from= 2", "--time-to=eol", "--func-from=$B", "--func-to=-1", "--skip=--",
                      "--period=4,5", "--decimal-separator=,", "--stage=offset", "f.txt"});
    for (const TBatchOptions& options : {separate, joined}) {
        EXPECT_EQ(options.Boxes.Edit3, " 2");
        EXPECT_EQ(options.Boxes.Edit4, "eol");
        EXPECT_EQ(options.Boxes.Edit5, "$B");
        EXPECT_EQ(options.Boxes.Edit6, "-1");
        EXPECT_EQ(options.Boxes.Edit7, "--");
        EXPECT_EQ(options.Edit1, "4,5");
        EXPECT_EQ(options.DecimalSeparator, ',');
        EXPECT_EQ(options.Stage, TBatchStage::Offset);
        EXPECT_EQ(options.FileName, "f.txt");
    }
}

TEST(BatchArguments, EmptyValuesLaterRepeatsAndFileAfterDoubleDash) {
    const TBatchOptions options =
        ParseOptions({"--period=", "--stage", "import", "--stage=sigma", "--skip", "", "--", "--time-from"});
    EXPECT_EQ(options.Edit1, "");
    EXPECT_EQ(options.Boxes.Edit7, "");
    EXPECT_EQ(options.Stage, TBatchStage::Sigma);
    EXPECT_EQ(options.FileName, "--time-from");
}

TEST(BatchArguments, EveryStageName) {
    const std::pair<std::string_view, TBatchStage> stages[] = {
        {"import", TBatchStage::Import},     {"derivative", TBatchStage::Derivative},
        {"sigma", TBatchStage::Sigma},       {"offset", TBatchStage::Offset},
        {"spectrum", TBatchStage::Spectrum},
    };
    for (const auto& [name, stage] : stages) {
        EXPECT_EQ(ParseOptions({"--stage", name, "f"}).Stage, stage) << name;
    }
}

struct TUsageCase {
    std::vector<std::string_view> Args;
    std::string Problem;
};

TEST(BatchUsageErrors, ExitTwoWithTheProblemAndTheUsageOnStderr) {
    const TUsageCase cases[] = {
        {{}, "no data file named"},
        {{"--stage", "sigma"}, "no data file named"},
        {{""}, "the data file name is empty"},
        {{"a.txt", "b.txt"}, "more than one data file: 'a.txt' and 'b.txt'"},
        {{"--bogus", "f"}, "unknown option '--bogus'"},
        {{"--bogus=1", "f"}, "unknown option '--bogus'"},
        {{"-p", "4", "f"}, "unknown option '-p'"},
        {{"--Period", "4", "f"}, "unknown option '--Period'"},
        {{"f", "--period"}, "option '--period' needs a value"},
        {{"--stage", "all", "f"}, "unknown stage 'all'"},
        {{"--stage=Spectrum", "f"}, "unknown stage 'Spectrum'"},
        {{"--decimal-separator", ",,", "f"}, "the decimal separator must be one character, not ',,'"},
        {{"--decimal-separator=", "f"}, "the decimal separator must be one character, not ''"},
        {{"--decimal-separator", "\xD0\x96", "f"},
         "the decimal separator must be one character, not '\xD0\x96'"},
    };
    for (const TUsageCase& c : cases) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunBatch(c.Args, '.', out, err), 2) << c.Problem;
        EXPECT_EQ(out.str(), "") << c.Problem;
        EXPECT_EQ(err.str(), "zeltrovan-batch: " + c.Problem + "\n\n" + std::string(texts::Usage));
    }
}

TEST(BatchUsageErrors, HelpInOptionPlacePrintsTheUsageOnStdout) {
    const std::vector<std::vector<std::string_view>> commandLines = {
        {"--help"}, {"f.txt", "--help"}, {"--stage", "import", "--help", "--bogus"}};
    for (const auto& args : commandLines) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunBatch(args, '.', out, err), 0);
        EXPECT_EQ(out.str(), texts::Usage);
        EXPECT_EQ(err.str(), "");
    }
}

} // namespace
} // namespace zeltrovan::batch
