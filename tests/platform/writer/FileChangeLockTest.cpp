// The lock of a file's load-change-replace: held by one process at a time, given up by a process
// that dies, and never waited for past its bound.
#include "FileChangeLock.h"

#include "FileReplacement.h"
#include "IniFile.h"
#include "OtherLockHolder.h"
#include "PrivateProfile.h"
#include "ProcessesAtOnce.h"
#include "ReportedLines.h"
#include "StoppedChange.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileChangeLockTest : public testing::Test {
protected:
    void TearDown() override { FileChangeLock::setLongestWaitMs(0); }
    const QString path = TestEnvironment::dataRoot() + "/profile/Settings.ini";
};

TEST_F(FileChangeLockTest, AHolderThatDiedBlocksNobody) {
    OtherLockHolder died(path, OtherLockHolder::Then::Dies);
    ASSERT_TRUE(died.tryLock());
    const ReportedLines reported;
    const FileChangeLock lock(path);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_EQ(reported.text(), "");
}

// A holder that hangs (here: stopped) is waited for as long as the bound, then the lock is not
// had, and says why.
TEST_F(FileChangeLockTest, AHolderThatHangsIsNotWaitedForPastTheBound) {
    OtherLockHolder hangs(path, OtherLockHolder::Then::Hangs);
    ASSERT_TRUE(hangs.tryLock());
    FileChangeLock::setLongestWaitMs(100);
    const FileChangeLock lock(path);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_EQ(lock.refusal(), "'" + path +
                                  "' cannot be changed now: another program has been changing it "
                                  "for longer than 100 ms");
}

// A change of a file made within a change of the same file on one thread: the outer change
// would save the copy it loaded over it. The inner one is refused at once and says so, and the
// outer one's value is saved; a change reported made is never lost.
struct InnerChange {
    const char* name;
    std::function<bool(const QString& file, QString& said)> change;
};

TEST_F(FileChangeLockTest, AChangeWithinAChangeOfTheSameFileIsRefusedAndLosesNothing) {
    const InnerChange inner[] = {
        {"a value written",
         [](const QString& file, QString&) {
             return PrivateProfile::writeString("General", "Inner", "1", file);
         }},
        {"a replacement that loads it for a change",
         [](const QString& file, QString& said) {
             FileReplacement replacement;
             IniFile ini(file);
             if (!ini.loadForChange(replacement, &said))
                 return false;
             ini.writeString("General", "Inner", "1");
             return ini.saveInto(replacement) && replacement.commit();
         }},
    };
    for (const InnerChange& each : inner) {
        SCOPED_TRACE(each.name);
        TestFiles::write(path, "[General]\r\n");
        const ReportedLines reported;
        bool innerMade = false;
        QString said;
        ASSERT_TRUE(IniFile::change(path, IniFile::Format::PrivateProfile, [&](IniFile& ini) {
            ini.writeString("General", "Outer", "1");
            innerMade = each.change(path, said);
            return true;
        }));
        said += reported.text();
        EXPECT_FALSE(innerMade);
        EXPECT_TRUE(said.contains("'" + path +
                                  "' cannot be changed: a change of it is under way in this "
                                  "program already, which would save over this one"))
            << said.toStdString();
        IniFile stored(path);
        ASSERT_TRUE(stored.load());
        EXPECT_EQ(stored.readString("General", "Outer"), "1");
        if (innerMade) {
            EXPECT_EQ(stored.readString("General", "Inner"), "1");
        }
        EXPECT_TRUE(FileChangeLock(path).isHeld()) << "given up with the outer change";
    }
}

// Another thread of the program waits for the holder as another process does: within the bound
// it is not had; once the holder is done, the other thread's change goes in beside the holder's.
TEST_F(FileChangeLockTest, AnotherThreadWaitsForTheHolder) {
    TestFiles::write(path, "[General]\r\n");
    std::future<bool> later;
    ASSERT_TRUE(IniFile::change(path, IniFile::Format::PrivateProfile, [&](IniFile& ini) {
        ini.writeString("General", "Holder", "1");
        FileChangeLock::setLongestWaitMs(50);
        EXPECT_FALSE(
            std::async(std::launch::async, [&] { return FileChangeLock(path).isHeld(); }).get());
        FileChangeLock::setLongestWaitMs(60000);
        later = std::async(std::launch::async, [&] {
            return PrivateProfile::writeString("General", "OtherThread", "1", path);
        });
        return true;
    }));
    EXPECT_TRUE(later.get());
    IniFile stored(path);
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.readString("General", "Holder"), "1");
    EXPECT_EQ(stored.readString("General", "OtherThread"), "1");
}

// The lock of a file reached through a link to its folder is the lock of the file by its real
// path: another process that takes it by the one waits for a holder by the other.
TEST_F(FileChangeLockTest, AFileReachedThroughALinkIsUnderTheSameLock) {
    const QString linked = TestEnvironment::dataRoot() + "/linked profile/Settings.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QFile::link(QFileInfo(path).path(), QFileInfo(linked).path()));
    EXPECT_EQ(FileChangeLock::lockFileName(linked), FileChangeLock::lockFileName(path));
    FileChangeLock::setLongestWaitMs(100); // for the other process, forked now
    OtherLockHolder other(path, OtherLockHolder::Then::Dies);
    FileChangeLock::setLongestWaitMs(2000);
    const FileChangeLock mine(linked);
    EXPECT_TRUE(mine.isHeld());
    EXPECT_FALSE(other.tryLock()) << "another process waits";
}

// A lock file takes the access of the file it guards, whatever the umask: whoever may change
// the file (an account of the group that shares it) may take its lock.
TEST_F(FileChangeLockTest, ALockFileTakesTheAccessOfTheFileItGuards) {
    for (const mode_t mode : {0600, 0640, 0660, 0664, 0666}) {
        SCOPED_TRACE(mode);
        const QString guarded = path + QString::number(mode, 8);
        TestFiles::write(guarded, "[General]\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(guarded).constData(), mode), 0);
        EXPECT_TRUE(FileChangeLock(guarded).isHeld());
        struct stat lockFile {};
        ASSERT_EQ(
            ::stat(QFile::encodeName(FileChangeLock::lockFileName(guarded)).constData(), &lockFile),
            0);
        EXPECT_EQ(lockFile.st_mode & 07777, mode);
    }
}

// A lock file that another account made, which this one may read and not write (as the writer
// made them before, 0644): its lock is taken all the same, and holds other programs off.
TEST_F(FileChangeLockTest, ALockFileItsHolderMayOnlyReadStillLocks) {
    TestFiles::write(path, "[General]\r\n");
    const QString lockFile = FileChangeLock::lockFileName(path);
    TestFiles::write(lockFile, "");
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0444), 0);
    FileChangeLock::setLongestWaitMs(100); // for this process, once the reader holds it
    OtherLockHolder reader(path, OtherLockHolder::Then::Hangs,
                           OtherLockHolder::Access::ByPermissionsAlone);
    ASSERT_TRUE(reader.tryLock()) << "refused the lock it may only read";
    EXPECT_FALSE(FileChangeLock(path).isHeld());
}

// What a change of Settings.ini made while another program's change of it hangs would do to
// the file, as each kind of change makes it.
struct WaitingChange {
    const char* name;
    // What it says of a failure beside the debug log goes to said.
    std::function<bool(const QString& file, QString& said)> change;
    // What the file holds when the change was made; checked only when it says it was.
    std::function<bool(const IniFile& file)> made;
};

class ChangeBehindAHungChange : public testing::TestWithParam<WaitingChange> {
protected:
    void TearDown() override { FileChangeLock::setLongestWaitMs(0); }
    const QString file = TestEnvironment::dataRoot() + "/profile/Settings.ini";
};

// Another program stops (SIGSTOP) in the middle of its change of the file, holding the copy it
// loaded: a change that waited past the bound for it is refused and said, and when the other
// program goes on and saves, every change reported made is in the file beside its own.
TEST_P(ChangeBehindAHungChange, IsRefusedAndNoChangeReportedMadeIsLost) {
    TestFiles::write(file, "[General]\r\nOld=1\r\n");
    StoppedChange hung([&](const std::function<void()>& stop) {
        return IniFile::change(file, IniFile::Format::PrivateProfile, [&](IniFile& ini) {
            ini.writeString("General", "Hung", "1");
            stop();
            return true;
        });
    });
    ASSERT_TRUE(hung.waitUntilStopped());
    FileChangeLock::setLongestWaitMs(200);
    const ReportedLines reported;

    QString said;
    const bool made = GetParam().change(file, said);
    EXPECT_FALSE(made);
    said += reported.text();
    EXPECT_TRUE(said.contains("'" + file +
                              "' cannot be changed now: another program has been changing it for "
                              "longer than 200 ms"))
        << said.toStdString();

    ASSERT_TRUE(hung.resume());
    IniFile stored(file);
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.readString("General", "Hung"), "1");
    if (made) {
        EXPECT_TRUE(GetParam().made(stored)) << TestFiles::read(file).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeBehindAHungChange,
    testing::Values(
        WaitingChange{
            "AValueWritten",
            [](const QString& file, QString&) {
                return PrivateProfile::writeString("General", "Waited", "1", file);
            },
            [](const IniFile& ini) { return ini.readString("General", "Waited") == "1"; }},
        WaitingChange{"AKeyDeleted",
                      [](const QString& file, QString&) {
                          return PrivateProfile::deleteKey("General", "Old", file);
                      },
                      [](const IniFile& ini) { return !ini.hasKey("General", "Old"); }},
        // As the settings object saves Settings.ini and CartGroups.ini, saying why it could not.
        WaitingChange{
            "FilesSavedTogether",
            [](const QString& file, QString& said) {
                FileReplacement both;
                IniFile settings(file);
                IniFile groups(QFileInfo(file).path() + "/CartGroups.ini");
                for (IniFile* ini : {&groups, &settings}) {
                    if (!ini->loadForChange(both, &said))
                        return false;
                    ini->writeString("General", "Waited", "1");
                }
                return settings.saveInto(both) && groups.saveInto(both) && both.commit();
            },
            [](const IniFile& ini) { return ini.readString("General", "Waited") == "1"; }}),
    [](const testing::TestParamInfo<WaitingChange>& info) { return info.param.name; });

// A file so large that its writes outlast the wait (here the bound is all but nothing): of four
// programs that change it at once, those that cannot have the lock in time are refused, and
// every change reported made is in the file.
TEST(FileChangeLock, ChangesOfALargeFileAtOnceLoseNoValueReportedSaved) {
    constexpr int kPrograms = 4;
    constexpr int kPaddingLines = 24;
    const QString file = TestEnvironment::dataRoot() + "/profile/Large.ini";
    QByteArray large = "[Padding]\r\n";
    for (int line = 0; line < kPaddingLines; ++line)
        large += "Line" + QByteArray::number(line) + "=" + QByteArray(1 << 20, 'x') + "\r\n";
    TestFiles::write(file, large);
    const std::vector<bool> saved = ProcessesAtOnce::Run(kPrograms, [&](int program) {
        FileChangeLock::setLongestWaitMs(1);
        return PrivateProfile::writeString("Values", "P" + QString::number(program), "1", file);
    });
    QStringList reportedSaved;
    for (int program = 0; program < kPrograms; ++program) {
        if (saved[size_t(program)])
            reportedSaved << "P" + QString::number(program);
    }
    EXPECT_FALSE(reportedSaved.isEmpty()) << "the first to lock is never refused";
    IniFile stored(file);
    ASSERT_TRUE(stored.load());
    for (const QString& key : reportedSaved)
        EXPECT_EQ(stored.readString("Values", key), "1") << key.toStdString();
}

} // namespace
