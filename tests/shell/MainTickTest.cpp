#include "Clock.h"
#include "INetworkMaster.h"
#include "PlayerCodes.h"
#include "QtPrinters.h"
#include "SplitsFixture.h"
#include "TestFiles.h"
#include "cMainTick.h"

#include <QStringList>

#include <cstring>
#include <ctime>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// 12 March 2025, the day of every case.
QDate day() {
    return QDate(2025, 3, 12);
}
std::int32_t dayNumber(int offset = 0) {
    return SDDateTime::fromDate(day().addDays(offset)).Day;
}
SDDateTime at(const char* time, int dayOffset = 0) {
    return SDDateTime::fromDate(day().addDays(dayOffset),
                                QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000);
}
void setClock(const char* time, int dayOffset = 0) {
    Clock::setManual(QDateTime(day().addDays(dayOffset), QTime::fromString(time, "HH:mm:ss")));
}
QString text(const SDDateTime& moment) {
    return moment.toDateTime().toString("dd HH:mm:ss");
}

// Records every call the tick makes, as one line each; the state the tick reads is set by hand.
class RecordingTarget : public IMainTickTarget {
public:
    Settings settings;
    bool logCopy = false;
    std::int32_t logStatus = PlayerCodes::kStatusEmpty;
    SDDateTime current{0, -1.0f};
    SDDateTime lastLogCheck = at("00:00:00");
    float firstBreak = -1.0f;
    bool openSucceeds = true;
    bool cartGroupsChanged = false;
    // The two-minute cart-group check shows only where a case looks for it.
    bool recordCartGroups = false;
    QStringList calls;
    // Looks at the log's copy and play state, which reach into every split and player.
    mutable int stateLooks = 0;
    // The break that becomes current when the tick cues one, or when it checks the logs.
    std::optional<SDDateTime> currentAfterCue, currentAfterLogCheck;

    // How often the tick read the settings.
    mutable int settingsReads = 0;

    Settings CurrentSettings() const override {
        ++settingsReads;
        return settings;
    }
    bool LogCopyInProgress() const override {
        ++stateLooks;
        return logCopy;
    }
    std::int32_t LogStatus() const override {
        ++stateLooks;
        return logStatus;
    }
    SDDateTime GetCurrentBreakDate() const override { return current; }
    SDDateTime GetLastLogFileCheckSD() const override { return lastLogCheck; }
    float GetFirstBreakTimeByTime(float) const override { return firstBreak; }
    void CheckQVTSource() override { calls << "qvt"; }
    bool CheckForCGUpdates() override {
        if (recordCartGroups)
            calls << "cart groups";
        return cartGroupsChanged;
    }
    void UpdateCartGroupDisplays() override { calls << "redraw groups"; }
    void WriteToLogFile(const QString& line) override { calls << "log " + line; }
    bool BreakCueSD(const SDDateTime& sdBreak, bool exactTime, bool notifyNetwork) override {
        calls << QStringLiteral("cue %1 %2%3")
                     .arg(text(sdBreak), exactTime ? "exact" : "at-or-after",
                          notifyNetwork ? " notify" : "");
        if (currentAfterCue)
            current = *currentAfterCue;
        return true;
    }
    bool BreakCueInPlayers() override {
        calls << "cue in players";
        return true;
    }
    bool BreakPlay() override {
        calls << "play";
        return true;
    }
    bool OpenLogFileByDate(std::int32_t dayToOpen) override {
        calls << QStringLiteral("open %1").arg(dayToOpen - dayNumber());
        return openSucceeds;
    }
    void BreakCueFirstOfDay(std::int32_t dayToCue) override {
        calls << QStringLiteral("cue first of %1").arg(dayToCue - dayNumber());
    }
    bool CheckForUpdatedLogFile() override {
        calls << "check logs";
        if (currentAfterLogCheck)
            current = *currentAfterLogCheck;
        return true;
    }
    void CheckForFutureLogFiles() override { calls << "future logs"; }

    // The calls of one tick at that time.
    QStringList tickAt(cMainTick& tick, const char* time, int dayOffset = 0) {
        setClock(time, dayOffset);
        calls.clear();
        tick.Tick();
        return calls;
    }
};

class MainTick : public testing::Test {
protected:
    void SetUp() override {
        setClock("13:30:00");
        tick.SetTarget(&target);
        tick.Reset();
    }
    RecordingTarget target;
    cMainTick tick;
};

struct AutoPlayCase {
    const char* name;
    const char* time;
    std::int32_t status;
    QStringList expected;
};

class MainTickAutoPlay : public MainTick, public testing::WithParamInterface<AutoPlayCase> {};

TEST_P(MainTickAutoPlay, CuesFiveSecondsAheadAndPlaysOnTime) {
    const AutoPlayCase& c = GetParam();
    target.settings.AutoPlayLogItems = true;
    target.current = at("14:00:00");
    target.logStatus = c.status;
    EXPECT_EQ(target.tickAt(tick, c.time), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainTickAutoPlay,
    testing::Values(
        AutoPlayCase{"SixSecondsAhead", "13:59:54", PlayerCodes::kStatusEmpty, {}},
        AutoPlayCase{"FiveSecondsAhead", "13:59:55", PlayerCodes::kStatusEmpty, {"cue in players"}},
        AutoPlayCase{"OnTimeWithEmptyPlayers",
                     "14:00:00",
                     PlayerCodes::kStatusEmpty,
                     {"cue in players", "play"}},
        AutoPlayCase{"OnTimeAlreadyCued", "14:00:00", PlayerCodes::kStatusCued, {"play"}},
        AutoPlayCase{"AheadAlreadyCued", "13:59:57", PlayerCodes::kStatusCued, {}},
        AutoPlayCase{"WhileABreakPlays", "14:00:00", PlayerCodes::kStatusPlaying, {}}),
    [](const testing::TestParamInfo<AutoPlayCase>& info) { return info.param.name; });

TEST_F(MainTick, AutoPlayOffLeavesADueBreakAlone) {
    target.settings.DropLateLogItems = 5;
    target.current = at("14:00:00");
    EXPECT_EQ(target.tickAt(tick, "14:00:00"), QStringList());
}

TEST_F(MainTick, ALateBreakIsDroppedOnceAndTheNextBreakAtOrAfterNowIsCued) {
    target.settings.DropLateLogItems = 5;
    target.current = at("14:00:00");
    EXPECT_EQ(target.tickAt(tick, "14:04:59"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:05:00"),
              QStringList({"log [Code:ADT1] Automatically dumped 2025-03-12T14:00:00 break "
                           "because not told to play within time allowed",
                           "cue 12 14:05:00 at-or-after"}));
    // No later break could be cued: the same break is not reported again.
    EXPECT_EQ(target.tickAt(tick, "14:05:01"), QStringList());
    // The next break that is late gets its own line.
    target.current = at("14:10:00");
    EXPECT_EQ(target.tickAt(tick, "14:15:00").size(), 2);
}

TEST_F(MainTick, ADroppedBreakIsNeverPlayedEvenWhenNoLaterBreakTakesItsPlace) {
    target.settings.DropLateLogItems = 5;
    target.settings.AutoPlayLogItems = true;
    // The day's last break, late after an overrun: the cue finds nothing later, so it stays
    // current.
    target.current = at("23:50:00");
    const QStringList dropped = target.tickAt(tick, "23:55:00");
    EXPECT_EQ(dropped,
              QStringList({"log [Code:ADT1] Automatically dumped 2025-03-12T23:50:00 break "
                           "because not told to play within time allowed",
                           "cue 12 23:55:00 at-or-after"}));
    EXPECT_EQ(target.tickAt(tick, "23:55:01"), QStringList());
    // A later break that becomes current plays at its time as usual.
    target.current = at("23:58:00");
    EXPECT_EQ(target.tickAt(tick, "23:58:00"), QStringList({"cue in players", "play"}));
}

// What the tick itself changed counts in the same tick: the break cued in place of a dropped
// one plays when it is due, and a log check that moved the cued break to today leaves no
// re-sync to do.
TEST_F(MainTick, TheBreakTheTickMovedIsTheOneItGoesOnWith) {
    target.settings.DropLateLogItems = 5;
    target.settings.AutoPlayLogItems = true;
    target.current = at("14:00:00");
    target.currentAfterCue = at("14:05:00");
    EXPECT_EQ(target.tickAt(tick, "14:05:00"),
              QStringList({"log [Code:ADT1] Automatically dumped 2025-03-12T14:00:00 break "
                           "because not told to play within time allowed",
                           "cue 12 14:05:00 at-or-after", "cue in players", "play"}));

    RecordingTarget checked;
    checked.settings = {0, "", 0, false, 1, 0.0f, 1, 0.0f};
    checked.current = at("23:00:00", -1);
    checked.currentAfterLogCheck = at("14:00:00");
    cMainTick checkingTick(checked);
    setClock("13:30:00");
    checkingTick.Reset();
    EXPECT_EQ(checked.tickAt(checkingTick, "13:30:01"), QStringList({"check logs", "future logs"}));
}

TEST_F(MainTick, NothingRunsWhileALogIsCopiedOrABreakPlays) {
    target.settings = {0, "", 5, true, 2, 0.0f, 1, 0.0f};
    target.current = at("14:00:00");
    target.logCopy = true;
    EXPECT_EQ(target.tickAt(tick, "15:00:00"), QStringList());
    target.logCopy = false;
    target.logStatus = PlayerCodes::kStatusPlaying;
    EXPECT_EQ(target.tickAt(tick, "15:00:00"), QStringList());
}

// Ten times a second the tick finds nothing due: then it leaves the splits and players alone.
TEST_F(MainTick, LooksAtTheLogsStateOnlyWhenSomethingFallsDue) {
    target.settings = {0, "", 5, true, 0, 0.0f, 2, 20.0f};
    target.current = at("14:00:00");
    EXPECT_EQ(target.tickAt(tick, "13:30:05"), QStringList());
    EXPECT_EQ(target.stateLooks, 0);
    EXPECT_EQ(target.tickAt(tick, "13:59:55"), QStringList({"cue in players"}));
    EXPECT_GT(target.stateLooks, 0);
}

TEST_F(MainTick, LogCheckEveryIntervalAfterTheLastCheck) {
    target.settings.LogFilesCheckMode = 1;
    target.settings.LogFilesCheckInterval = 60.0f;
    target.lastLogCheck = at("13:59:00");
    EXPECT_EQ(target.tickAt(tick, "14:00:00"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:01"), QStringList({"check logs", "future logs"}));
}

TEST_F(MainTick, HourlyLogCheckRunsOnceAtItsSecondPastTheHour) {
    target.settings.LogFilesCheckMode = 2;
    target.settings.LogFilesCheckInterval = 20.0f;
    EXPECT_EQ(target.tickAt(tick, "13:59:59"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:19"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:20"), QStringList({"check logs", "future logs"}));
    EXPECT_EQ(target.tickAt(tick, "14:00:21"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:30:00"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "15:00:20"), QStringList({"check logs", "future logs"}));
}

TEST_F(MainTick, HourlyResyncCuesTheFirstBreakFromNowWithANoticeOncePerHour) {
    target.settings.LogResyncMode = 2;
    target.settings.LogReSyncInterval = 300.0f;
    target.current = at("13:00:00");
    target.firstBreak = 14 * 3600 + 10 * 60;
    EXPECT_EQ(target.tickAt(tick, "14:04:59"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:05:00"), QStringList({"cue 12 14:10:00 exact notify"}));
    EXPECT_EQ(target.tickAt(tick, "14:05:01"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:59:59"), QStringList());
}

TEST_F(MainTick, DailyResyncOpensTheNewDayOnTheFirstTickAfterMidnight) {
    target.settings.LogResyncMode = 1;
    target.settings.LogReSyncInterval = 300.0f;
    target.current = at("23:00:00");
    target.firstBreak = 6 * 3600;
    EXPECT_EQ(target.tickAt(tick, "23:59:59"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "00:00:00", 1),
              QStringList({"open 1", "cue 13 06:00:00 exact notify"}));
    target.current = at("06:00:00", 1);
    EXPECT_EQ(target.tickAt(tick, "00:10:00", 1), QStringList());
}

// After the day's last break no break is left to cue by the clock: the next day's first break is
// cued as after the last break, hourly and daily alike.
TEST_F(MainTick, AResyncAfterTheDaysLastBreakCuesTheNextDaysFirst) {
    target.firstBreak = -1.0f;
    target.settings.LogReSyncInterval = 300.0f;
    target.settings.LogResyncMode = 2;
    target.current = at("06:00:00", 1); // the next day's first, cued after the last break
    EXPECT_EQ(target.tickAt(tick, "23:05:00"), QStringList({"open 0", "cue first of 1"}));
    EXPECT_EQ(target.tickAt(tick, "23:05:01"), QStringList());

    // The next day's log not there yet: nothing is current, and the daily re-sync is due.
    target.settings.LogResyncMode = 1;
    target.current = SDDateTime{0, -1.0f};
    tick.Reset();
    EXPECT_EQ(target.tickAt(tick, "23:30:00"), QStringList({"open 0", "cue first of 1"}));
    target.firstBreak = 6 * 3600;
    EXPECT_EQ(target.tickAt(tick, "00:00:00", 1),
              QStringList({"open 1", "cue 13 06:00:00 exact notify"}));
}

// A day that cannot be opened (its log is not there yet) leaves the timing as it was: the
// re-sync is tried again ten seconds later, and again, until the day opens.
TEST_F(MainTick, AResyncWhoseDayCannotBeOpenedIsTriedAgainUntilItOpens) {
    target.settings.LogResyncMode = 1;
    target.settings.LogReSyncInterval = 300.0f;
    target.current = at("23:00:00");
    target.firstBreak = 6 * 3600;
    target.openSucceeds = false;
    EXPECT_EQ(target.tickAt(tick, "00:00:00", 1), QStringList({"open 1"}));
    EXPECT_EQ(target.tickAt(tick, "00:00:09", 1), QStringList());
    EXPECT_EQ(target.tickAt(tick, "00:00:10", 1), QStringList({"open 1"}));
    target.openSucceeds = true;
    EXPECT_EQ(target.tickAt(tick, "00:00:15", 1), QStringList());
    EXPECT_EQ(target.tickAt(tick, "00:00:20", 1),
              QStringList({"open 1", "cue 13 06:00:00 exact notify"}));
    target.current = at("06:00:00", 1);
    EXPECT_EQ(target.tickAt(tick, "00:10:00", 1), QStringList());
    EXPECT_EQ(target.tickAt(tick, "23:59:59", 1), QStringList()) << "once a day";
}

TEST_F(MainTick, AnHourlyResyncWithoutADayToOpenIsTriedEveryTenSeconds) {
    target.settings.LogResyncMode = 2;
    target.settings.LogReSyncInterval = 300.0f;
    target.current = SDDateTime{0, -1.0f}; // no split has a current break
    target.openSucceeds = false;
    EXPECT_EQ(target.tickAt(tick, "14:00:00"), QStringList({"open 0"}));
    EXPECT_EQ(target.tickAt(tick, "14:00:01"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:10"), QStringList({"open 0"}));
    tick.Reset();
    EXPECT_EQ(target.tickAt(tick, "14:00:11"), QStringList({"open 0"}))
        << "loading the profile starts afresh";
}

TEST_F(MainTick, ControlSourceIsReadAtMostOnceASecondWhateverTheOtherSettings) {
    target.settings.MasterMode = 3;
    target.settings.QVTSourceLocation = "/tmp/now.txt";
    EXPECT_EQ(target.tickAt(tick, "14:00:00"), QStringList({"qvt"}));
    EXPECT_EQ(target.tickAt(tick, "14:00:00"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:01"), QStringList({"qvt"}));
    target.settings.QVTSourceLocation.clear();
    EXPECT_EQ(target.tickAt(tick, "14:00:05"), QStringList());
}

TEST_F(MainTick, CartGroupsAreCheckedEveryTwoMinutesAndRedrawnOnlyWhenChanged) {
    target.settings.AutoPlayLogItems = true;
    target.recordCartGroups = true;
    EXPECT_EQ(target.tickAt(tick, "13:32:00"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "13:32:01"), QStringList({"cart groups"}));
    target.cartGroupsChanged = true;
    EXPECT_EQ(target.tickAt(tick, "13:33:00"), QStringList());
    EXPECT_EQ(target.tickAt(tick, "13:34:02"), QStringList({"cart groups", "redraw groups"}));
}

// A zone an hour ahead of UTC in summer, for one test.
class MainTickInSummerTime : public MainTick {
protected:
    void SetUp() override {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        tzset();
        MainTick::SetUp();
    }
    void TearDown() override {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

// The tick's hours and days are the zone's, and lateness counts from the break's local time.
TEST_F(MainTickInSummerTime, HoursAndLatenessAreTheZonesLocalTime) {
    constexpr int kJuly15 = 125;
    setClock("13:30:00", kJuly15);
    tick.Reset();
    target.settings.LogFilesCheckMode = 2;
    target.settings.LogFilesCheckInterval = 20.0f;
    EXPECT_EQ(target.tickAt(tick, "14:00:19", kJuly15), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:00:20", kJuly15), QStringList({"check logs", "future logs"}));

    target.settings.LogFilesCheckMode = 0;
    target.settings.DropLateLogItems = 5;
    target.current = at("14:10:00", kJuly15);
    EXPECT_EQ(target.tickAt(tick, "14:14:59", kJuly15), QStringList());
    EXPECT_EQ(target.tickAt(tick, "14:15:00", kJuly15),
              QStringList({"log [Code:ADT1] Automatically dumped 2025-07-15T14:10:00 break "
                           "because not told to play within time allowed",
                           "cue 15 14:15:00 at-or-after"}));
}

// A tick told how many events the program delivered, beside one that reads and checks everything
// every time, each with a target of its own: over the same stretch of ticks they must make the
// same calls at the same ticks. Between ticks the program delivers nothing but each tick's own
// timer event, except where a step says something else happened.
class QuietMainTick : public MainTick {
protected:
    struct Step {
        int dayOffset = 0;
        // Applied to both targets before the tick, through an event of its own.
        std::function<void(RecordingTarget&)> change;
        // The tick runs within another event's handling, which applies this after it, with no
        // event of its own.
        std::function<void(RecordingTarget&)> changeAfterNestedTick;
    };

    void SetUp() override {
        MainTick::SetUp();
        for (RecordingTarget* each : {&target, &quietTarget}) {
            each->settings.AutoPlayLogItems = true;
            each->settings.DropLateLogItems = 2;
            each->settings.LogResyncMode = 2;
            each->settings.LogReSyncInterval = 30.0f;
            each->settings.LogFilesCheckMode = 1;
            each->settings.LogFilesCheckInterval = 60.0f;
            each->recordCartGroups = true;
            each->current = at("14:00:00");
            each->lastLogCheck = at("13:30:00");
        }
        quietTick.SetTarget(&quietTarget);
        quietTick.SetEvents([this] { return cMainTick::Events{events, nested}; });
        quietTick.Reset();
    }
    // The calls of both ticks at each step; the differences, if any, as lines.
    QStringList differences(const std::vector<std::pair<QTime, Step>>& steps) {
        QStringList found;
        for (const auto& [time, step] : steps) {
            Clock::setManual(QDateTime(day().addDays(step.dayOffset), time));
            if (step.change) {
                step.change(target);
                step.change(quietTarget);
                ++events;
            }
            // The tick's own timer event.
            ++events;
            target.calls.clear();
            quietTarget.calls.clear();
            nested = bool(step.changeAfterNestedTick);
            tick.Tick();
            quietTick.Tick();
            nested = false;
            if (step.changeAfterNestedTick) {
                step.changeAfterNestedTick(target);
                step.changeAfterNestedTick(quietTarget);
            }
            // A log check notes its time, as the splits do.
            for (RecordingTarget* each : {&target, &quietTarget}) {
                if (each->calls.contains("check logs"))
                    each->lastLogCheck = SDDateTime::fromDateTime(Clock::now());
            }
            if (target.calls != quietTarget.calls)
                found << time.toString("HH:mm:ss.zzz") + ": " + target.calls.join(", ") +
                             " | quiet: " + quietTarget.calls.join(", ");
        }
        return found;
    }
    // Ticks every 100 ms from one time to another on the day of the case.
    static std::vector<std::pair<QTime, Step>> ticks(const char* from, const char* to,
                                                     int dayOffset = 0) {
        std::vector<std::pair<QTime, Step>> steps;
        const auto time = [](const char* text) {
            return QTime::fromString(text, std::strlen(text) > 8 ? "HH:mm:ss.z" : "HH:mm:ss");
        };
        for (QTime t = time(from); t <= time(to); t = t.addMSecs(100))
            steps.push_back({t, Step{dayOffset, {}, {}}});
        return steps;
    }
    int settingsReads(const RecordingTarget& which) const { return which.settingsReads; }

    RecordingTarget quietTarget;
    cMainTick quietTick;
    quint64 events = 0;
    bool nested = false;
};

// Through the break's cue five seconds ahead, its play, its drop two minutes late, the hour's
// re-sync, the minute's log check and the two-minute cart-group check.
TEST_F(QuietMainTick, DoesWhatEveryTickDoesAtTheSameTicksWhileNothingElseHappens) {
    // Nothing is due until a second before the break's cue.
    EXPECT_EQ(differences(ticks("13:58:00", "13:59:50")), QStringList());
    EXPECT_EQ(settingsReads(target), 1101);
    EXPECT_LT(settingsReads(quietTarget), 1101 / 5) << "most quiet ticks read nothing";
    EXPECT_EQ(differences(ticks("13:59:50.1", "14:03:00")), QStringList());
}

// The wall clock set back over the hour: the hour's re-sync is due again at once.
TEST_F(QuietMainTick, AWallClockSetBackIsLookedAtAtOnce) {
    for (RecordingTarget* each : {&target, &quietTarget}) {
        each->settings.AutoPlayLogItems = false;
        each->settings.DropLateLogItems = 0;
        each->current = at("15:00:00");
    }
    auto steps = ticks("14:00:40", "14:01:10");
    for (auto& step : ticks("13:59:58", "14:00:40"))
        steps.push_back(step);
    EXPECT_EQ(differences(steps), QStringList());
    EXPECT_LT(settingsReads(quietTarget), int(steps.size()) / 5);
}

// A change that comes through an event counts at the next tick: a break cued by hand for a time
// close ahead, and the settings dialog switching the drop on.
TEST_F(QuietMainTick, AChangeThatCameThroughAnEventCountsAtTheNextTick) {
    auto steps = ticks("13:50:00", "13:51:00");
    steps[100].second.change = [](RecordingTarget& each) { each.current = at("13:50:20"); };
    steps[300].second.change = [](RecordingTarget& each) {
        each.settings.AutoPlayLogItems = false;
        each.current = at("13:47:00");
    };
    steps[450].second.change = [](RecordingTarget& each) { each.settings.DropLateLogItems = 3; };
    EXPECT_EQ(differences(steps), QStringList());
}

// A modal dialog's loop, or a handler's processEvents, runs the tick within the handling of
// another event; what that handler changes after it, with no event of its own, counts at the
// next tick.
TEST_F(QuietMainTick, AChangeMadeAfterATickWithinAnotherEventsHandlingCountsAtTheNextTick) {
    auto steps = ticks("13:50:00", "13:50:30");
    steps[100].second.changeAfterNestedTick = [](RecordingTarget& each) {
        each.current = at("13:50:12");
    };
    EXPECT_EQ(differences(steps), QStringList());
}

// On real splits and files, with what goes down the tree recorded.
class MainTickOnSplits : public SplitsFixture, public INetworkMaster {
public:
    bool SendMessageToNetwork(const QString& line, std::int32_t, bool) override {
        down.append(line);
        return true;
    }
    bool SendMessageToMaster(const QString&) override { return true; }

protected:
    void listenToTheTree() {
        cSplits::Links links = splits.GetLinks();
        links.NetworkMaster = this;
        splits.SetLinks(links);
    }
    QStringList down;
};

// The hourly re-sync after the day's last break, with the next day's first break cued and
// breaks playing by themselves: nothing goes down the tree, nothing of the day plays again, and
// the next day's first break stays cued with its own adverts; the daily re-sync after midnight
// cues it with its notice, as ever.
TEST_F(MainTickOnSplits, AResyncAfterTheDaysLastBreakSendsNothingAndKeepsTheNextDaysFirst) {
    configureSplit(1, "A");
    ASSERT_TRUE(loadProfile(1));
    cSplit& split = *splits.Split(1);
    writeLines(split.GetDestLogFileName(logDay(), false),
               {line("10:00:00", "A", "1001", "Morning ad", 30),
                line("22:00:00", "A", "1002", "Evening ad", 30)});
    writeLines(split.GetDestLogFileName(logDay() + 1, false),
               {line("06:00:00", "A", "1003", "Breakfast ad", 30)});
    Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(22, 30)));
    ASSERT_TRUE(splits.BreakCueSD({logDay(), 22 * 3600.0f}, true, true, false, false, 0, false));
    ASSERT_TRUE(splits.BreakCueNext(false)); // as when the day's last break has played
    const SDDateTime nextDaysFirst{logDay() + 1, 6 * 3600.0f};
    const auto carts = [&] {
        QStringList held;
        for (int i = 1; i <= split.CurrentBreak()->Count(); ++i)
            held.append(split.CurrentBreak()->Item(i)->CartReference());
        return held;
    };
    ASSERT_EQ(splits.GetCurrentBreakDate(), nextDaysFirst);
    ASSERT_EQ(carts(), QStringList{"1003"});
    listenToTheTree();
    splits.Settings().SetAutoPlayLogItems(true);
    splits.Settings().SetLogResyncMode(2);
    splits.Settings().SetLogReSyncInterval(300.0f);
    cMainTick::SplitsTarget target(splits);
    cMainTick tick(target);
    tick.Reset();

    for (const QTime time : {QTime(23, 5, 0), QTime(23, 5, 1), QTime(23, 30, 0)}) {
        Clock::setManual(QDateTime(QDate(2010, 11, 15), time));
        tick.Tick();
        EXPECT_EQ(splits.GetCurrentBreakDate(), nextDaysFirst) << time.toString().toStdString();
        EXPECT_EQ(carts(), QStringList{"1003"}) << time.toString().toStdString();
    }
    EXPECT_EQ(down, QStringList());

    splits.Settings().SetLogResyncMode(1);
    Clock::setManual(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 5)));
    tick.Tick();
    EXPECT_EQ(down, QStringList{"LOG CUE 2010-11-16T06:00:00,0"});
    EXPECT_EQ(splits.GetCurrentBreakDate(), nextDaysFirst);
    EXPECT_EQ(carts(), QStringList{"1003"});
}

// The day's log arrives a while after midnight, and a later tick opens it and cues its first
// break, instead of the day going by without a re-sync.

TEST_F(MainTickOnSplits, ALogArrivingAfterMidnightIsCuedByALaterTick) {
    configureSplit(1, "A");
    ASSERT_TRUE(loadProfile(1));
    ASSERT_TRUE(QDir().mkpath(sourceFolder()));
    cSplit& split = *splits.Split(1);
    writeLines(split.GetDestLogFileName(logDay(), false),
               {line("23:00:00", "A", "1001", "Late ad", 30)});
    Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(22, 0)));
    ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));
    ASSERT_EQ(splits.GetCurrentBreakDate(), (SDDateTime{logDay(), 23 * 3600.0f}));
    splits.Settings().SetLogResyncMode(1);
    splits.Settings().SetLogReSyncInterval(300.0f);
    cMainTick::SplitsTarget target(splits);
    cMainTick tick(target);
    tick.Reset();

    Clock::setManual(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 5)));
    tick.Tick(); // no log for the new day yet
    const QString arrived = split.GetSourceLogFileName(logDay() + 1, false);
    writeLines(arrived, {line("06:00:00", "A", "1002", "Breakfast ad", 30)});
    TestFiles::setModified(arrived, Clock::now().addSecs(-60));
    Clock::setManual(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 20)));
    tick.Tick();
    EXPECT_EQ(splits.GetCurrentBreakDate(), (SDDateTime{logDay() + 1, 6 * 3600.0f}));
    EXPECT_EQ(split.CurrentBreak()->Count(), 1);
}

} // namespace
