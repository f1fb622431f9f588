// A save stopped by a power cut is made whole at the next start, also where that start finds the
// disk under another device number, as a restart may give it (an image on another loop device,
// a USB or NVMe disk, an LVM volume, a btrfs subvolume, a network share). Another file system
// whose folder has the same inode and birth (a copy of the image, a snapshot) is not taken for
// the folder, and a save that cannot be made whole is kept for the user, naming its files.
#include "FileGroupOfThree.h"
#include "FileGroupRecord.h"
#include "RenumberedDisk.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "StoppedSaveNotice.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace FileGroupRemountTest {

QString folder(const QString& name) {
    return TestEnvironment::dataRoot() + '/' + name;
}

FileGroupOfThree group() {
    return FileGroupOfThree::in(folder("one"), folder("two"));
}

QStringList folders() {
    return {folder("one"), folder("two")};
}

void startAgain(const QStringList& owned = folders()) {
    for (const QString& path : owned)
        WriterLeftovers::clearIn(path);
}

bool recordIn(const QStringList& paths) {
    const QStringList left = StoppedSave::leftIn(paths);
    return std::any_of(left.cbegin(), left.cend(), [](const QString& path) {
        return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
    });
}

// A start that could not tell the group's first folder: the save stays half made as the stop left
// it, with its writer's files kept, the folder said in the debug log, and the user told once of
// the file named.
void expectLeftHalfSaved(const FileGroupOfThree& saved, const QStringList& groupFolders,
                         const QStringList& left, const ReportedLines& reported,
                         const QString& named) {
    EXPECT_EQ(TestFiles::read(saved.first), "new first");
    EXPECT_EQ(TestFiles::read(saved.second), "old second");
    EXPECT_EQ(StoppedSave::leftIn(groupFolders), left);
    EXPECT_TRUE(reported.text().contains("it waits for the folder '" + groupFolders[0] +
                                         "', which is another folder now"))
        << reported.text().toStdString();
    const QStringList said = StoppedSaveNotice::take();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("'" + named + "'")) << said[0].toStdString();
}

// What the file systems that a restart may number anew keep, which tells their folders.
struct Keeping {
    const char* name;
    RenumberedDisk::Keeps keeps;
};

class AnotherDeviceNumber : public testing::TestWithParam<Keeping> {};

// Stopped after each step, its folders then found under another device number: the next start
// makes the group whole, new once a file took its place, with nothing of the writer's left and
// nothing to tell the user.
TEST_P(AnotherDeviceNumber, AStoppedGroupIsWholeAtTheNextStart) {
    RenumberedDisk disk(GetParam().keeps);
    StoppedSaveNotice::take();
    const FileGroupOfThree saved = group();
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] {
            disk.renumber(false);
            saved.prepare();
        },
        [&] { return saved.save(); },
        [&](const StoppedSave::Stop& stop) {
            disk.renumber();
            const ReportedLines reported;
            startAgain();
            EXPECT_TRUE(saved.isOld() || saved.isNew())
                << saved.state().toStdString() << reported.text().toStdString();
            if (stop.step.startsWith("replaced")) {
                EXPECT_TRUE(saved.isNew())
                    << saved.state().toStdString() << reported.text().toStdString();
            }
            EXPECT_EQ(StoppedSave::leftIn(folders()), QStringList())
                << reported.text().toStdString();
            EXPECT_EQ(StoppedSaveNotice::take().join('\n').toStdString(), "");
        });
    EXPECT_GE(steps, 8);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, AnotherDeviceNumber,
                         testing::Values(Keeping{"IdentityAndBirthTimes", {true, true}},
                                         Keeping{"BirthTimesAlone", {false, true}},
                                         Keeping{"IdentityAlone", {true, false}}),
                         [](const testing::TestParamInfo<Keeping>& info) {
                             return std::string(info.param.name);
                         });

// A file system that keeps neither an identity of its own nor birth times cannot tell its folder
// under another device number from another folder of the same inode: the group is left as it is,
// half new, and kept for the user with its files and why; back under its own number, the start
// after finishes it.
TEST(AnotherDeviceNumber, AGroupThatCannotBeToldIsSaidAndFinishedBackOnItsOwnNumber) {
    RenumberedDisk disk({false, false});
    StoppedSaveNotice::take();
    const FileGroupOfThree saved = group();
    saved.stopOnceTheFirstIsReplaced([] { startAgain(); });
    ASSERT_EQ(TestFiles::read(saved.first), "new first");
    disk.renumber();
    const ReportedLines reported;
    startAgain();
    EXPECT_EQ(TestFiles::read(saved.first), "new first");
    EXPECT_EQ(TestFiles::read(saved.second), "old second");
    EXPECT_TRUE(recordIn(folders()));
    EXPECT_TRUE(reported.text().contains("it waits for the folder '" + folder("one") +
                                         "', which is under another device number now"))
        << reported.text().toStdString();
    const QStringList said = StoppedSaveNotice::take();
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    for (const QString& file : {saved.first, saved.second, saved.fresh})
        EXPECT_TRUE(said[0].contains("'" + file + "'")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("may stand half done, part old and part new"))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("under another device number now")) << said[0].toStdString();

    disk.renumber(false);
    startAgain();
    EXPECT_TRUE(saved.isNew()) << saved.state().toStdString();
    EXPECT_EQ(StoppedSave::leftIn(folders()), QStringList());
}

// The group's records rewritten, signed as the writer signs, to say that its first folder stood
// on another file system whose folder has the same inode and birth (a copy of the disk's image,
// a snapshot): the start leaves every file as it is and says so.
TEST(AnotherDeviceNumber, AnotherFileSystemWithTheSameInodeAndBirthIsAnotherFolder) {
    const std::optional<FileGroupRecord::Folder> one =
        (QDir().mkpath(folder("one")), FileGroupRecord::Folder::at(folder("one")));
    ASSERT_TRUE(one);
    if (one->fileSystem == 0)
        GTEST_SKIP() << "Not run here: the file system of the test's data root gives no "
                        "identity of its own";
    StoppedSaveNotice::take();
    const FileGroupOfThree saved = group();
    saved.stopOnceTheFirstIsReplaced([] { startAgain(); });
    const QString primary = StoppedSave::leftIn({folder("one")}).filter(".~tavrin-group-").value(0);
    std::optional<FileGroupRecord> record = FileGroupRecord::read(primary).record;
    ASSERT_TRUE(record) << primary.toStdString();
    record->primaryFolder->device += 1;
    record->primaryFolder->fileSystem ^= quint64(1) << 63; // an identity of all 64 bits
    for (const QString& path : record->records())
        TestFiles::write(path, record->text());
    const QStringList left = StoppedSave::leftIn(folders());

    const ReportedLines reported;
    startAgain();
    expectLeftHalfSaved(saved, folders(), left, reported, saved.second);
}

// The disk image of a real ext4 file system, attached to loop devices and mounted, as root.
class LoopImage {
public:
    // Why it cannot be used here; empty when it can.
    static QString unavailable() {
        if (::geteuid() != 0)
            return QStringLiteral("loop devices are attached and mounted only as root");
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))
            return QStringLiteral("the machine has no loop devices");
        for (const char* tool : {"mkfs.ext4", "losetup", "mount", "umount", "tune2fs"}) {
            if (tool_(tool).isEmpty())
                return QStringLiteral("there is no %1").arg(QLatin1String(tool));
        }
        return QString();
    }

    explicit LoopImage(const QString& path) : m_path(path) {}

    bool make() {
        QFile image(m_path);
        return image.open(QIODevice::WriteOnly) && image.resize(32 << 20) &&
               run("mkfs.ext4", {"-q", "-F", m_path});
    }
    // A copy of this image given another identity: another file system whose every folder has
    // the same inode and birth.
    std::optional<LoopImage> copyAnew(const QString& path) const {
        QFile::remove(path);
        if (!QFile::copy(m_path, path) || !run("tune2fs", {"-U", "random", path}))
            return std::nullopt;
        return LoopImage(path);
    }
    // Attached to the first free loop device: its path, empty when none could be had.
    QString attach() const {
        QProcess losetup;
        losetup.start(tool_("losetup"), {"--find", "--show", m_path});
        if (!losetup.waitForFinished(30000) || losetup.exitCode() != 0)
            return QString();
        return QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    }
    static bool detach(const QString& device) { return run("losetup", {"-d", device}); }
    static bool mount(const QString& device, const QString& at) {
        return run("mount", {"-t", "ext4", device, at});
    }
    static bool unmount(const QString& at) { return run("umount", {at}); }

private:
    static QString tool_(const char* name) {
        return QStandardPaths::findExecutable(QLatin1String(name),
                                              {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    }
    static bool run(const char* tool, const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(tool_(tool), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString m_path;
};

// The image mounted at a folder on a loop device of its own, for as long as one lives: unmounted
// and detached when it goes. While `held` lives too, the device it was on stays taken, so that
// the next mount is on another loop device, as the next start after a restart may find it.
class Mounted {
public:
    Mounted(const LoopImage& image, const QString& at) : m_at(at) {
        m_device = image.attach();
        m_mounted = !m_device.isEmpty() && LoopImage::mount(m_device, at);
    }
    ~Mounted() {
        if (m_mounted) {
            EXPECT_TRUE(LoopImage::unmount(m_at)) << m_at.toStdString();
        }
        if (!m_device.isEmpty()) {
            EXPECT_TRUE(LoopImage::detach(m_device)) << m_device.toStdString();
        }
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& device() const { return m_device; }
    // Unmounted, the device kept taken.
    bool unmount() {
        m_mounted = m_mounted && !LoopImage::unmount(m_at);
        return !m_mounted;
    }

private:
    QString m_at;
    QString m_device;
    bool m_mounted = false;
};

class OnALoopDevice : public testing::Test {
protected:
    void SetUp() override {
        if (const QString why = LoopImage::unavailable(); !why.isEmpty())
            GTEST_SKIP() << "Not run here: " << why.toStdString();
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir().mkpath(m_mountPoint));
        ASSERT_TRUE(m_image.make());
    }

    // The group's folders, on the image wherever it is mounted now.
    QStringList folders() const { return {m_mountPoint + "/one", m_mountPoint + "/two"}; }
    FileGroupOfThree group() const { return FileGroupOfThree::in(folders()[0], folders()[1]); }
    void startAgain() const {
        for (const QString& path : folders())
            WriterLeftovers::clearIn(path);
    }

    QTemporaryDir m_work;
    const QString m_mountPoint = m_work.path() + "/disk";
    LoopImage m_image{m_work.path() + "/disk.img"};
};

// Mounted from one loop device, the save stopped after each of its steps, the image unmounted
// and mounted again from another loop device: the next start makes the group whole, new once a
// file took its place, with nothing of the writer's left.
TEST_F(OnALoopDevice, AStoppedGroupIsWholeOnceTheImageIsOnAnotherDevice) {
    StoppedSaveNotice::take();
    StoppedSave::Stop stop;
    int step = 1;
    for (; step < 40; ++step) {
        SCOPED_TRACE(step);
        Mounted first(m_image, m_mountPoint);
        ASSERT_TRUE(first.mounted());
        QDir().mkpath(folders()[0]);
        QDir().mkpath(folders()[1]);
        startAgain();
        const FileGroupOfThree saved = group();
        saved.prepare();
        stop = StoppedSave::run(step, [&] { return saved.save(); });
        SCOPED_TRACE(stop.stopped ? "killed after " + stop.step.toStdString()
                                  : std::string("run to its end"));
        ASSERT_TRUE(first.unmount());
        Mounted second(m_image, m_mountPoint);
        ASSERT_TRUE(second.mounted());
        ASSERT_NE(second.device(), first.device());
        const ReportedLines reported;
        startAgain();
        EXPECT_TRUE(saved.isOld() || saved.isNew())
            << saved.state().toStdString() << reported.text().toStdString();
        if (stop.step.startsWith("replaced") || !stop.stopped) {
            EXPECT_TRUE(saved.isNew())
                << saved.state().toStdString() << reported.text().toStdString();
        }
        EXPECT_EQ(StoppedSave::leftIn(folders()), QStringList()) << reported.text().toStdString();
        if (!stop.stopped)
            break;
    }
    EXPECT_GE(step, 8);
    EXPECT_EQ(StoppedSaveNotice::take().join('\n').toStdString(), "");
}

// A copy of the image given an identity of its own, mounted in its place after a save was stopped
// once its first file took its place: its folders have the inodes and births of the image's, but
// it is another file system. The start leaves every file as it is and keeps the save for the
// user.
TEST_F(OnALoopDevice, ACopyOfTheImageWithAnotherIdentityIsAnotherFileSystem) {
    StoppedSaveNotice::take();
    const FileGroupOfThree saved = group();
    {
        Mounted first(m_image, m_mountPoint);
        ASSERT_TRUE(first.mounted());
        QDir().mkpath(folders()[0]);
        QDir().mkpath(folders()[1]);
        saved.stopOnceTheFirstIsReplaced([this] { startAgain(); });
        ASSERT_EQ(TestFiles::read(saved.first), "new first");
    }
    const std::optional<LoopImage> copy = m_image.copyAnew(m_work.path() + "/copy.img");
    if (!copy)
        GTEST_SKIP() << "Not run here: tune2fs could not give the copy another identity";
    Mounted other(*copy, m_mountPoint);
    ASSERT_TRUE(other.mounted());
    const QStringList left = StoppedSave::leftIn(folders());
    const ReportedLines reported;
    startAgain();
    expectLeftHalfSaved(saved, folders(), left, reported, saved.first);
}

} // namespace FileGroupRemountTest
