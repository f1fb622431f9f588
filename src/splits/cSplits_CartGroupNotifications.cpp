// Cart-group progress reported by the splits' cart-group players: each report sets its split's
// flag for the slot, and one line goes up to the master once every split playing the group got
// there. Reaching the extro also switches the group's outputs off and gives the source back.
#include "cSplits.h"

#include "IHardwareOutputs.h"
#include "PlayerCodes.h"
#include "ValueText.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplit.h"

using bwGeneral::WriteDebugLog;

// Slots are only 1 or 2, and the split must be loaded, which is why callers may dereference Split
// afterwards.
bool cSplits::validSplitAndSlot(std::int16_t splitNumber, std::int16_t slot) const {
    return Split(splitNumber) && slot >= 1 && slot <= 2;
}

// Resets the split's run flags for the slot; an unknown split number is ignored.
void cSplits::ClearGroupNotifications(std::int16_t splitNumber, std::int16_t slot) {
    WriteDebugLog(QStringLiteral("ClearGroupNotifications %1, %2").arg(splitNumber).arg(slot));
    if (cSplit* const split = Split(splitNumber))
        split->ClearCGRun(slot);
}

// The split whose slot still plays a group's run, or nullptr with the reason traced.
cSplit* cSplits::splitPlayingGroup(cDebugTrace& trace, std::int16_t splitNumber,
                                   std::int16_t slot) {
    // Validating first is what makes the dereference of Split below non-null.
    if (!validSplitAndSlot(splitNumber, slot)) {
        trace.Exit(QStringLiteral("Exit : Invalid Split or Player Number"));
        return nullptr;
    }
    cSplit& split = *Split(splitNumber);
    // The dumped test comes before the active test, so a report from a dumped slot is dropped even
    // if a group is still recorded as active there.
    if (split.CGDumped(slot)) {
        trace.Exit(QStringLiteral("Exit : Dumped"));
        return nullptr;
    }
    // After a dump, or where the group never started, the slot belongs to no run.
    if (split.CGActive(slot) == 0) {
        trace.Exit(QStringLiteral("Exit : No Active Group"));
        return nullptr;
    }
    return &split;
}

// The split when the report newly sets its slot's flag; nullptr with the reason traced when
// the slot plays no run or had the flag already.
cSplit* cSplits::markGroupProgress(cDebugTrace& trace, std::int16_t splitNumber, std::int16_t slot,
                                   SlotFlag has, SetSlotFlag set, const QString& already) {
    cSplit* const split = splitPlayingGroup(trace, splitNumber, slot);
    if (!split)
        return nullptr;
    // has and set are a getter/setter pair of members, such as CGNearEnd and SetCGNearEnd. Testing
    // before setting makes a repeated report from the same split a no-op, so only its first report
    // triggers the all-splits check.
    if ((split->*has)(slot)) {
        trace.Exit(already);
        return nullptr;
    }
    (split->*set)(slot, true);
    return split;
}

void cSplits::NotifyCartGroupNearEnd(std::int16_t splitNumber, std::int16_t slot,
                                     float secondsRemaining) {
    cDebugTrace trace(
        QStringLiteral("NotifyCartGroupNearEnd"),
        QStringLiteral(" %1, %2, %3").arg(splitNumber).arg(slot).arg(SingleText(secondsRemaining)));
    // The group passed on is the one this split records as active in the slot, not a number taken
    // from the report.
    if (const cSplit* split =
            markGroupProgress(trace, splitNumber, slot, &cSplit::CGNearEnd, &cSplit::SetCGNearEnd,
                              QStringLiteral("Exit : Already NearEnd")))
        checkAllCartGroupsNearEnd(slot, secondsRemaining, split->CGActive(slot));
}

// Stops at the first split that plays any group in this slot and has not reached near end. Splits
// with CGActive 0 never block. For example, with splits 1 and 3 near end and split 2 idle, the
// line is sent.
void cSplits::checkAllCartGroupsNearEnd(int slot, float secondsRemaining, int groupNo) {
    for (int k = 1; k <= m_numberSplits; ++k) {
        const cSplit& split = *Split(k);
        WriteDebugLog(QStringLiteral("Check Split %1 : CorrectGroup=%2 NearEnd=%3")
                          .arg(k)
                          .arg(split.CGActive(slot))
                          .arg(TrueFalseText(split.CGNearEnd(slot))));
        if (split.CGActive(slot) > 0 && !split.CGNearEnd(slot))
            return;
    }
    // Slot 1 or 2 maps to index 0 or 1. PlayEnding latches, so the line goes once per run until
    // cueCartGroupInSplits resets the reports.
    GroupRunReports& sent = m_groupRunReports[static_cast<size_t>(slot - 1)];
    if (sent.PlayEnding)
        return;
    sent.PlayEnding = true;
    WriteDebugLog(QStringLiteral("Group NearEnd, Notifying Network"));
    // The line carries the group number, a comma, then secondsRemaining as SingleText renders it.
    sendToMaster(QStringLiteral("CG PLAYENDING %1,").arg(groupNo) + SingleText(secondsRemaining));
}

void cSplits::NotifyCartGroupReachedExtro(std::int16_t splitNumber, std::int16_t slot) {
    cDebugTrace trace(QStringLiteral("NotifyCartGroupReachedExtro"),
                      QStringLiteral(" %1, %2").arg(splitNumber).arg(slot));
    if (const cSplit* split = markGroupProgress(trace, splitNumber, slot, &cSplit::CGReachedExtro,
                                                &cSplit::SetCGReachedExtro,
                                                QStringLiteral("Exit : Already ReachedExtro")))
        CheckAllCartGroupsReachedExtro(slot, split->CGActive(slot));
}

void cSplits::NotifyCartGroupAudioCompleted(std::int16_t splitNumber, std::int16_t slot) {
    cDebugTrace trace(QStringLiteral("NotifyCartGroupAudioCompleted"),
                      QStringLiteral(" %1, %2").arg(splitNumber).arg(slot));
    if (const cSplit* split = markGroupProgress(trace, splitNumber, slot, &cSplit::CGAudioCompleted,
                                                &cSplit::SetCGAudioCompleted,
                                                QStringLiteral("Exit : Already Completed")))
        CheckAllCartGroupAudioCompleted(slot, split->CGActive(slot));
}

// Visits every split without stopping early so each one is logged. Only splits whose active group
// equals groupNo can make the result false.
bool cSplits::everySplitOfGroupHas(SlotFlag flag, int slot, int groupNo,
                                   const QString& format) const {
    bool all = true;
    for (int k = 1; k <= m_numberSplits; ++k) {
        const cSplit& split = *Split(k);
        const bool has = (split.*flag)(slot);
        WriteDebugLog(format.arg(k).arg(split.CGActive(slot)).arg(TrueFalseText(has)));
        if (split.CGActive(slot) == groupNo && !has)
            all = false;
    }
    return all;
}

void cSplits::CheckAllCartGroupsReachedExtro(int slot, int groupNo) {
    cDebugTrace trace(QStringLiteral("CheckAllGroupsReachedExtro"),
                      QStringLiteral(" %1,%2").arg(slot).arg(groupNo));
    if (!isLoaded())
        return;
    const bool all =
        everySplitOfGroupHas(&cSplit::CGReachedExtro, slot, groupNo,
                             QStringLiteral("Check Split %1 : CorrectGroup=%2 ReachedExtro=%3"));
    // Played latches the report, so the outputs below change once per run even if later reports
    // arrive.
    GroupRunReports& sent = m_groupRunReports[static_cast<size_t>(slot - 1)];
    if (!all || sent.Played)
        return;
    sent.Played = true;
    // One snapshot of running audio drives both output decisions below.
    const AudioRunning running = audioRunning();
    WriteDebugLog(QStringLiteral("GroupReachedExtro, Notifying Network"));
    sendToMaster(QStringLiteral("CG PLAYED %1").arg(groupNo));
    WriteDebugLog(QStringLiteral("Clearing Hardware Line : GroupActive"));
    setGroupActiveLine(IHardwareOutputs::hwOff, groupNo);
    // The audio-running output goes off only when no other audio runs. The source output comes
    // back only if a source line is configured and nothing mutable is playing.
    if (!running.Any) {
        WriteDebugLog(QStringLiteral("Clearing Hardware Line : TavNetAudioRunning"));
        setHardwareItem(IHardwareOutputs::hwOff, IHardwareOutputs::hwmAudioRunning);
    }
    if (m_settings->SourceLine() > 0 && !running.Mutable) {
        WriteDebugLog(QStringLiteral("Setting Source Hardware Line"));
        setSourceLine(IHardwareOutputs::hwOn);
    }
    SendCurrentInfoToQVT();
}

void cSplits::CheckAllCartGroupAudioCompleted(int slot, int groupNo) {
    cDebugTrace trace(QStringLiteral("CheckAllCartGroupAudioCompleted"),
                      QStringLiteral(" %1, %2").arg(slot).arg(groupNo));
    if (!isLoaded())
        return;
    const bool all =
        everySplitOfGroupHas(&cSplit::CGAudioCompleted, slot, groupNo,
                             QStringLiteral("Check Split %1 : CorrectBreak=%2 AudioCompleted=%3"));
    GroupRunReports& sent = m_groupRunReports[static_cast<size_t>(slot - 1)];
    // PlayComplete latches like Played, but completion changes no hardware outputs.
    if (!all || sent.PlayComplete)
        return;
    sent.PlayComplete = true;
    WriteDebugLog(QStringLiteral("GroupAudioCompleted, Notifying Network"));
    sendToMaster(QStringLiteral("CG PLAYCOMPLETE %1").arg(groupNo));
}

// The first split, in split order, with a non-zero group for the slot decides; the result is 0
// when none has one or no splits exist.
std::int16_t cSplits::CGActive(int slot) const {
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (const std::int16_t group = Split(i)->CGActive(slot))
            return group;
    }
    return 0;
}

// An out-of-range slot gives false, but with zero splits the loop is skipped and the result is
// true.
bool cSplits::everySplitHasSlotFlag(SlotFlag flag, int slot) const {
    if (slot < 1 || slot > 2)
        return false;
    for (int i = 1; i <= m_numberSplits; ++i) {
        if (!(Split(i)->*flag)(slot))
            return false;
    }
    return true;
}

bool cSplits::CGNearEnd(int slot) const {
    return everySplitHasSlotFlag(&cSplit::CGNearEnd, slot);
}

bool cSplits::CGReachedExtro(int slot) const {
    return everySplitHasSlotFlag(&cSplit::CGReachedExtro, slot);
}

bool cSplits::CGAudioCompleted(int slot) const {
    return everySplitHasSlotFlag(&cSplit::CGAudioCompleted, slot);
}

// The first split that is playing or cued decides; otherwise kStatusEmpty. An out-of-range slot
// returns 0 rather than kStatusEmpty.
std::int32_t cSplits::CGStatus(int slot) const {
    if (slot < 1 || slot > 2)
        return 0;
    for (int i = 1; i <= m_numberSplits; ++i) {
        const std::int32_t status = Split(i)->CGStatus(slot);
        if (status == PlayerCodes::kStatusPlaying || status == PlayerCodes::kStatusCued)
            return status;
    }
    return PlayerCodes::kStatusEmpty;
}
