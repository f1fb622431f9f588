#include "FileSizeLimit.h"
#include "IniFile.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cSettings.h"

#include <gtest/gtest.h>

namespace {

const QString kProfile = QStringLiteral("Main");

QString cartGroupsFile() {
    return ProfileIni::CartGroupsFile(kProfile);
}

QString storedCG(const QString& section, const QString& key) {
    return PrivateProfile::readString(section, key, "<none>", cartGroupsFile());
}

// Writes Settings.ini and CartGroups.ini under the test profile; the tests treat false as nothing
// written.
bool save(cSettings& settings) {
    QString name = kProfile;
    return settings.WriteSettings(name);
}

TEST(CartGroups, WithoutAnyFileEveryGroupAndRangeHasItsDefault) {
    cSettings settings;
    // Groups only exist once settings have been read.
    EXPECT_EQ(settings.CartGroup(1), nullptr); // nothing before the first reading
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // Range i defaults to "Groups 20(i-1)+1 to 20i", so range 20 is "Groups 381 to 400".
    EXPECT_EQ(settings.CartGroupRangeName(1), "Groups 1 to 20");
    EXPECT_EQ(settings.CartGroupRangeName(2), "Groups 21 to 40");
    EXPECT_EQ(settings.CartGroupRangeName(20), "Groups 381 to 400");
    for (int g = 1; g <= 400; ++g) {
        const auto group = settings.CartGroup(g);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GroupName(), "");
        EXPECT_EQ(group->Mute(), 0);
        EXPECT_EQ(group->SelectionMode(), 0);
        EXPECT_EQ(group->RequiredLength(), 0.0f);
    }
}

TEST(CartGroups, IndexesOutsideTheTablesGiveNothingAndChangeNothing) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.CartGroup(0), nullptr);
    EXPECT_EQ(settings.CartGroup(401), nullptr);
    EXPECT_EQ(settings.CartGroupRangeName(0), "");
    EXPECT_EQ(settings.CartGroupRangeName(21), "");
    // Out-of-range names are ignored and must not land in any of ranges 1 to 20.
    settings.SetCartGroupRangeName(21, "Nowhere");
    settings.SetCartGroupRangeName(0, "Nowhere");
    EXPECT_EQ(settings.CartGroupRangeName(21), "");
    for (int i = 1; i <= 20; ++i)
        EXPECT_NE(settings.CartGroupRangeName(i), "Nowhere");
}

TEST(CartGroups, DefinitionsSurviveASaveAndAReadInTheirStoredForms) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    auto news = settings.CartGroup(7);
    news->SetGroupName("News");
    news->SetMute(-1);
    news->SetSelectionMode(1);
    news->SetRequiredLength(12.5f);
    auto odd = settings.CartGroup(8);
    // Selection mode 2 is not stored, and the group reads back with mode 0.
    odd->SetSelectionMode(2);
    odd->SetRequiredLength(0.25f);
    settings.SetCartGroupRangeName(1, "Jingles");
    // A range name equal to its default is not stored, so Name2 is absent below and still reads
    // back as the default.
    settings.SetCartGroupRangeName(2, "Groups 21 to 40");
    ASSERT_TRUE(save(settings));

    EXPECT_EQ(storedCG("General", "ReloadNeeded"), "0");
    EXPECT_EQ(storedCG("CartGroupRanges", "Name1"), "Jingles");
    EXPECT_EQ(storedCG("CartGroupRanges", "Name2"), "<none>");
    EXPECT_EQ(storedCG("CartGroup7", "Name"), "News");
    EXPECT_EQ(storedCG("CartGroup7", "Mute"), "-1");
    EXPECT_EQ(storedCG("CartGroup7", "SelectionMode"), "1");
    // Lengths are stored in whole milliseconds: 12.5 s gives 12500 and 0.25 s gives 250.
    EXPECT_EQ(storedCG("CartGroup7", "RequiredLengthms"), "12500");
    EXPECT_EQ(storedCG("CartGroup8", "SelectionMode"), "<none>");
    EXPECT_EQ(storedCG("CartGroup8", "RequiredLengthms"), "250");
    IniFile ini(cartGroupsFile());
    ASSERT_TRUE(ini.load());
    EXPECT_FALSE(ini.hasSection("CartGroup1")); // a group at its defaults leaves no section

    cSettings again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.CartGroupRangeName(1), "Jingles");
    EXPECT_EQ(again.CartGroupRangeName(2), "Groups 21 to 40");
    EXPECT_EQ(again.CartGroup(7)->GroupName(), "News");
    EXPECT_EQ(again.CartGroup(7)->Mute(), -1);
    EXPECT_EQ(again.CartGroup(7)->SelectionMode(), 1);
    EXPECT_EQ(again.CartGroup(7)->RequiredLength(), 12.5f);
    EXPECT_EQ(again.CartGroup(8)->SelectionMode(), 0);
    EXPECT_EQ(again.CartGroup(8)->RequiredLength(), 0.25f);
}

// Settings.ini is small and CartGroups.ini large: a disk with room for the one and not the other
// must not leave the first replaced and the second as it was.
TEST(CartGroups, SettingsAndCartGroupsAreWrittenBothOrNeither) {
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    ASSERT_TRUE(save(settings));
    const QByteArray oldSettings = TestFiles::read(ProfileIni::SettingsFile(kProfile));
    const QByteArray oldGroups = TestFiles::read(cartGroupsFile());

    settings.SetNumberSplits(2);
    // 400 names of about 50 characters each make CartGroups.ini much larger than Settings.ini.
    for (int g = 1; g <= 400; ++g)
        settings.CartGroup(g)->SetGroupName(QString("Group %1 ").arg(g) + QString(40, 'x'));
    {
        // Writes are capped at 4 * 4096 = 16384 bytes while this block runs.
        const FileSizeLimit nearlyFull(4 * 4096);
        EXPECT_FALSE(save(settings));
    }
    EXPECT_EQ(TestFiles::read(ProfileIni::SettingsFile(kProfile)), oldSettings);
    EXPECT_EQ(TestFiles::read(cartGroupsFile()), oldGroups);

    // Once the cap is lifted, the same save succeeds and both files carry the new values.
    ASSERT_TRUE(save(settings)); // with room again both go in
    cSettings again;
    ASSERT_TRUE(again.ReadSettings(kProfile));
    EXPECT_EQ(again.NumberSplits(), 2);
    EXPECT_TRUE(again.CartGroup(400)->GroupName().startsWith("Group 400"));
}

TEST(CartGroups, StoredNumbersKeepTheirValuesAndStaleKeysGo) {
    TestFiles::write(cartGroupsFile(),
                     "[CartGroup3]\r\nName=Weather\r\nMute=1\r\nRequiredLengthms=12500\r\n"
                     "Stale=1\r\n[CartGroup4]\r\nMute=-1\r\nRequiredLengthms=-2000\r\n"
                     "SelectionMode=1\r\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // A stored mute of 1 is kept as 1, and a negative length of -2000 ms reads as -2.0 s.
    EXPECT_EQ(settings.CartGroup(3)->Mute(), 1);
    EXPECT_EQ(settings.CartGroup(3)->RequiredLength(), 12.5f);
    EXPECT_EQ(settings.CartGroup(4)->Mute(), -1);
    EXPECT_EQ(settings.CartGroup(4)->RequiredLength(), -2.0f);
    EXPECT_EQ(settings.CartGroup(4)->SelectionMode(), 1);

    // A length set to 0 removes its key on save, and a key the program does not know is dropped.
    settings.CartGroup(4)->SetRequiredLength(0);
    ASSERT_TRUE(save(settings));
    EXPECT_EQ(storedCG("CartGroup3", "Mute"), "1");
    EXPECT_EQ(storedCG("CartGroup3", "RequiredLengthms"), "12500");
    EXPECT_EQ(storedCG("CartGroup3", "Stale"), "<none>");
    EXPECT_EQ(storedCG("CartGroup4", "Mute"), "-1");
    EXPECT_EQ(storedCG("CartGroup4", "RequiredLengthms"), "<none>");
}

TEST(CartGroups, AnEmptyCartGroupsFileFallsBackToSettingsAndTheNextSaveMovesThem) {
    // An empty CartGroups.ini sends the reading to the sections in Settings.ini; the save then
    // writes them into CartGroups.ini.
    TestFiles::write(cartGroupsFile(), QByteArray());
    TestFiles::write(ProfileIni::SettingsFile(kProfile),
                     "[CartGroupRanges]\r\nName2=Promos\r\n[CartGroup5]\r\nName=News\r\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.CartGroup(5)->GroupName(), "News");
    EXPECT_EQ(settings.CartGroupRangeName(2), "Promos");
    ASSERT_TRUE(save(settings));
    EXPECT_EQ(storedCG("CartGroup5", "Name"), "News");
    EXPECT_EQ(storedCG("CartGroupRanges", "Name2"), "Promos");
}

TEST(CartGroups, ACartGroupsFileWithContentIsReadAloneWhateverSettingsHolds) {
    TestFiles::write(cartGroupsFile(), "[CartGroup6]\r\nName=Sport\r\n");
    TestFiles::write(ProfileIni::SettingsFile(kProfile), "[CartGroup5]\r\nName=News\r\n");
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    EXPECT_EQ(settings.CartGroup(5)->GroupName(), "");
    EXPECT_EQ(settings.CartGroup(6)->GroupName(), "Sport");
}

TEST(CartGroups, AReloadAskedForByAnotherProgramReadsEveryGroupOnce) {
    cSettings unread;
    // Settings never read report no update.
    EXPECT_FALSE(unread.CheckForCGUpdates());

    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    ASSERT_TRUE(save(settings));
    EXPECT_FALSE(settings.CheckForCGUpdates());
    // This group is held before the reload so the test can see whether the reload changes it in
    // place.
    const auto before = settings.CartGroup(3);

    PrivateProfile::writeString("General", "ReloadNeeded", "1", cartGroupsFile());
    PrivateProfile::writeString("CartGroup3", "Name", "Jingles", cartGroupsFile());
    PrivateProfile::writeString("CartGroupRanges", "Name1", "Idents", cartGroupsFile());
    EXPECT_TRUE(settings.CheckForCGUpdates());
    EXPECT_EQ(settings.CartGroup(3)->GroupName(), "Jingles");
    EXPECT_EQ(settings.CartGroupRangeName(1), "Idents");
    // The reload gives the group a new object; the earlier reference keeps the old values.
    EXPECT_EQ(before->GroupName(), ""); // an earlier reference keeps the old values
    // Handling a reload clears the flag on disk, so a second check finds nothing to do.
    EXPECT_EQ(storedCG("General", "ReloadNeeded"), "0");
    EXPECT_FALSE(settings.CheckForCGUpdates());
}

} // namespace

// Whole milliseconds as stored survive read and save cycles unchanged, including lengths
// that single precision cannot hold in seconds.
TEST(CartGroups, StoredRequiredLengthSurvivesEverySaveUnchanged) {
    // These include a negative length, a length just under a day, and the largest 32-bit value.
    const QStringList stored = {"16300", "8030", "1", "999", "-2000", "86399999", "2147483647"};
    QByteArray file;
    for (int i = 0; i < stored.size(); ++i)
        file += "[CartGroup" + QByteArray::number(i + 1) +
                "]\r\nRequiredLengthms=" + stored.at(i).toLatin1() + "\r\n";
    TestFiles::write(cartGroupsFile(), file);
    // Three rounds of read and save must each leave every stored string exactly as first written.
    for (int round = 0; round < 3; ++round) {
        cSettings settings;
        ASSERT_TRUE(settings.ReadSettings(kProfile));
        ASSERT_TRUE(save(settings));
        for (int i = 0; i < stored.size(); ++i)
            EXPECT_EQ(storedCG(QStringLiteral("CartGroup%1").arg(i + 1), "RequiredLengthms")
                          .toStdString(),
                      stored.at(i).toStdString())
                << "round " << round;
    }
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(kProfile));
    // The lengths read back as seconds, 16300 ms as 16.3 and 8030 ms as 8.03 in single precision.
    EXPECT_EQ(settings.CartGroup(1)->RequiredLength(), 16.3f);
    EXPECT_EQ(settings.CartGroup(2)->RequiredLength(), 8.03f);
}
