// A support file packed from real files: the entries in their order and whole, or, when it is
// cancelled, a file cannot be read or the disk fills, no zip at all and any earlier one intact.
#include "SupportFilePacker.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "ZipEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QStringLiteral("/files/") + name;
}

QByteArray filler(qint64 size) {
    // Bytes that do not compress, so that the zip is as large as its content.
    QRandomGenerator random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

QStringList filesBeside(const QString& path) {
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

// Bytes the heap has handed out and not had back, mapped blocks included.
qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// Opens a named pipe for writing when a reader has waited on it for two seconds, which lets
// that reader go on.
class PipeRelease {
public:
    explicit PipeRelease(const QString& fifo)
        : m_thread([this, path = QFile::encodeName(fifo)] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, std::chrono::seconds(2), [this] { return m_finished; }))
                  return;
              m_needed = true;
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~PipeRelease() { finish(); }
    bool wasNeeded() {
        finish();
        return m_needed;
    }

private:
    void finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_needed = false;
    std::thread m_thread;
};

TEST(SupportFilePacker, PacksEveryFileAndTextInOrderWhole) {
    const QByteArray large = filler(3 * 1024 * 1024 + 17); // many blocks
    TestFiles::write(pathOf("a/AD101115.log"), "log one\r\n");
    TestFiles::write(pathOf("b/AD101115.log"), "log two\r\n"); // same name, other split
    TestFiles::write(pathOf("b/empty.rec"), "");
    TestFiles::write(pathOf("0001.zip"), large);

    SupportFilePacker packer;
    packer.AddFile(pathOf("a/AD101115.log"));
    packer.AddFile(pathOf("b/AD101115.log"));
    packer.AddFile(pathOf("b/empty.rec"));
    packer.AddText(QStringLiteral("Registry.txt"), "[SOFTWARE]\r\n");
    packer.AddFile(pathOf("0001.zip"));
    QList<int> percents;
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    ASSERT_EQ(packer.Pack(zip,
                          [&](int percent) {
                              percents.append(percent);
                              return false;
                          }),
              SupportFilePacker::Result::Packed)
        << packer.ErrorString().toStdString();

    const ZipEntryList expected{{"AD101115.log", "log one\r\n"},
                                {"AD101115 (2).log", "log two\r\n"},
                                {"empty.rec", ""},
                                {"Registry.txt", "[SOFTWARE]\r\n"},
                                {"0001.zip", large}};
    const std::optional<ZipEntryList> packed = ReadZip(zip);
    ASSERT_TRUE(packed.has_value());
    ASSERT_EQ(packed->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*packed)[i].first, expected[i].first);
        EXPECT_TRUE((*packed)[i].second == expected[i].second) << expected[i].first.toStdString();
    }
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(filesBeside(zip), QStringList{"Support.zip"});
}

// Whatever stops the packing half-way leaves the earlier zip byte for byte and nothing beside.
TEST(SupportFilePacker, AStoppedPackingLeavesNoPartialZip) {
    const QByteArray large = filler(2 * 1024 * 1024);
    TestFiles::write(pathOf("big.log"), large);
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    const QByteArray earlier = "an earlier support file";

    const struct {
        const char* what;
        bool missingFile;
        int cancelAt; // percent; -1 never
        qint64 cap;   // file-size cap; 0 none
        SupportFilePacker::Result result;
    } cases[] = {
        {"cancelled half-way", false, 40, 0, SupportFilePacker::Result::Cancelled},
        {"cancelled before the first entry", false, 0, 0, SupportFilePacker::Result::Cancelled},
        {"a listed file is missing", true, -1, 0, SupportFilePacker::Result::Failed},
        {"the disk fills", false, -1, 256 * 1024, SupportFilePacker::Result::Failed},
    };
    for (const auto& c : cases) {
        TestFiles::write(zip, earlier);
        SupportFilePacker packer;
        packer.AddFile(pathOf("big.log"));
        if (c.missingFile)
            packer.AddFile(pathOf("gone.log"));
        SupportFilePacker::Result result;
        {
            const std::optional<FileSizeLimit> nearlyFull =
                c.cap ? std::optional<FileSizeLimit>(std::in_place, c.cap) : std::nullopt;
            result = packer.Pack(
                zip, [&](int percent) { return c.cancelAt >= 0 && percent >= c.cancelAt; });
        }
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(TestFiles::read(zip), earlier) << c.what;
        EXPECT_EQ(filesBeside(zip), QStringList{"Support.zip"}) << c.what;
        if (c.result == SupportFilePacker::Result::Failed) {
            EXPECT_FALSE(packer.ErrorString().isEmpty()) << c.what;
            EXPECT_FALSE(packer.ErrorString().contains("Unknown error"))
                << c.what << ": " << packer.ErrorString().toStdString();
        }
        if (c.cap) {
            EXPECT_TRUE(packer.ErrorString().endsWith("File too large"))
                << packer.ErrorString().toStdString();
        }
    }
}

// A disk that fills up, a file system of 40 KB mounted in a namespace of the packer's own: the
// reason says that the disk is full. Where no such file system can be mounted it is skipped.
TEST(SupportFilePacker, ADiskThatFillsUpIsNamedAsFull) {
    TestFiles::write(pathOf("big.log"), filler(512 * 1024));
    const QString disk = TestEnvironment::dataRoot() + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    QProcess packer;
    packer.start(QStringLiteral("unshare"),
                 {"--user", "--map-root-user", "--mount", "sh", "-c",
                  "mount -t tmpfs -o size=40k tavrin \"$0\" && echo mounted && "
                  "exec \"$1\" \"$0/Support.zip\" \"$2\"",
                  disk, QStringLiteral(PACK_ONTO_DISK), pathOf("big.log")});
    ASSERT_TRUE(packer.waitForFinished(60000));
    const QStringList lines =
        QString::fromLocal8Bit(packer.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.first() != QLatin1String("mounted"))
        GTEST_SKIP() << "no file system of its own can be mounted here: "
                     << packer.readAllStandardError().toStdString();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1].toInt(), static_cast<int>(SupportFilePacker::Result::Failed));
    EXPECT_EQ(lines[2], "Cannot write '" + disk +
                            "/Support.zip': the disk is full (No space left on device)");
}

// Only regular files are packed: the opening of a named pipe would wait for a writer for good,
// a device may never end, and a link may lead anywhere. Each fails the packing at once and
// leaves the earlier zip.
TEST(SupportFilePacker, RefusesWhatIsNoRegularFile) {
    TestFiles::write(pathOf("real.log"), "a log\r\n");
    const QString fifo = pathOf("AD261213.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = pathOf("linked.log");
    ASSERT_TRUE(QFile::link(pathOf("real.log"), link));
    QDir().mkpath(pathOf("folder.log"));
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    for (const QString& path : {fifo, link, pathOf("folder.log"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        TestFiles::write(zip, "an earlier support file");
        SupportFilePacker packer;
        packer.AddFile(pathOf("real.log"));
        packer.AddFile(path);
        // A packing that waits on the pipe is let go after a while, so that it fails the test
        // rather than hanging it.
        PipeRelease release(fifo);
        EXPECT_EQ(packer.Pack(zip, {}), SupportFilePacker::Result::Failed);
        EXPECT_FALSE(release.wasNeeded());
        EXPECT_TRUE(packer.ErrorString().contains(path)) << packer.ErrorString().toStdString();
        EXPECT_EQ(TestFiles::read(zip), "an earlier support file");
        EXPECT_EQ(filesBeside(zip), QStringList{"Support.zip"});
    }
}

// Packings stopped half-way, again and again, give back all they took: the archive ends its
// compressors before the unfinished zip is dropped.
TEST(SupportFilePacker, StoppedPackingsGiveBackTheirMemory) {
    TestFiles::write(pathOf("big.log"), filler(1024 * 1024));
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    const auto stoppedPacking = [&](int round) {
        SupportFilePacker packer;
        packer.AddFile(pathOf("big.log"));
        packer.AddFile(pathOf("big.log"));
        if (round % 2 == 0) {
            packer.Pack(zip, [](int percent) { return percent >= 30; });
        } else {
            const FileSizeLimit nearlyFull(600 * 1024);
            packer.Pack(zip, {});
        }
    };
    stoppedPacking(0); // what the first packing sets up for good is not counted
    stoppedPacking(1);
    const qint64 before = HeapInUse();
    for (int round = 0; round < 20; ++round)
        stoppedPacking(round);
    EXPECT_LT(HeapInUse() - before, 1024 * 1024);
}

} // namespace
