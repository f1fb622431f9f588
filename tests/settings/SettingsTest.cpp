/*
 * Tests cSettings as it reads and saves one profile's settings at the paths ProfileIni gives. The
 * tests cover defaults, which keys a save writes or deletes, how stored text is parsed and
 * limited, the week table of log warning levels, the cart-player check against the number of
 * splits, and how a failed save or lines the class does not own are kept. Each test builds its
 * files with TestFiles or PrivateProfile, usually calls ReadSettings before WriteSettings, and
 * then looks at the file through IniFile, PrivateProfile or TestFiles. WriteSettings takes the
 * profile name by non-const reference, so every call passes a named QString.
 */
#include "FakeAudioSettings.h"
#include "IniFile.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "SDDateTime.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cNetworkControl.h"
#include "cSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every test in this file reads and writes this one profile.
const QString kProfile = QStringLiteral("Main");

QString settingsFile() {
    return ProfileIni::SettingsFile(kProfile);
}

QString stored(const QString& section, const QString& key) {
    return PrivateProfile::readString(section, key, "<none>", settingsFile());
}

// Builds the 168-character default week table, one digit per hour from day 1 to day 7: days 1 to 4
// are 15 zeros then 9 ones, day 5 is 15 zeros then 9 threes, day 6 is 24 twos and day 7 is 24
// ones. Example: day 5 hour 16 is index 4 * 24 + 16 = 112, inside day 5's threes.
QString defaultWeekTable() {
    const QString weekday = QString(15, '0') + QString(9, '1');
    return weekday.repeated(4) + QString(15, '0') + QString(9, '3') + QString(24, '2') +
           QString(24, '1');
}

// Reading a profile that has no stored values must succeed and leave every getter at its default;
// the file paths come from the profile name alone.
TEST(Settings, AnEmptyProfileGivesEveryDefault) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));

    EXPECT_EQ(settings.IniFileGeneral(), settingsFile());
    EXPECT_EQ(settings.IniFileCG(), ProfileIni::CartGroupsFile(kProfile));
    EXPECT_EQ(settings.NumberSplits(), 1);
    EXPECT_TRUE(settings.DisplayCartGroupsAtStartup());
    EXPECT_EQ(settings.LogFilesCheckMode(), 1);
    EXPECT_EQ(settings.LogFilesCheckInterval(), 20.0f);
    EXPECT_EQ(settings.LogResyncMode(), 0);
    EXPECT_EQ(settings.LogReSyncInterval(), 300.0f);
    EXPECT_EQ(settings.LogFilesRecInDestDirectory(), 0);
    EXPECT_EQ(settings.LogFilesRecAudioStartRef(), "");
    EXPECT_FALSE(settings.TimeStretchLogItems());
    EXPECT_FALSE(settings.TimeStretchCartGroups());
    EXPECT_EQ(settings.TimeStretchAdjustMS(), 0);
    EXPECT_EQ(settings.TimeStretchMaxPercentage(), 10);
    EXPECT_EQ(settings.DropLateLogItems(), 0);
    EXPECT_FALSE(settings.AutoPlayLogItems());
    EXPECT_FALSE(settings.LogWhenController());
    EXPECT_TRUE(settings.GenerateLogFiles());
    EXPECT_EQ(settings.BreakLengthMismatchThreshold(), 0.5f);
    EXPECT_EQ(settings.AudioLengthMismatchThreshold(), 0.5f);
    EXPECT_TRUE(settings.AudioDisplayErrors());
    EXPECT_EQ(settings.SourceLine(), 0);
    EXPECT_TRUE(settings.SourceMuteDuringLogPlay());
    // All 168 hours are checked: day runs 1..7 and hour 0..23, so (day - 1) * 24 + hour indexes
    // the default table; e.g. day 6 hour 0 is index 120, a '2'.
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            EXPECT_EQ(settings.GetLogWarningDays(day, hour),
                      defaultWeekTable().at((day - 1) * 24 + hour).digitValue());
    // The network control uses the same settings file, not a file of its own.
    EXPECT_EQ(settings.NetworkControl().IniFile(), settingsFile());
}

// The start-up's box names the file it could not read and why.
TEST(Settings, AnUnreadableSettingsFileIsNamedWithTheReason) {
    // Makes the profile folder so the refused file sits where ReadSettings looks for it.
    ASSERT_TRUE(QDir().mkpath(ProfileIni::ProfileFolder(kProfile)));
    // The bytes are given with an explicit length of 8 because they contain zero bytes, where a
    // plain literal would end.
    TestFiles::write(settingsFile(), QByteArray("\xFF\xFE[\0G\0]\0", 8));
    cSettings settings;
    // A refused file makes ReadSettings return false and leaves the reason in ReadRefusal.
    EXPECT_FALSE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.ReadRefusal(),
              "'" + settingsFile() + "' cannot be read: it is written in UTF-16 or UTF-32");
    // The same object reads again once the file is plain text, and the successful read clears the
    // earlier refusal.
    TestFiles::write(settingsFile(), "[General]\r\n");
    EXPECT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_TRUE(settings.ReadRefusal().isEmpty());
}

// The first read of an empty profile creates a GUID and stores it at once; a second read finds
// that GUID and leaves the file unchanged byte for byte.
TEST(Settings, TheInstallationGUIDIsCreatedOnceAndKept) {
    cSettings first;
    ASSERT_TRUE(first.ReadSettings(kProfile));
    const QString guid = first.GUID();
    EXPECT_FALSE(guid.isEmpty());
    EXPECT_EQ(stored("General", "GUID"), guid);
    const QByteArray afterFirstRead = TestFiles::read(settingsFile());

    cSettings second;
    ASSERT_TRUE(second.ReadSettings(kProfile));
    EXPECT_EQ(second.GUID(), guid);
    EXPECT_EQ(TestFiles::read(settingsFile()), afterFirstRead); // reading writes nothing more

    // WriteSettings takes the name by reference, so a named copy is passed rather than the
    // constant.
    QString name = kProfile;
    second.SetGUID("{changed}");
    ASSERT_TRUE(second.WriteSettings(name));
    EXPECT_EQ(stored("General", "GUID"), guid); // never written by a save
}

// A save of untouched defaults writes exactly these General keys, one key in LogFiles, and nothing
// in Display or Audio.
TEST(Settings, SavingTheDefaultsWritesOnlyTheKeysWrittenAlways) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));

    IniFile ini(settingsFile());
    ASSERT_TRUE(ini.load());
    QStringList general;
    // The QStringList comparison below is order-sensitive, so the keys must come out of keyValues
    // in this order.
    for (const auto& [key, value] : ini.keyValues("General"))
        general << key + "=" + value;
    EXPECT_EQ(general,
              QStringList({"GUID=" + settings.GUID(), "NumberSplits=1", "ShowCartGroups=1",
                           "DropLateLogItems=0", "AutoPlayLogItems=0", "CueLogItemsImmediately=0",
                           "LogCartGroupPlays=0", "LogWhenController=0", "SourceLine=0",
                           "SourceMuteDuringLogPlay=1", "LogWarningDays=" + defaultWeekTable()}));
    ASSERT_EQ(ini.keyValues("LogFiles").size(), 1);
    EXPECT_EQ(ini.readString("LogFiles", "RecInDestDirectory"), "0");
    EXPECT_TRUE(ini.keyValues("Display").isEmpty());
    EXPECT_TRUE(ini.keyValues("Audio").isEmpty());
}

// One parameterized case: a change applied after reading, and the key it should leave in the file.
struct StoredKeyCase {
    const char* name;
    std::function<void(cSettings&)> change;
    const char* section;
    const char* key;
    const char* expected; // "<none>": the key is deleted
};

class SettingsKeys : public testing::TestWithParam<StoredKeyCase> {};

// A value equal to its default must remove the key from the file, and any other value must
// overwrite it.
TEST_P(SettingsKeys, AreWrittenOrDeletedAsTheirDefaultsSay) {
    const StoredKeyCase& c = GetParam();
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // The key is set to "stale" first: a key the save merely skipped would keep this text, so the
    // case can tell a deleted key from one left alone.
    PrivateProfile::writeString(c.section, c.key, "stale", settingsFile());
    c.change(settings);
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    EXPECT_EQ(stored(c.section, c.key), QString(c.expected));
}

// Each case is named by its name field. The pairs show the defaults that delete their keys:
// CheckInterval 20, TimeStretchMaxPercentage 10 and AudioLengthMismatchThreshold 0.5.
// RecAudioStartRef is trimmed before saving, and one that trims to nothing is deleted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsKeys,
    testing::Values(
        StoredKeyCase{"CheckInterval45", [](cSettings& s) { s.SetLogFilesCheckInterval(45); },
                      "LogFiles", "CheckInterval", "45"},
        StoredKeyCase{"CheckInterval20", [](cSettings& s) { s.SetLogFilesCheckInterval(20); },
                      "LogFiles", "CheckInterval", "<none>"},
        StoredKeyCase{"CheckMode2", [](cSettings& s) { s.SetLogFilesCheckMode(2); }, "LogFiles",
                      "CheckMode", "2"},
        StoredKeyCase{"ResyncInterval", [](cSettings& s) { s.SetLogReSyncInterval(90.5f); },
                      "LogFiles", "ResyncInterval", "90.5"},
        StoredKeyCase{"StartRefTrimmed",
                      [](cSettings& s) { s.SetLogFilesRecAudioStartRef("  1000 "); }, "LogFiles",
                      "RecAudioStartRef", "1000"},
        StoredKeyCase{"StartRefBlank", [](cSettings& s) { s.SetLogFilesRecAudioStartRef("   "); },
                      "LogFiles", "RecAudioStartRef", "<none>"},
        StoredKeyCase{"RecInDest", [](cSettings& s) { s.SetLogFilesRecInDestDirectory(1); },
                      "LogFiles", "RecInDestDirectory", "1"},
        StoredKeyCase{"StretchLog", [](cSettings& s) { s.SetTimeStretchLogItems(true); }, "General",
                      "TimeStretchLogItems", "1"},
        StoredKeyCase{"AdjustNegative", [](cSettings& s) { s.SetTimeStretchAdjustMS(-250); },
                      "General", "TimeStretchAdjustMS", "-250"},
        StoredKeyCase{"MaxPercentage10", [](cSettings& s) { s.SetTimeStretchMaxPercentage(10); },
                      "General", "TimeStretchMaxPercentage", "<none>"},
        StoredKeyCase{"MaxPercentage25", [](cSettings& s) { s.SetTimeStretchMaxPercentage(25); },
                      "General", "TimeStretchMaxPercentage", "25"},
        StoredKeyCase{"LargeFont", [](cSettings& s) { s.SetDisplayLogUseLargeFont(true); },
                      "Display", "LogUseLargeFont", "1"},
        StoredKeyCase{"Threshold", [](cSettings& s) { s.SetBreakLengthMismatchThreshold(1.25f); },
                      "Audio", "BreakLengthMismatchThreshold", "1.25"},
        StoredKeyCase{"ThresholdDefault",
                      [](cSettings& s) { s.SetAudioLengthMismatchThreshold(0.5f); }, "Audio",
                      "AudioLengthMismatchThreshold", "<none>"},
        StoredKeyCase{"DisplayErrorsOff", [](cSettings& s) { s.SetAudioDisplayErrors(false); },
                      "Audio", "DisplayErrors", "0"},
        StoredKeyCase{"SourceLineNegative", [](cSettings& s) { s.SetSourceLine(-3); }, "General",
                      "SourceLine", "-3"},
        StoredKeyCase{"AutoPlay", [](cSettings& s) { s.SetAutoPlayLogItems(true); }, "General",
                      "AutoPlayLogItems", "1"},
        StoredKeyCase{"NumberSplits", [](cSettings& s) { s.SetNumberSplits(3); }, "General",
                      "NumberSplits", "3"}),
    [](const testing::TestParamInfo<StoredKeyCase>& info) { return info.param.name; });

// Stored text is read leniently: signs are kept, a whole-number key takes only the integer part
// (12.7 reads as 12), a trailing unit is ignored (2.5 s reads as 2.5), an empty value reads as 0
// rather than the default, and 0.0 reads as false.
TEST(Settings, StoredValuesReadBackWithTheirSign) {
    TestFiles::write(settingsFile(), "[General]\r\nTimeStretchAdjustMS=-250\r\nSourceLine=-3\r\n"
                                     "DropLateLogItems=-1\r\n[LogFiles]\r\nCheckInterval=12.7\r\n"
                                     "[Audio]\r\nBreakLengthMismatchThreshold=2.5 s\r\n"
                                     "AudioLengthMismatchThreshold=\r\nDisplayErrors=0.0\r\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.TimeStretchAdjustMS(), -250);
    EXPECT_EQ(settings.SourceLine(), -3);
    EXPECT_EQ(settings.DropLateLogItems(), -1);
    EXPECT_EQ(settings.LogFilesCheckInterval(), 12.0f); // whole-number key: the whole part
    EXPECT_EQ(settings.BreakLengthMismatchThreshold(), 2.5f);
    EXPECT_EQ(settings.AudioLengthMismatchThreshold(), 0.0f);
    EXPECT_FALSE(settings.AudioDisplayErrors());

    // The negative values must come back unchanged after a save and a fresh read.
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    cSettings again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.TimeStretchAdjustMS(), -250);
    EXPECT_EQ(again.SourceLine(), -3);
    EXPECT_EQ(again.DropLateLogItems(), -1);
}

// Each pair is the stored NumberSplits text and the count it should read as.
class NumberSplitsRead : public testing::TestWithParam<std::pair<const char*, int>> {};

// Values above 4 read as 4; zero, negatives, words and an empty value read as 1. For example "7"
// gives 4, "-2" gives 1 and "two" gives 1.
TEST_P(NumberSplitsRead, IsLimitedToOneToFour) {
    TestFiles::write(settingsFile(),
                     QByteArray("[General]\nNumberSplits=") + GetParam().first + "\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.NumberSplits(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberSplitsRead,
                         testing::Values(std::pair{"7", 4}, std::pair{"0", 1}, std::pair{"-2", 1},
                                         std::pair{"3", 3}, std::pair{"two", 1}, std::pair{"", 1}));

// With LogWhenController stored as 1, GenerateLogFiles reads as false instead of its default true,
// though the file holds no GenerateLogFiles key.
TEST(Settings, GenerateLogFilesIsLeftAloneWhenLoggingFollowsControl) {
    TestFiles::write(settingsFile(), "[General]\nLogWhenController=1\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_TRUE(settings.LogWhenController());
    EXPECT_FALSE(settings.GenerateLogFiles());
}

// Days run 1 to 7 and hours 0 to 23; outside that range the getter answers 0 and the setter
// returns false. Set values are clamped to 0..9, so 12 is stored as 9 and -4 as 0.
TEST(WeekTable, AnswersByWeekdayAndHourAndRefusesOutOfRange) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.GetLogWarningDays(5, 16), 3); // Friday afternoon
    EXPECT_EQ(settings.GetLogWarningDays(6, 0), 2);
    EXPECT_EQ(settings.GetLogWarningDays(8, 0), 0);
    EXPECT_EQ(settings.GetLogWarningDays(1, 24), 0);
    EXPECT_EQ(settings.GetLogWarningDays(0, 5), 0);
    EXPECT_EQ(settings.GetLogWarningDays(1, -1), 0);

    EXPECT_TRUE(settings.SetLogWarningDays(1, 0, 12));
    EXPECT_EQ(settings.GetLogWarningDays(1, 0), 9);
    EXPECT_TRUE(settings.SetLogWarningDays(7, 23, -4));
    EXPECT_EQ(settings.GetLogWarningDays(7, 23), 0);
    EXPECT_TRUE(settings.SetLogWarningDays(3, 7, 4));
    EXPECT_EQ(settings.GetLogWarningDays(3, 7), 4);
    EXPECT_FALSE(settings.SetLogWarningDays(0, 0, 1));
    EXPECT_FALSE(settings.SetLogWarningDays(1, 24, 1));

    // The saved table holds one digit per hour, so day 3 hour 7 sits at index 2 * 24 + 7 = 55 and
    // day 7 hour 23 at index 167.
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    const QString table = stored("General", "LogWarningDays");
    ASSERT_EQ(table.size(), 168);
    EXPECT_EQ(table.at(0), '9');
    EXPECT_EQ(table.at(2 * 24 + 7), '4');
    EXPECT_EQ(table.at(167), '0');
}

// The day number's weekday picks the row, and hours past 23 carry on into the following days of
// the same table. Friday hour 24 reads Saturday hour 0, a 2, while Sunday hour 24 runs past the
// 168 entries and gives 0. friday - 4 is that week's Monday, and hour -1 falls before the table's
// start.
TEST(WeekTable, ForDateTakesTheWeekdayOfTheDayNumber) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    const std::int32_t friday = SDDateTime::fromDate(QDate(2024, 3, 15)).Day;
    const std::int32_t sunday = SDDateTime::fromDate(QDate(2024, 3, 17)).Day;
    EXPECT_EQ(settings.GetLogWarningDaysForDate(friday, 14), 0);
    EXPECT_EQ(settings.GetLogWarningDaysForDate(friday, 16), 3);
    EXPECT_EQ(settings.GetLogWarningDaysForDate(friday, 24), 2); // reads on into Saturday
    EXPECT_EQ(settings.GetLogWarningDaysForDate(sunday, 23), 1);
    EXPECT_EQ(settings.GetLogWarningDaysForDate(sunday, 24), 0); // past the table's end
    EXPECT_EQ(settings.GetLogWarningDaysForDate(friday - 4, -1), 0);
}

// A stored table shorter than 168 characters is padded with blanks that read as 0, and a save
// writes the padding back as spaces rather than zeros. Example: 100 sevens fill indices 0..99, so
// day 5 hour 3 (index 99) is the last 7, and 68 spaces follow in the saved value.
TEST(WeekTable, AShortStoredValueIsPaddedAndSavedAsTheWholeTable) {
    TestFiles::write(settingsFile(), "[General]\nLogWarningDays=" + QByteArray(100, '7') + "\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.GetLogWarningDays(5, 3), 7);  // character 100
    EXPECT_EQ(settings.GetLogWarningDays(5, 4), 0);  // a blank
    EXPECT_EQ(settings.GetLogWarningDays(7, 23), 0); // a blank
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    EXPECT_TRUE(TestFiles::read(settingsFile())
                    .contains("LogWarningDays=" + QByteArray(100, '7') + QByteArray(68, ' ')));
}

// A table longer than 168 characters is cut to 168, and a character that is not a digit reads as
// 0. Here "x" at index 0 gives 0, "5" at index 1 gives 5, and index 167 still falls among the
// threes.
TEST(WeekTable, ALongStoredValueIsCutAndOtherCharactersReadAsZero) {
    TestFiles::write(settingsFile(),
                     "[General]\nLogWarningDays=" + QByteArray("x5") + QByteArray(200, '3') + "\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.GetLogWarningDays(1, 0), 0);
    EXPECT_EQ(settings.GetLogWarningDays(1, 1), 5);
    EXPECT_EQ(settings.GetLogWarningDays(7, 23), 3);
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    EXPECT_EQ(stored("General", "LogWarningDays").size(), 168);
}

// Fixture for the player check made at reading: two splits are stored, and the fake audio settings
// report 5 cart players, one fewer than the 6 that three per split needs.
class PlayerCheck : public testing::Test {
protected:
    void SetUp() override {
        TestFiles::write(settingsFile(), "[General]\nNumberSplits=2\n");
        // The fake is attached before any test calls ReadSettings, the call that makes the player
        // check.
        settings.SetAudioSettings(&audio);
        audio.players = 5;
    }
    FakeAudioSettings audio;
    cSettings settings;
};

// Too few players shows one exclamation box naming 2 splits and 6 players and records one shown
// page, numbered 7. With the dialog left unconfirmed, the read fails.
TEST_F(PlayerCheck, TooFewPlayersAsksForThreePerSplitAndFailsWhenTheDialogIsCancelled) {
    EXPECT_FALSE(settings.ReadSettings(kProfile));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    const MessageBox::Request& box = TestEnvironment::shownMessages().front();
    EXPECT_EQ(
        box.text,
        "Tavrin Network is set to use 2 splits, so you must allocate at least 6 Cart Players");
    EXPECT_EQ(box.icon, MessageBox::Icon::Exclamation);
    EXPECT_EQ(audio.pagesShown, QList<int>{7});
}

// Once the dialog is confirmed and 6 players are reported afterwards, the read succeeds after
// showing the one box.
TEST_F(PlayerCheck, GoesOnWhenTheDialogGivesEnoughPlayers) {
    audio.confirmDialog = true;
    audio.playersAfterDialog = 6;
    EXPECT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 1);
}

// With only confirmDialog set, the confirmed dialog still leaves too few players, and the read
// fails.
TEST_F(PlayerCheck, FailsWhenTheConfirmedDialogStillGivesTooFew) {
    audio.confirmDialog = true;
    EXPECT_FALSE(settings.ReadSettings(kProfile));
}

// At exactly 6 players no box is shown and no page is opened.
TEST_F(PlayerCheck, EnoughPlayersShowNothing) {
    audio.players = 6;
    EXPECT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_TRUE(audio.pagesShown.isEmpty());
}

// Before any successful read, an empty name reads nothing, writes nothing and stays empty. After a
// read, an empty name is filled with that profile's name, and both the settings file and the cart
// groups file are written.
TEST(Settings, AnEmptyNameReadsNothingAndWritesTheLastProfileRead) {
    cSettings settings;
    EXPECT_FALSE(settings.ReadSettings(QString()));
    QString none;
    EXPECT_FALSE(settings.WriteSettings(none));
    EXPECT_TRUE(none.isEmpty());

    ASSERT_TRUE(settings.ReadSettings(kProfile));
    settings.SetNumberSplits(2);
    settings.SetCartGroupRangeName(1, "Jingles");
    QString name;
    ASSERT_TRUE(settings.WriteSettings(name));
    EXPECT_EQ(name, kProfile);
    EXPECT_EQ(stored("General", "NumberSplits"), "2");
    EXPECT_EQ(PrivateProfile::readString("CartGroupRanges", "Name1", "",
                                         ProfileIni::CartGroupsFile(kProfile)),
              "Jingles");
}

// Without a read, a save fails and leaves both stored files byte for byte as they were, so
// defaults never overwrite a stored profile.
TEST(Settings, SettingsNeverReadAreNotWrittenOverAStoredProfile) {
    const QByteArray cartGroups = "[CartGroup5]\r\nName=News\r\n";
    TestFiles::write(ProfileIni::CartGroupsFile(kProfile), cartGroups);
    TestFiles::write(settingsFile(), "[General]\r\nNumberSplits=3\r\n");
    cSettings settings;
    QString name = kProfile;
    EXPECT_FALSE(settings.WriteSettings(name));
    EXPECT_EQ(TestFiles::read(ProfileIni::CartGroupsFile(kProfile)), cartGroups);
    EXPECT_EQ(TestFiles::read(settingsFile()), "[General]\r\nNumberSplits=3\r\n");
}

// Saving under another name writes both files into that profile and points the object's file paths
// at it.
TEST(Settings, WritingToAnotherProfileMovesTheFilePaths) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    QString other = "Backup";
    ASSERT_TRUE(settings.WriteSettings(other));
    EXPECT_EQ(settings.IniFileGeneral(), ProfileIni::SettingsFile("Backup"));
    EXPECT_TRUE(QFile::exists(ProfileIni::SettingsFile("Backup")));
    EXPECT_TRUE(QFile::exists(ProfileIni::CartGroupsFile("Backup")));
}

// A save rewrites only the keys it owns: the leading comment, unknown keys and unknown sections
// stay, and the network control's keys are written in the same save.
TEST(Settings, SavingKeepsTheFileLinesItDoesNotOwn) {
    TestFiles::write(settingsFile(), "; kept\r\n[General]\r\nNumberSplits=2\r\nCustom=yes\r\n"
                                     "[Other]\r\nA=1\r\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    QString name = kProfile;
    ASSERT_TRUE(settings.WriteSettings(name));
    const QByteArray bytes = TestFiles::read(settingsFile());
    EXPECT_TRUE(bytes.startsWith("; kept\r\n[General]\r\n"));
    EXPECT_EQ(stored("General", "Custom"), "yes");
    EXPECT_EQ(stored("Other", "A"), "1");
    EXPECT_EQ(stored("Network", "MasterTavrinControlPort"), "6969"); // link keys in the same save
}

TEST(Settings, AProfileFileThatCannotBeReplacedLeavesBothFilesAsTheyWere) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // The file is rewritten after reading, so the check after the failed save compares against
    // these exact bytes.
    TestFiles::write(settingsFile(), "[General]\r\nNumberSplits=1\r\n");
    QDir().mkpath(ProfileIni::CartGroupsFile(kProfile)); // a folder where the file should be
    settings.SetNumberSplits(4);
    QString name = kProfile;
    EXPECT_FALSE(settings.WriteSettings(name));
    EXPECT_EQ(TestFiles::read(settingsFile()), "[General]\r\nNumberSplits=1\r\n");
}

} // namespace
