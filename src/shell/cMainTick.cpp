#include "cMainTick.h"

#include "Clock.h"
#include "LocalClock.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

namespace {

constexpr std::int32_t kControlSourceMode = 3;
constexpr int kSecondsPerHour = 3600;
constexpr int kHoursPerDay = 24;

int hourOf(const SDDateTime& moment) {
    return static_cast<int>(moment.Seconds) / kSecondsPerHour;
}

} // namespace

void cMainTick::Reset() {
    m_nowMs = Clock::nowMSecsSinceEpoch();
    const SDDateTime now = localNow();
    m_lastLogCheckHour = hourOf(now);
    m_lastResyncHour = hourOf(now);
    m_lastResyncDay = now.Day;
    m_lastCartGroupCheckMs = m_nowMs;
    m_lastResyncSlot = -1;
    m_nextResyncTryMs = kNotYet;
    m_quietUntilMs = kNotYet;
}

SDDateTime cMainTick::localNow() {
    return LocalClock::toSD(m_zone.toLocalMs(m_nowMs));
}

double cMainTick::secondsSinceMs(qint64 epochMs) const {
    return double(m_nowMs - epochMs) / 1000.0;
}

double cMainTick::secondsSince(const SDDateTime& moment) {
    return secondsSinceMs(epochMs(moment));
}

qint64 cMainTick::epochMs(const SDDateTime& moment) {
    for (const EpochOf& known : m_epochs) {
        if (known.Used && known.Moment == moment)
            return known.Ms;
    }
    EpochOf& slot = m_epochs[m_nextEpoch];
    m_nextEpoch = (m_nextEpoch + 1) % m_epochs.size();
    slot.Used = true;
    slot.Moment = moment;
    slot.Ms = moment.toDateTime().toMSecsSinceEpoch();
    return slot.Ms;
}

bool cMainTick::logChecksOn(const IMainTickTarget::Settings& settings) {
    return settings.DropLateLogItems != 0 || settings.AutoPlayLogItems ||
           settings.LogResyncMode != 0 || settings.LogFilesCheckMode != 0;
}

// An idle program ticks ten times a second: reading the settings and the splits each time
// costs more than everything else it does then.
void cMainTick::Tick() {
    if (!m_target)
        return;
    const Events events = m_events ? m_events() : Events{};
    if (!quietAt(Clock::nowMSecsSinceEpoch(), events))
        lookAndAct();
    // The handler this tick interrupted may change things once it goes on: the next tick looks.
    if (events.Nested)
        m_quietUntilMs = kNotYet;
    if (m_events)
        m_eventsSeen = m_events().Delivered;
}

bool cMainTick::quietAt(qint64 nowMs, const Events& events) const {
    if (!m_events || events.Nested || m_quietUntilMs == kNotYet ||
        events.Delivered != m_eventsSeen + 1)
        return false;
    // A wall clock set back may have gone back to another hour or day.
    return nowMs >= m_lookedAtMs && nowMs < m_quietUntilMs;
}

void cMainTick::lookAndAct() {
    const IMainTickTarget::Settings settings = m_target->CurrentSettings();
    m_nowMs = Clock::nowMSecsSinceEpoch();
    m_mayAct.reset();
    m_acted = false;
    m_lookedAtMs = m_nowMs;
    m_quietUntilMs = kNotYet;
    const qint64 localMs = m_zone.toLocalMs(m_nowMs);
    checkControlSource(settings);

    SDDateTime current{0, -1.0f};
    if (logChecksOn(settings)) {
        checkCartGroups();
        const SDDateTime now = LocalClock::toSD(localMs);
        // The cued break is looked up across the splits, so it is read again only after the
        // tick did something that may have moved it.
        current = m_target->GetCurrentBreakDate();
        if (current.Day > 0) {
            if (dropLateBreak(settings, current, now))
                current = m_target->GetCurrentBreakDate();
            if (settings.AutoPlayLogItems && autoPlay(current))
                current = m_target->GetCurrentBreakDate();
        }
        const int hour = hourOf(now);
        if (checkLogFiles(settings, now, hour))
            current = m_target->GetCurrentBreakDate();
        resync(settings, current, now, hour);
    }
    if (!m_acted)
        m_quietUntilMs = lookAgainMs(settings, current, localMs);
}

// Every moment at which a check can come due with nothing it reads changed. The hour and the day
// turn on a whole minute, and a zone changes its offset only then, so the tick looks again at
// each new minute of local time.
qint64 cMainTick::lookAgainMs(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                              qint64 localMs) {
    const auto atLocal = [&](qint64 local) { return m_nowMs + (local - localMs); };
    qint64 due = atLocal((LocalClock::floorDivide(localMs, LocalClock::kMsPerMinute) + 1) *
                         LocalClock::kMsPerMinute);
    const auto dueBy = [&due](qint64 moment) { due = std::min(due, moment); };
    const auto afterMs = [this](qint64 last, double seconds) {
        return last == kNotYet ? m_nowMs : last + qint64(seconds * 1000.0);
    };
    if (settings.MasterMode == kControlSourceMode && !settings.QVTSourceLocation.isEmpty())
        dueBy(afterMs(m_lastQVTSourceCheckMs, 1.0));
    if (!logChecksOn(settings))
        return due - kLookEarlyMs;
    dueBy(afterMs(m_lastCartGroupCheckMs, kCartGroupCheckSeconds));
    if (current.Day > 0 && current != m_droppedBreak) {
        const qint64 at = epochMs(current);
        if (settings.DropLateLogItems != 0)
            dueBy(at + qint64(settings.DropLateLogItems) * 60 * 1000);
        if (settings.AutoPlayLogItems)
            dueBy(at - qint64(kAutoCueLeadSeconds * 1000.0));
    }
    const SDDateTime now = LocalClock::toSD(localMs);
    const int hour = hourOf(now);
    const qint64 hourStart =
        LocalClock::floorDivide(localMs, kSecondsPerHour * 1000LL) * (kSecondsPerHour * 1000LL);
    const qint64 dayStart =
        LocalClock::floorDivide(localMs, LocalClock::kMsPerDay) * LocalClock::kMsPerDay;
    if (settings.LogFilesCheckMode == 1)
        dueBy(afterMs(epochMs(m_target->GetLastLogFileCheckSD()), settings.LogFilesCheckInterval));
    else if (settings.LogFilesCheckMode == 2 && hour != m_lastLogCheckHour)
        dueBy(atLocal(hourStart + qint64(settings.LogFilesCheckInterval * 1000.0f)));
    if (settings.LogResyncMode != 0) {
        if (now.Day > current.Day || now.Day > m_lastResyncDay)
            dueBy(m_nowMs);
        else if (settings.LogResyncMode == 1 && now.Day != m_lastResyncDay)
            dueBy(atLocal(dayStart + qint64(settings.LogReSyncInterval * 1000.0f)));
        else if (settings.LogResyncMode == 2 && hour != m_lastResyncHour)
            dueBy(atLocal(hourStart + qint64(settings.LogReSyncInterval * 1000.0f)));
    }
    return due - kLookEarlyMs;
}

// Asked once a tick, and only when something falls due: on most ticks nothing does, and the
// splits and players it reads are the tick's costliest look.
bool cMainTick::mayAct() {
    if (!m_mayAct)
        m_mayAct =
            !m_target->LogCopyInProgress() && m_target->LogStatus() != PlayerCodes::kStatusPlaying;
    return *m_mayAct;
}

void cMainTick::checkControlSource(const IMainTickTarget::Settings& settings) {
    if (settings.MasterMode != kControlSourceMode || settings.QVTSourceLocation.isEmpty())
        return;
    if (m_lastQVTSourceCheckMs != kNotYet && secondsSinceMs(m_lastQVTSourceCheckMs) < 1.0)
        return;
    m_acted = true;
    m_target->CheckQVTSource();
    m_lastQVTSourceCheckMs = m_nowMs;
}

void cMainTick::checkCartGroups() {
    if (m_lastCartGroupCheckMs != kNotYet &&
        secondsSinceMs(m_lastCartGroupCheckMs) <= kCartGroupCheckSeconds)
        return;
    if (!mayAct())
        return;
    m_acted = true;
    if (m_target->CheckForCGUpdates())
        m_target->UpdateCartGroupDisplays();
    m_lastCartGroupCheckMs = m_nowMs;
}

bool cMainTick::dropLateBreak(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                              const SDDateTime& now) {
    if (settings.DropLateLogItems == 0)
        return false;
    const double pastLimit = secondsSince(current) - double(settings.DropLateLogItems) * 60.0;
    if (pastLimit < 0.0 || current == m_droppedBreak || !mayAct())
        return false;
    m_acted = true;
    m_droppedBreak = current;
    m_target->WriteToLogFile(QStringLiteral("[Code:ADT1] Automatically dumped ") +
                             bwGeneral::FormatISODateTime(current) +
                             QStringLiteral(" break because not told to play within time allowed"));
    // The next break at or after now, not only one that starts this very second.
    m_target->BreakCueSD(now, false, false);
    return true;
}

bool cMainTick::autoPlay(const SDDateTime& current) {
    // A dropped break stays current when no later break could be cued; it is never played.
    if (current.Day <= 0 || current == m_droppedBreak)
        return false;
    const double elapsed = secondsSince(current);
    if (elapsed < -kAutoCueLeadSeconds || !mayAct())
        return false;
    bool acted = false;
    if (m_target->LogStatus() == PlayerCodes::kStatusEmpty) {
        m_target->BreakCueInPlayers();
        acted = true;
    }
    if (elapsed >= 0.0) {
        m_target->BreakPlay();
        acted = true;
    }
    m_acted = m_acted || acted;
    return acted;
}

bool cMainTick::checkLogFiles(const IMainTickTarget::Settings& settings, const SDDateTime& now,
                              int hour) {
    bool due = false;
    if (settings.LogFilesCheckMode == 1) {
        const SDDateTime last = m_target->GetLastLogFileCheckSD();
        due = static_cast<float>(secondsSince(last)) > settings.LogFilesCheckInterval;
    } else if (settings.LogFilesCheckMode == 2) {
        due = hour != m_lastLogCheckHour &&
              now.Seconds - float(kSecondsPerHour * hour) >= settings.LogFilesCheckInterval;
    }
    if (!due || !mayAct())
        return false;
    m_acted = true;
    m_target->CheckForUpdatedLogFile();
    m_target->CheckForFutureLogFiles();
    m_lastLogCheckHour = hour;
    return true;
}

bool cMainTick::resync(const IMainTickTarget::Settings& settings, const SDDateTime& current,
                       const SDDateTime& now, int hour) {
    if (settings.LogResyncMode == 0)
        return true;
    const std::int32_t today = now.Day;
    bool due = today > current.Day || today > m_lastResyncDay;
    if (!due && settings.LogResyncMode == 1)
        due = today != m_lastResyncDay && now.Seconds >= settings.LogReSyncInterval;
    if (!due && settings.LogResyncMode == 2)
        due = hour != m_lastResyncHour &&
              now.Seconds - float(kSecondsPerHour * hour) >= settings.LogReSyncInterval;
    const std::int64_t slot = settings.LogResyncMode == 1
                                  ? std::int64_t(today)
                                  : std::int64_t(today) * kHoursPerDay + hour;
    if (!due || slot == m_lastResyncSlot)
        return true;
    if (!mayAct())
        return false;
    // A day whose log is not there yet leaves the timing as it was and is tried again a little
    // later, so that a log arriving after midnight is still cued that day.
    if (m_nextResyncTryMs != kNotYet && m_nowMs < m_nextResyncTryMs)
        return false;
    m_acted = true;
    if (today != current.Day && !m_target->OpenLogFileByDate(today)) {
        m_nextResyncTryMs = m_nowMs + kResyncRetrySeconds * 1000;
        return false;
    }
    m_nextResyncTryMs = kNotYet;
    m_lastResyncSlot = slot;
    const float first = m_target->GetFirstBreakTimeByTime(now.Seconds);
    if (first >= 0.0f)
        m_target->BreakCueSD(SDDateTime{today, first}, true, true);
    else
        // No break is left today: the next is the next day's first, cued as after the day's
        // last break.
        m_target->BreakCueFirstOfDay(today + 1);
    m_lastResyncDay = today;
    m_lastResyncHour = hour;
    return true;
}

// The split collection behind the tick.

IMainTickTarget::Settings cMainTick::SplitsTarget::CurrentSettings() const {
    const cSettings& s = m_splits.Settings();
    Settings settings;
    settings.MasterMode = s.NetworkControl().MasterMode();
    settings.QVTSourceLocation = s.NetworkControl().QVTFileSource().SourceLocation();
    settings.DropLateLogItems = s.DropLateLogItems();
    settings.AutoPlayLogItems = s.AutoPlayLogItems();
    settings.LogResyncMode = s.LogResyncMode();
    settings.LogReSyncInterval = s.LogReSyncInterval();
    settings.LogFilesCheckMode = s.LogFilesCheckMode();
    settings.LogFilesCheckInterval = s.LogFilesCheckInterval();
    return settings;
}

bool cMainTick::SplitsTarget::LogCopyInProgress() const {
    return m_splits.LogCopyInProgress();
}
std::int32_t cMainTick::SplitsTarget::LogStatus() const {
    return m_splits.LogStatus();
}
SDDateTime cMainTick::SplitsTarget::GetCurrentBreakDate() const {
    return m_splits.GetCurrentBreakDate();
}
SDDateTime cMainTick::SplitsTarget::GetLastLogFileCheckSD() const {
    return m_splits.GetLastLogFileCheckSD();
}
float cMainTick::SplitsTarget::GetFirstBreakTimeByTime(float time) const {
    return m_splits.GetFirstBreakTimeByTime(time);
}
void cMainTick::SplitsTarget::CheckQVTSource() {
    m_splits.CheckQVTSource();
}
bool cMainTick::SplitsTarget::CheckForCGUpdates() {
    bool changed = m_splits.Settings().CheckForCGUpdates();
    // Every split is asked, also after an earlier one reloaded.
    for (int i = 1; i <= m_splits.NumberSplits(); ++i)
        changed = m_splits.Split(i)->CheckForCGUpdates() || changed;
    return changed;
}
void cMainTick::SplitsTarget::UpdateCartGroupDisplays() {
    if (OnCartGroupsChanged)
        OnCartGroupsChanged();
}
void cMainTick::SplitsTarget::WriteToLogFile(const QString& line) {
    m_splits.WriteToLogFile(line);
}
bool cMainTick::SplitsTarget::BreakCueSD(const SDDateTime& sdBreak, bool exactTime,
                                         bool notifyNetwork) {
    return m_splits.BreakCueSD(sdBreak, exactTime, true, notifyNetwork, true, 0, false);
}
bool cMainTick::SplitsTarget::BreakCueInPlayers() {
    return m_splits.BreakCueInPlayers(true, 0);
}
bool cMainTick::SplitsTarget::BreakPlay() {
    return m_splits.BreakPlay(true, 0);
}
// The day counts as opened when a split read a break of it from its log: until its log is there
// the tick tries again.
bool cMainTick::SplitsTarget::OpenLogFileByDate(std::int32_t day) {
    return m_splits.OpenLogFileByDate(day) && m_splits.GetCurrentBreakDate().Day == day;
}
void cMainTick::SplitsTarget::BreakCueFirstOfDay(std::int32_t day) {
    m_splits.BreakCueFirstOfDay(day, false);
}
bool cMainTick::SplitsTarget::CheckForUpdatedLogFile() {
    return m_splits.CheckForUpdatedLogFile(true);
}
void cMainTick::SplitsTarget::CheckForFutureLogFiles() {
    m_splits.CheckForFutureLogFiles();
}
