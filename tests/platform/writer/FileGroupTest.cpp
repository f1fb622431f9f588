// Files replaced together stay together across a kill at any step, with or without hard links,
// and what the writer leaves behind is cleared without ever touching a file it did not make or
// one that a writer still running needs.
#include "FileGroupCommit.h"
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "ForeignFiles.h"
#include "HardLinksRefused.h"
#include "StoppedSave.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

// Three files replaced together: two that exist (in the folders given) and one new to the group.
struct Group {
    QString first;
    QString second;
    QString fresh;

    void prepare() const {
        TestFiles::write(first, "old first");
        TestFiles::write(second, "old second");
        QFile::remove(fresh);
    }
    bool save() const {
        FileReplacement group;
        return group.add(first, "new first") && group.add(second, "new second") &&
               group.add(fresh, "new fresh") && group.commit();
    }
    bool isOld() const {
        return TestFiles::read(first) == "old first" && TestFiles::read(second) == "old second" &&
               !QFileInfo::exists(fresh);
    }
    bool isNew() const {
        return TestFiles::read(first) == "new first" && TestFiles::read(second) == "new second" &&
               TestFiles::read(fresh) == "new fresh";
    }
    QString state() const {
        return QStringLiteral("first '%1', second '%2', fresh '%3'")
            .arg(QString::fromLatin1(TestFiles::read(first)),
                 QString::fromLatin1(TestFiles::read(second)),
                 QString::fromLatin1(TestFiles::read(fresh)));
    }
};

Group groupIn(const QString& firstFolder, const QString& secondFolder) {
    return {folder(firstFolder) + "/Settings.ini", folder(secondFolder) + "/CartGroups.ini",
            folder(firstFolder) + "/Split 2.ini"};
}

// The next start: every folder of the program's cleared.
void startAgain(const QStringList& folders) {
    for (const QString& name : folders)
        WriterLeftovers::clearIn(folder(name));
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
                if (!stop.stopped)
                    EXPECT_TRUE(stop.saved && group.isNew()) << group.state().toStdString();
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

// A record damaged to name files the writer did not make (as the new content, the kept old
// content, the primary record or a copy) is no record: the next start moves and removes none of
// them.
TEST(FileGroupCommit, ARecordNamingFilesTheWriterDidNotMakeLeavesThemAlone) {
    const QString damaged = folder("damaged");
    const QString target = damaged + "/Settings.ini";
    const QString person = damaged + "/Notes.txt";
    const QString written = WriterFiles::besideName(target, WriterFiles::Kind::New);
    const QString record = WriterFiles::recordName(damaged);
    const auto text = [](const QString& path) {
        return QFile::encodeName(path).toPercentEncoding();
    };
    struct Case {
        const char* what;
        QString primary, copy, written, kept;
    };
    for (const Case& c :
         {Case{"written", record, {}, person, {}}, Case{"kept", record, {}, written, person},
          Case{"primary", person, {}, written, {}}, Case{"copy", record, person, written, {}}}) {
        SCOPED_TRACE(c.what);
        TestFiles::write(target, "old settings");
        TestFiles::write(person, "the user's");
        QByteArray lines = "tavrin file group 1\nprimary " + text(c.primary) + "\n";
        if (!c.copy.isEmpty())
            lines += "copy " + text(c.copy) + "\n";
        lines += "file " + text(target) + ' ' + text(c.written) + ' ' +
                 (c.kept.isEmpty() ? QByteArray("-") : text(c.kept)) + "\nend\n";
        TestFiles::write(record, lines);
        startAgain({"damaged"});
        EXPECT_EQ(TestFiles::read(person), "the user's");
        EXPECT_EQ(TestFiles::read(target), "old settings");
        EXPECT_FALSE(QFileInfo::exists(record));
    }
}

// A group killed after its first file took its place, whose second file can then no longer
// take its own (a folder now stands there): the next start puts the first back.
TEST(FileGroupCommit, AGroupThatCannotBeFinishedIsPutBackWhole) {
    const Group group = groupIn("one", "one");
    StoppedSave::Stop stop;
    for (int step = 1; step < 20 && !stop.step.startsWith("replaced"); ++step) {
        group.prepare();
        stop = StoppedSave::run(step, [&] { return group.save(); });
        ASSERT_TRUE(stop.stopped);
        if (!stop.step.startsWith("replaced"))
            startAgain({"one"});
    }
    ASSERT_EQ(TestFiles::read(group.first), "new first");
    ASSERT_TRUE(QFile::remove(group.second));
    ASSERT_TRUE(QDir().mkpath(group.second + "/inside"));
    startAgain({"one"});
    EXPECT_EQ(TestFiles::read(group.first), "old first");
    EXPECT_FALSE(QFileInfo::exists(group.fresh));
    EXPECT_EQ(StoppedSave::leftIn({folder("one")}), QStringList());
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
