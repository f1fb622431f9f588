#pragma once

#include "SDDateTime.h"
#include "ZoneOffset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class cSplits;

// What the main tick reads and calls. The program's split collection stands behind it
// (cMainTick::SplitsTarget); tests record the calls.
class IMainTickTarget {
public:
    struct Settings {
        std::int32_t MasterMode = 0;
        QString QVTSourceLocation;
        std::int16_t DropLateLogItems = 0; // minutes
        bool AutoPlayLogItems = false;
        std::int32_t LogResyncMode = 0; // 0 off, 1 daily, 2 hourly
        float LogReSyncInterval = 0.0f;
        std::int32_t LogFilesCheckMode = 0; // 0 off, 1 every interval, 2 hourly
        float LogFilesCheckInterval = 0.0f;
    };

    virtual ~IMainTickTarget() = default;

    // Read afresh on every tick after anything else happened, so a change in the settings
    // dialog counts at the next tick.
    virtual Settings CurrentSettings() const = 0;
    virtual bool LogCopyInProgress() const = 0;
    virtual std::int32_t LogStatus() const = 0;
    virtual SDDateTime GetCurrentBreakDate() const = 0;
    virtual SDDateTime GetLastLogFileCheckSD() const = 0;
    virtual float GetFirstBreakTimeByTime(float time) const = 0;

    virtual void CheckQVTSource() = 0;
    // The settings' and every split's check (all are asked); true when any group changed.
    virtual bool CheckForCGUpdates() = 0;
    virtual void UpdateCartGroupDisplays() = 0;
    virtual void WriteToLogFile(const QString& line) = 0;
    virtual bool BreakCueSD(const SDDateTime& sdBreak, bool exactTime, bool notifyNetwork) = 0;
    virtual bool BreakCueInPlayers() = 0;
    virtual bool BreakPlay() = 0;
    // False while the day has no log to open yet.
    virtual bool OpenLogFileByDate(std::int32_t day) = 0;
    // The day's first break, held whole as after the last break of the day before; nothing goes
    // to the network for it.
    virtual void BreakCueFirstOfDay(std::int32_t day) = 0;
    virtual bool CheckForUpdatedLogFile() = 0;
    virtual void CheckForFutureLogFiles() = 0;
};

// The 100 ms main tick: it decides when the control source is read, changed cart groups are
// re-read, a late break is dropped, a due break is cued and played, new logs are looked for and
// the cued break is re-synchronised to the clock. The work itself is the target's.
class cMainTick {
public:
    static constexpr int kIntervalMs = 100;
    static constexpr double kCartGroupCheckSeconds = 120.0;
    static constexpr double kAutoCueLeadSeconds = 5.0;
    // How soon a re-sync whose day could not be opened is tried again.
    static constexpr qint64 kResyncRetrySeconds = 10;

    cMainTick() = default;
    explicit cMainTick(IMainTickTarget& target) : m_target(&target) {}
    // Without a target the tick does nothing.
    void SetTarget(IMainTickTarget* target) { m_target = target; }
    // What the application says of the events it delivers: how many so far, and whether the tick
    // runs within the handling of another event, whose handler may go on changing things after
    // it with no event of its own.
    struct Events {
        quint64 Delivered = 0;
        bool Nested = false;
    };
    // While only the tick's own timer event came since the last tick, nothing the tick reads
    // can have changed, and until a second before the first moment one of its checks can fall
    // due a tick has nothing to do. Without it every tick reads and checks everything.
    void SetEvents(std::function<Events()> events) { m_events = std::move(events); }

    // What loading the profile does to the timing: checks and re-syncs count from now.
    void Reset();
    void Tick();

    // The split collection as the tick's target.
    class SplitsTarget;

private:
    static constexpr qint64 kLookEarlyMs = 1000;

    // Nothing changed since the last tick and nothing can fall due yet.
    bool quietAt(qint64 nowMs, const Events& events) const;
    void lookAndAct();
    // A second before the first moment a check can fall due while nothing the tick reads changes.
    qint64 lookAgainMs(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                       qint64 localMs);
    // Any of the settings that turn on the tick's work on the log and its breaks.
    static bool logChecksOn(const IMainTickTarget::Settings& settings);
    // No log copy runs and the log does not play: the tick may do what falls due.
    bool mayAct();
    void checkControlSource(const IMainTickTarget::Settings& settings);
    void checkCartGroups();
    // Each of these says whether it called on the target, which may have moved the cued break.
    bool dropLateBreak(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                       const SDDateTime& now);
    bool autoPlay(const SDDateTime& current);
    // Seconds from the moment until this tick's now; negative while it lies ahead.
    double secondsSince(const SDDateTime& moment);
    qint64 epochMs(const SDDateTime& moment);
    double secondsSinceMs(qint64 epochMs) const;
    // This tick's now as local day and time.
    SDDateTime localNow();
    bool checkLogFiles(const IMainTickTarget::Settings& settings, const SDDateTime& now, int hour);
    // False ends the tick.
    bool resync(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                const SDDateTime& now, int hour);

    IMainTickTarget* m_target = nullptr;
    std::optional<bool> m_mayAct; // this tick's answer, once asked
    // The tick's now since the epoch, taken once a tick: a local-time conversion costs a
    // look at the zone file, ten times a second.
    qint64 m_nowMs = 0;
    ZoneOffset m_zone;
    static constexpr qint64 kNotYet = -1;
    qint64 m_lastQVTSourceCheckMs = kNotYet;
    qint64 m_lastCartGroupCheckMs = kNotYet;
    // The moments the tick compares (the cued break, the last log check) change seldom, so
    // their conversions to the epoch are kept.
    struct EpochOf {
        bool Used = false;
        SDDateTime Moment;
        qint64 Ms = 0;
    };
    std::array<EpochOf, 4> m_epochs{};
    std::size_t m_nextEpoch = 0;
    std::int32_t m_lastLogCheckHour = -1;
    std::int32_t m_lastResyncDay = -1;
    std::int32_t m_lastResyncHour = -1;
    // The break already dropped, so one late break gets one line.
    SDDateTime m_droppedBreak{0, -1.0f};
    // The slot (day, or day and hour) of the last re-sync tried, so a re-sync that finds nothing
    // is not tried again on every tick.
    std::int64_t m_lastResyncSlot = -1;
    // No re-sync before this moment: its day could not be opened just now.
    qint64 m_nextResyncTryMs = kNotYet;
    std::function<Events()> m_events;
    quint64 m_eventsSeen = 0;
    // The last tick that read and checked everything, and until when nothing falls due after it.
    qint64 m_lookedAtMs = kNotYet;
    qint64 m_quietUntilMs = kNotYet;
    // This tick called on the target, which may have changed what the next one reads.
    bool m_acted = false;
};

class cMainTick::SplitsTarget : public IMainTickTarget {
public:
    explicit SplitsTarget(cSplits& splits) : m_splits(splits) {}

    Settings CurrentSettings() const override;
    bool LogCopyInProgress() const override;
    std::int32_t LogStatus() const override;
    SDDateTime GetCurrentBreakDate() const override;
    SDDateTime GetLastLogFileCheckSD() const override;
    float GetFirstBreakTimeByTime(float time) const override;
    void CheckQVTSource() override;
    bool CheckForCGUpdates() override;
    void UpdateCartGroupDisplays() override;
    void WriteToLogFile(const QString& line) override;
    bool BreakCueSD(const SDDateTime& sdBreak, bool exactTime, bool notifyNetwork) override;
    bool BreakCueInPlayers() override;
    bool BreakPlay() override;
    bool OpenLogFileByDate(std::int32_t day) override;
    void BreakCueFirstOfDay(std::int32_t day) override;
    bool CheckForUpdatedLogFile() override;
    void CheckForFutureLogFiles() override;

    // Redraws the cart-group panels after a change; set by the main window.
    std::function<void()> OnCartGroupsChanged;

private:
    cSplits& m_splits;
};
