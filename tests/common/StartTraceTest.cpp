#include "StartTrace.h"
#include "DebugLogCapture.h"
#include "FileChangeLock.h"
#include "PrivateProfile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString path(const QString& name) {
    return TestEnvironment::dataRoot() + "/" + name;
}

bool exists(const QString& name) {
    return QFileInfo::exists(path(name));
}

// A refused start takes back what it made and nothing else: a folder or file by its identity,
// left (and said) when anything changed it or stands in it since.
TEST(StartTrace, ARefusedStartTakesBackOnlyWhatItMadeAsItLeftIt) {
    const DebugLogCapture log;
    TestFiles::write(path("Kept/Settings.ini"), "[General]\r\n");
    StartTrace::Begin();
    ASSERT_TRUE(StartTrace::MakeFolder(path("Kept"))); // there before: not the start's
    ASSERT_TRUE(StartTrace::MakeFolder(path("Profile")));
    ASSERT_TRUE(StartTrace::MakeFolder(path("Profile/Split 1 LogFiles")));
    const StartTrace::NewFile settings(path("Profile/Settings.ini"));
    ASSERT_TRUE(PrivateProfile::writeString("General", "GUID", "1", path("Profile/Settings.ini")));
    settings.NoteMade();
    ASSERT_TRUE(StartTrace::MakeFolder(path("Changed")));
    const StartTrace::NewFile made(path("Changed/Made.ini"));
    TestFiles::write(path("Changed/Made.ini"), "a");
    made.NoteMade();
    TestFiles::write(path("Changed/Foreign.txt"), "put there by someone else");
    TestFiles::waitUntilSettled(path("Changed/Made.ini"));
    TestFiles::write(path("Changed/Made.ini"), "b"); // written again after the start noted it
    int undone = 0;
    StartTrace::NoteUndo([&] {
        ++undone;
        return QStringLiteral("Removed the registry key 'X'");
    });

    StartTrace::TakeBack();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(exists("Profile"));
    EXPECT_TRUE(exists("Kept/Settings.ini"));
    EXPECT_EQ(TestFiles::read(path("Changed/Made.ini")), "b");
    EXPECT_TRUE(exists("Changed/Foreign.txt"));
    const QString written = log.text();
    for (const QString& line :
         {"Removed '" + path("Profile/Split 1 LogFiles") + "'",
          "Removed '" + path("Profile/Settings.ini") + "'",
          "Removed '" + FileChangeLock::lockFileName(path("Profile/Settings.ini")) + "'",
          "Removed '" + path("Profile") + "'",
          "Left '" + path("Changed/Made.ini") + "': it changed after the start made it",
          "Left '" + path("Changed") + "': it could not be removed, as something else stands in it",
          QString("Removed the registry key 'X'")})
        EXPECT_TRUE(written.contains(line)) << line.toStdString() << "\n"
                                            << written.right(1500).toStdString();

    StartTrace::TakeBack(); // once only
    EXPECT_EQ(undone, 1);
}

// The writer's lock beside a file the start made goes with the file, but not while another
// process holds it: that process and the next would hold two locks that exclude nothing.
TEST(StartTrace, TheLockBesideAFileGoesOnlyWhileNobodyHoldsIt) {
    const DebugLogCapture log;
    const QString file = path("Held/Settings.ini");
    const QString lock = FileChangeLock::lockFileName(file);
    StartTrace::Begin();
    ASSERT_TRUE(StartTrace::MakeFolder(path("Held")));
    const StartTrace::NewFile settings(file);
    ASSERT_TRUE(PrivateProfile::writeString("General", "GUID", "1", file));
    settings.NoteMade();
    QProcess holder;
    holder.start("flock", {lock, "-c", "echo held; cat"});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock did not take the lock";
    FileChangeLock::setLongestWaitMs(100);

    StartTrace::TakeBack();
    FileChangeLock::setLongestWaitMs(0); // back to its own
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_TRUE(log.text().contains("Left '" + lock + "': another process holds it"))
        << log.text().right(1500).toStdString();
}

TEST(StartTrace, AFolderReplacedSinceIsLeftAndAStartThatWentThroughKeepsAll) {
    StartTrace::Begin();
    ASSERT_TRUE(StartTrace::MakeFolder(path("Profile")));
    TestFiles::waitUntilSettled(path("Profile"));
    ASSERT_TRUE(QDir(path("Profile")).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(path("Profile"))); // another folder of that name, maybe its place
    StartTrace::TakeBack();
    EXPECT_TRUE(exists("Profile"));

    StartTrace::Begin();
    ASSERT_TRUE(StartTrace::MakeFolder(path("Second")));
    StartTrace::Keep();
    StartTrace::TakeBack();
    EXPECT_TRUE(exists("Second"));
    // Outside a start nothing is noted.
    ASSERT_TRUE(StartTrace::MakeFolder(path("Third")));
    StartTrace::TakeBack();
    EXPECT_TRUE(exists("Third"));
}

} // namespace
