/*
 * Checks how a split saves its cart groups to a per-split file and reads them back, including the
 * fallback to the split's settings file and the cases where the file must be left untouched. Each
 * test changes groups on one split, calls WriteCartGroups or lets the split be destroyed, then
 * inspects the file directly or through a freshly read split. Reading back always goes through a
 * new cSplit, so any state carried over comes from disk and not from memory.
 */
#include "PrivateProfile.h"
#include "SplitsFixture.h"

namespace {

class CartGroupFile : public SplitsFixture {
protected:
    // The "2" in both file names must match the split number passed to ReadSettings below, or the
    // tests would look at another split's files.
    QString cartGroupFile() const { return profileFolder() + "/SplitCartGroups2.ini"; }
    QString splitFile() const { return profileFolder() + "/Split2.ini"; }

    // Each call builds a new split from the files, so comparing two reads shows what the write
    // actually stored.
    std::unique_ptr<cSplit> readSplit() {
        auto split = std::make_unique<cSplit>(splits);
        split->ReadSettings(kProfile, 2);
        return split;
    }
};

TEST_F(CartGroupFile, WritesOnlyWhatAGroupHoldsAndReadsItBack) {
    auto split = readSplit();
    // The leading zero of "0300" survives the round trip, so references are stored and compared as
    // text, not as numbers.
    split->GetCartGroupSplit(7)->SetHDReferences({"100", "200", "0300"});
    split->GetCartGroupSplit(7)->SetLastItemPlayed(2);
    split->GetCartGroupSplit(8)->SetLastItemPlayed(3);
    // Group 8 gets a section for its LastItemPlayed alone; groups with no references and no item
    // played get no section.
    split->WriteCartGroups();

    IniFile ini(cartGroupFile());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("General", "ReloadNeeded"), "0");
    EXPECT_EQ(ini.sectionNames(), (QStringList{"General", "CartGroup7", "CartGroup8"}));
    EXPECT_EQ(ini.keyValues("CartGroup7"),
              (QList<QPair<QString, QString>>{{"LastItemPlayed", "2"},
                                              {"HDReference1", "100"},
                                              {"HDReference2", "200"},
                                              {"HDReference3", "0300"}}));
    EXPECT_EQ(ini.keyValues("CartGroup8"),
              (QList<QPair<QString, QString>>{{"LastItemPlayed", "3"}}));

    auto again = readSplit();
    EXPECT_EQ(again->GetCartGroupSplit(7)->HDReferences(), (QStringList{"100", "200", "0300"}));
    EXPECT_EQ(again->GetCartGroupSplit(7)->LastItemPlayed(), 2);
    EXPECT_TRUE(again->GetCartGroupSplit(8)->HDReferences().isEmpty());
    // A group absent from the file reads back with LastItemPlayed 0.
    EXPECT_EQ(again->GetCartGroupSplit(1)->LastItemPlayed(), 0);
}

TEST_F(CartGroupFile, ReadingStopsAtTheFirstCartThatIsNotANumberAboveZero) {
    // Group 1 stops at "0", so "300" is lost; group 2 stops at once on "jingle"; group 3 has no
    // HDReference2, so "7" is never reached; group 4 stops on "-5".
    writeIni(cartGroupFile(), {{"CartGroup1", "HDReference1", "100"},
                               {"CartGroup1", "HDReference2", "0"},
                               {"CartGroup1", "HDReference3", "300"},
                               {"CartGroup2", "HDReference1", "jingle"},
                               {"CartGroup3", "HDReference1", "5"},
                               {"CartGroup3", "HDReference3", "7"},
                               {"CartGroup4", "HDReference1", "-5"}});
    auto split = readSplit();
    EXPECT_EQ(split->GetCartGroupSplit(1)->HDReferences(), QStringList{"100"});
    EXPECT_TRUE(split->GetCartGroupSplit(2)->HDReferences().isEmpty());
    EXPECT_EQ(split->GetCartGroupSplit(3)->HDReferences(), QStringList{"5"}) << "no gaps";
    EXPECT_TRUE(split->GetCartGroupSplit(4)->HDReferences().isEmpty());
    // Indexes 0 and 401 give no group, while 400 is valid (see the next test), so groups run from
    // 1 to 400.
    EXPECT_EQ(split->GetCartGroupSplit(0), nullptr);
    EXPECT_EQ(split->GetCartGroupSplit(401), nullptr);
}

TEST_F(CartGroupFile, EmptyFileFallsBackToTheSettingsFileUntilTheNextWrite) {
    writeIni(splitFile(),
             {{"CartGroup400", "HDReference1", "42"}, {"CartGroup400", "LastItemPlayed", "1"}});
    // A zero-byte cart group file is treated as having nothing, so the groups come from Split2.ini
    // instead.
    writeLines(cartGroupFile(), {});
    ASSERT_EQ(QFileInfo(cartGroupFile()).size(), 0);

    auto split = readSplit();
    EXPECT_EQ(split->GetCartGroupSplit(400)->HDReferences(), QStringList{"42"});
    EXPECT_EQ(split->GetCartGroupSplit(400)->LastItemPlayed(), 1);
    split->GetCartGroupSplit(400)->SetHDReferences({"43"});
    split->WriteCartGroups();

    // The write goes only to the cart group file, and from then on that file's value wins over the
    // settings file.
    EXPECT_EQ(PrivateProfile::readString("CartGroup400", "HDReference1", "", splitFile()), "42")
        << "the settings file is left alone";
    EXPECT_EQ(readSplit()->GetCartGroupSplit(400)->HDReferences(), QStringList{"43"});
}

TEST_F(CartGroupFile, RewriteKeepsOtherSectionsAndReplacesTheWholeFile) {
    writeIni(cartGroupFile(), {{"General", "ReloadNeeded", "1"},
                               {"Notes", "Keep", "me"},
                               {"CartGroup5", "HDReference1", "9"}});
    auto split = readSplit();
    // Emptying group 5 drops its whole section on the next write, while sections the code does not
    // own, such as Notes, are copied across.
    split->GetCartGroupSplit(5)->SetHDReferences({});
    split->WriteCartGroups();

    IniFile ini(cartGroupFile());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("General", "ReloadNeeded"), "0");
    EXPECT_EQ(ini.readString("Notes", "Keep"), "me");
    EXPECT_FALSE(ini.hasSection("CartGroup5"));
    EXPECT_TRUE(QDir(profileFolder()).entryList({"*.tmp", "*.TMP", "*~"}, QDir::Files).isEmpty())
        << "no temporary file is left behind";
}

// Writing groups that did not change, as a split does when it ends, leaves the file alone.
TEST_F(CartGroupFile, GroupsThatDidNotChangeLeaveTheFileAlone) {
    // Split 2 is configured here so that a split's end also writes its groups, which is what the
    // check after the inner block relies on.
    configureSplit(2, "");
    {
        auto split = readSplit();
        split->GetCartGroupSplit(3)->SetHDReferences({"30", "31"});
        ASSERT_TRUE(split->WriteCartGroups());
    }
    const QByteArray written = TestFiles::stamp(cartGroupFile());
    ASSERT_FALSE(written.isEmpty());
    {
        auto split = readSplit();
        ASSERT_TRUE(split->WriteCartGroups());
        EXPECT_EQ(TestFiles::stamp(cartGroupFile()), written) << "written again unchanged";
    }
    // The inner block has ended, so the split has been destroyed and has written once more; the
    // stamp must still match.
    EXPECT_EQ(TestFiles::stamp(cartGroupFile()), written) << "written again by the split's end";

    auto split = readSplit();
    split->GetCartGroupSplit(3)->SetLastItemPlayed(1);
    ASSERT_TRUE(split->WriteCartGroups());
    EXPECT_NE(TestFiles::stamp(cartGroupFile()), written);
    EXPECT_EQ(PrivateProfile::readString("CartGroup3", "LastItemPlayed", "", cartGroupFile()), "1");
}

// A cart the file's code page cannot hold would be left out as a gap, at which the next reading
// stops: the file is left as it was, with every cart it held.
TEST_F(CartGroupFile, ACartTheFileCannotHoldLeavesTheFileAsItWas) {
    configureSplit(2, "");
    auto split = readSplit();
    split->GetCartGroupSplit(4)->SetHDReferences({"100", "200", "300"});
    ASSERT_TRUE(split->WriteCartGroups());
    const QByteArray before = TestFiles::read(cartGroupFile());

    // One cart the file cannot encode makes the whole write fail, so the change to group 5 is not
    // stored either.
    split->GetCartGroupSplit(4)->SetHDReferences(
        {"100", QString::fromUtf8("1Ж"), "200", "300", "400"});
    split->GetCartGroupSplit(5)->SetHDReferences({"500"});
    EXPECT_FALSE(split->WriteCartGroups());
    EXPECT_EQ(TestFiles::read(cartGroupFile()), before);
    EXPECT_EQ(readSplit()->GetCartGroupSplit(4)->HDReferences(),
              (QStringList{"100", "200", "300"}));
}

TEST_F(CartGroupFile, ReleasedConfiguredSplitStoresItsGroups) {
    configureSplit(2, "");
    {
        auto split = readSplit();
        split->GetCartGroupSplit(12)->SetHDReferences({"12"});
    }
    // Leaving the block releases the configured split, which writes its groups without an explicit
    // WriteCartGroups call.
    EXPECT_EQ(PrivateProfile::readString("CartGroup12", "HDReference1", "", cartGroupFile()), "12");
}

} // namespace
