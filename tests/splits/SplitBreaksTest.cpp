/*
 * Tests how a split of chain A turns a day's log file into breaks and looks them up, from the
 * fixed-width lines that the fixture's line helper writes. Each test writes the local copy, and
 * sometimes the source log, then opens the day or reads the file directly. It then checks break
 * keys, time and index lookups, copies against stored breaks, audio look-ups in the fixture's
 * store, and lengths. A fixture clock decides when loaded audio items count as stale. Failing
 * devices and an unreadable file check that read errors give no break and leave the loaded day
 * alone.
 */
#include "SplitsFixture.h"

#include <QBuffer>
#include <QDirIterator>

#include <algorithm>
#include <filesystem>

namespace {

// Whole seconds since midnight, using integer division of the milliseconds; "09:00:00" gives 32400
// and "06:00:05" gives 21605.
float secondsOf(const char* time) {
    return static_cast<float>(QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000);
}

// One split of chain A whose local copies the tests write themselves (there is no source log,
// so nothing is copied over them).
class SplitBreaks : public SplitsFixture {
protected:
    // Only carts 1001 and 1003 are in the store, with audio lengths 25 and 12, so any cart 1002
    // that a test writes has no audio item and falls back to its scheduled length.
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        ASSERT_TRUE(loadProfile(1));
        ASSERT_TRUE(QDir().mkpath(sourceFolder()));
        store.carts.insert("1001", {"Bread", 25});
        store.carts.insert("1003", {"Butter", 12});
    }

    cSplit& split() { return *splits.Split(1); }
    // The local copy is the destination log name for the day, which is the file the split opens.
    QString localCopy(std::int32_t day = logDay()) {
        return split().GetDestLogFileName(day, false);
    }
    void writeLocal(const QStringList& lines, const QByteArray& lineEnd = "\r\n") {
        writeLines(localCopy(), lines, lineEnd);
    }
    bool openDay() { return split().OpenLogFileByDate(logDay()); }

    // Every item of the built break gets the same scheduled time, so AddBreak files the whole
    // break under that time.
    static LogItemsPtr breakAt(const char* time, const QStringList& carts) {
        const LogItemsPtr items = ILogItems::Create();
        for (const QString& cart : carts) {
            const LogItemPtr item = ILogItem::Create();
            item->SetScheduledTime(secondsOf(time));
            item->SetCartReference(cart);
            items->Add(item);
        }
        return items;
    }
    // Collects the keys in index order, starting at 1 and stopping at the first index that gives
    // an empty key.
    QStringList keys() {
        QStringList all;
        for (std::int16_t i = 1; !split().GetBreakKey(i).isEmpty(); ++i)
            all.append(split().GetBreakKey(i));
        return all;
    }

    // The lines of a file and where each begins (positions count from 1, lines end in CR LF).
    static QList<qint64> positionsOf(const QStringList& lines) {
        QList<qint64> positions;
        // Positions are one-based, and each line adds its Latin-1 byte count plus 2 for CR LF, so
        // a 99-character line starting at 1 is followed by one starting at 102.
        qint64 position = 1;
        for (const QString& text : lines) {
            positions.append(position);
            position += text.toLatin1().size() + 2;
        }
        return positions;
    }
};

// Lines of chain B are skipped, so the day opens without breaks and the current break date keeps
// the day with a time of -1.
TEST_F(SplitBreaks, DayWithOnlyOtherChainsLoadsWithoutBreaks) {
    writeLocal({line("06:00:00", "B", "1", "Other", 10), "", line("07:00:00", "B", "2", "X", 5)});
    EXPECT_TRUE(openDay());
    EXPECT_FALSE(split().HasLogItems());
    EXPECT_EQ(split().GetCurrentBreakDate(), (SDDateTime{logDay(), -1}));
}

TEST_F(SplitBreaks, LookupsByTimeAndIndex) {
    writeLocal({line("09:00:00", "A", "1001", "Bread", 30), "",
                line("10:00:00", "A", "1002", "Milk", 20)});
    ASSERT_TRUE(openDay());
    const struct {
        float time;
        int exact, first, last;
        float firstTime, lastTime;
    } cases[] = {
        {32400, 1, 1, 1, 32400, 32400}, {34200, 0, 2, 1, 36000, 32400},
        {39600, 0, 0, 2, 39600, 36000}, {30000, 0, 1, 0, 32400, 30000},
        {36000, 2, 2, 2, 36000, 36000},
    };
    // The exact lookup gives 0 unless a break has that very time. The first lookup moves forward
    // to the next break and writes its time back. The last lookup moves back to the previous one.
    // For 09:30 (34200) that gives 2 at 36000 and 1 at 32400. Where no break lies in the asked
    // direction, 0 is returned and the time is left as it was.
    for (const auto& c : cases) {
        float first = c.time;
        float last = c.time;
        EXPECT_EQ(split().GetBreakIndexByTime(c.time), c.exact) << c.time;
        EXPECT_EQ(split().GetFirstBreakIndexByTime(first), c.first) << c.time;
        EXPECT_FLOAT_EQ(first, c.firstTime) << c.time;
        EXPECT_EQ(split().GetLastBreakIndexByTime(last), c.last) << c.time;
        EXPECT_FLOAT_EQ(last, c.lastTime) << c.time;
    }
    // Indexes 0 and 3 are outside the two loaded breaks, so they give a time of -1 and a null
    // break.
    EXPECT_FLOAT_EQ(split().GetBreakTime(0), -1);
    EXPECT_FLOAT_EQ(split().GetBreakTime(3), -1);
    EXPECT_FLOAT_EQ(split().GetBreakTime(2), 36000);
    EXPECT_EQ(split().GetBreak(0, 0, true), nullptr);
    EXPECT_EQ(split().GetBreak(3, 0, true), nullptr);
}

// A log whose breaks are not in order of time is searched in list order, as it always was.
TEST_F(SplitBreaks, LookupsOnADayOutOfOrderGoFromTheEnds) {
    // The list order is 10:00, 09:00, 11:00, which the table below walks from the ends.
    writeLocal({line("10:00:00", "A", "1", "T", 30), "", line("09:00:00", "A", "2", "T", 20), "",
                line("11:00:00", "A", "3", "T", 10)});
    ASSERT_TRUE(openDay());
    const struct {
        float time;
        int exact, first, last;
    } cases[] = {
        {34200, 0, 1, 2}, // 09:30: the 10:00 break comes first, the 09:00 one last
        {32400, 0, 1, 2}, // an earlier break later in the list is not found by its time
        {36000, 1, 1, 2}, {39600, 3, 3, 3}, {30000, 0, 1, 0},
    };
    for (const auto& c : cases) {
        float first = c.time;
        float last = c.time;
        EXPECT_EQ(split().GetBreakIndexByTime(c.time), c.exact) << c.time;
        EXPECT_EQ(split().GetFirstBreakIndexByTime(first), c.first) << c.time;
        EXPECT_EQ(split().GetLastBreakIndexByTime(last), c.last) << c.time;
    }
    // The 10:30 break takes index 3, where the 11:00 break stood, so insertion also goes by list
    // order and not by a sort.
    split().AddBreak(breakAt("10:30:00", {"4"}));
    EXPECT_EQ(split().GetBreak(3, 0, true)->Item(1)->CartReference(), "4")
        << "after the first break of a later time in list order";
}

// Keys look like "HH:mm:ss-NNN-001". The middle counter numbers the breaks that share a time and
// is padded to three digits, and it grows wider past 999, so the 1001st break at 09:00 is
// "09:00:00-1001-001".
TEST_F(SplitBreaks, KeysOfManyBreaksAtOneTimeCountOnPastAThousand) {
    writeLocal({line("09:00:00", "A", "1", "T", 30)});
    ASSERT_TRUE(openDay());
    for (int i = 0; i < 1000; ++i)
        split().AddBreak(breakAt("09:00:00", {"9"}));
    split().AddBreak(breakAt("08:00:00", {"8"}));
    const QStringList all = keys();
    // The count is 1002: the 1001 breaks at 09:00, one from the file and 1000 added, plus the
    // single 08:00 break, which sorts first.
    ASSERT_EQ(all.size(), 1002);
    EXPECT_EQ(all.first(), "08:00:00-001-001");
    EXPECT_EQ(all.at(1), "09:00:00-001-001");
    EXPECT_EQ(all.at(999), "09:00:00-999-001");
    EXPECT_EQ(all.last(), "09:00:00-1001-001");
}

// A new break goes after the existing breaks of its time, so the second 10:00 break gets counter
// 002 and index 4.
TEST_F(SplitBreaks, AddBreakInsertsByTimeAfterBreaksOfTheSameTime) {
    writeLocal({line("09:00:00", "A", "1", "T", 30), "", line("10:00:00", "A", "2", "T", 20)});
    ASSERT_TRUE(openDay());
    split().AddBreak(breakAt("09:30:00", {"9"}));
    split().AddBreak(breakAt("10:00:00", {"10"}));
    split().AddBreak(ILogItems::Create()); // no items: nothing happens
    split().AddBreak(nullptr);
    EXPECT_EQ(keys(), (QStringList{"09:00:00-001-001", "09:30:00-001-001", "10:00:00-001-001",
                                   "10:00:00-002-001"}));
    EXPECT_EQ(split().GetBreak(4, 0, true)->Item(1)->CartReference(), "10");
    EXPECT_EQ(split().GetCurrentBreakIndex(), 1) << "adding does not move the current break";
}

// Opening fails without a file, yet AddBreak still works, and the first break added to an empty
// day becomes current at 09:30 (34200).
TEST_F(SplitBreaks, AddBreakIntoAnEmptyDayMakesItCurrent) {
    EXPECT_FALSE(openDay()) << "no log for the day";
    split().AddBreak(breakAt("09:30:00", {"9"}));
    EXPECT_EQ(split().GetCurrentBreakIndex(), 1);
    EXPECT_EQ(split().GetCurrentBreakDate(), (SDDateTime{logDay(), 34200}));
}

TEST_F(SplitBreaks, CopiesAreApartAndOriginalsTakeTheirAudioItems) {
    // The day's first break is held with its audio items once the day opens; the second is not.
    writeLocal(
        {line("08:00:00", "A", "1003", "Butter", 10), "",
         line("09:00:00", "A", "1001", "Bread", 30, "R1"),
         AdvertLog_FN::MakeAdLogLine("09:00:00", "A", "1002", "Noted", "R2", 30, false, "call 100%")
             .value(),
         line("09:00:00", "A", "TSTRETCH", "", 90)});
    ASSERT_TRUE(openDay());
    // A false last argument gives a copy of break 2, while true gives the break held by the split.
    const LogItemsPtr copy = split().GetBreak(2, 0, false);
    ASSERT_EQ(copy->Count(), 3);
    const LogItemsPtr stored = split().GetBreak(2, 0, true);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(copy->Item(i), stored->Item(i));
        EXPECT_EQ(copy->Item(i)->Serialise(), stored->Item(i)->Serialise()) << "every field";
    }
    EXPECT_EQ(copy->Item(2)->Notes(), "call 100%");
    EXPECT_EQ(copy->Item(2)->FilePosition(), stored->Item(2)->FilePosition());
    EXPECT_FLOAT_EQ(copy->Item(3)->TimeStretchLength(), 90);
    copy->Item(1)->SetTitle("Changed");
    EXPECT_EQ(stored->Item(1)->Title(), "Bread");
    EXPECT_EQ(stored->Item(1)->HDItem(), nullptr) << "read without audio items";

    store.lookups = 0;
    // An argument of -1 makes the split look up audio for the stored break itself: two look-ups
    // for 1001 and 1002, none for the TSTRETCH line.
    const LogItemsPtr fresh = split().GetBreak(2, -1, true);
    EXPECT_EQ(fresh, stored) << "the stored break itself";
    EXPECT_EQ(store.lookups, 2) << "no look-up for TSTRETCH";
    ASSERT_NE(stored->Item(1)->HDItem(), nullptr);
    EXPECT_FLOAT_EQ(stored->Item(1)->AudioLength(), 25);
    EXPECT_EQ(stored->Item(2)->HDItem(), nullptr) << "not in the store";
    EXPECT_EQ(split().GetBreak(1, 0, false)->Item(1)->HDItem(), nullptr)
        << "a copy leaves the audio item behind";

    store.lookups = 0;
    // An argument of 1 looks up again only the item without an audio item. A loaded item is looked
    // up again only once the clock has run on past five seconds: after 4900 ms one look-up, after
    // 6000 ms two.
    split().GetBreak(2, 1, true);
    EXPECT_EQ(store.lookups, 1) << "only the missing audio item is looked up again";
    Clock::advance(4900);
    store.lookups = 0;
    split().GetBreak(2, 1, true);
    EXPECT_EQ(store.lookups, 1) << "under five seconds old: kept";
    Clock::advance(1100);
    store.lookups = 0;
    split().GetBreak(2, 1, true);
    EXPECT_EQ(store.lookups, 2) << "older than five seconds: looked up again";
}

TEST_F(SplitBreaks, BreakLengthOfTheLoadedDay) {
    writeLocal({line("09:00:00", "A", "1001", "Bread", 30), line("09:00:00", "A", "1002", "X", 30),
                "", line("10:00:00", "A", "1003", "Butter", 10)});
    ASSERT_TRUE(openDay());
    // Break 09:00 is 25 s of audio for 1001 plus 30 s scheduled for 1002, which is not in the
    // store.
    EXPECT_FLOAT_EQ(split().GetBreakLength(32400), 25 + 30) << "audio where known, else schedule";
    EXPECT_FLOAT_EQ(split().GetBreakLength(36000), 12);
    EXPECT_FLOAT_EQ(split().GetBreakLength(34200), 0) << "between breaks";
    EXPECT_FLOAT_EQ(split().GetBreakLength(39600), 0) << "after the last";
}

TEST_F(SplitBreaks, ReadBreakFromFileSkipsBreaksOfOtherChains) {
    const QStringList lines{line("06:00:00", "B", "1", "Other", 10),
                            line("06:05:00", "A", "500", "Own", 10, "REF")};
    writeLocal(lines);
    const QList<qint64> at = positionsOf(lines);
    QFile file(localCopy());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint64 end = -7;
    // From position 1 the chain-B line gives no break, but the end position still moves to the
    // start of the next line, so a caller can read on from there.
    EXPECT_EQ(split().ReadBreakFromFile(logDay(), file, 1, end, false), nullptr);
    EXPECT_EQ(end, at[1]);
    // With an offset of 1000 the numeric cart "500" is read as "1500".
    split().SetAudioHDOffset(1000);
    const LogItemsPtr own = split().ReadBreakFromFile(logDay(), file, end, end, false);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->Count(), 1);
    EXPECT_EQ(own->Item(1)->CartReference(), "1500");
    EXPECT_EQ(own->Item(1)->FilePosition(), at[1]);
    EXPECT_EQ(own->Item(1)->BreakDate(), logDay());
    // After the last line the end position is one past the file's final byte, since positions
    // count from 1.
    EXPECT_EQ(end, file.size() + 1);

    qint64 untouched = -7;
    // Position 0 and positions past the end give no break and leave the end position as it was.
    EXPECT_EQ(split().ReadBreakFromFile(logDay(), file, 0, untouched, false), nullptr);
    EXPECT_EQ(split().ReadBreakFromFile(logDay(), file, file.size() + 1, untouched, false),
              nullptr);
    EXPECT_EQ(untouched, -7);
}

TEST_F(SplitBreaks, EmptyLinesInsideABreakDoNotSplitIt) {
    // Without a final line break, too.
    writeLocal({line("06:00:00", "A", "1", "One", 10), "", line("06:00:00", "A", "2", "Two", 10),
                line("06:30:00", "A", "3", "Three", 10)},
               "\n");
    QFile file(localCopy());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Dropping the final "\n" leaves the last line without a terminator.
    file.resize(file.size() - 1);
    qint64 end = 0;
    const LogItemsPtr first = split().ReadBreakFromFile(logDay(), file, 1, end, false);
    ASSERT_NE(first, nullptr);
    // The empty line lies between two lines of the same time (06:00:00), so both stay in one
    // break.
    EXPECT_EQ(first->Count(), 2);
    const LogItemsPtr last = split().ReadBreakFromFile(logDay(), file, end, end, false);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Item(1)->CartReference(), "3") << "the last line is read whole";
    EXPECT_EQ(last->Item(1)->Title(), "Three");
    EXPECT_EQ(end, file.size() + 1);
}

TEST_F(SplitBreaks, BrokenNotesEscapeKeepsTheBreakWhole) {
    // Written by other software: "%G1" is no escape, and "%" ends the second line's notes.
    const QString broken = line("06:00:00", "A", "1", "One", 10).leftJustified(99) + "|100%G1+off";
    const QString dangling = line("06:00:00", "A", "2", "Two", 10).leftJustified(99) + "|50%";
    writeLocal({broken, dangling, line("06:00:00", "A", "3", "Three", 10)});
    ASSERT_TRUE(openDay());
    const LogItemsPtr items = split().GetBreak(1, 0, true);
    ASSERT_EQ(items->Count(), 3);
    EXPECT_EQ(items->Item(1)->Notes(), "100%G1+off") << "kept as it stands";
    EXPECT_EQ(items->Item(2)->Notes(), "50%");
    EXPECT_EQ(items->Item(3)->Title(), "Three");
}

TEST_F(SplitBreaks, LogItemFromALine) {
    split().SetAudioHDOffset(1000);
    // A TSTRETCH line gets no length of its own; its scheduled figure goes to TimeStretchLength
    // instead.
    const LogItemPtr stretch =
        split().GetLogItemFromLogLine(line("06:00:00", "A", "TSTRETCH", "", 120), false);
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->CartReference(), "TSTRETCH");
    EXPECT_FLOAT_EQ(stretch->Length(), 0);
    EXPECT_FLOAT_EQ(stretch->TimeStretchLength(), 120);

    const LogItemPtr item = split().GetLogItemFromLogLine(
        AdvertLog_FN::MakeAdLogLine("06:00:05", "A", "3", "Title", "SREF", 29, false, "a note")
            .value(),
        true);
    ASSERT_NE(item, nullptr);
    // 06:00:05 is 21605 s. The offset turns cart "3" into "1003", whose store entry gives an audio
    // length of 12 next to the scheduled 29.
    EXPECT_FLOAT_EQ(item->ScheduledTime(), 21605);
    EXPECT_EQ(item->CartReference(), "1003");
    EXPECT_EQ(item->Title(), "Title");
    EXPECT_EQ(item->SchedulerReference(), QString("SREF").leftJustified(40)) << "notes follow";
    EXPECT_FLOAT_EQ(item->Length(), 29);
    EXPECT_FLOAT_EQ(item->AudioLength(), 12) << "the audio item's length";
    EXPECT_NE(item->HDItem(), nullptr);
    EXPECT_EQ(item->Notes(), "a note");
    EXPECT_EQ(item->EngineCode(1), 2);
    EXPECT_EQ(item->EngineCode(2), 4);
    EXPECT_EQ(item->EngineValue(1), 50);
    EXPECT_EQ(item->EngineValue(2), 50);

    // A line of blanks gives no item.
    EXPECT_EQ(split().GetLogItemFromLogLine("    ", false), nullptr);
}

TEST_F(SplitBreaks, FirstBreakOfADayFromItsFile) {
    float time = 0;
    // Day 0 and negative days give no break.
    EXPECT_EQ(split().GetFirstBreakFromFile(0, time), nullptr);
    EXPECT_EQ(split().GetFirstBreakFromFile(-3, time), nullptr);

    // No local copy yet: the source log stands in.
    writeLines(split().GetSourceLogFileName(logDay(), false),
               {line("06:00:00", "B", "1", "Other", 10), line("06:10:00", "A", "2", "Own", 10),
                line("06:20:00", "A", "3", "Own", 10)});
    // The search starts at 360 s and finds the first own break at or after it, 06:10 (22200),
    // writing that time back. Starting at 22201 finds 06:20, and at 30000 there is none.
    time = 360;
    const LogItemsPtr found = split().GetFirstBreakFromFile(logDay(), time);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(time, 22200) << "the time found is written back";
    EXPECT_EQ(found->Item(1)->CartReference(), "2");
    time = 22201;
    EXPECT_EQ(split().GetFirstBreakFromFile(logDay(), time)->Item(1)->CartReference(), "3");
    time = 30000;
    EXPECT_EQ(split().GetFirstBreakFromFile(logDay(), time), nullptr);
}

TEST_F(SplitBreaks, BreakLengthFromAFileSumsOnlyThatBreak) {
    writeLocal({line("06:00:05", "A", "1001", "Bread", 30), line("06:00:05", "B", "1003", "B", 30),
                line("06:00:05", "A", "1003", "Butter", 30), "",
                line("06:00:05", "A", "1001", "After an empty line", 30),
                line("07:00:00", "A", "1002", "Unknown", 30)});
    const struct {
        const char* time;
        float length;
    } cases[] = {
        {"06:00:05", 25 + 12}, // other chains skipped; the empty line ends the sum
        {"06:00:00", 0},       // the first own break is later
        {"07:00:00", 0},       // carts the store does not know
        {"08:00:00", 0},       // no break
    };
    for (const auto& c : cases) {
        const SDDateTime at{logDay(), secondsOf(c.time)};
        EXPECT_FLOAT_EQ(split().GetBreakLengthFromFile(at), c.length) << c.time;
    }
    EXPECT_FLOAT_EQ(split().GetBreakLengthFromFile({logDay() + 1, 21605}), 0) << "no file";
}

TEST_F(SplitBreaks, BreakFromAFileCarriesItsAudioItems) {
    writeLocal({line("06:00:00", "A", "1003", "Butter", 30), "",
                line("06:30:00", "A", "1001", "Bread", 30),
                line("06:30:00", "A", "1002", "X", 30)});
    // 23400 is 06:30. Of that break's two carts, only 1001 is in the store and gets an audio item.
    const LogItemsPtr found = split().GetBreakFromFile({logDay(), 23400});
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->Count(), 2);
    EXPECT_FLOAT_EQ(found->Item(1)->AudioLength(), 25);
    EXPECT_EQ(found->Item(2)->HDItem(), nullptr);
    EXPECT_EQ(split().GetBreakFromFile({logDay(), 23000}), nullptr) << "no break at that time";
}

// Gives its data until the given byte, then fails every read.
class FailingDevice : public QBuffer {
public:
    // Unbuffered makes every read go through readData, so that no read-ahead buffer hides the
    // failure point.
    FailingDevice(const QByteArray& data, qint64 failAt) : m_failAt(failAt) {
        setData(data);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    // Reads are cut off at m_failAt, so the data ends exactly there; any read from that position
    // on reports an error with -1.
    qint64 readData(char* data, qint64 maxSize) override {
        if (pos() >= m_failAt)
            return -1;
        return QBuffer::readData(data, std::min(maxSize, m_failAt - pos()));
    }

private:
    qint64 m_failAt;
};

TEST_F(SplitBreaks, ReadThatFailsMidwayGivesNoBreakAndNoPosition) {
    const QByteArray text = (line("06:00:00", "A", "1", "One", 10) + "\r\n" +
                             line("06:00:00", "A", "2", "Two", 10) + "\r\n")
                                .toUtf8();
    FailingDevice device(text, 90);
    qint64 end = -7;
    // The device fails before the break has been read whole, so no break is given and the end
    // position is set to 0.
    EXPECT_EQ(split().ReadBreakFromFile(logDay(), device, 1, end, false), nullptr);
    EXPECT_EQ(end, 0) << "a caller looping on the position stops";
}

// A file-system entry that reports a size but refuses to be opened for reading, as a log
// file locked by another program does: a write-only kernel attribute.
QString unreadableFile() {
    // Walks the system's device attribute files for one that can be found and sized but not read.
    QDirIterator it("/sys/devices", QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        std::error_code error;
        const auto mode =
            std::filesystem::status(info.filePath().toStdString(), error).permissions();
        // The first entry whose permission bits are exactly owner-write and whose size is above
        // zero is taken. If there is none, the string is empty and the test that uses it is
        // skipped.
        if (!error && mode == std::filesystem::perms::owner_write && info.size() > 0)
            return info.filePath();
    }
    return QString();
}

TEST_F(SplitBreaks, FailedReadOfTheLoadedDayKeepsItsBreaks) {
    const QString unreadable = unreadableFile();
    if (unreadable.isEmpty())
        GTEST_SKIP() << "no unreadable file on this system";
    writeLocal({line("09:00:00", "A", "1", "T", 30), "", line("10:00:00", "A", "2", "T", 20)});
    ASSERT_TRUE(openDay());
    ASSERT_TRUE(QFile::remove(localCopy()));
    // The local copy becomes a link to the unreadable file, so opening the same day again fails
    // while reading.
    ASSERT_TRUE(QFile::link(unreadable, localCopy()));

    EXPECT_FALSE(openDay());
    // The failed read keeps both breaks and the current break date that the earlier open loaded.
    EXPECT_EQ(keys(), (QStringList{"09:00:00-001-001", "10:00:00-001-001"}));
    EXPECT_EQ(split().GetCurrentBreakDate(), (SDDateTime{logDay(), 32400}));
    // The failure writes two lines to the source folder's error file: a coded entry naming the
    // step and the file, then a note that the loaded breaks were kept.
    const QStringList errors = readLines(sourceFolder() + "/AD101115.ERR");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("[Code:E")) << errors[0].toStdString();
    EXPECT_TRUE(
        errors[0].endsWith("]Opening the log file during ReadLogFile (" + localCopy() + ")"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("Kept the 2 breaks loaded before")) << errors[1].toStdString();

    // The keeping holds only for the day already loaded; a failed open of another day leaves the
    // split without breaks.
    EXPECT_FALSE(split().OpenLogFileByDate(logDay() + 1)) << "another day";
    EXPECT_FALSE(split().HasLogItems()) << "the breaks of another day are not kept";
}

} // namespace
