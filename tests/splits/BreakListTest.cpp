/*
 * Tests cBreakList, which holds breaks by position and keys each one by its time text plus a
 * running number among breaks sharing that text. breakAt builds a one-item break at a scheduled
 * time, and keysOf collects the keys from position 1 to Count. The second test backs the list with
 * LogDayLines. Breaks appended as line ranges are turned into items on the first Item call, and
 * the same pointer comes back on later calls.
 */
#include "AdvertLog_FN.h"
#include "LogDayLines.h"
#include "cBreakList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

LogItemsPtr breakAt(float time) {
    const LogItemsPtr items = ILogItems::Create();
    const LogItemPtr item = ILogItem::Create();
    item->SetScheduledTime(time);
    items->Add(item);
    return items;
}

QStringList keysOf(const cBreakList& list) {
    QStringList keys;
    // Positions are 1-based, running up to Count inclusive.
    for (int position = 1; position <= list.Count(); ++position)
        keys.append(list.Key(position));
    return keys;
}

// A break goes after the last (position 0) or at a position.
struct Step {
    float time;
    int position;
};

TEST(BreakList, KeysNumberTheBreaksOfOneTimeTextHoweverTheyCame) {
    // 21600 and 21600.4 both show as 06:00:00, so they get -002 and -003. 21599.6 rounds up to
    // 06:00:00. -0.4 gives "-00:00:00", apart from 0.4. The break inserted at position 2 is
    // numbered in arrival order (002), not by where it sits.
    const struct {
        const char* name;
        std::vector<Step> steps;
        QStringList keys;
    } cases[] = {
        {"in time order, within a second",
         {{21600, 0}, {21600, 0}, {21600.4f, 0}, {25200, 0}},
         {"06:00:00-001-001", "06:00:00-002-001", "06:00:00-003-001", "07:00:00-001-001"}},
        {"times that round to the next second",
         {{21599.6f, 0}, {21600.2f, 0}, {21600.6f, 0}},
         {"06:00:00-001-001", "06:00:00-002-001", "06:00:01-001-001"}},
        {"out of time order",
         {{25200, 0}, {21600, 0}, {25200, 0}},
         {"07:00:00-001-001", "06:00:00-001-001", "07:00:00-002-001"}},
        {"inserted among others of its time",
         {{21600, 0}, {25200, 0}, {21600, 2}, {21600, 0}},
         {"06:00:00-001-001", "06:00:00-002-001", "07:00:00-001-001", "06:00:00-003-001"}},
        {"either side of midnight's start",
         {{-0.4f, 0}, {0.4f, 0}},
         {"-00:00:00-001-001", "00:00:00-001-001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cBreakList list;
        for (const Step& step : c.steps) {
            // A position of 0 means append; any other value inserts at that position.
            if (step.position == 0)
                list.Append(breakAt(step.time));
            else
                list.Insert(breakAt(step.time), step.position);
        }
        EXPECT_EQ(keysOf(list), c.keys);
        list.Clear();
        // After Clear the counters reset, so the same time text is numbered 001 again.
        list.Append(breakAt(c.steps.front().time));
        EXPECT_TRUE(list.Key(1).endsWith("-001-001")) << "numbers start again after a clear";
    }
}

TEST(BreakList, ABreakOfLinesGetsItsItemsWhenFirstAskedForAndKeepsThem) {
    const auto day = std::make_shared<LogDayLines>(40000, 1000);
    const auto line = [](const char* time, const char* cart, const char* title) {
        return AdvertLog_FN::MakeAdLogLine(time, "A", cart, title, "REF", 30, false, "a note")
            .value()
            .toLatin1();
    };
    // Append's second argument is the file position, which comes back from FilePosition below.
    day->Append(line("06:00:00", "12", "First"), 1);
    day->Append(line("06:00:00", "TSTRETCH", "Stretch"), 120);
    day->Append(line("07:00:00", "13", "Third"), 300);
    cBreakList list;
    list.SetDayLines(day);
    list.AppendLines(21600, 0, 2);
    list.AppendLines(25200, 2, 1);
    // Inserting at position 2 moves the 07:00 break to position 3.
    list.Insert(breakAt(23400), 2);

    EXPECT_EQ(keysOf(list),
              (QStringList{"06:00:00-001-001", "06:30:00-001-001", "07:00:00-001-001"}));
    float at = 24000;
    // 24000 is 06:40. The first break at or after it is 07:00 (position 3), and the last at or
    // before it is 06:30 (position 2).
    EXPECT_EQ(list.FirstAtOrAfter(at), 3);
    EXPECT_EQ(list.LastAtOrBefore(at), 2);

    const LogItemsPtr first = list.Item(1);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(list.Item(1), first) << "the same items every time";
    const ILogItem& advert = *first->Item(1);
    // The line was written with cart "12", and it is expected back as "1012".
    EXPECT_EQ(advert.CartReference(), "1012");
    EXPECT_EQ(advert.Title(), "First");
    EXPECT_EQ(advert.Notes(), "a note");
    EXPECT_EQ(advert.Length(), 30.0f);
    EXPECT_EQ(advert.ScheduledTime(), 21600.0f);
    EXPECT_EQ(advert.FilePosition(), 1);
    EXPECT_EQ(advert.BreakDate(), 40000);
    const ILogItem& stretch = *first->Item(2);
    // A TSTRETCH line carries no length of its own; its 30 is read as the time-stretch length.
    EXPECT_EQ(stretch.Length(), 0.0f);
    EXPECT_EQ(stretch.TimeStretchLength(), 30.0f);
    EXPECT_EQ(stretch.FilePosition(), 120);
    ASSERT_EQ(list.Item(3)->Count(), 1);
    EXPECT_EQ(list.Item(3)->Item(1)->Title(), "Third");
    EXPECT_EQ(list.Item(3)->Item(1)->FilePosition(), 300);
}

} // namespace
