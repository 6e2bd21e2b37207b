/*
 * Drives Button1Click through its two early stages, the check of the column settings and the
 * opening of the data file. Complaints about settings arrive as texts in a message sink and end in
 * TOutcome::Stopped, while a file that cannot be opened comes out as a TFileError. The table test
 * gives each case its own TWorkData; the other two tests work on the fixture's Data, Boxes and
 * Messages. File names are bare, so the outcome also depends on the current folder.
 */
#include "ImportFixture.h"
#include "model/Failure.h"

namespace zeltrovan::testing {
namespace {

struct TSettingsCase {
    const char* Name;
    TImportBoxes Boxes;
    std::vector<std::string> Messages;
    TOutcome Outcome;
    // TimeFrom, TimeTo, FuncFrom, FuncTo afterwards; every field starts at -7.
    std::int32_t Positions[4];
};

class SettingsCheck : public TImportFixture {};

TEST_F(SettingsCheck, ShowsEveryComplaintInOrderAndStoresPositionsAsTheyConvert) {
    // Each position below 1 earns its own M1, then a start not below its end earns M2, so "0 and
    // 0" gives M1, M1, M2 and "5 and 5" M2 alone. M3 ends the check at once: after "0", "abc" only
    // the first position is stored. An end of EOL stays unstored during the check and becomes the
    // line's length on success: 5 + 3 + 3 + 4 = 15 characters before the line break.
    const TSettingsCase cases[] = {
        {"defaults", {}, {}, TOutcome::Completed, {1, 9, 11, 18}},
        {"0 and 0", {"0", "0", "11", "18", "0"}, {M1, M1, M2}, TOutcome::Stopped, {0, 0, 11, 18}},
        {"5 and 5", {"5", "5", "11", "18", "0"}, {M2}, TOutcome::Stopped, {5, 5, 11, 18}},
        {"start after end", {"9", "1", "11", "18", "0"}, {M2}, TOutcome::Stopped, {9, 1, 11, 18}},
        {"negative start", {"-5", "3", "11", "18", "0"}, {M1}, TOutcome::Stopped, {-5, 3, 11, 18}},
        {"function 0 and 0", {"1", "9", "0", "0", "0"}, {M1, M1, M2}, TOutcome::Stopped, {1, 9, 0, 0}},
        {"both fields bad", {"0", "9", "18", "11", "0"}, {M1, M2}, TOutcome::Stopped, {0, 9, 18, 11}},
        {"EOL as a first position", {"EOL", "9", "11", "18", "0"}, {M3}, TOutcome::Stopped, {-7, -7, -7, -7}},
        {"bad box after a complaint",
         {"0", "abc", "11", "18", "0"},
         {M1, M3},
         TOutcome::Stopped,
         {0, -7, -7, -7}},
        {"bad function start", {"1", "9", "x", "18", "0"}, {M3}, TOutcome::Stopped, {1, 9, -7, -7}},
        {"bad function end", {"1", "9", "0", "1.5", "0"}, {M1, M3}, TOutcome::Stopped, {1, 9, 0, -7}},
        {"EOL with a space", {"1", "EOL ", "11", "18", "0"}, {M3}, TOutcome::Stopped, {1, -7, -7, -7}},
        {"empty box", {"1", "9", "", "18", "0"}, {M3}, TOutcome::Stopped, {1, 9, -7, -7}},
        {"EOL in any case", {"1", "9", "11", "eOl", "0"}, {}, TOutcome::Completed, {1, 9, 11, 15}},
        {"EOL keeps nothing back",
         {"0", "EOL", "0", "EOL", "0"},
         {M1, M1},
         TOutcome::Stopped,
         {0, -7, 0, -7}},
        {"hexadecimal positions", {"$1", "0x9", "XB", "$12", "0"}, {}, TOutcome::Completed, {1, 9, 11, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("data.txt", "     0.5   12.5\r\n");
        TWorkData data;
        // No box converts to -7, so a field that still holds it was not stored.
        data.State.TimeFrom = data.State.TimeTo = data.State.FuncFrom = data.State.FuncTo = -7;
        // Two points unlike the file's single row show whether the series was kept or replaced.
        data.Series1.Add(100, 1, colours::Red);
        data.Series1.Add(200, 2, colours::Red);
        TRecordingSink messages;
        data.State.DataFileName = "data.txt";
        const TOutcome outcome = Button1Click(data, c.Boxes, '.', messages);
        EXPECT_EQ(outcome, c.Outcome);
        EXPECT_EQ(messages.Texts, c.Messages);
        const std::int32_t positions[4] = {data.State.TimeFrom, data.State.TimeTo, data.State.FuncFrom,
                                           data.State.FuncTo};
        EXPECT_TRUE(std::equal(std::begin(positions), std::end(positions), std::begin(c.Positions)))
            << positions[0] << " " << positions[1] << " " << positions[2] << " " << positions[3];
        // Bad settings leave the series as they were; good ones read the file.
        const std::vector<TPointXY> expected = c.Outcome == TOutcome::Stopped
                                                   ? std::vector<TPointXY>{{100, 1}, {200, 2}}
                                                   : std::vector<TPointXY>{{0.5, 12.5}};
        EXPECT_EQ(PointsOf(data.Series1), expected);
    }
}

TEST_F(SettingsCheck, TheLastNameIsReadInTheCurrentFolder) {
    WriteFile("old.dat", "     3.0    1.0\r\n");
    Data.State.DataFileName = "old.dat";
    EXPECT_EQ(Button1Click(Data, Boxes, '.', Messages), TOutcome::Completed);
    // The name stays bare instead of gaining a folder, which is why the second click depends on
    // the current one.
    EXPECT_EQ(Data.State.DataFileName, "old.dat");
    EXPECT_EQ(Points(), (std::vector<TPointXY>{{3, 1}}));

    // Another folder became current meanwhile (a picture saved there): the bare name is looked
    // for in it.
    std::filesystem::create_directory(Folder / "pictures");
    std::filesystem::current_path(Folder / "pictures");
    EXPECT_THROW(Button1Click(Data, Boxes, '.', Messages), TFileError);
}

TEST_F(SettingsCheck, AChosenNameThatDoesNotExistFailsAtTheOpen) {
    Data.Series1.Add(1, 1, colours::Red);
    Data.Series1.Add(2, 2, colours::Red);
    // The text of the failure is examined too, so the exception is caught here rather than by
    // EXPECT_THROW.
    try {
        Data.State.DataFileName = "missing.dat";
        Button1Click(Data, Boxes, '.', Messages);
        FAIL() << "no failure";
    } catch (const TFileError& failure) {
        EXPECT_NE(std::string(failure.what()).find("missing.dat"), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find("No such file or directory"), std::string::npos)
            << failure.what();
    }
    // Unlike a stop on bad settings, a failed open costs the old points: the series is already
    // empty when the exception arrives.
    EXPECT_TRUE(Data.Series1.Empty());
    EXPECT_TRUE(Messages.Texts.empty());
}

} // namespace
} // namespace zeltrovan::testing
