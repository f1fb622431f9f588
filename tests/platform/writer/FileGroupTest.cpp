// Files replaced together stay together across a kill at any step, with or without hard links,
// and what the writer leaves behind is cleared without ever touching a file it did not make or
// one that a writer still running needs.
#include "ContentHash.h"
#include "DataRoot.h"
#include "FileGroupCommit.h"
#include "FileGroupOfThree.h"
#include "FileGroupRecord.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "FileStamp.h"
#include "ForeignFiles.h"
#include "HardLinksRefused.h"
#include "LinkedDataRoot.h"
#include "RecordKey.h"
#include "RenamesRefused.h"
#include "ReportedLines.h"
#include "SanitizerBuild.h"
#include "StoppedSave.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

#include <unistd.h>

namespace FileGroupTest {

QString folder(const QString& name) {
    return TestEnvironment::dataRoot() + '/' + name;
}

// A file as a writer of this program killed mid-save leaves it: its own name, nobody holding it.
QString leftBy(const QString& target, WriterFiles::Kind kind) {
    const QString path = WriterFiles::besideName(target, kind);
    TestFiles::write(path, "left by a stopped save");
    return path;
}

using Group = FileGroupOfThree;

Group groupIn(const QString& firstFolder, const QString& secondFolder) {
    return FileGroupOfThree::in(folder(firstFolder), folder(secondFolder));
}

// The next start: every folder of the program's cleared.
void startAgain(const QStringList& folders) {
    for (const QString& name : folders)
        WriterLeftovers::clearIn(folder(name));
}

void stopOnceTheFirstIsReplaced(const Group& group, const QStringList& folders) {
    group.stopOnceTheFirstIsReplaced([&folders] { startAgain(folders); });
}

TEST(WriterFiles, OnlyTheNamesTheWriterGivesAreTakenForItsOwn) {
    using WriterFiles::Kind;
    const QString target = folder("own") + "/Carts.ini";
    for (const QString& made :
         {WriterFiles::besideName(target, Kind::New), WriterFiles::besideName(target, Kind::Old),
          WriterFiles::recordName(folder("own")), WriterFiles::workName(folder("own"), "wav")})
        EXPECT_TRUE(WriterFiles::kindOf(QFileInfo(made).fileName())) << made.toStdString();
    EXPECT_EQ(WriterFiles::kindOf(QFileInfo(WriterFiles::besideName(target, Kind::Old)).fileName()),
              Kind::Old);
    EXPECT_NE(WriterFiles::besideName(target, Kind::New),
              WriterFiles::besideName(target, Kind::New));
}

// Start-up, a save of one file, a group, a group without hard links and the first save into a
// folder never touch a file the program did not make; what a stopped save of the program left,
// which nobody holds, goes at start-up.
TEST(WriterLeftovers, FilesThatTheProgramDidNotMakeSurviveStartUpAndEverySave) {
    QDir().mkpath(folder("profile"));
    QDir().mkpath(folder("logs"));
    const ForeignFiles foreign({folder("profile"), folder("logs")});
    const QStringList left = {
        leftBy(folder("profile") + "/Settings.ini", WriterFiles::Kind::New),
        leftBy(folder("profile") + "/CartGroups.ini", WriterFiles::Kind::Old),
        leftBy(folder("logs") + "/AD261213.log", WriterFiles::Kind::New),
        WriterFiles::workName(folder("logs"), "wav"),
        WriterFiles::recordName(folder("logs")), // cut short before it was whole
    };
    TestFiles::write(left[3], "work");
    TestFiles::write(left[4], "tavrin file group 1\nprimary ");

    startAgain({"profile", "logs"});
    for (const QString& path : left)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    foreign.expectUntouched();

    const Group group = groupIn("profile", "logs");
    group.prepare();
    ASSERT_TRUE(FileReplacement::write(folder("profile") + "/Pad 1.pad", "pad"));
    ASSERT_TRUE(group.save());
    {
        const HardLinksRefused noLinks;
        group.prepare();
        ASSERT_TRUE(group.save());
    }
    ASSERT_TRUE(FileReplacement::write(folder("elsewhere") + "/Support.zip", "zip"));
    foreign.expectUntouched();
    EXPECT_EQ(StoppedSave::leftIn({folder("profile")}), QStringList());
    EXPECT_EQ(StoppedSave::leftIn({folder("logs")}), QStringList());
}

// A folder the user chose for one save is never cleared, not even of the program's own files.
TEST(WriterLeftovers, AFolderChosenForOneSaveKeepsEvenTheWritersOwnLeftovers) {
    const QString left = leftBy(folder("Documents") + "/Support.zip", WriterFiles::Kind::New);
    ASSERT_TRUE(FileReplacement::write(folder("Documents") + "/Support.zip", "zip"));
    EXPECT_TRUE(QFileInfo::exists(left));
}

// Another instance starting while a group is under way: at whichever step it clears the
// folders, the group's record, its kept old contents and its new contents stay, and the group
// ends whole.
TEST(WriterLeftovers, ARunningWritersFilesSurviveAClearUpAtEveryStep) {
    const Group group = groupIn("one", "two");
    int steps = 0;
    FileGroupCommit::setStepHook([&](const QString&) { ++steps; });
    group.prepare();
    ASSERT_TRUE(group.save());
    ASSERT_GT(steps, 6);
    for (int clearAt = 1; clearAt <= steps; ++clearAt) {
        SCOPED_TRACE(clearAt);
        int step = 0;
        QString missing;
        FileGroupCommit::setStepHook([&](const QString& name) {
            // Once the record is gone the group is done, and what it kept is nobody's.
            if (++step != clearAt || name == "record removed")
                return;
            const QStringList before = StoppedSave::leftIn({folder("one"), folder("two")});
            startAgain({"one", "two"});
            const QStringList after = StoppedSave::leftIn({folder("one"), folder("two")});
            if (after != before)
                missing = name + ": " + before.join(' ') + " became " + after.join(' ');
        });
        group.prepare();
        EXPECT_TRUE(group.save());
        EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
        EXPECT_TRUE(group.isNew()) << group.state().toStdString();
    }
    FileGroupCommit::setStepHook({});
    EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
}

// A kill after any step of a group, in one folder or across two, with hard links or with the
// copies a file system without them needs: after the next start every file of the group is old
// or every file is new, and nothing of the save is left beside them.
TEST(FileGroupCommit, AGroupKilledAtAnyStepIsWhollyOldOrWhollyNewAfterTheNextStart) {
    for (const char* secondFolder : {"one", "two"}) {
        SCOPED_TRACE(secondFolder);
        const Group group = groupIn("one", secondFolder);
        const ForeignFiles foreign({folder("one"), folder(secondFolder)});
        bool sawOld = false;
        bool sawNew = false;
        const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
            [&] { group.prepare(); }, [&] { return group.save(); },
            [&](const StoppedSave::Stop& stop) {
                startAgain({"one", secondFolder});
                EXPECT_TRUE(group.isOld() || group.isNew()) << group.state().toStdString();
                if (!stop.stopped) {
                    EXPECT_TRUE(stop.saved && group.isNew()) << group.state().toStdString();
                }
                sawOld = sawOld || group.isOld();
                sawNew = sawNew || group.isNew();
                EXPECT_EQ(StoppedSave::leftIn({folder("one")}), QStringList());
                EXPECT_EQ(StoppedSave::leftIn({folder(secondFolder)}), QStringList());
            });
        EXPECT_GE(steps, 8);
        EXPECT_TRUE(sawOld && sawNew) << "the steps cover both sides of the group's commit";
        foreign.expectUntouched();
    }
}

// Kills at every step of a group's save, in one folder and across two, and then at every step
// of the recovery that the next start runs, or one of that recovery's renames refused: the
// group's record stays until its files are all old or all new, and the start after makes them so.
TEST(FileGroupCommit, ARecoveryStoppedOrRefusedAtAnyStepKeepsTheRecordUntilTheGroupIsWhole) {
    for (const char* secondFolder : {"one", "two"}) {
        SCOPED_TRACE(secondFolder);
        // Every round forks, which a sanitizer slows many times over: there the group across two
        // folders stands for both, and the plain build takes the group in one folder too.
        if (SanitizerBuild::kActive && std::string_view(secondFolder) == "one") {
            std::printf("Not run under a sanitizer (one folder): the group across two runs\n");
            continue;
        }
        const Group group = groupIn("one", secondFolder);
        const int steps = StoppedSave::atEveryStepOfSaveAndRecovery(
            [&] { group.prepare(); }, [&] { return group.save(); },
            [&] {
                startAgain({"one", secondFolder});
            },
            [&] { return group.isOld() || group.isNew(); }, {folder("one"), folder(secondFolder)});
        EXPECT_GE(steps, 8);
    }
}

// The same across two folders reached through a link to the data root, or a bind mount of it, by
// the save and by their real paths at the next start, and the other way round, and the next start
// once the root moved; and with each folder in turn away at the first start and back at the one
// after.
TEST(FileGroupCommit, AGroupKilledAtAnyStepIsWholeHoweverItsFoldersAreReached) {
    const int steps = StoppedSave::atEveryStepByEveryPath(
        {[] { groupIn("one", "two").prepare(); }, [] { return groupIn("one", "two").save(); },
         [] {
             startAgain({"one", "two"});
         },
         [] { return groupIn("one", "two").isOld(); }, [] { return groupIn("one", "two").isNew(); },
         [] {
             return QStringList{folder("one"), folder("two")};
         }});
    EXPECT_GE(steps, 8);
}

// A group stopped once its first file took its place, whose folders the save reached through a
// link and the next start reaches by their real paths, or the other way round: the start
// finishes it, and only then removes what it kept.
TEST(FileGroupCommit, AGroupStoppedThroughALinkIsFinishedThroughTheRealPath) {
    const LinkedDataRoot root;
    for (const bool savedThroughLink : {true, false}) {
        SCOPED_TRACE(savedThroughLink ? "saved through the link" : "started through the link");
        root.use(savedThroughLink);
        stopOnceTheFirstIsReplaced(groupIn("one", "two"), {"one", "two"});
        ASSERT_EQ(TestFiles::read(groupIn("one", "two").first), "new first");
        root.use(!savedThroughLink);
        const ReportedLines reported;
        startAgain({"one", "two"});
        const Group group = groupIn("one", "two");
        EXPECT_TRUE(group.isNew()) << group.state().toStdString();
        EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
        EXPECT_TRUE(reported.text().contains("was finished")) << reported.text().toStdString();
    }
}

// A recovery whose rename is refused puts back what it replaced and says why.
TEST(FileGroupCommit, AGroupThatCannotBeFinishedIsPutBackWhole) {
    const Group group = groupIn("one", "one");
    stopOnceTheFirstIsReplaced(group, {"one"});
    ASSERT_EQ(TestFiles::read(group.first), "new first");
    const ReportedLines reported;
    {
        const RenamesRefused refusing(1);
        startAgain({"one"});
        ASSERT_TRUE(refusing.refused());
    }
    EXPECT_TRUE(group.isOld()) << group.state().toStdString();
    EXPECT_EQ(StoppedSave::leftIn({folder("one")}), QStringList());
    EXPECT_TRUE(reported.text().contains("was undone: Cannot replace"))
        << reported.text().toStdString();
}

// Records that a stopped save of this program did not leave as they are, or that name files it
// never made or that changed since: the files they name keep their bytes, the record stays where
// it is, and the debug log says why.
class HostileRecord : public testing::Test {
public:
    const QString profile = folder("profile");
    const QString logs = folder("logs");
    const QString documents = folder("Documents");
    const QString settings = profile + "/Settings.ini";
    const QString thesis = documents + "/thesis.odt";
    const QString log = logs + "/AD261213.log";

    void SetUp() override {
        TestFiles::write(settings, "old settings");
        TestFiles::write(thesis, "the user's thesis");
        TestFiles::write(log, "the day's log");
        startAgain({"profile", "logs"}); // the program's own folders
    }

    // A record that says the file was new to a group whose save was stopped once the file took
    // its place: the stamp is the file's own, so that undoing the group would remove it.
    static FileGroupRecord::File newlyMade(const QString& target) {
        return {target,       WriterFiles::besideName(target, WriterFiles::Kind::New),
                QString(),    *FileGroupRecord::Made::at(target),
                std::nullopt, std::nullopt,
                QByteArray(), std::nullopt};
    }
    static FileGroupRecord recordOf(std::vector<FileGroupRecord::File> files,
                                    const QStringList& folders) {
        FileGroupRecord record;
        record.files = std::move(files);
        record.primary = WriterFiles::recordName(folders.front());
        for (const QString& other : folders.mid(1))
            record.copies.push_back(
                {WriterFiles::recordName(other), FileGroupRecord::Folder::at(other)});
        return record;
    }
    static QStringList put(const FileGroupRecord& record, const QByteArray& text) {
        const QStringList paths = record.records();
        for (const QString& path : paths)
            TestFiles::write(path, text);
        return paths;
    }
    // Signed with this installation's key, as its writer signs them.
    static QStringList put(const FileGroupRecord& record) { return put(record, record.text()); }
    // The record's text as another installation, with a key of its own, signs it.
    static QByteArray signedElsewhere(const FileGroupRecord& record) {
        const QTemporaryDir elsewhere;
        const QString root = DataRoot::root();
        DataRoot::setRoot(elsewhere.path());
        const QByteArray text = record.text();
        DataRoot::setRoot(root);
        return text;
    }
    void expectUntouched(const QStringList& records) const {
        EXPECT_EQ(TestFiles::read(settings), "old settings");
        EXPECT_EQ(TestFiles::read(thesis), "the user's thesis");
        EXPECT_EQ(TestFiles::read(log), "the day's log");
        for (const QString& record : records)
            EXPECT_TRUE(QFileInfo::exists(record)) << record.toStdString();
    }
};

// A record put in place by someone: the records it is made of.
struct HostileCase {
    const char* name;
    std::function<QStringList(const HostileRecord&)> put;
    const char* said;
};

class HostileRecords : public HostileRecord, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileRecords, LeaveTheFilesTheyNameAsTheyAreAndSayWhy) {
    const ReportedLines reported;
    const QStringList records = GetParam().put(*this);
    startAgain({"profile", "logs"});
    expectUntouched(records);
    EXPECT_TRUE(reported.text().contains(GetParam().said)) << reported.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileRecords,
    testing::Values(
        HostileCase{"FileOutsideTheProgramsFolders",
                    [](const HostileRecord& f) {
                        return f.put(f.recordOf({f.newlyMade(f.settings), f.newlyMade(f.thesis)},
                                                {f.profile, f.documents}));
                    },
                    "is not one of the program's folders"},
        HostileCase{"NoCopyInTheFolderOfAFileItNames",
                    [](const HostileRecord& f) {
                        return f.put(
                            f.recordOf({f.newlyMade(f.settings), f.newlyMade(f.log)}, {f.profile}));
                    },
                    "its records lie in other folders than its files"},
        HostileCase{"FilesTheWriterNeverMade",
                    [](const HostileRecord& f) {
                        FileGroupRecord::File never = f.newlyMade(f.settings);
                        never.kept = WriterFiles::besideName(f.settings, WriterFiles::Kind::Old);
                        never.oldMade = never.keptMade = FileGroupRecord::Made{1, 2, 3, 4, 5, 6};
                        never.writtenMade = FileGroupRecord::Made{7, 8, 9, 10, 11, 12};
                        return f.put(f.recordOf({never}, {f.profile}));
                    },
                    "is not what the save left there"},
        // A file's own identity, said to be new to a group stopped once it took its place,
        // beside a file that the group has put back already: undoing the group would remove it.
        HostileCase{"ARecordThisInstallationDidNotSign",
                    [](const HostileRecord& f) {
                        FileGroupRecord::File gone = f.newlyMade(f.settings);
                        gone.target = f.profile + "/Gone.ini";
                        gone.written = WriterFiles::besideName(gone.target, WriterFiles::Kind::New);
                        const FileGroupRecord record =
                            f.recordOf({f.newlyMade(f.settings), gone}, {f.profile});
                        return f.put(record, f.signedElsewhere(record));
                    },
                    "this installation did not sign it"},
        HostileCase{"AnEarlierWritersRecord",
                    [](const HostileRecord& f) {
                        const QString record = WriterFiles::recordName(f.profile);
                        const auto text = [](const QString& path) {
                            return QFile::encodeName(path).toPercentEncoding();
                        };
                        const QString written =
                            WriterFiles::besideName(f.settings, WriterFiles::Kind::New);
                        TestFiles::write(record, "tavrin file group 1\nprimary " + text(record) +
                                                     "\nfile " + text(f.settings) + ' ' +
                                                     text(written) + " -\nend\n");
                        return QStringList{record};
                    },
                    "no record of this version"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A folder chosen for one save (a web page, a support file) reads no record at all.
TEST_F(HostileRecord, ASaveIntoAFolderChosenForItReadsNone) {
    const QString downloads = folder("Downloads");
    TestFiles::write(downloads + "/page.html", "an older page");
    const QStringList records = put(
        recordOf({newlyMade(downloads + "/page.html"), newlyMade(thesis)}, {downloads, documents}));
    ASSERT_TRUE(FileReplacement::write(downloads + "/page.html", "<html/>"));
    ASSERT_TRUE(FileReplacement::write(documents + "/other.txt", "text"));
    expectUntouched(records);
}

// A group stopped after its first file took its place, whose second file the user then replaced:
// neither file is touched, and the group is left, record and all, for a later start.
TEST_F(HostileRecord, AFileOfTheGroupWasReplacedAfterTheStop) {
    const Group group = groupIn("profile", "logs");
    stopOnceTheFirstIsReplaced(group, {"profile", "logs"});
    ASSERT_EQ(TestFiles::read(group.first), "new first");
    TestFiles::write(group.second + ".edited", "the user's own second");
    ASSERT_TRUE(QFile::remove(group.second));
    ASSERT_TRUE(QFile::rename(group.second + ".edited", group.second));
    const ReportedLines reported;
    startAgain({"profile", "logs"});
    EXPECT_EQ(TestFiles::read(group.first), "new first");
    EXPECT_EQ(TestFiles::read(group.second), "the user's own second");
    EXPECT_FALSE(QFileInfo::exists(group.fresh));
    EXPECT_TRUE(reported.text().contains("'" + group.second + "' is not what the save left there"))
        << reported.text().toStdString();
    const QStringList left = StoppedSave::leftIn({profile, logs});
    EXPECT_TRUE(std::any_of(left.cbegin(), left.cend(), [](const QString& path) {
        return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
    })) << "the record stays";
}

// A record of the writer before records were signed, left by a save stopped once the settings
// took their place, naming the folder through a link as that writer named it: however the start
// reaches the folder, nothing the record names is removed or put in place, and the debug log
// says why.
TEST_F(HostileRecord, AnEarlierWritersRecordOfAStoppedSaveIsLeftWithEverythingItNames) {
    const LinkedDataRoot root;
    const QString linked = root.link() + "/profile";
    const QString cartGroups = profile + "/CartGroups.ini";
    const auto beside = [](const QString& target, WriterFiles::Kind kind, const QByteArray& text) {
        const QString path = WriterFiles::besideName(target, kind);
        TestFiles::write(path, text);
        return QFileInfo(path).fileName();
    };
    const QString settingsKept = beside(settings, WriterFiles::Kind::Old, "old settings");
    TestFiles::write(settings, "new settings");
    TestFiles::write(cartGroups, "old cart groups");
    const QString groupsWritten = beside(cartGroups, WriterFiles::Kind::New, "new cart groups");
    const QString groupsKept = beside(cartGroups, WriterFiles::Kind::Old, "old cart groups");
    const auto path = [&](const QString& name) {
        return QFile::encodeName(linked + '/' + name).toPercentEncoding();
    };
    const auto stamp = [&](const QString& name) {
        const FileGroupRecord::Made made = *FileGroupRecord::Made::at(profile + '/' + name);
        return QByteArray::number(made.device) + ':' + QByteArray::number(made.inode) + ':' +
               QByteArray::number(made.size) + ':' + QByteArray::number(made.modifiedNs);
    };
    const QString record = WriterFiles::recordName(profile);
    const QString recordName = QFileInfo(record).fileName();
    TestFiles::write(record, "tavrin file group 2\nprimary " + path(recordName) + "\nfile " +
                                 path("Settings.ini") + ' ' +
                                 path("Settings.ini.~tavrin-new-000000000000000000000001") + ' ' +
                                 path(settingsKept) + ' ' + stamp("Settings.ini") + ' ' +
                                 stamp(settingsKept) + ' ' + stamp(settingsKept) + "\nfile " +
                                 path("CartGroups.ini") + ' ' + path(groupsWritten) + ' ' +
                                 path(groupsKept) + ' ' + stamp(groupsWritten) + ' ' +
                                 stamp("CartGroups.ini") + ' ' + stamp(groupsKept) + "\nend\n");
    const QStringList left = StoppedSave::leftIn({profile});
    for (const bool throughLink : {false, true}) {
        root.use(throughLink);
        const ReportedLines reported;
        startAgain({"profile"});
        EXPECT_EQ(StoppedSave::leftIn({profile}), left);
        EXPECT_EQ(TestFiles::read(settings), "new settings");
        EXPECT_EQ(TestFiles::read(cartGroups), "old cart groups");
        EXPECT_TRUE(reported.text().contains("an earlier version of the writer wrote it"))
            << reported.text().toStdString();
    }
}

// A group stopped once its first file took its place, one of whose files the user then edited
// in place, its size and modification time kept (touch -r, rsync --inplace -t): the second,
// still waiting to take its place, or the first, which took it already, at a start that puts
// the group back (the second file cannot take its place). The edit stays, and so does the
// group, with its record, for a later start.
TEST(FileGroupCommit, AFileEditedInPlaceAfterAStopKeepsTheEdit) {
    struct Edit {
        bool first;      // the file that took its place already
        const char* was; // what it held at the stop
        const char* is;  // the edit, of the same size
        bool putBack;    // the start puts the group back
    };
    for (const Edit& edit : {Edit{false, "old second", "OLD SECOND", false},
                             Edit{true, "new first", "NEW FIRST", true}}) {
        for (const bool hardLinks : {true, false}) {
            SCOPED_TRACE(std::string(edit.is) + (hardLinks ? ", with" : ", without") +
                         " hard links");
            const std::optional<HardLinksRefused> noLinks =
                hardLinks ? std::nullopt : std::make_optional<HardLinksRefused>();
            const Group group = groupIn("one", "two");
            stopOnceTheFirstIsReplaced(group, {"one", "two"});
            const QString edited = edit.first ? group.first : group.second;
            const QString other = edit.first ? group.second : group.first;
            ASSERT_EQ(TestFiles::read(edited), edit.was);
            const QByteArray otherHeld = TestFiles::read(other);
            const qint64 modified = TestFiles::modifiedNs(edited);
            TestFiles::waitUntilSettled(edited);
            QFile file(edited);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(edit.is), qint64(qstrlen(edit.is)));
            file.close();
            TestFiles::setModifiedNs(edited, modified);
            const ReportedLines reported;
            {
                const std::optional<RenamesRefused> refusing =
                    edit.putBack ? std::make_optional<RenamesRefused>(1) : std::nullopt;
                startAgain({"one", "two"});
            }
            EXPECT_EQ(TestFiles::read(edited), edit.is);
            EXPECT_EQ(TestFiles::read(other), otherHeld);
            EXPECT_TRUE(reported.text().contains("'" + edited + "' is not what the save left"))
                << reported.text().toStdString();
            const QStringList left = StoppedSave::leftIn({folder("one"), folder("two")});
            EXPECT_TRUE(std::any_of(left.cbegin(), left.cend(), [](const QString& path) {
                return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
            })) << "the record stays";
            QDir(folder("one")).removeRecursively();
            QDir(folder("two")).removeRecursively();
        }
    }
}

// The new content of a group's file given block by block, as an import gives a cart's audio, is
// known by the hash its writer took as it wrote it, once the file system's clock has moved past
// its last block: a stop after it took its place is finished at the next start. That hash stands
// only for the file as written: one written to again before the group goes in (its size and
// modification time kept) is read back, and one edited in place after the stop is still told
// from what the save left.
TEST(FileGroupCommit, AContentHashedAsItWasWrittenStandsOnlyForTheFileAsWritten) {
    struct Case {
        const char* name;
        bool editedBeforeTheGroup; // the new content written to again before it goes in
        bool editedAfterTheStop;   // the file that took its place edited in place
        bool finished;             // the next start puts the group in whole
    };
    const QByteArray blocks[] = {QByteArray(300000, 'a'), QByteArray(300000, 'b'), "new first"};
    const QByteArray whole = blocks[0] + blocks[1] + blocks[2];
    const QByteArray edit = "EDITED";
    // Until the file system's clock has moved past the file's last change, so that its stamp
    // tells a later one; in the save's own process, which has no event loop to wait in.
    const auto untilTheClockPasses = [](const QString& path) {
        const QDeadlineTimer deadline(5000);
        for (std::optional<FileStamp> stamp = FileStamp::Of(path);
             stamp && stamp->MayChangeUnseenAfter(FileStamp::ClockNs()) && !deadline.hasExpired();
             stamp = FileStamp::Of(path))
            QThread::msleep(1);
    };
    const auto editInPlace = [&](const QString& path) {
        const qint64 modified = TestFiles::modifiedNs(path);
        untilTheClockPasses(path);
        QFile file(path);
        const bool edited = file.open(QIODevice::ReadWrite) && file.write(edit) == edit.size();
        file.close();
        TestFiles::setModifiedNs(path, modified);
        return edited;
    };
    for (const Case& c :
         {Case{"as written", false, false, true}, Case{"edited after the stop", false, true, false},
          Case{"written to again before the group", true, false, true}}) {
        SCOPED_TRACE(c.name);
        const Group group = groupIn("one", "two");
        const auto save = [&] {
            FileReplacement replacement;
            size_t given = 0;
            const auto next = [&](QString&) -> std::optional<QByteArray> {
                if (given < std::size(blocks))
                    return blocks[given++];
                untilTheClockPasses(replacement.contentOf(group.first));
                return QByteArray();
            };
            if (!replacement.add(group.first, next) ||
                !replacement.add(group.second, "new second") ||
                !replacement.add(group.fresh, "new fresh"))
                return false;
            if (c.editedBeforeTheGroup && !editInPlace(replacement.contentOf(group.first)))
                return false;
            return replacement.commit();
        };
        StoppedSave::Stop stop;
        for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
            group.prepare();
            stop = StoppedSave::run(step, save);
            ASSERT_TRUE(stop.stopped);
            if (!stop.step.startsWith("replaced"))
                startAgain({"one", "two"});
        }
        const QByteArray left = c.editedBeforeTheGroup ? edit + whole.mid(edit.size()) : whole;
        ASSERT_EQ(TestFiles::read(group.first), left);
        if (c.editedAfterTheStop) {
            ASSERT_TRUE(editInPlace(group.first));
        }
        const ReportedLines reported;
        startAgain({"one", "two"});
        if (c.finished) {
            EXPECT_EQ(TestFiles::read(group.first), left);
            EXPECT_EQ(TestFiles::read(group.second), "new second");
            EXPECT_EQ(TestFiles::read(group.fresh), "new fresh");
            EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
        } else {
            EXPECT_EQ(TestFiles::read(group.first), edit + whole.mid(edit.size()));
            EXPECT_EQ(TestFiles::read(group.second), "old second");
            EXPECT_TRUE(reported.text().contains("'" + group.first + "' is not what the save left"))
                << reported.text().toStdString();
        }
        QDir(folder("one")).removeRecursively();
        QDir(folder("two")).removeRecursively();
    }
}

// A group stopped once its first file took its place, its record holding the hash this writer
// takes or, as an earlier writer wrote it, BLAKE2b-256: either record finishes the group at the
// next start, and either still tells an edit in place after the stop from what the save left.
TEST(FileGroupCommit, ARecordOfEitherHashFinishesTheGroupAndTellsAnEditInPlace) {
    struct Case {
        const char* name;
        bool earlierHash;
        bool editedAfterTheStop;
    };
    for (const Case& c :
         {Case{"this writer's hash", false, false}, Case{"an earlier writer's hash", true, false},
          Case{"this writer's hash, edited", false, true},
          Case{"an earlier writer's hash, edited", true, true}}) {
        SCOPED_TRACE(c.name);
        const Group group = groupIn("one", "two");
        stopOnceTheFirstIsReplaced(group, {"one", "two"});
        ASSERT_EQ(TestFiles::read(group.first), "new first");
        const QStringList left = StoppedSave::leftIn({folder("one")});
        const auto primary = std::find_if(left.cbegin(), left.cend(), [](const QString& path) {
            return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
        });
        ASSERT_NE(primary, left.cend());
        const FileGroupReading reading = FileGroupRecord::read(*primary);
        ASSERT_TRUE(reading.record) << reading.refusal.toStdString();
        FileGroupRecord record = *reading.record;
        for (FileGroupRecord::File& file : record.files) {
            ASSERT_EQ(ContentHash::kindOf(file.writtenHash), ContentHash::Kind::Xxh3_128)
                << file.writtenHash.toStdString();
            // The new content stands beside its target until it has taken its place.
            const QString written = QFileInfo::exists(file.written) ? file.written : file.target;
            if (c.earlierHash)
                file.writtenHash = QCryptographicHash::hash(TestFiles::read(written),
                                                            QCryptographicHash::Blake2b_256)
                                       .toHex();
        }
        for (const QString& path : record.records())
            TestFiles::write(path, record.text());
        const QByteArray edit = "NEW FIRST";
        if (c.editedAfterTheStop) {
            const qint64 modified = TestFiles::modifiedNs(group.first);
            TestFiles::waitUntilSettled(group.first);
            QFile file(group.first);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(edit), edit.size());
            file.close();
            TestFiles::setModifiedNs(group.first, modified);
        }
        const ReportedLines reported;
        startAgain({"one", "two"});
        if (c.editedAfterTheStop) {
            EXPECT_EQ(TestFiles::read(group.first), edit);
            EXPECT_EQ(TestFiles::read(group.second), "old second");
            EXPECT_TRUE(reported.text().contains("'" + group.first + "' is not what the save left"))
                << reported.text().toStdString();
        } else {
            EXPECT_TRUE(group.isNew())
                << group.state().toStdString() << reported.text().toStdString();
            EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
        }
        QDir(folder("one")).removeRecursively();
        QDir(folder("two")).removeRecursively();
    }
}

// Two files of a group that are one file by two names (hard links, as a user may have made them):
// replacing the one dates the other's change anew, which is the writer's own doing. The group
// goes in whole, and so does the next start for a save stopped between the two.
TEST(FileGroupCommit, FilesThatAreOneFileByTwoNamesGoInTogether) {
    const Group group = groupIn("one", "two");
    const auto prepare = [&] {
        group.prepare();
        QFile::remove(group.second);
        ASSERT_EQ(::link(QFile::encodeName(group.first).constData(),
                         QFile::encodeName(group.second).constData()),
                  0);
    };
    const auto isNew = [&] {
        return TestFiles::read(group.first) == "new first" &&
               TestFiles::read(group.second) == "new second";
    };
    prepare();
    ASSERT_TRUE(group.save());
    EXPECT_TRUE(isNew()) << group.state().toStdString();
    StoppedSave::Stop stop;
    for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
        prepare();
        stop = StoppedSave::run(step, [&] { return group.save(); });
        ASSERT_TRUE(stop.stopped);
        if (!stop.step.startsWith("replaced"))
            startAgain({"one", "two"});
    }
    const ReportedLines reported;
    startAgain({"one", "two"});
    EXPECT_TRUE(isNew()) << group.state().toStdString() << reported.text().toStdString();
    EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
}

// A group across two folders stopped once its first file took its place, one folder away at the
// next start (a share not mounted yet), or another, empty folder made in its place: the start
// leaves the group's files, kept ones and records in the other folder as they are and says which
// folder the group waits for; once the folder is back, the start after finishes the group.
TEST(FileGroupCommit, AGroupWhoseFolderIsAwayWaitsForItWhole) {
    struct Away {
        const char* folder;
        bool madeAnew;
        const char* said;
    };
    for (const Away& away :
         {Away{"one", false, "which is not there"}, Away{"two", false, "which is not there"},
          Away{"one", true, "which is another folder now"}}) {
        SCOPED_TRACE(std::string(away.folder) + (away.madeAnew ? " made anew" : " away"));
        const Group group = groupIn("one", "two");
        stopOnceTheFirstIsReplaced(group, {"one", "two"});
        const QString other = folder(away.folder == QString("one") ? "two" : "one");
        const QStringList left = StoppedSave::leftIn({other});
        ASSERT_TRUE(QDir().rename(folder(away.folder), folder(away.folder) + ".away"));
        if (away.madeAnew) {
            ASSERT_TRUE(QDir().mkdir(folder(away.folder)));
        }
        const ReportedLines reported;
        startAgain({"one", "two"});
        EXPECT_EQ(StoppedSave::leftIn({other}), left);
        EXPECT_TRUE(reported.text().contains("it waits for the folder '" + folder(away.folder) +
                                             "', " + away.said))
            << reported.text().toStdString();
        QDir().rmdir(folder(away.folder));
        ASSERT_TRUE(QDir().rename(folder(away.folder) + ".away", folder(away.folder)));
        startAgain({"one", "two"});
        EXPECT_TRUE(group.isNew()) << group.state().toStdString();
        EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
    }
}

// The key that signs the records is made on first need, in the data root, for the user alone.
// Where it can be neither read nor made, a group is not saved at all: every file stays as it was.
TEST(RecordKey, IsMadeForTheUserAloneAndWithoutItNoGroupIsSaved) {
    const Group group = groupIn("one", "two");
    group.prepare();
    ASSERT_TRUE(group.save());
    const QFileInfo key(RecordKey::keyFile());
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);

    const QTemporaryDir other;
    const QString root = DataRoot::root();
    DataRoot::setRoot(other.path());
    ASSERT_TRUE(QDir().mkpath(RecordKey::keyFile())); // a folder where the key belongs
    group.prepare();
    FileReplacement replacement;
    ASSERT_TRUE(replacement.add(group.first, "new first"));
    ASSERT_TRUE(replacement.add(group.second, "new second"));
    EXPECT_FALSE(replacement.commit());
    DataRoot::setRoot(root);
    EXPECT_TRUE(replacement.errorString().contains("Cannot sign the record"))
        << replacement.errorString().toStdString();
    EXPECT_TRUE(group.isOld()) << group.state().toStdString();
    EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
}

// Without hard links the old files are kept by copies: the group goes in; a copy that the disk
// cannot take leaves every file as it was.
TEST(FileGroupCommit, WithoutHardLinksTheOldFilesAreKeptByCopies) {
    const HardLinksRefused noLinks;
    const Group group = groupIn("one", "two");
    group.prepare();
    QFile::setPermissions(group.first, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(group.save());
    EXPECT_TRUE(group.isNew()) << group.state().toStdString();
    EXPECT_GE(noLinks.refused(), 2);
    EXPECT_EQ(QFile::permissions(group.first),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    group.prepare();
    const QByteArray large(64 * 1024, 'o');
    TestFiles::write(group.first, large);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.add(group.first, "new first"));
    ASSERT_TRUE(replacement.add(group.second, "new second"));
    {
        const FileSizeLimit nearlyFull(large.size() / 2);
        EXPECT_FALSE(replacement.commit());
    }
    EXPECT_TRUE(replacement.errorString().contains("Cannot keep"))
        << replacement.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(group.first), large);
    EXPECT_EQ(TestFiles::read(group.second), "old second");
    EXPECT_EQ(StoppedSave::leftIn({folder("one"), folder("two")}), QStringList());
}

} // namespace FileGroupTest
