// A file the program keeps in memory is read again when another program changed it, however
// the change was made, and otherwise not at all; where its stamp cannot tell, its content does.
#include "WatchedFile.h"
#include "ContentChange.h"
#include "FileReplacement.h"
#include "FileStamp.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Stamps and clocks here count nanoseconds: kMs is 1,000,000 ns and kSecond is 1,000,000,000 ns.
constexpr qint64 kMs = 1'000'000;
constexpr qint64 kSecond = 1'000 * kMs;

// One question to a stamp: when the file last changed, when that change was known, and whether a
// later change could still leave the stamp as it is.
struct StampCase {
    const char* what;
    qint64 changedNs;
    qint64 knownAtNs;
    bool mayChangeUnseen;
};

class StampTicks : public testing::TestWithParam<StampCase> {};

// Only ChangedNs is set on an otherwise default stamp, so the answer rests on the change time and
// the time it was known alone.
TEST_P(StampTicks, OnlyAChangeInTheTickOfTheLastOneCanKeepTheStamp) {
    const StampCase& c = GetParam();
    FileStamp stamp;
    stamp.ChangedNs = c.changedNs;
    EXPECT_EQ(stamp.MayChangeUnseenAfter(c.knownAtNs), c.mayChangeUnseen) << c.what;
}

// Three change times: one with digits down to the nanosecond, one on a whole second, one on a
// whole hundredth (120 ms). The cases' names take them as a fine clock, a seconds-only clock and a
// clock of hundredths.
constexpr qint64 kFine = 1'700'000'000 * kSecond + 123'456'789;
constexpr qint64 kWholeSecond = 1'700'000'000 * kSecond;
constexpr qint64 kWholeMillisecond = 1'700'000'000 * kSecond + 120 * kMs;

// Traced: a fine change known 4 ms later gives false, and known at or before it gives true. A
// whole second known 1.5 s later gives true and 2 s plus 1 ns later gives false. A hundredth known
// 5 ms later gives true and 20 ms later gives false.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampTicks,
    testing::Values(StampCase{"known in the very tick of the change", kFine, kFine, true},
                    StampCase{"known before the change", kFine, kFine - 1, true},
                    StampCase{"known one tick later", kFine, kFine + 4 * kMs, false},
                    StampCase{"seconds only: within two seconds", kWholeSecond,
                              kWholeSecond + 1500 * kMs, true},
                    StampCase{"seconds only: two seconds on", kWholeSecond,
                              kWholeSecond + 2 * kSecond + 1, false},
                    StampCase{"hundredths: the same hundredth", kWholeMillisecond,
                              kWholeMillisecond + 5 * kMs, true},
                    StampCase{"hundredths: later", kWholeMillisecond, kWholeMillisecond + 20 * kMs,
                              false}));

// Builds each WatchedFile with a reader that counts its calls, can run one write of another
// program's first, and can be made to fail, so tests can see when and how often the file is read.
class WatchedFileTest : public testing::Test {
protected:
    // The reader captures this, so the WatchedFile it returns must not outlive the fixture.
    WatchedFile watched(const QString& path) {
        return WatchedFile(path, [this](const QString& file) -> std::optional<QByteArray> {
            ++reads;
            // std::exchange empties beforeRead before running it, so the write runs once even
            // though it leads to a second read.
            if (beforeRead)
                std::exchange(beforeRead, nullptr)();
            QFile readable(file);
            // A forced failure answers just as a file that cannot be opened does: no content.
            if (unreadable || !readable.open(QIODevice::ReadOnly))
                return std::nullopt;
            return readable.readAll();
        });
    }

    // The file as another program wrote it long before, read once.
    WatchedFile readSettled() {
        // Settling waits until the file system's clock has moved past the write, so later
        // questions can be answered from the stamp. This first Read leaves reads at 1.
        TestFiles::write(path, kContent);
        TestFiles::waitUntilSettled(path);
        WatchedFile file = watched(path);
        EXPECT_EQ(file.Read(), kContent);
        return file;
    }

    // Twelve bytes with CRLF line ends: "[A]\r\n" is 5 and "Key=1\r\n" is 7.
    const QByteArray kContent = "[A]\r\nKey=1\r\n";
    const QString path = TestEnvironment::dataRoot() + "/watched.ini";
    int reads = 0;
    // Set by a test, run at the start of the next read only.
    std::function<void()> beforeRead; // once, as another program writes during a read
    bool unreadable = false;
};

// A hundred Holds questions on a settled, unchanged file leave reads at the one read readSettled
// made.
TEST_F(WatchedFileTest, AFileNobodyChangedIsNotReadAgain) {
    WatchedFile file = readSettled();
    for (int question = 0; question < 100; ++question)
        ASSERT_TRUE(file.Holds(kContent));
    EXPECT_EQ(reads, 1);
}

struct Change {
    const char* what;
    std::function<void(const QString& path)> make;
};

class ChangedFile : public WatchedFileTest, public testing::WithParamInterface<Change> {};

// Each change comes after a settled read. Holds must notice it, and Read must give the new
// content.
TEST_P(ChangedFile, IsSeenHoweverItWasMade) {
    WatchedFile file = readSettled();
    GetParam().make(path);
    EXPECT_FALSE(file.Holds(kContent)) << GetParam().what;
    EXPECT_NE(file.Read(), kContent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedFile,
    testing::Values(Change{"written in place, same size, its time set back",
                           [](const QString& path) {
                               // "Key=2" is as long as "Key=1" and the old time is set back, so
                               // neither size nor time shows this change.
                               const qint64 before = TestFiles::modifiedNs(path);
                               TestFiles::write(path, "[A]\r\nKey=2\r\n");
                               TestFiles::setModifiedNs(path, before);
                           }},
                    Change{"replaced by another file of the same size and time",
                           [](const QString& path) {
                               // A different file of the same size and time is renamed over the
                               // name, so only the file now behind the name differs. ::rename
                               // returns 0 on success.
                               const qint64 before = TestFiles::modifiedNs(path);
                               TestFiles::write(path + ".other", "[A]\r\nKey=3\r\n");
                               TestFiles::setModifiedNs(path + ".other", before);
                               ASSERT_EQ(::rename(QFile::encodeName(path + ".other").constData(),
                                                  QFile::encodeName(path).constData()),
                                         0);
                           }},
                    Change{"appended to",
                           [](const QString& path) {
                               QFile file(path);
                               ASSERT_TRUE(file.open(QIODevice::Append));
                               file.write("Other=4\r\n");
                           }},
                    Change{"removed", [](const QString& path) { QFile::remove(path); }}));

// A missing file reads as empty and holds empty without any call to the reader.
TEST_F(WatchedFileTest, AFileThatAppearsIsSeen) {
    WatchedFile file = watched(path);
    ASSERT_EQ(file.Read(), QByteArray());
    EXPECT_TRUE(file.Holds(QByteArray()));
    EXPECT_EQ(reads, 0) << "a missing file is not read";
    TestFiles::write(path, "[A]\r\n");
    EXPECT_FALSE(file.Holds(QByteArray()));
}

// Right after a write nothing in the stamp can show another change made in the same tick of
// the file system's clock: the content is compared, until the clock has moved on.
TEST_F(WatchedFileTest, WhereTheStampCannotTellTheContentDecides) {
    // The clock is taken before the write and handed to Wrote, so the stamp of this write falls in
    // a tick where another change could go unseen.
    WatchedFile file = watched(path);
    const qint64 startNs = FileStamp::ClockNs();
    ASSERT_TRUE(FileReplacement::write(path, "[A]\r\nKey=1\r\n"));
    file.Wrote(startNs);
    // The three false cases are other bytes of the same length, expected content longer than the
    // file, and expected content shorter than it.
    EXPECT_FALSE(file.Holds("[A]\r\nKey=2\r\n")) << "the file holds other content";
    EXPECT_FALSE(file.Holds("[A]\r\nKey=1\r\nMore=2\r\n")) << "the file holds less";
    EXPECT_FALSE(file.Holds("[A]\r\n")) << "the file holds more";
    EXPECT_TRUE(file.Holds("[A]\r\nKey=1\r\n"));
    EXPECT_EQ(reads, 0) << "compared a block at a time, never read whole";

    // Once settled, reads is reset, and Holds must answer without the reader.
    TestFiles::waitUntilSettled(path);
    EXPECT_TRUE(file.Holds("[A]\r\nKey=1\r\n"));
    reads = 0;
    EXPECT_TRUE(file.Holds("[A]\r\nKey=1\r\n"));
    EXPECT_EQ(reads, 0) << "once the clock has moved on, the stamp tells";
}

TEST_F(WatchedFileTest, AChangeWhileTheFileIsReadTakesAnotherRead) {
    TestFiles::write(path, "[A]\r\nKey=1\r\n");
    WatchedFile file = watched(path);
    // The write made during the first read is one byte longer ("Key=22"). Read must read again and
    // return it, so reads is 2.
    beforeRead = [this] { TestFiles::write(path, "[A]\r\nKey=22\r\n"); };
    EXPECT_EQ(file.Read(), QByteArray("[A]\r\nKey=22\r\n"));
    EXPECT_EQ(reads, 2);
}

TEST_F(WatchedFileTest, AFileThatCannotBeReadIsTriedAgainAtTheNextQuestion) {
    TestFiles::write(path, "[A]\r\n");
    WatchedFile file = watched(path);
    unreadable = true;
    // Read gives an empty optional and Holds(empty) is false while the reader fails. The next Read
    // after the failure ends succeeds.
    EXPECT_FALSE(file.Read());
    EXPECT_FALSE(file.Holds(QByteArray()));
    unreadable = false;
    EXPECT_EQ(file.Read(), QByteArray("[A]\r\n"));
}

// Rebuilds the new content from what is held. For "a value changed", start 9 ("[A]\r\nKey="),
// Between "2" and end 2 ("\r\n") give "[A]\r\nKey=2\r\n".
QByteArray applied(const QByteArray& held, const ContentChange& change) {
    return held.left(change.SharedStart) + change.Between + held.right(change.SharedEnd);
}

// 20000 sections with eight fill bytes each, long enough for shared parts to span many blocks.
QByteArray longText(char fill) {
    QByteArray text;
    for (int line = 0; line < 20000; ++line)
        text += "[" + QByteArray::number(line) + "]\r\nKey=" + QByteArray(8, fill) + "\r\n";
    return text;
}

struct ChangeCase {
    const char* what;
    QByteArray held;
    QByteArray now;
    qsizetype sharedStart;
    qsizetype sharedEnd;
};

class ReadChanges : public WatchedFileTest, public testing::WithParamInterface<ChangeCase> {};

// The content read as a change of what is held: the shared start and end as long as they go
// (across many blocks), only the bytes between them read into memory.
TEST_P(ReadChanges, GiveTheContentByWhatItSharesWithWhatIsHeld) {
    const ChangeCase& c = GetParam();
    TestFiles::write(path, c.now);
    WatchedFile file = watched(path);
    // reads stays 0 below: ReadChange does not go through the counting reader.
    const std::optional<ContentChange> change = file.ReadChange(c.held);
    ASSERT_TRUE(change.has_value()) << c.what;
    EXPECT_EQ(applied(c.held, *change), c.now) << c.what;
    EXPECT_EQ(change->SharedStart, c.sharedStart) << c.what;
    EXPECT_EQ(change->SharedEnd, c.sharedEnd) << c.what;
    EXPECT_TRUE(file.Holds(c.now)) << c.what << ": known from now on";
    EXPECT_EQ(reads, 0) << c.what;
}

// kMiddle is where section 10000 begins. kValue is its eight-byte value, the first run of eight
// 'a's after it.
const QByteArray kLong = longText('a');
const qsizetype kMiddle = kLong.indexOf("[10000]");
const qsizetype kValue = kLong.indexOf("aaaaaaaa", kMiddle);

// The start and end never overlap within held. For "appended to", all 5 held bytes are the shared
// start, so the end is 0 though both end in "\r\n". For "grown in its middle", start kMiddle plus
// end kLong.size() - kMiddle cover held exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChanges,
    testing::Values(ChangeCase{"the same", "[A]\r\nKey=1\r\n", "[A]\r\nKey=1\r\n", 12, 0},
                    ChangeCase{"a value changed", "[A]\r\nKey=1\r\n", "[A]\r\nKey=2\r\n", 9, 2},
                    ChangeCase{"appended to", "[A]\r\n", "[A]\r\nKey=1\r\n", 5, 0},
                    ChangeCase{"shortened", "[A]\r\nKey=1\r\n", "[A]\r\n", 5, 0},
                    ChangeCase{"emptied", "[A]\r\n", "", 0, 0},
                    ChangeCase{"from nothing", "", "[A]\r\n", 0, 0},
                    ChangeCase{"the middle of a long file", kLong,
                               QByteArray(kLong).replace(kValue, 8, "bbbbbbbb"), kValue,
                               kLong.size() - kValue - 8},
                    // The shared end goes no further back than the shared start.
                    ChangeCase{"a long file grown in its middle", kLong,
                               QByteArray(kLong).insert(kMiddle, "; new\r\n"), kMiddle,
                               kLong.size() - kMiddle}));

// A removed file reads as a change to nothing: applied to kContent it gives empty bytes, and from
// then on the file holds empty content.
TEST_F(WatchedFileTest, AFileGoneReadsAsAChangeToNothing) {
    WatchedFile file = readSettled();
    QFile::remove(path);
    const std::optional<ContentChange> change = file.ReadChange(kContent);
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(applied(kContent, *change), QByteArray());
    EXPECT_TRUE(file.Holds(QByteArray()));
}

} // namespace
