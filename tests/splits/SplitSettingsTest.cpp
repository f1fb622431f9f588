/*
 * Checks how a single split reads and writes its ini in the test profile: defaults when the file
 * is missing, every key read, and every key written back even at its default. It also covers the
 * numbered name used in messages and players limited to the number of cart players. The settings
 * dialog is checked too: a confirmed answer writes the file and reopens the day's local log, while
 * a cancelled one writes nothing.
 */
#include "PrivateProfile.h"
#include "SplitsFixture.h"

#include <QSignalSpy>

namespace {

using SplitSettings = SplitsFixture;

TEST_F(SplitSettings, MissingFileReadsDefaultsAndCreatesTheLocalFolder) {
    // The split is built against the fixture's collection and read on its own, without loading the
    // profile.
    cSplit split(splits);
    EXPECT_FALSE(split.ReadSettings(kProfile, 2)) << "no source folder: not configured";
    EXPECT_EQ(split.SplitNumber(), 2);
    EXPECT_EQ(split.SplitName(), "Split 2");
    EXPECT_EQ(split.LogFileExtension(), "log");
    EXPECT_EQ(split.LogFileRecExtension(), "rec");
    EXPECT_EQ(split.LogFileDateFormat(), "yymmdd");
    EXPECT_EQ(split.LogTXChainCode(), "");
    EXPECT_EQ(split.QVTControlPort(), 1);
    // Split n defaults to log player 3n-2 and primary 3n-1, here 4 and 5.
    EXPECT_EQ(split.LogPlayer(), 4);
    EXPECT_EQ(split.CartGroupPrimaryPlayer(), 5);
    // The default local folder is named after the split and is created by the read.
    EXPECT_EQ(split.LogDestinationDirectory(), profileFolder() + "/Split 2 LogFiles");
    EXPECT_TRUE(QFileInfo(profileFolder() + "/Split 2 LogFiles").isDir());
}

// Messages give the number, and the name only when the split has one of its own.
TEST_F(SplitSettings, TheNumberedNameGivesTheNameOnlyWhenItIsNotTheDefault) {
    // Empty or blank names count as the default, while a name equal to another split's default is
    // shown in parentheses.
    const struct {
        const char* name;
        const char* numbered;
    } cases[] = {{"Split 3", "Split 3"},
                 {"", "Split 3"},
                 {"  ", "Split 3"},
                 {"North Coast", "Split 3 (North Coast)"},
                 {"Split 4", "Split 3 (Split 4)"}};
    for (const auto& c : cases) {
        cSplit split(splits);
        split.ReadSettings(kProfile, 3);
        split.SetSplitName(c.name);
        EXPECT_EQ(split.NumberedName(), c.numbered) << c.name;
    }
}

TEST_F(SplitSettings, PlayersAreLimitedToTheCartPlayers) {
    // Trace: with four cart players, split 2's defaults 4 and 5 become 4 and 3; with twelve, 0 and
    // -3 both become 1, and 40 and 40 become 12 and 11.
    const struct {
        int cartPlayers;
        const char* logPlayer;
        const char* primary;
        int expectedLog;
        int expectedPrimary;
    } cases[] = {
        {4, nullptr, nullptr, 4, 3}, // split 2's defaults 4 and 5 on four cart players
        {12, "0", "-3", 1, 1},
        {12, "40", "40", 12, 11},
    };
    for (const auto& c : cases) {
        audioSettings.players = c.cartPlayers;
        QList<QStringList> entries;
        if (c.logPlayer)
            entries = {{"AudioSettings", "LogPlayer", c.logPlayer},
                       {"AudioSettings", "CartGroupPrimaryPlayer", c.primary}};
        // The file is removed first so each case starts from its own entries; the first case
        // writes none and reads the defaults.
        QFile::remove(profileFolder() + "/Split2.ini");
        writeIni(profileFolder() + "/Split2.ini", entries);
        cSplit split(splits);
        split.ReadSettings(kProfile, 2);
        EXPECT_EQ(split.LogPlayer(), c.expectedLog) << c.cartPlayers;
        EXPECT_EQ(split.CartGroupPrimaryPlayer(), c.expectedPrimary) << c.cartPlayers;
    }
}

TEST_F(SplitSettings, ReadsEveryKey) {
    writeIni(profileFolder() + "/Split1.ini",
             {{"General", "SplitName", "North"},
              {"General", "TXChainCode", "NT"},
              {"LogFiles", "SourceDirectory", "C:\\Logs\\North"},
              {"LogFiles", "DestinationDirectory", "C:\\Local\\North"},
              {"LogFiles", "Extension", "txt"},
              {"LogFiles", "ReconcileExtension", "asr"},
              {"LogFiles", "DateFormat", "yyyymmdd"},
              {"LogFiles", "Prefix", "N_"},
              {"LogFiles", "Suffix", "_x"},
              {"Audio", "HDOffset", "-100"},
              {"QVT", "ServerName", "qvt-host"},
              {"QVT", "ControlPort", "7"}});
    cSplit split(splits);
    EXPECT_TRUE(split.ReadSettings(kProfile, 1));
    EXPECT_EQ(split.SplitName(), "North");
    EXPECT_EQ(split.LogTXChainCode(), "NT");
    EXPECT_EQ(split.LogSourceDirectory(), "C:\\Logs\\North");
    EXPECT_EQ(split.LogFileExtension(), "txt");
    EXPECT_EQ(split.LogFileRecExtension(), "asr");
    EXPECT_EQ(split.LogFilePrefix(), "N_");
    EXPECT_EQ(split.LogFileSuffix(), "_x");
    EXPECT_EQ(split.AudioHDOffset(), -100);
    EXPECT_EQ(split.QVTServerName(), "qvt-host");
    EXPECT_EQ(split.QVTControlPort(), 7);
    // The date format yyyymmdd gives 20101115 between prefix and suffix, followed by the extension
    // that was read.
    EXPECT_EQ(split.GetLogFileName(logDay(), false), "N_20101115_x.txt");
    EXPECT_TRUE(QFileInfo(DataRoot::toLocalPath("C:\\Local\\North")).isDir())
        << "the local folder is created, the source folder is not";
    EXPECT_FALSE(QFileInfo(DataRoot::toLocalPath("C:\\Logs\\North")).exists());
}

TEST_F(SplitSettings, WritesEveryKeyAlsoAtItsDefault) {
    cSplit split(splits);
    split.ReadSettings(kProfile, 3);
    split.SetQVTServerName("qvt");
    // The expected list holds default values, including split 3's default players 7 and 8, so
    // defaults are written out rather than left out.
    ASSERT_TRUE(split.WriteSettings(kProfile, 3));

    IniFile ini(profileFolder() + "/Split3.ini");
    ASSERT_TRUE(ini.load());
    const QList<QStringList> expected{
        {"General", "SplitName", "Split 3"},
        {"General", "TXChainCode", ""},
        {"LogFiles", "SourceDirectory", ""},
        {"LogFiles", "DestinationDirectory", profileFolder() + "/Split 3 LogFiles"},
        {"LogFiles", "Extension", "log"},
        {"LogFiles", "ReconcileExtension", "rec"},
        {"LogFiles", "DateFormat", "yymmdd"},
        {"LogFiles", "Prefix", ""},
        {"LogFiles", "Suffix", ""},
        {"Audio", "HDOffset", "0"},
        {"AudioSettings", "LogPlayer", "7"},
        {"AudioSettings", "CartGroupPrimaryPlayer", "8"},
        {"QVT", "ServerName", "qvt"},
        {"QVT", "ControlPort", "1"},
    };
    for (const QStringList& key : expected) {
        EXPECT_TRUE(ini.hasKey(key[0], key[1])) << key.join('/').toStdString();
        EXPECT_EQ(ini.readString(key[0], key[1], "<missing>"), key[2]);
    }
}

TEST_F(SplitSettings, EmptyProfileNameAndSplitZero) {
    cSplit split(splits);
    // Split 0 neither reads nor writes, and its number stays 0.
    EXPECT_FALSE(split.ReadSettings(kProfile, 0));
    EXPECT_EQ(split.SplitNumber(), 0) << "nothing read for split 0";
    EXPECT_FALSE(split.WriteSettings(kProfile, 0));

    // An empty profile name falls back to the folder of Profile1.
    split.ReadSettings(QString(), 1);
    EXPECT_EQ(split.LogDestinationDirectory(),
              ProfileIni::ProfileFolder("Profile1") + "/Split 1 LogFiles");
}

TEST_F(SplitSettings, ConfirmedDialogWritesAndReopensToday) {
    cSplit split(splits);
    split.ReadSettings(kProfile, 1);
    // A local copy with breaks at 08:00 and 10:00 is written before the dialog, so the confirmed
    // settings have a day to reopen.
    writeLines(split.GetDestLogFileName(logDay(), false),
               {line("08:00:00", "", "1", "Early", 10), "", line("10:00:00", "", "2", "Late", 10)});
    QSignalSpy redraw(&split, &cSplit::UpdateDisplay);
    // The answer sets a source folder, so the split counts as configured once confirmed.
    dialog.answer = [](cSplit& s) {
        s.SetSplitName("Edited");
        s.SetLogSourceDirectory(sourceFolder());
        return true;
    };
    EXPECT_TRUE(split.DisplaySettings());
    EXPECT_EQ(
        PrivateProfile::readString("General", "SplitName", "", profileFolder() + "/Split1.ini"),
        "Edited");
    // No day was loaded before: the first break at or after the clock's 09:00 is cued.
    EXPECT_EQ(split.GetCurrentBreakDate(), (SDDateTime{logDay(), 36000}));
    // 10:00 is the second break of the copy.
    EXPECT_EQ(split.GetCurrentBreakIndex(), 2);
    ASSERT_FALSE(redraw.isEmpty());
    // The last redraw request asks to jump to the current break.
    EXPECT_TRUE(redraw.last()[0].toBool());
}

TEST_F(SplitSettings, CancelledDialogChangesNothing) {
    cSplit split(splits);
    split.ReadSettings(kProfile, 1);
    dialog.answer = [](cSplit&) { return false; };
    // A cancelled dialog returns false and leaves no ini file behind.
    EXPECT_FALSE(split.DisplaySettings());
    EXPECT_FALSE(QFile::exists(profileFolder() + "/Split1.ini"));
}

} // namespace
