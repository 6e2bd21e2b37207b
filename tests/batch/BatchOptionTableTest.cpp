/*
 * Checks the option table against the parser and the help text, taking most expectations from the
 * rows themselves, so that a row added later is walked too. The tests loop over OptionTable(),
 * build command lines from a row's name, kind and limits, and hand them to ProblemOf, which parses
 * them and gives back the refusal's text for comparison with the functions in texts. For the help,
 * HelpOf cuts a row's own lines out of OptionHelp(). The parser is called directly; no program is
 * started.
 */
#include "batch/BatchOptionTable.h"

#include "batch/BatchOptions.h"
#include "batch/BatchTexts.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zeltrovan::batch {
namespace {

// The problem of a refused command line, or "" when it was taken.
std::string ProblemOf(std::vector<std::string_view> args) {
    const TParsedCommandLine parsed = ParseBatchArguments(args, '.');
    // get_if gives null when the variant holds no usage error, so a command line that was taken
    // ends as the empty string.
    const auto* error = std::get_if<TUsageError>(&parsed);
    return error != nullptr ? error->Problem : "";
}

// The lines --help gives the row: from its name to the next option's.
std::string HelpOf(const std::string& help, const TOptionRow& row) {
    // The line feed and two blanks tie the match to the start of an option's line, so a name
    // mentioned inside a description is not found.
    std::string head =
        "\n  " + (row.ShortName.empty() ? "" : std::string(row.ShortName) + ", ") + std::string(row.Name);
    if (!row.ValueName.empty()) {
        head += " " + std::string(row.ValueName);
    }
    // Two blanks must follow the head, so a name that only begins a longer one cannot match it.
    const std::size_t start = help.find(head + "  ");
    if (start == std::string::npos) {
        return {};
    }
    // The length keeps the closing line feed: with start 0 and the next option at 50, characters 1
    // to 50 are taken. For the last row find gives npos, and substr stops at the end of the text.
    return help.substr(start + 1, help.find("\n  -", start + 1) - start);
}

TEST(BatchOptionTable, EveryRowStandsInTheHelpWithItsDefaultAndLimits) {
    ASSERT_NE(BatchUsage().find(OptionHelp()), std::string::npos);
    // The first row has no line feed before it, and HelpOf searches for one.
    const std::string help = "\n" + OptionHelp();
    std::set<std::string_view> names;
    for (const TOptionRow& row : OptionTable()) {
        // Long and short names share one set, so a short name may not repeat any other row's name
        // either.
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name << " is in the table twice";
        if (!row.ShortName.empty()) {
            EXPECT_TRUE(names.insert(row.ShortName).second) << row.ShortName << " is in the table twice";
            // Addresses are compared: the lookup must give the table's own row, not an equal copy.
            EXPECT_EQ(FindOption(row.ShortName), &row);
        }
        const std::string own = HelpOf(help, row);
        ASSERT_FALSE(own.empty()) << row.Name;
        if (!row.Default.empty()) {
            EXPECT_NE(own.find("(default " + std::string(row.Default) + ")"), std::string::npos) << own;
        }
        if (row.Help.find("{most}") != std::string_view::npos) {
            EXPECT_NE(own.find(std::to_string(row.Limits.Most)), std::string::npos) << own;
        }
        // A description continues in its column, so help2man keeps it with its option.
        for (std::size_t end = own.find('\n'); end + 1 < own.size(); end = own.find('\n', end + 1)) {
            // The walk ends at the line feed that closes own, so the last line of the whole option
            // help must end in one too.
            EXPECT_EQ(own.substr(end + 1, 25), std::string(25, ' ')) << own;
        }
    }
    for (const char* placeholder : {"{default}", "{most}", "{periods}"}) {
        EXPECT_EQ(help.find(placeholder), std::string::npos) << placeholder;
    }
    EXPECT_NE(help.find("COUNT up to 10000000\n"), std::string::npos);
}

TEST(BatchOptionTable, FlagsRefuseAValueAndTheOthersNeedOne) {
    for (const TOptionRow& row : OptionTable()) {
        const std::string name(row.Name);
        if (row.Kind == TValueKind::None) {
            // The file "f" is there so that the value is what the line is refused for.
            EXPECT_EQ(ProblemOf({name + "=x", "f"}), texts::OptionTakesNoValue(name));
            if (!row.ShortName.empty()) {
                const std::string shortName(row.ShortName);
                EXPECT_EQ(ProblemOf({shortName + "=x", "f"}), texts::OptionTakesNoValue(shortName));
            }
        } else {
            // The option stands last, so nothing follows that could be taken as its value.
            EXPECT_EQ(ProblemOf({"f", name}), texts::OptionNeedsValue(name));
        }
    }
}

TEST(BatchOptionTable, WholeNumbersAreTakenAtTheirLimitsAndRefusedBeyond) {
    for (const TOptionRow& row : OptionTable()) {
        if (row.Kind != TValueKind::WholeNumber) {
            continue;
        }
        const std::string name(row.Name);
        const auto [least, most] = row.Limits;
        // With the method every number option works with (--terms needs the Lomb–Scargle, the
        // multiband terms their method and a band field).
        const bool multiband = name.starts_with("--terms-ba");
        for (const std::uint64_t taken : {least, most}) {
            std::vector<std::string> args{"--method", multiband ? "multiband" : "lomb-scargle"};
            if (multiband) {
                args.insert(args.end(), {"--fields", "1,2,3,4"});
            }
            args.insert(args.end(), {name, std::to_string(taken), "f", "g"});
            // The views point into the strings of args, which outlive the call.
            EXPECT_EQ(ProblemOf({args.begin(), args.end()}), "") << name << ' ' << taken;
        }
        // Besides the number above the limit, a sign, a leading blank and a trailing letter are
        // refused, though the number in them is within range.
        std::vector<std::string> refused = {std::to_string(most + 1), "+" + std::to_string(least),
                                            " " + std::to_string(least), std::to_string(least) + "x"};
        if (least > 0) {
            // A least of 0 has no whole number below it; an unsigned subtraction would wrap.
            refused.push_back(std::to_string(least - 1));
        }
        for (const std::string& value : refused) {
            // No method is given, not even for the multiband terms: the range must be refused
            // before the options are held against each other.
            EXPECT_EQ(ProblemOf({name, value, "f"}), texts::WholeNumberOutOfRange(name, least, most, value));
        }
    }
}

TEST(BatchOptionTable, NumbersInsideValuesAreTakenAtTheRowsLimitsAndRefusedBeyond) {
    const TLimits scan = FindOption("--scan")->Limits;
    const TLimits fields = FindOption("--fields")->Limits;
    const TLimits slice = FindOption("--slice")->Limits;
    const auto text = [](std::uint64_t n) { return std::to_string(n); };
    // For the slice the largest pair is taken: a Most of 8 would give 7/8.
    const std::vector<std::vector<std::string>> taken = {
        {"--scan", "0.5:2:" + text(scan.Least)},
        {"--scan", "0.5:2:" + text(scan.Most)},
        {"--fields", text(fields.Least) + "," + text(fields.Most)},
        {"--slice", text(slice.Most - 1) + "/" + text(slice.Most)},
    };
    for (const auto& args : taken) {
        EXPECT_EQ(ProblemOf({args[0], args[1], "f"}), "") << args[1];
    }
    // Each entry is option, value and expected problem. The subtractions need a Least above 0 for
    // --scan and --fields.
    const std::vector<std::vector<std::string>> refused = {
        {"--scan", "0.5:2:" + text(scan.Least - 1),
         texts::ScanCountOutOfRange(text(scan.Least - 1), scan.Least, scan.Most)},
        {"--scan", "0.5:2:" + text(scan.Most + 1),
         texts::ScanCountOutOfRange(text(scan.Most + 1), scan.Least, scan.Most)},
        {"--fields", text(fields.Least - 1) + ",2",
         texts::FieldsNotTwoNumbers(text(fields.Least - 1) + ",2")},
        {"--fields", "1," + text(fields.Most + 1), texts::FieldsNotTwoNumbers("1," + text(fields.Most + 1))},
        {"--slice", "0/" + text(slice.Most + 1), texts::SliceNotKOfN("0/" + text(slice.Most + 1))},
    };
    for (const auto& args : refused) {
        EXPECT_EQ(ProblemOf({args[0], args[1], "f"}), args[2]);
    }
}

} // namespace
} // namespace zeltrovan::batch
