/*
 * Owns up to four splits and the profile settings, and answers for all the splits together by
 * looping over split 1 to the loaded count. LoadProfile creates a split for each slot it needs,
 * reads its settings, and refuses a player that an earlier split already uses. Only then does it
 * map the log players and mark the profile as loaded. The break searches and the current break
 * date combine the answers of the individual splits. Per-split record problems and waiting
 * error-log line counts are kept in arrays, and any change to them raises RecordProblemChanged.
 * While a log check runs, ResumeFrom gives the break that was current when the check began.
 */
#include "cSplits.h"

#include "AdvertLog_FN.h"
#include "IDateTimeUtility.h"
#include "ISplitDisplay.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "cSettings.h"
#include "cSplit.h"

#include <algorithm>
#include <numeric>

cSplits* gSplits = nullptr;

cSplits::cSplits()
    : m_settings(std::make_unique<cSettings>()), m_currentQVTItems(ILogItems::Create()) {}

cSplits::~cSplits() {
    // The splits store their cart groups as they go, and may still read the settings then.
    for (auto& slot : m_splitSlots)
        slot.reset();
    m_settings.reset();
}

// The count is clamped to 0..4, so a setting of 6 gives 4. A slot is filled, and its split
// listened to, only when it is empty, so a reload reuses the existing splits. Splits above the new
// count stay in their slots, but Split() no longer returns them.
bool cSplits::LoadProfile(const QString& profileName) {
    // The new count holds even when the load then fails.
    m_numberSplits =
        static_cast<std::int16_t>(std::clamp<int>(m_settings->NumberSplits(), 0, kMaxSplits));
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (!m_splitSlots[i - 1]) {
            m_splitSlots[i - 1] = std::make_unique<cSplit>(*this);
            listenToSplit(*m_splitSlots[i - 1]);
        }
    }
    m_loadRefusal.clear();
    for (int index = 1; index <= m_numberSplits; ++index) {
        cSplit& split = *m_splitSlots[index - 1];
        // A split whose settings cannot be read gets its settings dialog; cancelling it ends the
        // load, with m_profileLoaded left as it was and the log players not mapped.
        if (!split.ReadSettings(profileName, static_cast<std::int16_t>(index)) &&
            !split.DisplaySettings()) {
            m_loadRefusal = QStringLiteral("the settings of ") + split.NumberedName() +
                            QStringLiteral(" were cancelled, and it has no directory to check "
                                           "for new log files");
            split.TakeBackMadeFolders();
            return false;
        }
        // Each split is checked only against the splits before it, whose settings have already
        // been read.
        if (!refusePlayerClashes(index))
            return false;
    }
    mapLogPlayers();
    m_profileLoaded = true;
    return true;
}

// Each earlier split is asked once; after a confirmed dialog the check moves on to the next
// earlier split with the corrected settings.
bool cSplits::refusePlayerClashes(int index) {
    cSplit& split = *m_splitSlots[index - 1];
    for (int i = 1; i < index; ++i) {
        const cSplit& earlier = *m_splitSlots[i - 1];
        const QString clash =
            earlier.PlayerClash(index, split.LogPlayer(), split.CartGroupPrimaryPlayer());
        if (clash.isEmpty())
            continue;
        MessageBox::show(clash, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        if (!split.DisplaySettings()) {
            m_loadRefusal =
                QStringLiteral("the settings of Split %1 were cancelled: ").arg(index) + clash;
            split.TakeBackMadeFolders();
            return false;
        }
    }
    return true;
}

ISplitDisplay* cSplits::SplitDisplay(int splitNumber) const {
    // The range is checked against kMaxSplits, not against the loaded count, so a window can be
    // returned for a split the profile does not load.
    return splitNumber >= 1 && splitNumber <= kMaxSplits ? m_links.SplitDisplays[splitNumber - 1]
                                                         : nullptr;
}

cSplit* cSplits::Split(int index) const {
    return index >= 1 && index <= m_numberSplits ? m_splitSlots[index - 1].get() : nullptr;
}

// The result is empty when the cart itself passes, and also when no loaded split has the player
// assigned.
QString cSplits::PlayRecordRefusal(int player, const QString& cart) const {
    const QString refusal = AdvertLog_FN::CartRefusal(cart);
    if (refusal.isEmpty())
        return refusal;
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (const cSplit* split = Split(i); split && split->IsPlayerAssigned(player))
            return QStringLiteral("player %1 is %2's, whose as-run record could not name cart "
                                  "%3: %4")
                .arg(QString::number(player), split->NumberedName(), cart, refusal);
    }
    return QString();
}

void cSplits::CheckForFutureLogFiles() {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (ISplitDisplay* display = SplitDisplay(i))
            display->CheckForFutureLogFiles();
    }
}

std::int32_t cSplits::LogStatus() const {
    // Starting from kStatusEmpty, the lowest status among the splits wins.
    std::int32_t lowest = PlayerCodes::kStatusEmpty;
    for (int i = 1; i <= m_numberSplits; ++i)
        lowest = std::min(lowest, Split(i)->LogStatus());
    return lowest;
}

bool cSplits::LogCopyInProgress() const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (Split(i)->LogCopyInProgress())
            return true;
    }
    return false;
}

QList<cSplit*> cSplits::splitsOnDay(std::optional<std::int32_t> onDay) const {
    QList<cSplit*> found;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit* split = Split(i);
        if (!onDay || split->GetCurrentBreakDate().Day == *onDay)
            found.append(split);
    }
    return found;
}

QList<float> cSplits::breakTimesFound(float time, std::int16_t (cSplit::*find)(float&) const,
                                      std::optional<std::int32_t> onDay) const {
    QList<float> times;
    for (cSplit* split : splitsOnDay(onDay)) {
        // The search may move the time it is given, so each split starts from its own copy of the
        // original time.
        float searched = time;
        const std::int16_t index = (split->*find)(searched);
        // An index of 0 or less means the split found no break.
        const LogItemsPtr items = index > 0 ? split->GetBreak(index, 0, true) : nullptr;
        if (items && items->Count() > 0)
            times.append(cBreakList::BreakTime(*items));
    }
    return times;
}

float cSplits::GetFirstBreakTimeByTime(float earliestTime,
                                       std::optional<std::int32_t> onDay) const {
    const QList<float> times =
        breakTimesFound(earliestTime, &cSplit::GetFirstBreakIndexByTime, onDay);
    return times.isEmpty() ? -1.0f : *std::min_element(times.cbegin(), times.cend());
}

float cSplits::GetLastBreakTimeByTime(float latestTime, std::optional<std::int32_t> onDay) const {
    const QList<float> times = breakTimesFound(latestTime, &cSplit::GetLastBreakIndexByTime, onDay);
    return times.isEmpty() ? -1.0f : *std::max_element(times.cbegin(), times.cend());
}

bool cSplits::HoldsLogOfDay(std::int32_t day) const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        const cSplit& split = *Split(i);
        if (split.HasLogItems() && split.GetCurrentBreakDate().Day == day)
            return true;
    }
    return false;
}

SDDateTime cSplits::GetCurrentBreakDate() const {
    // Day 0 marks that no break has been kept yet. Split breaks at day 10, 3600 s and day 10, 1800
    // s give day 10, 1800 s; a break on day 9 would beat both.
    SDDateTime kept{0, -1.0f};
    for (int i = 1; i <= m_numberSplits; ++i) {
        const cSplit& split = *Split(i);
        const SDDateTime date = split.GetCurrentBreakDate();
        // A split with a day read and no break of it current yet has none to play.
        if (!split.HasLogItems() || date.Day <= 0 || date.Seconds < 0.0f)
            continue;
        const bool earlier =
            date.Day < kept.Day || (date.Day == kept.Day && date.Seconds < kept.Seconds);
        if (kept.Day == 0 || earlier)
            kept = date;
    }
    return kept;
}

std::optional<SDDateTime> cSplits::heldNetworkBreak() const {
    const SDDateTime network = GetCurrentBreakDate();
    return network.Day > 0 ? std::optional<SDDateTime>(network) : std::nullopt;
}

std::optional<SDDateTime> cSplits::ResumeFrom() const {
    // While a check runs (m_logChecks above 0), the break saved when the check began is used, not
    // the current one.
    return m_logChecks > 0 ? m_breakBeforeCheck : heldNetworkBreak();
}

SDDateTime cSplits::ClockBreak(std::int32_t day) {
    const SDDateTime now = IDateTimeUtility::NowSD();
    // With the clock at day 10, 3600 s, day 11 gives {11, 0}, while day 10 and day 9 both give the
    // clock's 3600 s.
    return {day, day > now.Day ? 0.0f : now.Seconds};
}

// A split's entry of a per-split array; a change is told to the logging panel.
template <typename T>
void cSplits::setSplitLoggingState(std::array<T, kMaxSplits>& states, std::int16_t splitNumber,
                                   const T& state) {
    // A split number outside 1..4 is ignored, and the signal is raised only when the value
    // actually changes.
    if (splitNumber < 1 || splitNumber > kMaxSplits)
        return;
    T& kept = states[static_cast<size_t>(splitNumber - 1)];
    if (kept == state)
        return;
    kept = state;
    emit RecordProblemChanged();
}

void cSplits::SetRecordProblem(std::int16_t splitNumber, const QString& problem) {
    setSplitLoggingState(m_recordProblems, splitNumber, problem);
}

void cSplits::SetWaitingErrorLogLines(std::int16_t splitNumber, qsizetype waiting) {
    setSplitLoggingState(m_waitingErrorLogLines, splitNumber, waiting);
}

qsizetype cSplits::WaitingErrorLogLines() const {
    return std::accumulate(m_waitingErrorLogLines.begin(), m_waitingErrorLogLines.end(),
                           qsizetype{0});
}

QString cSplits::RecordProblem() const {
    // Splits are scanned in order, so split 1's problem wins over split 2's.
    for (const QString& problem : m_recordProblems) {
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}
