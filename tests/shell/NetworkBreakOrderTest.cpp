#include "IDateTimeUtility.h"
#include "PlayoutFixture.h"
#include "cMainTick.h"

#include <QDir>

#include <algorithm>
#include <set>

// Regional logs that differ in which breaks they hold, played through the day by the network's
// commands with one thing done between two breaks: the network's current break never goes back
// (but by a step back), every break that a split holds sounds once on it, and the master hears
// "LOG PLAYED" once for each break that sounded.

namespace {

struct Break {
    std::int32_t Day = 0;
    QString Time; // "HH:mm:ss"
    bool operator<(const Break& other) const {
        return std::tie(Day, Time) < std::tie(other.Day, other.Time);
    }
    bool operator==(const Break& other) const = default;
};

// Which splits lack which of the day's breaks.
struct LogShape {
    const char* name;
    int splits;
    QList<QPair<int, const char*>> lacking; // (split, break time of the first day)
};

enum class Action { Next, Previous, SaveAnAiredBreak, SaveTheCurrentBreak, ReRead, DayChange };

struct OrderCase {
    LogShape shape;
    Action action;
    // Done after this many breaks have played.
    int point;
};

QString actionName(Action action);

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.shape.name << ", " << actionName(c.action).toStdString() << " after " << c.point;
}

const QStringList kFirstDay{"06:00:00", "09:00:00", "12:00:00", "13:00:00"};
const QStringList kSecondDay{"06:00:00", "12:00:00"};

QString actionName(Action action) {
    switch (action) {
    case Action::Next:
        return "Next";
    case Action::Previous:
        return "Previous";
    case Action::SaveAnAiredBreak:
        return "SaveAiredBreak";
    case Action::SaveTheCurrentBreak:
        return "SaveCurrentBreak";
    case Action::ReRead:
        return "ReRead";
    case Action::DayChange:
        return "DayChange";
    }
    return QString();
}

class NetworkBreakOrder : public PlayoutFixture, public testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        for (const QStringList& times : {kFirstDay, kSecondDay})
            for (const QString& time : times)
                for (std::int32_t day : {logDay(), nextDay()})
                    ASSERT_TRUE(carts.AddCart(cartOf({day, time}), 0.2));
        cSettings& settings = splits.Settings();
        settings.SetGenerateLogFiles(true);
        settings.SetLogResyncMode(1);
        settings.SetLogReSyncInterval(300.0f);
        Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(5, 0)));
        loadSplits(GetParam().shape.splits);
        for (int n = 1; n <= GetParam().shape.splits; ++n) {
            writeDay(n, linesOf(n, logDay()), logDay());
            writeDay(n, linesOf(n, nextDay()), nextDay());
        }
        for (int n = 1; n <= GetParam().shape.splits; ++n)
            for (const Break& held : breaksOf(n))
                holding.insert({n, held});
    }

    // One cart a break, the same in every split: a reconcile record names the split by its
    // chain and the break by its cart.
    static QString cartOf(const Break& b) {
        return QString::number(b.Day == logDay() ? 2 : 3) + b.Time.left(2) + b.Time.mid(3, 2);
    }
    QList<Break> breaksOf(int n) const {
        QList<Break> breaks;
        for (const QString& time : kFirstDay) {
            const auto& lacking = GetParam().shape.lacking;
            const bool lacks = std::any_of(lacking.cbegin(), lacking.cend(), [&](const auto& gap) {
                return gap.first == n && time == QLatin1String(gap.second);
            });
            if (!lacks)
                breaks.append({logDay(), time});
        }
        for (const QString& time : kSecondDay)
            breaks.append({nextDay(), time});
        return breaks;
    }
    QStringList linesOf(int n, std::int32_t day) const {
        QStringList lines;
        for (const Break& b : breaksOf(n)) {
            if (b.Day != day)
                continue;
            lines += breakLines(n, b.Time.toLatin1().constData(), {{cartOf(b), 1}});
            lines.append(QString());
        }
        return lines;
    }
    static Break breakOf(const SDDateTime& date) {
        return {date.Day, IDateTimeUtility::SecondsToText(date.Seconds, IDateTimeUtility::fmtHMS)};
    }
    Break networkBreak() { return breakOf(splits.GetCurrentBreakDate()); }

    // Every break of any split, in time order.
    QList<Break> everyBreak() const {
        std::set<Break> all;
        for (const auto& [split, held] : holding)
            all.insert(held);
        return {all.begin(), all.end()};
    }

    // (split, break) of every reconcile record of both days.
    std::multiset<std::pair<int, Break>> aired() const {
        std::multiset<std::pair<int, Break>> found;
        for (const QString& name : QDir(sourceFolder()).entryList({"*.rec"}, QDir::Files)) {
            for (const QString& record : readLines(sourceFolder() + "/" + name)) {
                const int split = record.mid(9, 4).trimmed().at(0).unicode() - 'A' + 1;
                const QString cart = record.mid(14, 8).trimmed();
                const std::int32_t day = cart.startsWith('2') ? logDay() : nextDay();
                found.insert({split, {day, cart.mid(1, 2) + ":" + cart.mid(3, 2) + ":00"}});
            }
        }
        return found;
    }
    QStringList reportedPlayed() const {
        QStringList played;
        for (const QString& entry : journal.starting("up LOG PLAYED "))
            played.append(entry.mid(QStringLiteral("up LOG PLAYED ").size()));
        return played;
    }
    static QString iso(const Break& b) {
        return SDDateTime{b.Day, 0.0f}.date().toString("yyyy-MM-dd") + "T" + b.Time;
    }

    // What the case's action does to the network, as a station expects it; the real one.
    void act(Action action, QList<Break>& order, int& next) {
        switch (action) {
        case Action::Next:
            ASSERT_TRUE(splits.BreakCueNext(true));
            ++next;
            break;
        case Action::Previous:
            ASSERT_TRUE(splits.BreakCuePrevious(true, 0));
            if (next > 0 && order[next - 1].Day == order[next].Day)
                --next;
            break;
        case Action::SaveAnAiredBreak:
            // Each split saves its day's first break as it stands.
            for (int n = 1; n <= splits.NumberSplits(); ++n) {
                cSplit& split = *splits.Split(n);
                const LogItemsPtr items = split.GetBreak(1, 0, false);
                ASSERT_TRUE(items) << n;
                ASSERT_TRUE(split.SaveBreakIntoLog(split.GetBreakTime(1), items)) << n;
            }
            break;
        case Action::SaveTheCurrentBreak: {
            // Split 2 is given the network's break, in place of its own when it has one.
            const Break current = order[next];
            const LogItemsPtr items = splits.GetLargestBreak(splits.GetCurrentBreakDate().Seconds);
            ASSERT_TRUE(items);
            LogItemsPtr copy = ILogItems::Create();
            for (int i = 1; i <= items->Count(); ++i)
                copy->Add(items->Item(i)->Copy());
            ASSERT_TRUE(
                splits.Split(2)->SaveBreakIntoLog(splits.GetCurrentBreakDate().Seconds, copy));
            holding.insert({2, current});
            break;
        }
        case Action::ReRead: {
            // A new copy of the day's log arrives, as it was: the splits' source log is one
            // file, each split's lines by its chain code.
            const std::int32_t day = splits.GetCurrentBreakDate().Day;
            const QString source = splits.Split(1)->GetSourceLogFileName(day, false);
            QStringList lines;
            for (int n = 1; n <= splits.NumberSplits(); ++n) {
                lines += linesOf(n, day);
                // Long enough before the clock not to count as still being written, and later
                // than the local copy.
                TestFiles::setModified(splits.Split(n)->GetDestLogFileName(day, false),
                                       Clock::now().addSecs(-600));
            }
            writeLines(source, lines);
            TestFiles::setModified(source, Clock::now().addSecs(-480));
            ASSERT_TRUE(splits.CheckForUpdatedLogFile(true));
            break;
        }
        case Action::DayChange: {
            // Midnight passes with the network where it stands: the daily re-sync opens the new
            // day at its first break, and what was left of the day before never sounds.
            cMainTick::SplitsTarget target(splits);
            cMainTick tick(target);
            tick.Reset();
            Clock::setManual(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 5)));
            tick.Tick();
            while (order[next].Day == logDay())
                ++next;
            break;
        }
        }
    }

    std::set<std::pair<int, Break>> holding;
};

TEST_P(NetworkBreakOrder, NetworkOnlyMovesOnAndEachBreakSoundsOncePerSplitHoldingIt) {
    const OrderCase& c = GetParam();
    const QList<Break> order = everyBreak();
    QList<Break> stepOrder = order;
    // The start's cue, as at start-up.
    ASSERT_TRUE(splits.BreakCueSD(IDateTimeUtility::NowSD(), false, true, false, true, 0, false));

    std::multiset<std::pair<int, Break>> expectedAired;
    QStringList expectedPlayed;
    int next = 0;
    for (int played = 0; next < stepOrder.size(); ++played) {
        const Break before = networkBreak();
        if (played == c.point) {
            SCOPED_TRACE(actionName(c.action).toStdString());
            act(c.action, stepOrder, next);
            if (HasFatalFailure())
                return;
            if (next >= stepOrder.size())
                break;
            // Only a step back goes back.
            if (c.action != Action::Previous) {
                EXPECT_FALSE(networkBreak() < before)
                    << "went back from " << iso(before).toStdString() << " to "
                    << iso(networkBreak()).toStdString();
            }
        }
        const Break due = stepOrder[next];
        ASSERT_EQ(networkBreak(), due)
            << "after " << played << " breaks: " << iso(networkBreak()).toStdString()
            << " in place of " << iso(due).toStdString();
        for (const auto& [split, held] : holding)
            if (held == due)
                expectedAired.insert({split, due});
        expectedPlayed.append(iso(due));

        splits.BreakPlay(false, 0);
        ASSERT_TRUE(playToTheEnd());
        ++next;
        if (next < stepOrder.size()) {
            EXPECT_FALSE(networkBreak() < due) << "went back after " << iso(due).toStdString();
        }
    }

    const std::multiset<std::pair<int, Break>> sounded = aired();
    for (const auto& [split, b] : expectedAired)
        EXPECT_EQ(sounded.count({split, b}), expectedAired.count({split, b}))
            << "split " << split << " " << iso(b).toStdString();
    EXPECT_EQ(sounded.size(), expectedAired.size());
    EXPECT_EQ(reportedPlayed(), expectedPlayed);
}

const LogShape kShapes[] = {
    {"3SplitsOneLacksTheFirstBreak", 3, {{2, "06:00:00"}}},
    {"3SplitsOneLacksAMiddleBreak", 3, {{2, "09:00:00"}}},
    {"3SplitsOneLacksTheLastBreak", 3, {{2, "13:00:00"}}},
    {"4SplitsOneLacksTheFirstBreakOneHasTwo",
     4,
     {{2, "06:00:00"}, {4, "06:00:00"}, {4, "12:00:00"}}},
    {"4SplitsOneLacksAMiddleBreakOneHasTwo",
     4,
     {{2, "12:00:00"}, {4, "06:00:00"}, {4, "12:00:00"}}},
    {"4SplitsOneLacksTheLastBreakOneHasTwo",
     4,
     {{2, "13:00:00"}, {4, "06:00:00"}, {4, "12:00:00"}}},
};

std::vector<OrderCase> cases() {
    std::vector<OrderCase> all;
    for (const LogShape& shape : kShapes)
        for (Action action : {Action::Next, Action::Previous, Action::SaveAnAiredBreak,
                              Action::SaveTheCurrentBreak, Action::ReRead, Action::DayChange})
            for (int point = 0; point <= kFirstDay.size(); ++point)
                all.push_back({shape, action, point});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkBreakOrder, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return std::string(info.param.shape.name) + "_" +
                                    actionName(info.param.action).toStdString() + "_After" +
                                    std::to_string(info.param.point);
                         });

} // namespace
