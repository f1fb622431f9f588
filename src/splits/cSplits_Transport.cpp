// Advert-break commands on all splits together: cue, play, re-cue, dump, next, previous, cue by
// date and kill, with their lines down the network, the dump report up to the master and the
// hardware outputs that show audio running.
#include "cSplits.h"

#include "IDateTimeUtility.h"
#include "IHardwareOutputs.h"
#include "INetworkMaster.h"
#include "IPlayers.h"
#include "ISplitDisplay.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplit.h"

#include <QLocale>

using bwGeneral::WriteDebugLog;

namespace {

constexpr SDDateTime kNoBreak{0, -1.0f};
constexpr float kJustAfter = 0.01f;

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString notifyText(bool notifyNetwork) {
    return QStringLiteral(":NotifyNetwork:") + yesNo(notifyNetwork);
}

} // namespace

bool cSplits::isLoaded() const {
    if (!m_profileLoaded)
        WriteDebugLog(QStringLiteral("Exit : No Splits Profile loaded"));
    return m_profileLoaded;
}

void cSplits::WhenCartsAnswer(std::function<void()> work) {
    m_whenCartsAnswer.Run(m_engine.PlayoutAudio, std::move(work));
}

void cSplits::WhenCartsAnswerInATurnOfItsOwn(std::function<void()> work) {
    m_whenCartsAnswer.RunInATurnOfItsOwn(m_engine.PlayoutAudio, std::move(work));
}

bool cSplits::CartsWait() const {
    return m_whenCartsAnswer.Waits(m_engine.PlayoutAudio);
}

bool cSplits::heldUntilCartsAnswer(const QString& command, std::function<void()> run) {
    if (!m_profileLoaded || !CartsWait())
        return false;
    WriteDebugLog(command + QStringLiteral(" waits until the item store answers"));
    m_whenCartsAnswer.Run(m_engine.PlayoutAudio, std::move(run));
    return true;
}

void cSplits::sendToNetwork(bool notifyNetwork, const QString& line) {
    if (notifyNetwork && m_links.NetworkMaster)
        m_links.NetworkMaster->SendMessageToNetwork(line, INetworkMaster::nrAll, false);
}

bool cSplits::sendToMaster(const QString& line) {
    return m_links.NetworkMaster && m_links.NetworkMaster->SendMessageToMaster(line);
}

void cSplits::setHardwareItem(std::int32_t state, std::int32_t actionData1) {
    if (m_links.Hardware)
        m_links.Hardware->SetHardwareItem(IHardwareOutputs::hwaMiscOutput, state, actionData1,
                                          IHardwareOutputs::kAnyData, IHardwareOutputs::kAnyData,
                                          IHardwareOutputs::kAnyData, false);
}

void cSplits::setSourceLine(std::int32_t state) {
    if (m_links.Hardware)
        m_links.Hardware->SetHardware(m_settings->SourceLine(), state);
}

cSplits::AudioRunning cSplits::audioRunning() const {
    AudioRunning running;
    for (int i = 1; i <= m_numberSplits; ++i) {
        const cSplit& split = *Split(i);
        if (split.IsMutableAudioRunning()) {
            WriteDebugLog(QStringLiteral("Check Split %1 : MutableAudioRunning=True").arg(i));
            running.Mutable = true;
        }
        if (split.IsAudioRunning()) {
            WriteDebugLog(QStringLiteral("Check Split %1 : AudioRunning=True").arg(i));
            running.Any = true;
        }
    }
    return running;
}

// The end of a run, played out or dumped: a pulse on the run-end lines, the source line back
// unless audio that mutes it still plays, and the audio-running lines off once nothing plays.
void cSplits::switchLinesAtRunEnd(const AudioRunning& running) {
    WriteDebugLog(QStringLiteral("Pulsing Hardware Line : AudioRunEnd"));
    setHardwareItem(IHardwareOutputs::hwPulse, IHardwareOutputs::hwmAudioRunEnded);
    switchLinesBack(running);
}

void cSplits::switchLinesBack(const AudioRunning& running) {
    if (m_settings->SourceLine() > 0 && !running.Mutable) {
        WriteDebugLog(QStringLiteral("Setting Source Hardware Line"));
        setSourceLine(IHardwareOutputs::hwOn);
    }
    if (!running.Any) {
        WriteDebugLog(QStringLiteral("Clearing Hardware Line : TavNetAudioRunning"));
        setHardwareItem(IHardwareOutputs::hwOff, IHardwareOutputs::hwmAudioRunning);
    }
}

// A run is on air, or a log player plays on its own.
bool cSplits::isOnAir() const {
    return m_logRunning || LogStatus() == PlayerCodes::kStatusPlaying;
}

// Whether cueing the break would take the break on air off it: any other break does, the same
// one only when forced.
bool cSplits::cueTakesRunOffAir(const SDDateTime& sdBreak, bool exactTime, bool forceSet) const {
    if (!isOnAir())
        return false;
    if (forceSet)
        return true;
    const SDDateTime current = GetCurrentBreakDate();
    SDDateTime cued = sdBreak;
    if (sdBreak.Day == current.Day) {
        // A cue that finds no break on the day fails and leaves the playing break alone.
        const float first = GetFirstBreakTimeByTime(sdBreak.Seconds);
        if (first < 0.0f || (exactTime && first != sdBreak.Seconds))
            return false;
        cued.Seconds = first;
    }
    return !IDateTimeUtility::SDEqual(cued, current);
}

// Every split starts the run afresh; those whose current break is the network's take part and
// get its audio into their empty player.
void cSplits::markSplitsHoldingBreak(const SDDateTime& breakDate) {
    m_playEndingSent = false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        split.SetCorrectBreak(false);
        split.SetNearEnd(false);
        split.SetReachedExtro(false);
        split.SetAudioCompleted(false);
        if (split.CurrentBreak()->Count() == 0 ||
            !IDateTimeUtility::SDEqual(split.GetCurrentBreakDate(), breakDate))
            continue;
        split.SetCorrectBreak(true);
        if (split.LogStatus() == PlayerCodes::kStatusEmpty)
            split.BreakCueCurrentIntoPlayer();
    }
}

bool cSplits::anySplitWouldFind(const SDDateTime& sdBreak, bool exactTime) const {
    if (sdBreak.Day <= 0 || sdBreak.Seconds < 0.0f)
        return false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (Split(i)->WouldFindBreak(sdBreak, exactTime))
            return true;
    }
    return false;
}

bool cSplits::cueNetworkBreak(const SDDateTime& target, bool exactTime, bool forceSet) {
    std::array<bool, kMaxSplits> cued{};
    bool anyCued = false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cued[size_t(i - 1)] = Split(i)->BreakCueSD(target, exactTime, forceSet, false);
        anyCued = anyCued || cued[size_t(i - 1)];
    }
    for (int i = 1; i <= m_numberSplits && anyCued; ++i) {
        if (!cued[size_t(i - 1)]) {
            WriteDebugLog(QStringLiteral("Split %1 does not hold the break").arg(i));
            Split(i)->FollowNetworkBreak(target, forceSet, false);
        }
    }
    return anyCued;
}

// Windows that do not exist are passed over.
void cSplits::updateDisplays(bool jumpToCurrentBreak) {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (ISplitDisplay* display = SplitDisplay(i))
            display->UpdateLogDisplay(jumpToCurrentBreak);
    }
}

void cSplits::showStart(std::int16_t splitNumber) {
    WriteDebugLog(QStringLiteral("Updating Split %1 Display").arg(splitNumber));
    if (ISplitDisplay* display = SplitDisplay(splitNumber))
        display->UpdateLogDisplay(true);
}

void cSplits::takeUpHeldSettings() {
    for (int i = 1; i <= m_numberSplits; ++i)
        Split(i)->TakeUpHeldSettings();
}

void cSplits::cueQueuedOrNextBreak(bool cueNextBreak) {
    if (m_queuedBreak.Day > 0) {
        const SDDateTime queued = m_queuedBreak;
        BreakCueSD(queued, true, false, false, true, 0, false);
        m_queuedBreak = kNoBreak;
    } else if (cueNextBreak) {
        BreakCueNext(false);
    }
    // Settings confirmed while the break played take effect now that it has ended; the splits
    // read again take up the break the network has moved on to.
    takeUpHeldSettings();
}

bool cSplits::BreakCueInPlayers(bool notifyNetwork, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakCueInPlayers"),
                             [=, this] { BreakCueInPlayers(notifyNetwork, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakCueInPlayers"), notifyText(notifyNetwork));
    if (LogStatus() == PlayerCodes::kStatusPlaying) {
        WriteDebugLog(QStringLiteral("Exit as already playing"));
        return false;
    }
    const SDDateTime breakDate = GetCurrentBreakDate();
    sendToNetwork(notifyNetwork, QStringLiteral("LOG CUE ") +
                                     bwGeneral::FormatISODateTime(breakDate) +
                                     QStringLiteral(",1"));
    markSplitsHoldingBreak(breakDate);
    return true;
}

// False when no split could start the break, so that a break without carts, or one that no
// split holds, is not reported as played. The run is still completed for the master.
bool cSplits::BreakPlay(bool notifyNetwork, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakPlay"),
                             [=, this] { BreakPlay(notifyNetwork, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakPlay"), notifyText(notifyNetwork));
    if (LogStatus() == PlayerCodes::kStatusPlaying || m_logRunning) {
        WriteDebugLog(QStringLiteral("Already playing, so moving on to next break"));
        BreakDump(false, true, 0);
    }
    sendToNetwork(notifyNetwork, QStringLiteral("LOG GO"));
    // With no break in any split (a day whose log has not arrived) there is no run to report.
    if (GetCurrentBreakDate().Day <= 0) {
        WriteDebugLog(QStringLiteral("Exit : No current break"));
        return false;
    }
    markSplitsHoldingBreak(GetCurrentBreakDate());
    if (m_settings->SourceMuteDuringLogPlay() && m_settings->SourceLine() > 0) {
        WriteDebugLog(QStringLiteral("Clearing Source Hardware Line"));
        setSourceLine(IHardwareOutputs::hwOff);
    }
    WriteDebugLog(QStringLiteral("Setting Hardware Line : TavNetAudioRunning"));
    setHardwareItem(IHardwareOutputs::hwOn, IHardwareOutputs::hwmAudioRunning);
    m_logRunning = true;

    if (m_engine.Players)
        m_engine.Players->HoldReportsUntilCommit();
    bool anyPlaying = false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        if (split.CorrectBreak()) {
            WriteDebugLog(QStringLiteral("Playing Split %1 Break").arg(i));
            if (split.BreakPlay(false)) {
                anyPlaying = true;
                continue;
            }
            WriteDebugLog(QStringLiteral("Split %1 Failed to Play Break").arg(i));
            split.SetCorrectBreak(false);
        } else {
            WriteDebugLog(
                QStringLiteral("Split %1 Not Correct Break so notifying near end").arg(i));
        }
        // A split that does not play the break counts as already finished, so that the master
        // still hears of the break's end once.
        NotifyBreakNearEnd(static_cast<std::int16_t>(i), 0.0f);
        split.SetReachedExtro(true);
        split.SetAudioCompleted(true);
    }
    // The break goes on air before the windows are brought up to date and before anything that
    // hears of its start reacts.
    if (m_engine.Players)
        m_engine.Players->CommitStarts();
    emit BreakStarted(GetCurrentBreakDate());
    SendCurrentInfoToQVT();
    // Each playing split's window shows the start once the engine reports it heard (showStart).
    // With no split playing these complete the run at once.
    CheckAllBreaksReachedExtro();
    CheckAllBreaksAudioCompleted();
    return anyPlaying;
}

bool cSplits::BreakReCueCurrent(bool notifyNetwork, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakReCueCurrent"),
                             [=, this] { BreakReCueCurrent(notifyNetwork, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakReCueCurrent"), notifyText(notifyNetwork));
    const bool wasOnAir = isOnAir();
    m_logRunning = false;
    m_queuedBreak = kNoBreak;
    sendToNetwork(notifyNetwork, QStringLiteral("LOG RECUE"));
    for (int i = 1; i <= m_numberSplits; ++i)
        Split(i)->BreakReCueCurrent(false);
    takeUpHeldSettings();
    // Audio that stopped gives the source line and the running output back, as a dump does;
    // a re-cue ends no run, so there is no pulse and no report.
    if (wasOnAir)
        switchLinesBack(audioRunning());
    updateDisplays(true);
    return true;
}

bool cSplits::BreakDump(bool notifyNetwork, bool cueNextBreak, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakDump"),
                             [=, this] { BreakDump(notifyNetwork, cueNextBreak, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakDump"), notifyText(notifyNetwork));
    m_logRunning = false;
    const std::optional<SDDateTime> dumped = heldNetworkBreak();
    sendToNetwork(notifyNetwork, QStringLiteral("LOG DUMP"));
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        if (split.CorrectBreak())
            split.BreakDump(false);
    }
    const AudioRunning running = audioRunning();
    // Without a break held (no log for the day) nothing was dumped that a line could name.
    if (dumped)
        sendToMaster(QStringLiteral("LOG DUMPED ") + bwGeneral::FormatISODateTime(*dumped));
    else
        WriteDebugLog(QStringLiteral("No break held: no dump to report"));
    switchLinesAtRunEnd(running);
    cueQueuedOrNextBreak(cueNextBreak);
    return true;
}

bool cSplits::BreakCueNext(bool notifyNetwork) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakCueNext"),
                             [=, this] { BreakCueNext(notifyNetwork); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakCueNext"), notifyText(notifyNetwork));
    // Only a break that was playing is reported as dumped; a cued one is ejected by the cue.
    if (isOnAir())
        BreakDump(false, false, 0);
    SDDateTime next = GetCurrentBreakDate();
    // Without a current break there is no day to step on from.
    if (next.Day <= 0) {
        WriteDebugLog(QStringLiteral("Exit : No current break"));
        return true;
    }
    const float later = GetFirstBreakTimeByTime(next.Seconds + kJustAfter, next.Day);
    if (later < 0.0f) {
        BreakCueFirstOfDay(next.Day + 1, notifyNetwork);
        return true;
    }
    next.Seconds = later;
    sendToNetwork(notifyNetwork, QStringLiteral("LOG CUE ") + bwGeneral::FormatISODateTime(next) +
                                     QStringLiteral(",0"));
    cueNetworkBreak(next, true, false);
    updateDisplays(true);
    return true;
}

bool cSplits::BreakCueFirstOfDay(std::int32_t day, bool notifyNetwork) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakCueFirstOfDay"),
                             [=, this] { BreakCueFirstOfDay(day, notifyNetwork); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakCueFirstOfDay"), notifyText(notifyNetwork));
    OpenLogFileByDate(day);
    const SDDateTime first = GetCurrentBreakDate();
    // No log for that day yet: the splits wait on it with no break, and the check for updated
    // logs cues its first break when it arrives.
    if (first.Day != day) {
        WriteDebugLog(QStringLiteral("Exit : No log for the day"));
        updateDisplays(true);
        return false;
    }
    sendToNetwork(notifyNetwork, QStringLiteral("LOG CUE ") + bwGeneral::FormatISODateTime(first) +
                                     QStringLiteral(",0"));
    updateDisplays(true);
    return true;
}

bool cSplits::BreakCuePrevious(bool notifyNetwork, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("BreakCuePrevious"),
                             [=, this] { BreakCuePrevious(notifyNetwork, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("BreakCuePrevious"), notifyText(notifyNetwork));
    // Only a break that was playing is reported as dumped.
    if (m_logRunning || LogStatus() == PlayerCodes::kStatusPlaying)
        BreakDump(false, false, 0);
    sendToNetwork(notifyNetwork, QStringLiteral("LOG PREVIOUS"));
    // The network steps back to its last break before the current one, whichever split holds
    // it; at the day's first break it stays there, loaded afresh, so that the break still plays.
    const std::optional<SDDateTime> current = heldNetworkBreak();
    if (current) {
        SDDateTime previous = *current;
        const float earlier = GetLastBreakTimeByTime(current->Seconds - kJustAfter, current->Day);
        if (earlier >= 0.0f)
            previous.Seconds = earlier;
        cueNetworkBreak(previous, true, true);
    }
    updateDisplays(true);
    return true;
}

bool cSplits::KillAllOutput(bool notifyNetwork, std::int32_t commReference) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("KillAllOutput"),
                             [=, this] { KillAllOutput(notifyNetwork, commReference); }))
        return true;
    const cDebugTrace trace(QStringLiteral("KillAllOutput"), notifyText(notifyNetwork));
    sendToNetwork(notifyNetwork, QStringLiteral("KILL"));
    if (m_logRunning)
        BreakDump(false, true, 0);
    CartGroupDumpAll(false, 0);
    return true;
}

bool cSplits::BreakCueSD(const SDDateTime& sdBreak, bool exactTime, bool forceSet,
                         bool notifyNetwork, bool updateDisplay, std::int32_t commReference,
                         bool queueIfLogRunning) {
    if (!isLoaded())
        return false;
    // A cue that waits answers now what it will find, so that it is answered the same before
    // the store answers as after.
    if (heldUntilCartsAnswer(QStringLiteral("BreakCueSD"), [=, this] {
            BreakCueSD(sdBreak, exactTime, forceSet, notifyNetwork, updateDisplay, commReference,
                       queueIfLogRunning);
        }))
        return anySplitWouldFind(sdBreak, exactTime);
    const auto trace =
        cDebugTrace::Lines(QStringLiteral("Start SetCurrentAdBreakTimeSD:") +
                               bwGeneral::FormatISODateTime(sdBreak) + notifyText(notifyNetwork) +
                               QStringLiteral(":QueueIfLogRunning:") + yesNo(queueIfLogRunning),
                           QStringLiteral("Finish BreakCueSD"));
    bool result = false;
    // A time before the day's start is no break: nothing is cued or sent for it.
    if (sdBreak.Day <= 0 || sdBreak.Seconds < 0.0f) {
        WriteDebugLog(QStringLiteral("Exit as invalid date"));
    } else {
        sendToNetwork(notifyNetwork, QStringLiteral("LOG CUE ") +
                                         bwGeneral::FormatISODateTime(sdBreak) +
                                         QStringLiteral(",0"));
        if (queueIfLogRunning && m_logRunning) {
            WriteDebugLog(QStringLiteral("Log is Running, Queuing Cue command until finished"));
            m_queuedBreak = sdBreak;
            result = true;
        } else {
            // The engine reports the closed audio at once: end the run first, so that it is
            // reported as dumped and not as played.
            if (cueTakesRunOffAir(sdBreak, exactTime, forceSet)) {
                WriteDebugLog(QStringLiteral("Cue takes the running break off air, dumping it"));
                m_queuedBreak = kNoBreak; // this cue replaces it
                BreakDump(false, false, 0);
            }
            // The windows are drawn once every split holds the cue: a window drawn while a
            // split after its own still held the day before would line up with that day's breaks.
            const SDDateTime breakDate = sdBreak;
            result = cueNetworkBreak(breakDate, exactTime, forceSet);
            m_queuedBreak = kNoBreak;
            if (updateDisplay)
                updateDisplays(true);
        }
    }
    return result;
}

bool cSplits::OpenLogFileByDate(std::int32_t logDate) {
    if (!isLoaded())
        return false;
    if (heldUntilCartsAnswer(QStringLiteral("OpenLogFileByDate"),
                             [=, this] { OpenLogFileByDate(logDate); }))
        return true;
    const cDebugTrace trace(QStringLiteral("OpenLogFileByDate"),
                            QLatin1Char(':') + QLocale().toString(SDDateTime{logDate, 0.0f}.date(),
                                                                  QLocale::ShortFormat));
    const LogCheck check(*this);
    for (int i = 1; i <= m_numberSplits; ++i)
        Split(i)->OpenLogFileByDate(logDate);
    return true;
}

bool cSplits::CheckForUpdatedLogFile(bool importAndRead) {
    if (PlayerCodes::IsPlaying(LogStatus()) || LogCopyInProgress())
        return false;
    m_lastLogFileCheck = IDateTimeUtility::NowSD();
    bool anyUpdated = false;
    {
        const LogCheck check(*this);
        for (int i = 1; i <= m_numberSplits; ++i)
            anyUpdated = Split(i)->CheckForUpdatedLogFile(importAndRead, false) || anyUpdated;
    }
    if (anyUpdated)
        updateDisplays(false);
    return true;
}

cSplits::LogCheck::LogCheck(cSplits& owner) : m_owner(owner) {
    if (m_owner.m_logChecks == 0)
        m_owner.m_breakBeforeCheck = m_owner.heldNetworkBreak();
    ++m_owner.m_logChecks;
}

cSplits::LogCheck::~LogCheck() {
    if (--m_owner.m_logChecks == 0)
        m_owner.m_sharedLogSources.clear();
}

const LogSourceCopy* cSplits::SharedLogSource(const QString& path, const FileStamp& source) const {
    for (const LogSourceCopy& copy : m_sharedLogSources) {
        if (copy.Path == path && copy.Source.IsUnchangedFrom(source))
            return &copy;
    }
    return nullptr;
}

void cSplits::ShareLogSource(const LogSourceCopy& copy) {
    if (m_logChecks == 0)
        return;
    m_sharedLogSources.removeIf([&](const LogSourceCopy& kept) { return kept.Path == copy.Path; });
    m_sharedLogSources.append(copy);
}
