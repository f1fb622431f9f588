// The break side of a split: choosing the current break, putting it into the log player
// (time-stretched when asked), playing, clearing, re-cueing, dumping and stepping back, and what
// the split's players are doing.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "IDateTimeUtility.h"
#include "IItemList.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cCartGroup.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplits.h"

#include <algorithm>
#include <cmath>

using bwGeneral::WriteDebugLog;

namespace {

const QString kGroupTag = QStringLiteral("GRP:");
// A required length at or below this is not shifted by the adjustment in milliseconds.
constexpr float kShortBreakSeconds = 30.0f;
// This is the cue volume when the engine has no audio settings.
constexpr int kFullVolume = 100;

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Playing, and not yet past the extro of its last item.
bool reallyPlays(const IPlayer* player) {
    return player && player->Status() == PlayerCodes::kStatusPlaying &&
           player->PlayPhase() < PlayerCodes::kPhaseExtro;
}

// The group a cart-group player's tag names ("GRP:" and the number); 0 when none.
int taggedGroup(const IPlayer& player) {
    // The tag is read once, and everything after "GRP:" is read as a number and rounded. For
    // example, "GRP:12" gives 12, while "GRP:401" or "GRP:0" gives 0.
    const QString tag = player.Tag();
    if (!tag.startsWith(kGroupTag))
        return 0;
    const auto group =
        static_cast<int>(std::lround(AdvertLog_FN::Value(tag.mid(kGroupTag.size()))));
    return group >= 1 && group <= cSplit::kNumberCartGroups ? group : 0;
}

} // namespace

QString cSplit::exitLine(const QString& why) const {
    return QStringLiteral("(%1) Exit: ").arg(m_splitNumber) + why;
}

IPlayer* cSplit::player(int number) const {
    // When the engine has no players, every lookup yields nullptr, so each caller checks the
    // result.
    const IPlayers* players = m_owner.Engine().Players;
    return players ? players->Player(number) : nullptr;
}

bool cSplit::BreakCueSD(const SDDateTime& sdBreakDate, bool exactTime, bool forceSet,
                        bool updateDisplay) {
    auto trace = cDebugTrace::Lines(
        QStringLiteral("(%1) Start BreakCueSD:").arg(m_splitNumber) +
            IDateTimeUtility::SecondsToText(sdBreakDate.Seconds, IDateTimeUtility::fmtHMS) +
            QStringLiteral(":ForceSet:") + yesNo(forceSet),
        QStringLiteral("(%1) Finish BreakCueSD").arg(m_splitNumber));
    // Each early return goes through leave, so the trace records why the method left.
    const auto leave = [&](const QString& why) { trace.Exit(exitLine(why)); };
    // A negative day names no log, so nothing is read or cleared.
    if (sdBreakDate.Day < 0) {
        leave(QStringLiteral("Invalid date"));
        return false;
    }
    // Without forceSet, a cue of the break already current returns true and leaves the player and
    // the loaded items as they are.
    if (!forceSet && IDateTimeUtility::SDEqual(sdBreakDate, m_currentBreakDate)) {
        leave(QStringLiteral("Already on break"));
        return true;
    }
    const bool otherDay = sdBreakDate.Day != m_currentBreakDate.Day;
    // readDay replaces the day's breaks and names the day's first break without loading its items.
    // So a cue that finds no break below still has to load one.
    if (otherDay && !readDay(sdBreakDate.Day)) {
        leave(QStringLiteral("Couldn't open new log file"));
        return false;
    }
    if (!HasLogItems()) {
        leave(QStringLiteral("No Log Items"));
        return false;
    }
    // The time is copied because GetFirstBreakIndexByTime writes the found break's time back into
    // it.
    float breakTime = sdBreakDate.Seconds;
    const std::int16_t index =
        exactTime ? GetBreakIndexByTime(breakTime) : GetFirstBreakIndexByTime(breakTime);
    // Index 0 means that no break matched the time, or that none lies at or after it.
    if (index == 0) {
        // The other day is open all the same: its first break is held whole, as opening it does.
        if (otherDay)
            BreakLoadCurrent(updateDisplay);
        leave(QStringLiteral("Couldn't find break in log"));
        return false;
    }
    return BreakCueIndex(index, forceSet, updateDisplay);
}

bool cSplit::BreakCueIndex(std::int16_t index, bool forceSet, bool updateDisplay) {
    auto trace = cDebugTrace::Lines(
        QStringLiteral("(%1) Start BreakCueIndex:%2:ForceSet:%3:UpdateDisplay:%4")
            .arg(m_splitNumber)
            .arg(index)
            .arg(yesNo(forceSet), yesNo(updateDisplay)),
        QStringLiteral("(%1) Finished BreakCueIndex ").arg(m_splitNumber));
    const auto leave = [&](const QString& why) { trace.Exit(exitLine(why)); };
    // Indexes run from 1 to the count of the day's breaks, so 0 is refused here as well.
    if (index < 1 || index > m_breaks.Count()) {
        leave(QStringLiteral("Invalid Break Index"));
        return false;
    }
    // The window tells this change from a finished one by the flag while the inner clear runs.
    m_setBreakInProgress = true;
    // A day just opened points at its first break without having loaded it.
    if (forceSet || index != m_currentBreakIndex || m_currentBreak->Count() == 0) {
        // The break loaded before is cleared and its audio ejected before the new one is chosen.
        // The display is not updated here, because the single UpdateDisplay below covers the whole
        // change.
        if (m_currentBreak->Count() > 0)
            BreakClear(true, false);
        const LogItemsPtr chosen = m_breaks.Item(index);
        if (!chosen || chosen->Count() == 0) {
            m_setBreakInProgress = false;
            leave(QStringLiteral("No Break retrieved from Log"));
            return false;
        }
        // The index and time are set before loading, because BreakLoadCurrent reads
        // m_currentBreakIndex. The day was already set by readDay when it changed.
        m_currentBreakIndex = index;
        m_currentBreakDate.Seconds = cBreakList::BreakTime(*chosen);
        m_setBreakInProgress = false;
        // The load runs without a display update so that the window gets one UpdateDisplay(true)
        // at the end.
        BreakLoadCurrent(false);
    } else {
        // The same break is already loaded, so nothing is reloaded and only the display may
        // refresh.
        m_setBreakInProgress = false;
    }
    if (updateDisplay)
        emit UpdateDisplay(true);
    return true;
}

void cSplit::BreakLoadCurrent(bool updateDisplay) {
    auto trace = cDebugTrace::Lines(
        QStringLiteral("(%1) Start BreakLoadCurrent:UpdateLogDisplay:").arg(m_splitNumber) +
            yesNo(updateDisplay),
        QStringLiteral("(%1) Finish: BreakLoadCurrent").arg(m_splitNumber));
    // A split with no day loaded keeps its current break and flags unchanged.
    if (!HasLogItems()) {
        trace.Exit(exitLine(QStringLiteral("No Log Items")));
        return;
    }
    m_correctBreak = m_nearEnd = m_reachedExtro = m_audioCompleted = false;
    // A readHDItems of -1 looks up every audio item again. With true, the stored break object
    // itself comes back, so m_currentBreak shares its items with the day's list.
    LogItemsPtr loaded = GetBreak(m_currentBreakIndex, -1, true);
    // A null result becomes an empty list, so later Count() calls never dereference null.
    m_currentBreak = loaded ? loaded : ILogItems::Create();
    if (m_currentBreak->Count() == 0) {
        // An empty break still ejects whatever the log player held, so no audio from an earlier
        // break stays cued.
        BreakClear(true, false);
    } else {
        // Each item plays at the player's ratio until the break is cued.
        for (int i = 1; i <= m_currentBreak->Count(); ++i) {
            if (const HDItemPtr audio = m_currentBreak->Item(i)->HDItem())
                audio->SetTimeStretchRatio(1.0f);
        }
    }
    // CurrentBreakChanged is raised on both paths, including when the break turned out empty.
    emit CurrentBreakChanged();
    if (updateDisplay)
        emit UpdateDisplay(true);
}

// Fills the list with the playable items of the current break and answers the length the break
// must last: the target of a time-stretch line (replacing what came before it), plus the
// scheduled length of each playable item after it (its play length when scheduled with none).
float cSplit::requiredBreakLength(IItemList& list) const {
    // With no audio store, no item counts as playable. The list then stays empty, and only
    // time-stretch lines set the length.
    const IPlayoutAudio* store = m_owner.Engine().PlayoutAudio;
    float required = 0.0f;
    for (int i = 1; i <= m_currentBreak->Count(); ++i) {
        const ILogItem& item = *m_currentBreak->Item(i);
        // A time-stretch line resets the total to its target, so items before it drop out. For
        // example, 20 s, then a stretch of 60 s, then items of 15 s and 10 s gives 20, then 60,
        // then 75, then 85.
        if (item.CartReference() == AdvertLog_FN::kTimeStretch) {
            required = item.TimeStretchLength();
            continue;
        }
        const HDItemPtr audio = item.HDItem();
        // An item skipped here adds neither to the list nor to the length.
        if (!audio || !store || !store->IsValidCart(item.CartReference()))
            continue;
        audio->SetTimeStretchRatio(0.0f); // the player's ratio applies
        // The scheduled length wins when it is positive. Otherwise the audio's own length is used.
        required += item.Length() > 0.0f ? item.Length() : audio->GetLength();
        list.Add(audio, 1, 0, item.SchedulerReference(), item.FilePosition());
    }
    return required;
}

float cSplit::BreakStretchRatio(float requiredLength, float currentLength, std::int32_t adjustMS,
                                std::int16_t maxPercentage) {
    // Audio that plays for no time cannot be stretched to a length.
    if (requiredLength == 0.0f || !(currentLength > 0.0f))
        return 1.0f;
    WriteDebugLog(QStringLiteral("TimeStretchRequired? - RequiredLength=%1, CurrentLength=%2")
                      .arg(requiredLength)
                      .arg(currentLength));
    // Only breaks longer than 30 s are shifted. For example, a required 60 s with adjustMS -500
    // becomes 59.5 s.
    if (requiredLength > kShortBreakSeconds && adjustMS != 0) {
        requiredLength += static_cast<float>(adjustMS) / 1000.0f;
        WriteDebugLog(QStringLiteral("TimeStretchAdjust? - RequiredLength=%1, CurrentLength=%2")
                          .arg(requiredLength)
                          .arg(currentLength));
    }
    // Example: 59.5 s of target over 50 s of audio gives 1.19. With maxPercentage 10 the spread is
    // 0.1, so the ratio is capped to 1.1.
    float ratio = requiredLength / currentLength;
    WriteDebugLog(QStringLiteral("TimeStretchRatio %1").arg(ratio));
    const double spread = maxPercentage / 100.0;
    if (static_cast<float>(1.0 - spread) > ratio || ratio > static_cast<float>(1.0 + spread)) {
        ratio =
            static_cast<float>(std::clamp(static_cast<double>(ratio), 1.0 - spread, 1.0 + spread));
        WriteDebugLog(QStringLiteral("TimeStretchRatio capped to %1").arg(ratio));
    }
    return ratio;
}

void cSplit::setLogPlayerStretch(IPlayer& player, float requiredLength) const {
    const cSettings& settings = m_owner.Settings();
    float ratio = 1.0f;
    // With stretching off, the ratio is set back to 1, which undoes any ratio left from an earlier
    // break.
    if (settings.TimeStretchLogItems())
        ratio =
            BreakStretchRatio(requiredLength, m_currentBreak->TotalLength(false),
                              settings.TimeStretchAdjustMS(), settings.TimeStretchMaxPercentage());
    player.SetTimeStretchRatio(ratio);
}

bool cSplit::BreakCueCurrentIntoPlayer() {
    cDebugTrace trace(QStringLiteral("BreakCueCurrentIntoPlayer"));
    // Player number 0 means that no log player is assigned, so no lookup is made.
    IPlayer* const log = m_logPlayer != 0 ? logPlayer() : nullptr;
    if (!log) {
        trace.Exit(QStringLiteral("Exit : No Log Player"));
        return false;
    }
    WriteDebugLog(QStringLiteral("Check Break: %1 items").arg(m_currentBreak->Count()));
    // The list and the required length are built before the player is emptied. If building fails,
    // it therefore happens while the earlier item is still there.
    const ItemListPtr list = IItemList::Create();
    const float required = requiredBreakLength(*list);
    if (log->Status() != PlayerCodes::kStatusEmpty) {
        WriteDebugLog(QStringLiteral("Calling Player.CloseItem"));
        log->CloseItem(0.0f);
    }
    // The ratio is set on the player before the items are added and cued.
    setLogPlayerStretch(*log, required);
    WriteDebugLog(QStringLiteral("Calling Player.ListAddList : %1 items").arg(list->Count()));
    bool result = log->ListAddList(*list);
    if (!result) {
        WriteDebugLog(QStringLiteral("Player.ListAddList Failed"));
    } else {
        const IAudioSettings* audioSettings = m_owner.Engine().AudioSettings;
        const int volume = audioSettings ? audioSettings->Volume() : kFullVolume;
        WriteDebugLog(QStringLiteral("Calling Player.CueItems Volume %1").arg(volume));
        // Without an item list the add still counts as success, though nothing is cued.
        if (IPlayerItem* items = log->ItemList())
            items->CueItems(volume);
        // Playback of a freshly cued break starts at its first advert.
        m_currentAdvert = 1;
        emit CurrentBreakItemChanged();
    }
    return result;
}

void cSplit::BreakClear(bool ejectCurrentAudio, bool updateDisplay) {
    debugLine(QStringLiteral("BreakClear:UpdateLogDisplay:") + yesNo(updateDisplay));
    // Only the pointer is replaced. The stored break stays in the day's list for a later load.
    m_currentBreak = ILogItems::Create();
    IPlayer* const log = logPlayer();
    // Audio is ejected only on request and only when the player holds something.
    if (ejectCurrentAudio && log && log->Status() != PlayerCodes::kStatusEmpty)
        log->CloseItem(0.0f);
    // Only these two flags are cleared here. BreakLoadCurrent clears all four when a break loads.
    m_nearEnd = false;
    m_reachedExtro = false;
    emit CurrentBreakChanged();
    if (updateDisplay)
        emit UpdateDisplay(false);
    // A start taken off before it was heard: the windows catch up now.
    m_startDisplayHold.Release();
}

bool cSplit::BreakPlay(bool updateDisplay) {
    debugLine(QStringLiteral("BreakPlay"));
    if (!HasLogItems())
        return false;
    if (m_currentBreak->Count() == 0) {
        debugLine(QStringLiteral("BreakPlay:No Adverts in current break so exit"));
        return false;
    }
    IPlayer* const log = logPlayer();
    if (!log)
        return false;
    // A break that is already playing is not restarted.
    if (log->Status() == PlayerCodes::kStatusPlaying) {
        debugLine(QStringLiteral("BreakPlay:Log Running so ignoring"));
        return false;
    }
    // What is cued already stays as it is.
    if (log->Status() == PlayerCodes::kStatusEmpty && !BreakCueCurrentIntoPlayer())
        return false;
    // The start below is only marked once Play succeeds.
    if (!log->Play(nullptr, true))
        return false;
    m_currentAdvert = 1;
    // The display waits for the engine to report the start, and StartShown releases it.
    m_startDisplayHold.Hold();
    emit CurrentBreakItemChanged();
    if (updateDisplay)
        emit UpdateDisplay(true);
    return true;
}

void cSplit::BreakReCueCurrent(bool updateDisplay) {
    debugLine(QStringLiteral("BreakReCueCurrent"));
    // A re-cue ejects the loaded audio, then loads the break again with fresh audio lookups and
    // cleared play-out flags.
    if (m_currentBreak->Count() > 0)
        BreakClear(true, false);
    BreakLoadCurrent(updateDisplay);
}

void cSplit::BreakDump(bool updateDisplay) {
    debugLine(QStringLiteral("BreakDump"));
    if (LogStatus() != PlayerCodes::kStatusEmpty)
        BreakClear(true, updateDisplay);
}

bool cSplit::FollowNetworkBreak(const SDDateTime& networkBreak, bool forceSet, bool updateDisplay) {
    // The first break at or after the network's time is taken. If no break is found there, the
    // split holds none.
    if (BreakCueSD(networkBreak, false, forceSet, updateDisplay))
        return true;
    HoldNoBreak(updateDisplay);
    return false;
}

void cSplit::HoldNoBreak(bool updateDisplay) {
    // When no break is held already, the method returns without clearing again or raising signals
    // a second time.
    if (m_currentBreakIndex == 0 && m_currentBreakDate.Seconds < 0.0f &&
        m_currentBreak->Count() == 0)
        return;
    debugLine(QStringLiteral("HoldNoBreak"));
    m_currentBreakIndex = 0;
    // Seconds of -1 marks that no break is current. The day is kept, so a later cue on that day
    // does not read the log again.
    m_currentBreakDate.Seconds = -1.0f;
    BreakClear(true, updateDisplay);
}

void cSplit::resumeAfterChange(const std::optional<SDDateTime>& from, bool updateDisplay) {
    const bool waits = m_owner.CartsWait();
    // While cart lookups must wait, the break is released now so that none is named before its
    // items can be loaded.
    if (waits)
        HoldNoBreak(updateDisplay);
    // The day is captured now so the clock fallback uses the day as it was at the change.
    const std::int32_t day = m_currentBreakDate.Day;
    m_owner.WhenCartsAnswer([this, from, waits, day, updateDisplay] {
        // While the work waited the start's cue may have given the network its break.
        const std::optional<SDDateTime> at = from || !waits ? from : m_owner.ResumeFrom();
        // forceSet makes the break load afresh even when it matches the current one.
        FollowNetworkBreak(at.value_or(cSplits::ClockBreak(day)), true, updateDisplay);
    });
}

bool cSplit::isCartGroupSlotPlaying(int slot, bool mutingOnly) const {
    // Slot 1 is the primary cart-group player and slot 2 the player numbered one above it.
    const IPlayer* const groupPlayer = player(m_cartGroupPrimaryPlayer + slot - 1);
    if (!reallyPlays(groupPlayer))
        return false;
    // A player whose tag names no group from 1 to 400 does not count as a cart group playing.
    const int group = taggedGroup(*groupPlayer);
    if (group == 0)
        return false;
    if (!mutingOnly)
        return true;
    const auto definition = m_owner.Settings().CartGroup(group);
    // Without a definition for the group, it does not mute.
    return definition && definition->Mute() != 0;
}

bool cSplit::IsAudioRunning() const {
    if (!m_owner.Engine().Players)
        return false;
    return reallyPlays(logPlayer()) || isCartGroupSlotPlaying(1, false) ||
           isCartGroupSlotPlaying(2, false);
}

bool cSplit::IsMutableAudioRunning() const {
    if (!m_owner.Engine().Players)
        return false;
    // The log player counts only when the settings mute the source during log play.
    const bool logMutes = m_owner.Settings().SourceMuteDuringLogPlay() && reallyPlays(logPlayer());
    return logMutes || isCartGroupSlotPlaying(1, true) || isCartGroupSlotPlaying(2, true);
}
