#include "SplitsFixture.h"

#include <QDirIterator>

namespace {

class SaveBreak : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A", {{"Audio", "HDOffset", "100"}});
        ASSERT_TRUE(loadProfile(1));
        writeLines(log(), {line("09:00:00", "A", "1001", "Early", 30), "",
                           line("10:00:00", "A", "1002", "Old one", 30),
                           line("10:00:00", "B", "1003", "Other chain", 30),
                           line("10:00:00", "A", "1004", "Old two", 30), "",
                           line("11:00:00", "A", "1005", "Late", 30)});
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
    }
    cSplit& split() { return *splits.Split(1); }
    QString log() { return split().GetDestLogFileName(logDay(), false); }
    static LogItemsPtr items(const QList<std::pair<QString, float>>& carts) {
        LogItemsPtr list = ILogItems::Create();
        for (const auto& [cart, length] : carts) {
            LogItemPtr item = ILogItem::Create();
            item->SetCartReference(cart);
            item->SetTitle("New");
            item->SetLength(length);
            item->SetTimeStretchLength(length);
            list->Add(item);
        }
        return list;
    }
    static float at(const char* time) {
        return QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000.0f;
    }
    // The log's lines without the ones the fixture wrote.
    QStringList added(const QStringList& lines) {
        QStringList found;
        for (const QString& each : lines) {
            if (each.contains("New"))
                found.append(each);
        }
        return found;
    }
};

TEST_F(SaveBreak, ReplacesTheSplitsLinesOfThatTimeWhereTheFirstStood) {
    ASSERT_TRUE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1334", 20}, {"TSTRETCH", 60}})));
    EXPECT_EQ(readLines(log()), QStringList({line("09:00:00", "A", "1001", "Early", 30), "",
                                             line("10:00:00", "A", "1234", "New", 20),
                                             line("10:00:00", "A", "TSTRETCH", "New", 60),
                                             line("10:00:00", "B", "1003", "Other chain", 30), "",
                                             line("11:00:00", "A", "1005", "Late", 30)}))
        << "the cart offset undone; the stretch length written; other chains kept";
    QDirIterator leftovers(split().LogDestinationDirectory(), {"*.tmp", "*.TMP"}, QDir::Files);
    EXPECT_FALSE(leftovers.hasNext()) << "no temporary or backup file stays";
    EXPECT_EQ(split().GetBreak(2, 0, true)->Count(), 2) << "the log was read again";
}

TEST_F(SaveBreak, NewBreakGoesInTimeOrder) {
    const struct {
        const char* time;
        int lineIndex;
    } cases[] = {{"10:30:00", 6}, {"12:00:00", 7}, {"08:00:00", 0}};
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(split().SaveBreakIntoLog(at(c.time), items({{"1400", 10}}))) << c.time;
        const QStringList lines = readLines(log());
        EXPECT_EQ(lines.indexOf(line(c.time, "A", "1300", "New", 10)), c.lineIndex) << c.time;
        EXPECT_EQ(lines.size(), 8) << "no empty line added";
    }
}

TEST_F(SaveBreak, RefusedWhileThePlayerPlaysOrACopyRuns) {
    const QStringList before = readLines(log());
    players.player(split().LogPlayer()).status = PlayerCodes::kStatusPlaying;
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}})));
    players.player(split().LogPlayer()).status = PlayerCodes::kStatusEmpty;
    split().SetLogCopyInProgress(true);
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}})));
    split().SetLogCopyInProgress(false);
    EXPECT_FALSE(split().SaveBreakIntoLog(-1.0f, items({{"1400", 10}})));
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), nullptr));
    EXPECT_EQ(readLines(log()), before);
}

} // namespace
