/*
 * Tests how cSplits reports the shortest and longest break length at one time, or over a time
 * window, across two splits. It takes a split's lengths from its loaded day or, when nothing is
 * loaded, from its log file. The fixture gives each split its own destination folder and writes
 * the log lines each test needs. readRange drains a range object before taking its breaks, and
 * expectRange checks each break row by row. The last test checks that GetLargestBreak picks the
 * split whose break has more items, and returns split 1's list on a tie.
 */
#include "SplitsFixture.h"

#include "BreakLengthsRange.h"
#include "DebugCapture.h"

#include <optional>

namespace {

float secondsOf(const char* time) {
    // The division is integer, so any fractional second would be dropped before the cast. For
    // example, "10:00:00" gives 36000000 ms, which becomes 36000.
    return static_cast<float>(QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000);
}

// Two splits, chains A and B, whose logs the tests write themselves. Cart 1xxx lasts xxx
// seconds of audio.
class BreakLengths : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A", {{"LogFiles", "DestinationDirectory", folder("Local1")}});
        configureSplit(2, "B", {{"LogFiles", "DestinationDirectory", folder("Local2")}});
        // ASSERT_TRUE inside SetUp stops the test here if the profile fails to load, so no test
        // runs against half-built splits.
        ASSERT_TRUE(loadProfile(2));
        // This stores carts 1030, 1060, 1090 and 1120 with lengths of 30, 60, 90 and 120 seconds.
        for (int length : {30, 60, 90, 120})
            store.carts.insert(QString::number(1000 + length), {"Advert", float(length)});
    }

    static QString folder(const char* name) {
        const QString path = DataRoot::root() + QLatin1Char('/') + QLatin1String(name);
        // mkpath creates any missing parent folders and succeeds if the folder already exists, so
        // the path returned is always usable.
        QDir().mkpath(path);
        return path;
    }
    cSplit& split(int n) { return *splits.Split(n); }
    void writeLog(int n, std::int32_t day, const QStringList& lines) {
        writeLines(split(n).GetDestLogFileName(day, false), lines);
    }
    SDDateTime at(std::int32_t day, const char* time) { return {day, secondsOf(time)}; }
    std::optional<QList<cSplits::BreakLengths>> readRange(const SDDateTime& from,
                                                          const SDDateTime& to) {
        // An invalid window or an unloaded cSplits gives no range object, and that reaches the
        // caller as nullopt.
        const auto range = splits.GetBreakLengthsRange(from, to);
        if (!range)
            return std::nullopt;
        // Breaks is read only after ReadNext has run until AtEnd, so the list covers the whole
        // window.
        while (!range->AtEnd())
            range->ReadNext();
        return range->Breaks();
    }

    struct Row {
        std::int32_t day;
        const char* time;
        float shortest;
        float longest;
    };
    void expectRange(const std::optional<QList<cSplits::BreakLengths>>& found,
                     const QList<Row>& rows) {
        ASSERT_TRUE(found.has_value());
        // The sizes are checked with ASSERT first so that the indexing below stays inside found.
        ASSERT_EQ(found->size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto& got = (*found)[i];
            const Row& want = rows[i];
            // Each expectation streams the wanted time, so a failure names its row.
            EXPECT_EQ(got.Break.Day, want.day) << want.time;
            EXPECT_FLOAT_EQ(got.Break.Seconds, secondsOf(want.time)) << want.time;
            EXPECT_FLOAT_EQ(got.ShortestLength, want.shortest) << want.time;
            EXPECT_FLOAT_EQ(got.LongestLength, want.longest) << want.time;
        }
    }
};

TEST_F(BreakLengths, OneBreakFromLoadedDaysAndFromFiles) {
    const std::int32_t day = logDay();
    writeLog(1, day,
             {line("10:00:00", "A", "1090", "", 90), line("11:00:00", "A", "1030", "", 30)});
    // Split 2's two 60 s lines at 10:00 form one 120 s break. Against split 1's 90 s, that gives
    // shortest 90 and longest 120.
    writeLog(2, day,
             {line("10:00:00", "B", "1060", "", 60), line("10:00:00", "B", "1060", "", 60),
              line("12:00:00", "B", "1030", "", 30)});
    writeLog(1, day + 1, {line("10:00:00", "A", "1120", "", 120)});
    writeLog(2, day + 1, {line("10:00:00", "B", "1030", "", 30)});
    // Only split 1 has its day open.
    ASSERT_TRUE(split(1).OpenLogFileByDate(day));
    // Split 2 has nothing loaded: its lengths come from its file.

    const struct {
        std::int32_t day;
        const char* time;
        float shortest;
        float longest;
    } cases[] = {
        {day, "10:00:00", 90, 120},
        {day, "11:00:00", 30, 30}, // split 2 lacks it: its 0 does not hide split 1's length
        {day, "12:00:00", 30, 30}, // and the other way round
        {day, "13:00:00", 0, 0},
        {day + 1, "10:00:00", 30, 120},
    };
    for (const auto& c : cases) {
        // The -5 sentinels show whether GetBreakLengths writes its outputs.
        float shortest = -5;
        float longest = -5;
        EXPECT_TRUE(splits.GetBreakLengths(at(c.day, c.time), shortest, longest)) << c.time;
        EXPECT_FLOAT_EQ(shortest, c.shortest) << c.day << " " << c.time;
        EXPECT_FLOAT_EQ(longest, c.longest) << c.day << " " << c.time;
    }

    float shortest = -5;
    float longest = -5;
    // Day 0 has no logs, so the call returns false and leaves both outputs as they were.
    EXPECT_FALSE(splits.GetBreakLengths({0, 36000}, shortest, longest));
    EXPECT_FLOAT_EQ(shortest, -5) << "left as the caller set it";
    EXPECT_FLOAT_EQ(longest, -5);
}

TEST_F(BreakLengths, RangeMergesSplitsInTimeOrderAcrossMidnight) {
    const std::int32_t day = logDay();
    // 22:59:59 is one second before the window opens, so it is left out of the range below.
    writeLog(1, day,
             {line("22:59:59", "A", "1030", "", 30), line("23:00:00", "A", "1060", "", 60),
              line("23:30:00", "A", "1030", "", 30)});
    writeLog(2, day,
             {line("23:00:00", "B", "1090", "", 90), line("23:45:00", "B", "1060", "", 60)});
    writeLog(1, day + 1,
             {line("00:30:00", "A", "1030", "", 30), line("01:00:00", "A", "1120", "", 120),
              line("01:00:01", "A", "1030", "", 30)});
    writeLog(2, day + 1, {line("01:00:00", "B", "1090", "", 90)});
    // Split 1 has the second day loaded, split 2 reads both days from its files.
    ASSERT_TRUE(split(1).OpenLogFileByDate(day + 1));

    // At 23:00, split 1 has 60 and split 2 has 90, which gives the first row of 60 and 90.
    const auto found = readRange(at(day, "23:00:00"), at(day + 1, "01:00:00"));
    expectRange(found, {
                           {day, "23:00:00", 60, 90},
                           {day, "23:30:00", 0, 30},     // only split 1
                           {day, "23:45:00", 0, 60},     // only split 2: the order does not matter
                           {day + 1, "00:30:00", 0, 30}, // from the loaded day
                           {day + 1, "01:00:00", 90, 120}, // at the window's end: included
                       });
    // DateValue is the day plus the fraction of the day elapsed: 23:00 adds 23/24.
    EXPECT_NEAR((*found)[0].DateValue(), day + 23.0 / 24.0, 1e-6);
}

TEST_F(BreakLengths, InvalidRangesGiveNothing) {
    const std::int32_t day = logDay();
    // An end before the start gives no range.
    EXPECT_FALSE(readRange(at(day, "10:00:00"), at(day - 1, "11:00:00")));
    EXPECT_FALSE(readRange(at(0, "10:00:00"), at(day, "11:00:00")));
    // At most a year of days.
    const std::int32_t yearOn = day + cSplits::kMostRangeDays - 1;
    EXPECT_TRUE(readRange(at(day, "00:00:00"), at(yearOn, "23:59:59")));
    {
        const DebugCapture debug;
        // One day more crosses the limit, and the message names both counts.
        EXPECT_FALSE(readRange(at(day, "00:00:00"), at(yearOn + 1, "00:00:00")));
        EXPECT_TRUE(debug.text().contains("Exit as the date range spans 367 days, more than the "
                                          "366 days a range may span"))
            << debug.text().toStdString();
    }
    const auto empty = readRange(at(day, "10:00:00"), at(day, "11:00:00"));
    ASSERT_TRUE(empty.has_value()) << "a valid range without breaks is an empty list";
    EXPECT_TRUE(empty->isEmpty());

    // A default-constructed cSplits has no profile loaded, so both queries fail.
    cSplits unloaded;
    float shortest = 0;
    float longest = 0;
    EXPECT_FALSE(unloaded.GetBreakLengthsRange(at(day, "10:00:00"), at(day, "11:00:00")));
    EXPECT_FALSE(unloaded.GetBreakLengths(at(day, "10:00:00"), shortest, longest));
}

TEST_F(BreakLengths, LargestBreakKeepsTheFirstSplitOnATie) {
    const std::int32_t day = logDay();
    writeLog(1, day,
             {line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)});
    writeLog(2, day,
             {line("10:00:00", "B", "1060", "", 60), line("11:00:00", "B", "1060", "", 60),
              line("11:00:00", "B", "1090", "", 90)});
    ASSERT_TRUE(split(1).OpenLogFileByDate(day));
    ASSERT_TRUE(split(2).OpenLogFileByDate(day));

    // At 10:00, each split has a one-item break, which is a tie.
    const LogItemsPtr tie = splits.GetLargestBreak(secondsOf("10:00:00"));
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie, split(1).GetBreak(1, 0, true)) << "split 1's own list";
    const LogItemsPtr larger = splits.GetLargestBreak(secondsOf("11:00:00"));
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->Count(), 2);
    // No split has a break at 12:00.
    EXPECT_EQ(splits.GetLargestBreak(secondsOf("12:00:00")), nullptr);
}

} // namespace
