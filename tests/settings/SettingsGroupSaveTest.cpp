// Settings.ini and CartGroups.ini go together, both or neither: a kill at any step of their
// save, with or without hard links, leaves both old or both new after the next start, and
// leaves every file of the profile folder that the program did not make where it was.
#include "ForeignFiles.h"
#include "PrivateProfile.h"
#include "ProfileIni.h"
#include "StoppedSave.h"
#include "TestFiles.h"
#include "WriterLeftovers.h"
#include "cSettings.h"

#include <gtest/gtest.h>

namespace SettingsGroupSaveTest {

const QString kProfile = QStringLiteral("Main");
const QByteArray kOldSettings =
    "[General]\r\nGUID={1F023585-A47C-4ECE-909F-5CB232002AEF}\r\nNumberSplits=2\r\n";
const QByteArray kOldCartGroups = "[CartGroupRanges]\r\nName1=Old range\r\n";

bool bothOld() {
    return TestFiles::read(ProfileIni::SettingsFile(kProfile)) == kOldSettings &&
           TestFiles::read(ProfileIni::CartGroupsFile(kProfile)) == kOldCartGroups;
}

bool bothNew() {
    return PrivateProfile::readString("General", "NumberSplits", "",
                                      ProfileIni::SettingsFile(kProfile)) == "3" &&
           PrivateProfile::readString("CartGroupRanges", "Name1", "",
                                      ProfileIni::CartGroupsFile(kProfile)) == "New range";
}

bool saveNewSettings() {
    cSettings settings;
    if (!settings.ReadSettings(kProfile))
        return false;
    settings.SetNumberSplits(3);
    settings.SetCartGroupRangeName(1, "New range");
    QString name = kProfile;
    return settings.WriteSettings(name);
}

TEST(SettingsGroupSave, KilledAtAnyStepTheSettingsAndCartGroupsAreBothOldOrBothNew) {
    const QString profile = ProfileIni::ProfileFolder(kProfile);
    TestFiles::write(ProfileIni::SettingsFile(kProfile), kOldSettings);
    const ForeignFiles foreign({profile});
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [] {
            TestFiles::write(ProfileIni::SettingsFile(kProfile), kOldSettings);
            TestFiles::write(ProfileIni::CartGroupsFile(kProfile), kOldCartGroups);
        },
        saveNewSettings,
        [&](const StoppedSave::Stop& stop) {
            WriterLeftovers::clearIn(profile); // the next start
            EXPECT_TRUE(bothOld() || bothNew());
            EXPECT_TRUE(stop.stopped || (stop.saved && bothNew()));
        });
    EXPECT_GE(steps, 6);
    foreign.expectUntouched();
}

// The next start's recovery of such a save, itself killed at any of its steps or refused any of
// its renames: the record stays until both files are old or both new, and the start after makes
// them so.
TEST(SettingsGroupSave, ARecoveryKilledOrRefusedAtAnyStepLeavesThemTogether) {
    const QString profile = ProfileIni::ProfileFolder(kProfile);
    const int steps = StoppedSave::atEveryStepOfSaveAndRecovery(
        [] {
            TestFiles::write(ProfileIni::SettingsFile(kProfile), kOldSettings);
            TestFiles::write(ProfileIni::CartGroupsFile(kProfile), kOldCartGroups);
        },
        saveNewSettings, [&] { WriterLeftovers::clearIn(profile); },
        [] { return bothOld() || bothNew(); }, {profile});
    EXPECT_GE(steps, 6);
}

// The same save with the profile reached through a link to the data root, or a bind mount of it,
// and the next start by its real path, and the other way round, and the next start once the root
// moved; and with the profile away at the first start.
TEST(SettingsGroupSave, KilledAtAnyStepTheyAreBothOldOrBothNewHoweverTheProfileIsReached) {
    const int steps = StoppedSave::atEveryStepByEveryPath(
        {[] {
             TestFiles::write(ProfileIni::SettingsFile(kProfile), kOldSettings);
             TestFiles::write(ProfileIni::CartGroupsFile(kProfile), kOldCartGroups);
         },
         saveNewSettings, [] { WriterLeftovers::clearIn(ProfileIni::ProfileFolder(kProfile)); },
         bothOld, bothNew, [] { return QStringList{ProfileIni::ProfileFolder(kProfile)}; }});
    EXPECT_GE(steps, 6);
}

} // namespace SettingsGroupSaveTest
