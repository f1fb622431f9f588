// Break progress reported by the splits' log players: each report sets its split's flag, and one
// notification goes up to the network master when every split that plays the break got there.
// Completion ends the run and cues what comes next.
#include "cSplits.h"

#include "IDateTimeUtility.h"
#include "IPlayers.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplit.h"

using bwGeneral::WriteDebugLog;

// Drops the previous connection first, so repeated calls leave one handler. A player mapped both
// as a log player and as a group player reaches both handlers. Unmapped players find a null split
// and pass through.
void cSplits::listenToPlayers() {
    disconnect(m_playerEvents);
    if (!m_engine.Players)
        return;
    m_playerEvents =
        connect(m_engine.Players, &IPlayers::PlayerEvent, this,
                [this](int playerReference, int eventReference, const QString&, float sValue1,
                       float, const QString&, const QString&) {
                    if (cSplit* split = m_splitOfLogPlayer.value(playerReference))
                        split->HandleLogPlayerEvent(eventReference, sValue1);
                    const auto group = m_splitOfGroupPlayer.value(playerReference);
                    if (group.first)
                        group.first->HandleCartGroupPlayerEvent(group.second, eventReference);
                });
}

// Each split's log player and cart-group players, once a split has read its settings; a player that
// two splits claim (a clash the load refuses) stays with the first.
void cSplits::mapLogPlayers() {
    // The maps are rebuilt from nothing on each settings change, so a player a split gave up stops
    // reaching it.
    m_splitOfLogPlayer.clear();
    m_splitOfGroupPlayer.clear();
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit* const split = m_splitSlots[i - 1].get();
        // A split numbered 0 has not read its settings and claims no players.
        if (!split || split->SplitNumber() == 0)
            continue;
        if (split->LogPlayer() != 0 && !m_splitOfLogPlayer.contains(split->LogPlayer()))
            m_splitOfLogPlayer.insert(split->LogPlayer(), split);
        for (int slot = 1; slot <= 2; ++slot) {
            // Each split has two group players: the primary and the one after it. A primary of 0
            // claims none.
            const int player = split->CartGroupPrimaryPlayer() + slot - 1;
            if (split->CartGroupPrimaryPlayer() != 0 && !m_splitOfGroupPlayer.contains(player))
                m_splitOfGroupPlayer.insert(player, {split, slot});
        }
    }
}

void cSplits::listenToSplit(cSplit& split) {
    // A split's new settings can move its players, so the player maps are rebuilt.
    connect(&split, &cSplit::SettingsChanged, this, &cSplits::mapLogPlayers);
    connect(&split, &cSplit::BreakNearEnd, this, &cSplits::NotifyBreakNearEnd);
    connect(&split, &cSplit::BreakReachedExtro, this, &cSplits::NotifyBreakReachedExtro);
    connect(&split, &cSplit::BreakAudioCompleted, this, &cSplits::NotifyBreakAudioCompleted);
    connect(&split, &cSplit::StartShown, this, &cSplits::showStart);
}

// Checks every split, whether or not it holds the break. With no splits it holds true.
bool cSplits::everySplitHas(SplitFlag flag) const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (!(Split(i)->*flag)())
            return false;
    }
    return true;
}

// Splits that do not hold the break count as reached. For example, split 1 holding and reached
// plus split 2 not holding gives true. Every split is logged, since the loop never stops early.
bool cSplits::everyCorrectSplitHas(SplitFlag flag, const QString& name) const {
    bool every = true;
    for (int i = 1; i <= m_numberSplits; ++i) {
        const cSplit& split = *Split(i);
        const bool reached = (split.*flag)();
        WriteDebugLog(QStringLiteral("Check Split %1 : CorrectBreak=%2 %3=%4")
                          .arg(i)
                          .arg(TrueFalseText(split.CorrectBreak()), name, TrueFalseText(reached)));
        every = every && (!split.CorrectBreak() || reached);
    }
    return every;
}

// The split number is only logged; the result is whether the master link took the line.
bool cSplits::NotifyMasterBreaksChanged(std::int16_t splitNumber) {
    WriteDebugLog(QStringLiteral("NotifyMasterBreaksChanged: %1").arg(splitNumber));
    return sendToMaster(QStringLiteral("LOG EDITED"));
}

void cSplits::NotifyBreakNearEnd(std::int16_t splitNumber, float secondsRemaining) {
    cSplit* const split = Split(splitNumber);
    if (!split)
        return;
    cDebugTrace trace(
        QStringLiteral("NotifyBreakNearEnd"),
        QStringLiteral(": %1, %2").arg(splitNumber).arg(SingleText(secondsRemaining)));
    // A repeated report from the same split is ignored, so one split cannot trigger the network
    // line twice.
    if (split->NearEnd()) {
        trace.Exit(QStringLiteral("Exit : Already NearEnd"));
        return;
    }
    split->SetNearEnd(true);
    // Splits without the break are marked one by one; the master hears of the break once.
    if (everyCorrectSplitHas(&cSplit::NearEnd, QStringLiteral("NearEnd")) && !m_playEndingSent) {
        WriteDebugLog(QStringLiteral("Break NearEnd, Notifying Network"));
        m_playEndingSent = true;
        sendToMaster(QStringLiteral("LOG PLAYENDING ") +
                     bwGeneral::FormatISODateTime(GetCurrentBreakDate()) + QLatin1Char(',') +
                     SingleText(secondsRemaining));
    }
}

void cSplits::NotifyBreakReachedExtro(std::int16_t splitNumber) {
    cSplit* const split = Split(splitNumber);
    if (!split)
        return;
    cDebugTrace trace(QStringLiteral("NotifyBreakReachedExtro"),
                      QStringLiteral(": %1").arg(splitNumber));
    if (split->ReachedExtro()) {
        trace.Exit(QStringLiteral("Exit : Already ReachedExtro"));
        return;
    }
    split->SetReachedExtro(true);
    CheckAllBreaksReachedExtro();
}

// Reports the break played to the master, then switches the hardware lines and updates the QVT
// displays. This happens only once every split holding the break has reached its extro.
void cSplits::CheckAllBreaksReachedExtro() {
    const cDebugTrace trace(QStringLiteral("CheckAllBreaksReachedExtro"));
    if (isLoaded()) {
        // Audio state is read before the report and line switching, and the source line and
        // running output follow it.
        const AudioRunning running = audioRunning();
        if (everyCorrectSplitHas(&cSplit::ReachedExtro, QStringLiteral("ReachedExtro"))) {
            WriteDebugLog(QStringLiteral("BreakReachedExtro, Notifying Network"));
            sendToMaster(QStringLiteral("LOG PLAYED ") +
                         bwGeneral::FormatISODateTime(GetCurrentBreakDate()));
            switchLinesAtRunEnd(running);
            SendCurrentInfoToQVT();
        }
    }
}

void cSplits::NotifyBreakAudioCompleted(std::int16_t splitNumber) {
    cSplit* const split = Split(splitNumber);
    if (!split)
        return;
    cDebugTrace trace(QStringLiteral("NotifyBreakAudioCompleted"),
                      QStringLiteral(": %1").arg(splitNumber));
    if (split->AudioCompleted()) {
        trace.Exit(QStringLiteral("Exit : Already Completed"));
        return;
    }
    split->SetAudioCompleted(true);
    CheckAllBreaksAudioCompleted();
}

// Ends the run once every split holding the break has completed. The log-check stamp is refreshed
// and the run flag is cleared. The master is told, and then a queued break, if any, is cued before
// the next one.
void cSplits::CheckAllBreaksAudioCompleted() {
    const cDebugTrace trace(QStringLiteral("CheckAllBreaksAudioCompleted"));
    if (isLoaded() &&
        everyCorrectSplitHas(&cSplit::AudioCompleted, QStringLiteral("AudioCompleted"))) {
        WriteDebugLog(QStringLiteral("BreakAudioCompleted, Notifying Network"));
        // The check for new log files counts its interval from the end of the run.
        m_lastLogFileCheck = IDateTimeUtility::NowSD();
        m_logRunning = false;
        sendToMaster(QStringLiteral("LOG PLAYCOMPLETE ") +
                     bwGeneral::FormatISODateTime(GetCurrentBreakDate()));
        cueQueuedOrNextBreak(true);
    }
}

// True when any split holds the network's break, unlike the three checks below, which need every
// split.
bool cSplits::CorrectBreak() const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (Split(i)->CorrectBreak())
            return true;
    }
    return false;
}

bool cSplits::NearEnd() const {
    return everySplitHas(&cSplit::NearEnd);
}

bool cSplits::ReachedExtro() const {
    return everySplitHas(&cSplit::ReachedExtro);
}

bool cSplits::AudioCompleted() const {
    return everySplitHas(&cSplit::AudioCompleted);
}
